// The register in a PostgreSQL database that every clerk of an office
// writes to. The owner creates its schema once (setupregister); clerks
// reach it only through the functions and views the schema grants them:
// the server gives the serials, keeps the chain and fills in the login,
// its own time and the client's address.
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "register/backend.h"
#include "register/documentregister.h"
#include "register/pgschema.h"

namespace dosber {
namespace {

using result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// One line of the library's text (libpq's messages run over several), with
// the password, should the text quote it, blotted out.
std::string oneline(const char* text, const std::string& secret) {
  std::string out;
  bool blank = false;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n' || *p == '\r' || *p == '\t' || *p == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(*p);
  }
  if (!secret.empty())
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
      out.replace(at, secret.size(), "***");
  return out;
}

// The server and database of a connection string as messages name them:
// "host=db.local port=5432 dbname=dosber user=clerk", never the password.
// A string libpq cannot read is named without quoting any of it: its
// message may hold a part of the password.
struct location {
  std::string where = "PostgreSQL", password;
  bool readable = false;
};
location describelocation(const std::string& conninfo) {
  location out;
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
  PQfreemem(message);
  if (!options) return out;
  out.readable = true;
  std::string named;
  for (const char* key : {"host", "hostaddr", "port", "dbname", "user"})
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (std::string_view(o->keyword) == key && o->val && *o->val)
        named += (named.empty() ? "" : " ") + std::string(key) + "=" + o->val;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (std::string_view(o->keyword) == "password" && o->val) out.password = o->val;
  PQconninfoFree(options);
  if (!named.empty()) out.where = named;
  return out;
}

// libpq's notices (the server's NOTICE and WARNING messages) are kept for
// the program to tell, never written to standard error.
void keepnotice(void* into, const char* message) {
  static_cast<std::vector<std::string>*>(into)->push_back(oneline(message, {}));
}

// The SQLSTATEs of a schema that is not there (or not all there).
bool missingschema(std::string_view state) { return state == "3F000" || state == "42P01" || state == "42883"; }

class pgregister : public documentregister {
 public:
  pgregister(const std::string& conninfo, registeraccess access, int locktimeoutms, bool setup = false)
      : writing_(access == registeraccess::write) {
    location l = describelocation(conninfo);
    where_ = l.where;
    password_ = l.password;
    if (!l.readable)
      throw registerfailure(writing_, reason_badlocation, where_, "a kapcsolódási leírás nem értelmezhető");
    // The location's own settings come last and win over these defaults.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "dosber", conninfo.c_str(), nullptr};
    conn_.reset(PQconnectdbParams(keys, values, 1));
    if (!conn_) throw registerfailure(writing_, reason_unreachable, where_, "out of memory");
    PQsetNoticeProcessor(conn_.get(), keepnotice, &notices_);
    if (PQstatus(conn_.get()) != CONNECTION_OK) throw connectfailure();
    PQsetClientEncoding(conn_.get(), "UTF8");
    // A clerk whose transaction hangs keeps the others waiting this long at most.
    run("SET lock_timeout = " + std::to_string(locktimeoutms), {});
    if (setup) return;
    result r = run(
        "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = 'dosber' AND c.relname = 'chain_head')",
        {});
    if (std::string_view(PQgetvalue(r.get(), 0, 0)) != "t") throw notsetup(where_, "dosber.chain_head");
    r = run("SELECT version FROM dosber.chain_head", {});
    // Without the head's row (removed by the owner: register check tells
    // it) the schema is taken for the current one.
    if (PQntuples(r.get())) version_ = std::atoi(PQgetvalue(r.get(), 0, 0));
    if (version_ > register_schema)
      throw registerfailure(writing_, reason_newer, where_, "dosber.meta " + std::to_string(version_));
    // A schema the owner has not brought up to date is read as it is (its
    // entries unsigned); nothing is entered into it, which its functions
    // would do in an earlier form.
    if (version_ < register_schema && writing_)
      throw registerfailure(true, reason_olderschema, where_, "dosber.meta " + std::to_string(version_));
  }

  reservation reserve(int count) override {
    // The counter reaches the server's disk with the document's entry,
    // which follows: one wait for the disk a document. Other clerks see it
    // at once; only a crash of the server before the entry can lose it, and
    // with it that document's entry.
    reservation out;
    intransaction([&] {
      run("SET LOCAL synchronous_commit = off", {});
      result r = run("SELECT o_year, o_first, o_head FROM dosber.reserve($1)", {std::to_string(count)});
      out.year = std::atoi(PQgetvalue(r.get(), 0, 0));
      out.first = std::atoll(PQgetvalue(r.get(), 0, 1));
      out.count = count;
      out.head = PQgetvalue(r.get(), 0, 2);
    });
    return out;
  }

  void entergroup(std::vector<registerentry>& group) override {
    if (group.empty()) return;
    std::vector<registerentry> entered = group;
    intransaction([&] {
      for (registerentry& e : entered) {
        std::vector<std::optional<std::string>> p = {
            e.serial,
            e.user,
            e.host,
            e.kind,
            e.azon,
            e.nev,
            e.year ? std::optional(std::to_string(e.year)) : std::nullopt,
            e.companyfolder.empty() ? std::nullopt : std::optional(e.companyfolder),
            e.path,
            e.sha256,
            std::to_string(e.pages),
            e.note,
            e.signeddocument ? "true" : "false",
            e.signer,
            e.signersha256};
        result r =
            run("SELECT o_position, o_hash, o_time, o_login, o_address FROM "
                "dosber.enter($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)",
                p);
        e.position = std::atoll(PQgetvalue(r.get(), 0, 0));
        e.hash = PQgetvalue(r.get(), 0, 1);
        e.time = PQgetvalue(r.get(), 0, 2);
        e.login = PQgetvalue(r.get(), 0, 3);
        e.address = PQgetvalue(r.get(), 0, 4);
        e.format = entry_format;
      }
    });
    group = std::move(entered);
  }

  std::vector<registerentry> entries(const registerquery& q) override {
    std::string sql = select("WHERE ($1 = '' OR azon = $1) AND ($2 = '' OR issued_at >= $2)") + newest_first;
    std::string since = q.since.empty() ? std::string() : sincekey(q.since);
    std::vector<registerentry> out = rows(run(sql, {q.azon, since}));
    keepnamed(out, q.name);
    return out;
  }

  std::vector<registerentry> findbysha256(const std::string& hex) override {
    return rows(run(select("WHERE sha256 = $1") + newest_first, {hex}));
  }

  std::optional<registerentry> findbyhash(const std::string& hash) override {
    std::vector<registerentry> found = rows(run(select("WHERE entry_hash = $1"), {hash}));
    if (found.empty()) return std::nullopt;
    return found.front();
  }

  std::vector<registerentry> chain() override { return rows(run(select("ORDER BY position"), {})); }

  std::vector<yearcounter> counters() override {
    result r = run("SELECT year, last FROM dosber.counters ORDER BY year", {});
    std::vector<yearcounter> out;
    for (int i = 0, n = PQntuples(r.get()); i < n; ++i)
      out.push_back({std::atoi(PQgetvalue(r.get(), i, 0)), std::atoll(PQgetvalue(r.get(), i, 1))});
    return out;
  }

  chainhead head() override {
    result r = run("SELECT position, hash FROM dosber.chain_head", {});
    if (!PQntuples(r.get())) return {-1, ""};
    return {std::atoll(PQgetvalue(r.get(), 0, 0)), PQgetvalue(r.get(), 0, 1)};
  }

  std::string where() const override { return where_; }
  bool embedded() const override { return false; }
  std::string heldback() override { return {}; }
  registerentry acceptrestore() override {
    throw registerfailure(true, reason_notembedded, where_, "register accept-restore");
  }

  // The schema made or brought up to date; what the server said.
  std::vector<std::string> setup() {
    result r = run("SHOW server_encoding", {});
    if (std::string_view(PQgetvalue(r.get(), 0, 0)) != "UTF8")
      throw registerfailure(true, reason_database, where_,
                            std::string("the database's encoding is ") + PQgetvalue(r.get(), 0, 0) + ", not UTF8");
    // Only what tells something: not the notices of what exists already.
    intransaction([&] {
      run("SET LOCAL client_min_messages = warning", {});
      run(pg_setup_sql, {}, false);
    });
    return notices_;
  }

 private:
  // The server did not answer, or it answered and refused (an unknown
  // user or database, a wrong password).
  failure connectfailure() {
    std::string text = oneline(PQerrorMessage(conn_.get()), password_);
    bool refused = PQconnectionNeedsPassword(conn_.get()) || text.find("FATAL") != std::string::npos;
    return registerfailure(writing_, refused ? reason_refused : reason_unreachable, where_, text);
  }

  // f between BEGIN and COMMIT; undone when it throws.
  template <class F>
  void intransaction(F&& f) {
    run("BEGIN", {});
    try {
      f();
      run("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  std::string select(const std::string& rest) const {
    return "SELECT " + std::string(entrycolumnsof(version_)) + " FROM dosber.register " + rest;
  }

  // One statement (several without parameters when multiple); throws the
  // register's failure. A connection that broke since the last statement is
  // made again first.
  result run(const std::string& sql, const std::vector<std::optional<std::string>>& params, bool parameters = true) {
    if (PQstatus(conn_.get()) == CONNECTION_BAD) {
      PQreset(conn_.get());
      if (PQstatus(conn_.get()) != CONNECTION_OK) throw connectfailure();
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    result r(parameters ? PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                                       values.data(), nullptr, nullptr, 0)
                        : PQexec(conn_.get(), sql.c_str()),
             PQclear);
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = oneline(primary ? primary : PQerrorMessage(conn_.get()), password_);
    if (state && missingschema(state)) throw notsetup(where_, text);
    throw registerfailure(writing_, reasonof(state ? state : ""), where_, text);
  }

  const char* reasonof(std::string_view state) const {
    if (PQstatus(conn_.get()) == CONNECTION_BAD || state.substr(0, 2) == "08" || state.substr(0, 3) == "57P")
      return reason_lost;
    if (state == "53100") return reason_serverfull;
    if (state == "42501") return reason_denied;
    if (state == "55P03" || state == "57014" || state == "40P01" || state == "40001") return reason_busy;
    return reason_database;
  }

  static std::vector<registerentry> rows(const result& r) {
    std::vector<registerentry> out;
    for (int i = 0, n = PQntuples(r.get()); i < n; ++i) {
      auto text = [&](int c) { return std::string(PQgetvalue(r.get(), i, c), PQgetlength(r.get(), i, c)); };
      auto number = [&](int c) { return PQgetisnull(r.get(), i, c) ? 0LL : std::atoll(PQgetvalue(r.get(), i, c)); };
      out.push_back(entryofrow(text, number));
    }
    return out;
  }

  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_{nullptr, PQfinish};
  std::string where_, password_;
  bool writing_;
  int version_ = register_schema;  // the schema's, as dosber.meta tells it
  std::vector<std::string> notices_;
};

}  // namespace

std::string postgreswhere(const std::string& conninfo) { return describelocation(conninfo).where; }

std::unique_ptr<documentregister> openpostgresregister(const std::string& conninfo, registeraccess access,
                                                       int locktimeoutms) {
  return std::make_unique<pgregister>(conninfo, access, locktimeoutms);
}

std::string setupregister(const std::string& location, std::vector<std::string>& notices) {
  if (!ispostgreslocation(location)) {
    // The embedded register needs no owner: it is made (or brought up to date) here.
    return openregister(location, registeraccess::write, 5000, defaultanchors())->where();
  }
  pgregister reg(location, registeraccess::write, 5000, true);
  notices = reg.setup();
  return reg.where();
}

}  // namespace dosber
