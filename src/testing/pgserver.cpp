/*
 * Runs a private PostgreSQL server for tests through the command-line programs. The constructor
 * finds initdb and pg_ctl, makes a fresh temporary folder and initializes a cluster in it. It then
 * starts the server with its Unix socket in that folder and no TCP listener, and creates the
 * database dosber. Connection strings point at that socket; sql runs statements through psql, and
 * stop and restart toggle the server. The destructor stops the server and deletes the folder. When
 * running as root, initdb and pg_ctl run as the user postgres through runuser.
 */
#include "testing/pgserver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/platform.h"

namespace dosber::testing {
namespace {

namespace fs = std::filesystem;

// Each single quote is written as '\'' inside the quoted string, so it's becomes 'it'\''s'.
std::string shellquoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readtext(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exit status is dropped and a failed popen gives an empty string, so callers append echo
// "exit $?" to learn how the command ended.
std::string outputof(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A new folder of this process alone in the temporary folder.
std::string makeownfolder() {
  // create_directory returns false when the name already exists, so a clash tries another random
  // name, up to 100 times. The new folder is then limited to its owner.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("dosber-pg-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      fs::permissions(p, fs::perms::owner_all, ec);
      return utf8path(p);
    }
  }
  throw std::runtime_error("cannot make a temporary folder for PostgreSQL");
}

bool hasinitdb(const fs::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::exists(folder / "initdb", ec) && fs::exists(folder / "pg_ctl", ec);
}

}  // namespace

// The highest-numbered version folder under /usr/lib/postgresql wins, e.g. 16 over 14. atoi gives
// 0 for a non-numeric name, which still beats the starting -1. The fallbacks are pg_config's
// bindir, then the folder of the initdb on PATH. An empty result means none was found.
std::string postgresbindir() {
  std::error_code ec;
  fs::path best;
  int bestversion = -1;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    int version = std::atoi(utf8path(e.path().filename()).c_str());
    if (version > bestversion && hasinitdb(e.path() / "bin")) {
      best = e.path() / "bin";
      bestversion = version;
    }
  }
  if (!best.empty()) return best.string();
  fs::path configured = outputof("pg_config --bindir 2>/dev/null");
  if (hasinitdb(configured)) return configured.string();
  fs::path onpath = outputof("command -v initdb 2>/dev/null");
  if (!onpath.empty() && hasinitdb(onpath.parent_path())) return onpath.parent_path().string();
  return {};
}

// A constructor that throws gets no destructor call, so the server is stopped and the folder
// removed here before the exception is rethrown.
pgserver::pgserver(bool durable) {
  try {
    start(durable);
  } catch (...) {
    stop();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
    throw;
  }
}

void pgserver::start(bool durable) {
  durable_ = durable;
  bin_ = postgresbindir();
  if (bin_.empty())
    throw std::runtime_error("no PostgreSQL server programs (initdb, pg_ctl) found: install the postgresql package");
  folder_ = makeownfolder();
  // As root, the folder belongs to postgres, who runs the server.
  std::string as;
  if (runsasroot()) {
    if (!givefolder(folder_, "postgres"))
      throw std::runtime_error("running as root, and " + folder_ + " cannot be given to the user postgres");
    as = "runuser -u postgres -- ";
  }
  std::string data = folder_ + "/data", initlog = folder_ + "/initdb.log";
  // The cluster uses trust authentication, the C locale and UTF8, and --no-sync skips flushing the
  // new files. initdb's output goes to a log that is shown when it fails.
  std::string initdb = as + shellquoted(bin_ + "/initdb") + " -D " + shellquoted(data) +
                       " -A trust -U postgres -E UTF8 --locale=C --no-sync > " + shellquoted(initlog) + " 2>&1";
  if (std::system(initdb.c_str()) != 0) throw std::runtime_error("initdb failed:\n" + readtext(initlog));
  restart();
  std::string created = shellquoted(bin_ + "/createdb") + " -h " + shellquoted(folder_) + " -U postgres dosber 2>&1";
  std::string out = outputof(created + "; echo \"exit $?\"");
  // createdb succeeded only if the output ends with the echoed marker "exit 0".
  if (out.size() < 6 || out.substr(out.size() - 6) != "exit 0") throw std::runtime_error("createdb failed: " + out);
  conninfo_ = "host=" + folder_ + " dbname=dosber user=postgres";
}

std::string pgserver::conninfoof(const std::string& user, const std::string& database) const {
  return "host=" + folder_ + " dbname=" + database + " user=" + user;
}

std::string pgserver::sql(const std::string& statements, const std::string& database) const {
  std::string file = folder_ + "/statements.sql";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << statements;
  }
  std::string command = shellquoted(bin_ + "/psql") + " -X -q -A -t -v ON_ERROR_STOP=1 -h " + shellquoted(folder_) +
                        " -U postgres -d " + shellquoted(database) + " -f " + shellquoted(file) + " 2>&1";
  // psql runs with -X, so no startup file is read, and ON_ERROR_STOP makes any failed statement
  // give a nonzero exit. With -A and -t the output is unaligned rows without headers; the marker
  // and trailing newlines are then cut off.
  std::string out = outputof(command + "; echo \"exit $?\"");
  if (out.size() < 6 || out.substr(out.size() - 6) != "exit 0") throw std::runtime_error("psql failed: " + out);
  out.resize(out.size() - 6);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void pgserver::restart() {
  // Nothing happens while the server runs. -w makes pg_ctl wait up to 60 seconds for the server to
  // accept connections.
  if (running_) return;
  std::string as = runsasroot() ? "runuser -u postgres -- " : "";
  std::string options = "-k " + shellquoted(folder_) + " -c listen_addresses='' -c max_connections=40";
  // Without durable, fsync, synchronous commit and full-page writes are turned off, so a crash can
  // lose the data.
  if (!durable_) options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  std::string log = folder_ + "/server.log";
  std::string start = as + shellquoted(bin_ + "/pg_ctl") + " -D " + shellquoted(folder_ + "/data") + " -l " +
                      shellquoted(log) + " -w -t 60 -o " + shellquoted(options) + " start > /dev/null 2>&1";
  if (std::system(start.c_str()) != 0)
    throw std::runtime_error("the PostgreSQL server did not start:\n" + readtext(log));
  running_ = true;
}

void pgserver::stop() {
  if (!running_) return;
  // running_ is cleared first, so a failed stop is reported once and later calls return at once. A
  // failure is printed rather than thrown because the destructor also calls stop.
  running_ = false;
  std::string as = runsasroot() ? "runuser -u postgres -- " : "";
  std::string command = as + shellquoted(bin_ + "/pg_ctl") + " -D " + shellquoted(folder_ + "/data") +
                        " -m fast -w -t 60 stop > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "pg_ctl stop failed in %s\n", folder_.c_str());
}

pgserver::~pgserver() {
  stop();
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

}  // namespace dosber::testing
