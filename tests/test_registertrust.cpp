// What makes the embedded register (an SQLite file) an audit trail: its
// chain and register check, the anchor that keeps a restored or deleted
// file from giving serials again, reads that fail closed, verify's
// answers, its files' permissions and the safe saving of documents.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/platform.h"
#include "fixtures.h"
#include "register/chaincheck.h"
#include "register/documentregister.h"
#include "register/documentstamp.h"
#include "register/sha256.h"
#include "registertesting.h"
#include "report/issue.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

namespace fs = std::filesystem;

const std::string company = std::string(DOSBER_SAMPLE) + "/ber99/kalibra";

void sqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

struct separated {
  int status;
  std::string out, err;
};
separated cli(const std::string& root, const std::string& args, const std::string& env = {},
              const std::string& prefix = {}) {
  tempfolder t;
  commandresult r = capture(erroroutputto(
      "DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 " + env + " " + prefix + std::string(DOSBER_CLI) + " " + args,
      t / "err"));
  return {r.status, r.out, readfile(t / "err")};
}

// A card of the sample company into pdf; its serial ("" when none).
std::string issuecard(const std::string& root, const std::string& pdf, int status = 0) {
  separated r = cli(root, "card " + company + " --azon 16101052202 --output '" + pdf + "'");
  EXPECT_EQ(r.status, status) << r.err;
  return readstamp(readfile(pdf)).serial;
}

// In the system's form, as the program names it.
std::string registerof(const std::string& root) {
  return joinpath(joinpath(joinpath(root, "Params"), "Veltor"), "dosber-register.sqlite");
}

// The file and its -wal/-shm copied (a backup taken while no one writes).
void copyregister(const std::string& from, const std::string& to) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    fs::remove(fspath(to + suffix), ec);
    if (fs::exists(fspath(from + suffix))) fs::copy_file(fspath(from + suffix), fspath(to + suffix));
  }
}

void removeregister(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fspath(path + suffix));
}

}  // namespace

// Each change a writer of the file can make behind the program's back is
// found by register check (exit status 1, a line naming it); an untouched
// register is whole (exit status 0).
TEST(registertrust, checkFindsEveryEntryChangedRemovedOrInserted) {
  struct row {
    const char* name;
    std::string sql;  // run after the triggers are dropped
    const char* finding;
  };
  const row rows[] = {
      {"untouched", "", ""},
      {"a name changed", "UPDATE dosber_entries SET nev = 'Más Valaki' WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"a hash changed to fit", "UPDATE dosber_entries SET sha256 = '" + std::string(64, 'a') + "' WHERE position = 3",
       "3. bejegyzés (%3): a bejegyzés megváltozott"},
      {"a signer given", "UPDATE dosber_entries SET signer = 'CN=Más Valaki' WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"a certificate given",
       "UPDATE dosber_entries SET signer_sha256 = '" + std::string(64, 'd') + "' WHERE position = 3",
       "3. bejegyzés (%3): a bejegyzés megváltozott"},
      {"marked as signed", "UPDATE dosber_entries SET signed_document = 1 WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"an entry removed", "DELETE FROM dosber_entries WHERE position = 2", "1 bejegyzés hiányzik a 2. helyről"},
      {"the last entry removed", "DELETE FROM dosber_entries WHERE position = 4",
       "a lánc feje a 4. bejegyzés, de az utolsó meglévő a 3."},
      {"an entry inserted",
       "INSERT INTO dosber_entries SELECT 5, '2099/000001', 2099, 1, issued_at, login, client_address, os_user, host, "
       "kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, format, entry_hash, "
       "replace(entry_hash, substr(entry_hash, 1, 1), 'x'), signed_document, signer, signer_sha256 "
       "FROM dosber_entries WHERE position = 4",
       "a lánc feje a 4. bejegyzés, de a 5. is megvan"},
      {"a counter turned back", "UPDATE dosber_serials SET last = 1", "számlálója (1) a legnagyobb kiadott"},
      {"the counters removed", "DELETE FROM dosber_serials", "számlálója (0) a legnagyobb kiadott"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tempfolder t;
    std::string root = t / "root";
    std::vector<std::string> serials = {""};
    for (int i = 1; i <= 4; ++i) serials.push_back(issuecard(root, t / ("k" + std::to_string(i) + ".pdf")));
    if (!r.sql.empty())
      sqlite(registerof(root),
             "DROP TRIGGER dosber_entries_unchanged; DROP TRIGGER dosber_entries_kept; "
             "DROP TRIGGER dosber_serials_forward; DROP TRIGGER dosber_serials_kept; " +
                 r.sql);
    separated c = cli(root, "register check");
    std::string finding = r.finding;
    for (int i = 1; i <= 4; ++i) finding = std::regex_replace(finding, std::regex("%" + std::to_string(i)), serials[i]);
    if (!*r.finding) {
      EXPECT_EQ(c.status, 0) << c.out;
      EXPECT_EQ(c.out.rfind("A nyilvántartás ép: 4 bejegyzés, a lánc feje ", 0), 0u) << c.out;
    } else {
      EXPECT_EQ(c.status, 1) << c.out;
      EXPECT_NE(c.out.find(finding), std::string::npos) << c.out;
      EXPECT_NE(c.out.find("A nyilvántartás nem ép: "), std::string::npos) << c.out;
    }
  }
}

// The triggers refuse a change through SQLite itself (another program that
// does not drop them first).
TEST(registertrust, theFileRefusesChangesToEntriesAndCounters) {
  tempfolder t;
  std::string path = t / "r.sqlite";
  auto reg = openregister(path);
  reg->enter(entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet"));
  reg.reset();
  for (const char* sql : {"UPDATE dosber_entries SET nev = 'x'", "DELETE FROM dosber_entries",
                          "UPDATE dosber_serials SET last = 0", "DELETE FROM dosber_serials"}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  EXPECT_TRUE(checkchain(*openregister(path, registeraccess::read)).whole());
}

// A backup restored over the register: no serial is given again, the
// clerk is told, verify of a later document says that the register has
// gone back, check finds it, and issuing goes on after accept-restore,
// which is itself entered.
TEST(registertrust, aRestoredBackupGivesNoSerialAgain) {
  tempfolder t;
  std::string root = t / "root", file = registerof(root);
  issuecard(root, t / "1.pdf");
  issuecard(root, t / "2.pdf");
  copyregister(file, t / "backup.sqlite");
  std::string third = issuecard(root, t / "3.pdf");
  std::string fourth = issuecard(root, t / "4.pdf");
  EXPECT_EQ(fourth.substr(5), "000004");
  copyregister(t / "backup.sqlite", file);

  // Issuing is held back: the card is written without a serial, and told.
  separated held = cli(root, "card " + company + " --azon 16101052202 --output " + t / "5.pdf");
  EXPECT_EQ(held.status, 3);
  EXPECT_NE(held.err.find("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a nyilvántartás régebbi "
                          "állapotban van, mint az utoljára bejegyzett dokumentum; futtassa a 'dosber-cli register "
                          "check', majd a 'dosber-cli register accept-restore' parancsot): " +
                          file + " (hiányzik az ezen a gépen utoljára bejegyzett " + fourth + ")"),
            std::string::npos)
      << held.err;
  EXPECT_EQ(readstamp(readfile(t / "5.pdf")).serial, "");

  separated v = cli(root, "verify " + t / "3.pdf");
  EXPECT_EQ(v.status, 3);
  EXPECT_EQ(v.err, "A nyilvántartás régebbi állapotban van, mint a dokumentum (" + third + "): " + file + "\n");
  EXPECT_EQ(cli(root, "verify " + t / "2.pdf").status, 0);
  separated c = cli(root, "register check");
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.out.find("a nyilvántartás régebbi, mint az ezen a gépen utoljára bejegyzett dokumentum"),
            std::string::npos)
      << c.out;

  separated a = cli(root, "register accept-restore");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("Az elfogadás bejegyzése: " + fourth.substr(0, 5) + "000005"), std::string::npos) << a.out;
  EXPECT_EQ(issuecard(root, t / "6.pdf").substr(5), "000006");
  EXPECT_EQ(cli(root, "register check").status, 0);
  auto entries = nlohmann::json::parse(cli(root, "register --json").out);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1]["kind"], "restore");
  EXPECT_NE(entries[1]["note"].get<std::string>().find(fourth), std::string::npos);
  // Nothing left to accept.
  EXPECT_NE(cli(root, "register accept-restore").out.find("nincs mit elfogadni"), std::string::npos);
}

// A deleted register is not made anew by the next document: it is told,
// and reading it fails naming it, until a clerk accepts it.
TEST(registertrust, aDeletedRegisterIsToldNotMadeAnew) {
  tempfolder t;
  std::string root = t / "root", file = registerof(root);
  issuecard(root, t / "1.pdf");
  std::string second = issuecard(root, t / "2.pdf");
  removeregister(file);
  separated held = cli(root, "card " + company + " --azon 16101052202 --output " + t / "3.pdf");
  EXPECT_EQ(held.status, 3);
  EXPECT_NE(held.err.find("a nyilvántartás fájlja hiányzik; az utolsó bejegyzés ezen a gépen: " + second),
            std::string::npos)
      << held.err;
  EXPECT_FALSE(fs::exists(fspath(file)));
  for (const char* command : {"register", "verify", "register check"}) {
    separated r = cli(root, std::string(command) + (std::string(command) == "verify" ? " " + t / "2.pdf" : ""));
    EXPECT_EQ(r.status, 3) << command;
    EXPECT_EQ(r.err, "A nyilvántartás nem olvasható (nem található): " + file + " (-)\n") << command;
  }
  ASSERT_EQ(cli(root, "register accept-restore").status, 0);
  EXPECT_EQ(issuecard(root, t / "4.pdf").substr(5), "000004");
  EXPECT_EQ(mode(file), 0600);
}

// A register where one is expected and none is (a moved file, a mistyped
// place): register and verify fail closed, naming the place.
TEST(registertrust, readsFailClosed) {
  tempfolder t;
  std::string root = t / "root";
  std::string pdf = t / "k.pdf";
  issuecard(root, pdf);
  struct row {
    std::string env, reason, place;
  };
  const row rows[] = {
      {"DOSBER_REGISTER='" + t / "nowhere/r.sqlite" + "'", "a könyvtára nem létezik", t / "nowhere/r.sqlite"},
      {"DOSBER_REGISTER='" + t / "r.sqlite" + "'", "nem található", t / "r.sqlite"},
  };
  for (const row& r : rows) {
    for (const std::string& command : {std::string("register"), "verify " + pdf, std::string("register check")}) {
      separated s = cli(root, command, r.env);
      EXPECT_EQ(s.status, 3) << command;
      EXPECT_EQ(s.err, "A nyilvántartás nem olvasható (" + r.reason + "): " + r.place + " (-)\n") << command;
    }
  }
  EXPECT_FALSE(fs::exists(fspath(t / "r.sqlite")));
  // The settings file names a register that is not there.
  writetext(root + "/Params/Veltor/veltor.par", "[exepar]\nnyilvántartás=" + t / "elgépelt.sqlite" + "\n");
  EXPECT_EQ(cli(root, "verify " + pdf).status, 3);
}

// verify reads regular files only, and tells a file it cannot read from
// one that is not in the register.
TEST(registertrust, verifyRefusesWhatIsNoRegularFile) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows";
#endif
  tempfolder t;
  std::string root = t / "root";
  issuecard(root, t / "k.pdf");
  ASSERT_EQ(capture("mkfifo '" + t / "fifo" + "'").status, 0);
  separated f = cli(root, "verify " + t / "fifo");
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err, "A fájl nem olvasható (nem szabályos fájl): " + t / "fifo" + "\n");
  EXPECT_EQ(f.out, "");
}

// The register and its -wal/-shm become the owner's alone when opened,
// whatever they were; an -shm the user cannot write is named.
TEST(registertrust, filesBecomeOwnerOnlyAndAStaleShmIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits are a POSIX matter";
#endif
  tempfolder t;
  std::string root = t / "root", file = registerof(root);
  issuecard(root, t / "1.pdf");
  // Another program left the files readable by all.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  sqlite3_exec(holder, "SELECT count(*) FROM dosber_entries", nullptr, nullptr, nullptr);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::permissions(fspath(file + suffix), fs::perms(0644));
  issuecard(root, t / "2.pdf");
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode(file + suffix), 0600) << suffix;
  sqlite3_close(holder);
  if (!runsasroot()) return;
  // An -shm of another user, read-only: the message names it.
  issuecard(root, t / "3.pdf");
  ASSERT_TRUE(fs::exists(fspath(file + "-shm")) || (writetext(file + "-shm", std::string(32768, '\0')), true));
  ASSERT_EQ(capture("chown nobody '" + file + "-shm' && chmod 0444 '" + file + "-shm'").status, 0);
  separated r = cli(root, "card " + company + " --azon 16101052202 --output " + t / "4.pdf", "",
                    "setpriv --bounding-set -dac_override,-dac_read_search,-fowner -- ");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("(a -shm fájlja nem írható): " + file + "-shm (Permission denied)"), std::string::npos) << r.err;
}

// On Windows the register's files get an access control list granting
// this user alone, inheriting nothing from the folder. Wine takes the list
// but keeps none: it reports one made from the file's Unix mode, so there
// only the call's success is checked.
TEST(registertrust, ownerOnlyOnWindows) {
#ifndef _WIN32
  GTEST_SKIP() << "the mode bits are tested by filesBecomeOwnerOnlyAndAStaleShmIsNamed";
#endif
  tempfolder t;
  std::string root = t / "root", file = registerof(root);
  issuecard(root, t / "1.pdf");
  EXPECT_TRUE(owneronly(file));
  EXPECT_FALSE(owneronly(t / "nincs.sqlite"));
  if (emulatedwindows()) GTEST_SKIP() << "Wine keeps no access control list of a file";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (fs::exists(fspath(file + suffix))) {
      EXPECT_TRUE(isowneronly(file + suffix)) << suffix;
    }
  }
  EXPECT_FALSE(isowneronly(t / "1.pdf"));
}

// Reading needs no right to write: not the file, nor its folder.
TEST(registertrust, readingNeedsNoWriteAccess) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits are a POSIX matter";
#endif
  tempfolder t;
  std::string root = t / "root", file = registerof(root);
  std::string pdf = t / "k.pdf";
  issuecard(root, pdf);
  std::string folder = root + "/Params/Veltor";
  fs::permissions(fspath(folder), fs::perms(0500));
  fs::permissions(fspath(file), fs::perms(0400));
  std::string withoutoverride = runsasroot() ? "setpriv --bounding-set -dac_override,-dac_read_search,-fowner -- " : "";
  separated v = cli(root, "verify " + pdf, "", withoutoverride);
  EXPECT_EQ(v.status, 0) << v.err;
  separated l = cli(root, "register", "", withoutoverride);
  EXPECT_EQ(l.status, 0) << l.err;
  fs::permissions(fspath(folder), fs::perms::owner_all);
}

// Documents get the permissions the user's umask gives; the temporary
// copies a killed process left are removed at the next write there.
TEST(registertrust, documentsFollowTheUmaskAndStaleCopiesGo) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits and process numbers are a POSIX matter here";
#endif
  tempfolder t;
  std::string root = t / "root";
  for (auto [mask, expected] :
       std::initializer_list<std::pair<const char*, int>>{{"022", 0644}, {"077", 0600}, {"027", 0640}}) {
    std::string pdf = t / (std::string("k") + mask + ".pdf");
    commandresult r = capture("umask " + std::string(mask) + " && DOSBER_ROOT='" + root + "' " + DOSBER_CLI + " card " +
                              company + " --azon 16101052202 --output '" + pdf + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(mode(pdf), expected) << mask;
  }
  // A process that no longer runs (a child that has ended) left its copy.
  long dead = std::atol(capture("sh -c 'echo $$'").out.c_str());
  ASSERT_FALSE(processalive(dead));
  std::string dir = t / "out";
  fs::create_directories(fspath(dir));
  std::string livecopy = temporarypath(dir + "/k.pdf", 0xabcdef01);  // this test's own process: alive
  std::string pidpart = "-" + std::to_string(processid()) + "-";
  std::string deadcopy = livecopy;
  deadcopy.replace(deadcopy.rfind(pidpart), pidpart.size(), "-" + std::to_string(dead) + "-");
  writetext(deadcopy, "half a card");
  writetext(livecopy, "half a card");
  writetext(dir + "/.other.pdf.tmp", "not ours");
  ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202 --output " + dir + "/k.pdf").status, 0);
  EXPECT_FALSE(fs::exists(fspath(deadcopy)));
  EXPECT_TRUE(fs::exists(fspath(livecopy)));
  EXPECT_TRUE(fs::exists(fspath(dir + "/.other.pdf.tmp")));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(fspath(dir))) names.insert(utf8path(e.path().filename()));
  EXPECT_EQ(names, (std::set<std::string>{"k.pdf", ".other.pdf.tmp", livecopy.substr(dir.size() + 1)}));
}

// The stamp a document carries: written by the issuing flow, read back
// from the bytes of a PDF whatever form its string has.
TEST(registertrust, theStampIsReadFromAnyFormOfTheKeywords) {
  std::string head(64, 'c');
  std::string keywords = stampkeywords({"2026/000123", head});
  EXPECT_EQ(keywords, "Iktatószám: 2026/000123; Lánc: " + head);
  EXPECT_EQ(stampkeywords({"2026/000123", ""}), "Iktatószám: 2026/000123");
  EXPECT_EQ(stampkeywords({"", head}), "");
  // UTF-16BE in a hexadecimal string, as cairo writes it.
  auto hex16 = [](const std::u16string& text) {
    std::string out = "FEFF";
    char b[8];
    for (char16_t c : text) {
      std::snprintf(b, sizeof b, "%04X", static_cast<unsigned>(c));
      out += b;
    }
    return out;
  };
  std::u16string wide = u"Iktatószám: 2026/000123; Lánc: ";
  for (char c : head) wide.push_back(static_cast<char16_t>(c));
  struct row {
    std::string pdf, serial, head;
  };
  const row rows[] = {
      {"<< /Keywords <" + hex16(wide) + "> >>", "2026/000123", head},
      {"<< /Keywords (Iktat\xF3sz\xE1m: 2026/000123; L\xE1nc: " + head + ") >>", "2026/000123", head},
      {"<< /Keywords (Iktat\\363sz\\341m: 2026/000123) >>", "2026/000123", ""},
      {"/Keywords (old) ... /Keywords <" + hex16(wide) + ">", "2026/000123", head},
      {"<< /Keywords (Iktat\xF3sz\xE1m: 2026/00) >>", "", ""},
      {"<< /Keywords (Iktat\xF3sz\xE1m: 2026/000123; L\xE1nc: abc) >>", "2026/000123", ""},
      {"<< /Keywords <<", "", ""},
      {"/Keywords", "", ""},
      {"no keywords at all", "", ""},
      {"<< /Keywords (unbalanced ( Iktat\xF3sz\xE1m: 2026/000001", "2026/000001", ""},
  };
  for (const row& r : rows) {
    documentstamp s = readstamp(r.pdf);
    EXPECT_EQ(s.serial, r.serial) << r.pdf;
    EXPECT_EQ(s.head, r.head) << r.pdf;
  }
}

// A register of an earlier dosber: read as it is, and chained in the order
// of its serials at the first document, its counters kept.
TEST(registertrust, aRegisterWithoutAChainIsChainedAtTheFirstDocument) {
  tempfolder t;
  std::string path = t / "r.sqlite";
  sqlite(path, schema1 + "PRAGMA user_version = 1;");
  {
    auto reader = openregister(path, registeraccess::read);
    ASSERT_EQ(reader->entries({}).size(), 2u);
    EXPECT_EQ(reader->findbysha256(std::string(64, 'a')).at(0).serial, "2025/000003");
    EXPECT_EQ(reader->chain().at(0).format, 0);
  }
  auto reg = openregister(path);
  std::vector<registerentry> chain = reg->chain();
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].serial, "2025/000003");
  EXPECT_EQ(chain[0].nev, "Farkas Erzsébet");
  EXPECT_EQ(chain[0].login, "clerk");
  EXPECT_EQ(chain[1].serial, "2025/000007");
  EXPECT_EQ(chain[1].prevhash, chain[0].hash);
  EXPECT_TRUE(checkchain(*reg).whole());
  auto counters = reg->counters();
  ASSERT_EQ(counters.size(), 1u);
  EXPECT_EQ(counters[0].last, 7);
  reg->enter(entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet"));
  EXPECT_TRUE(checkchain(*reg).whole());
  EXPECT_EQ(reg->chain().size(), 3u);
}
