// The register of issued documents in its embedded form (an SQLite file),
// and dosber-cli's card, register and verify on it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "base/settings.h"
#include "fixtures.h"
#include "register/documentregister.h"
#include "register/sha256.h"
#include "registertesting.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "report/registerexport.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// "2026.03.01. 10:22:33" of the register's "2026-03-01T10:22:33+01:00".
std::string hungariantime(const std::string& iso) {
  // Cuts at fixed offsets (year 0–3, month 5–6, day 8–9, time 11–18) and drops the zone offset;
  // substr throws std::out_of_range when the text is shorter than twelve characters.
  return iso.substr(0, 4) + "." + iso.substr(5, 2) + "." + iso.substr(8, 2) + ". " + iso.substr(11, 8);
}

// Binary mode keeps every byte, carriage returns included, so before-and-after comparisons and
// hashes are exact.
std::string readall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs SQL on an SQLite file outside the register (another program).
void sqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // sqlite3_open creates the file when it is missing, which is how the tests build foreign
  // databases from nothing; an ASSERT failure here only leaves this helper, not the calling test.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // SQLite's own error text is printed with the failure; sqlite3_free accepts a null pointer, so
  // freeing needs no check.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

std::string pragma(const std::string& path, const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// What a failure says to the user.
}  // namespace

TEST(register, everyKindIsEnteredUnderDistinctIncreasingSerials) {
  tempfolder t;
  expectissuing(t.path(), t / "register.sqlite");
  // The register is the owner's alone, its journal too, and its schema
  // carries its version.
  EXPECT_EQ(mode(t / "register.sqlite"), 0600);
  // SQLite's user_version header field carries the register's schema version: 3 here, while a file
  // left at 2 is the previous version handled in the last test.
  EXPECT_EQ(pragma(t / "register.sqlite", "user_version"), "3");
  // WAL mode is what lets readers go on while a writer holds the lock, as
  // aWriterWaitsForAnotherOnlyUntilTheTimeout relies on.
  EXPECT_EQ(pragma(t / "register.sqlite", "journal_mode"), "wal");
}

TEST(register, theDocumentIsWrittenWhateverTheRegisterSays) {
  tempfolder t;
  documentfacts facts{kind_summary, "16101052202", "Farkas Erzsébet", 0, ""};
  // A register that cannot be written: the document without a serial, the
  // failure in the outcome.
  writetext(t / "bad.sqlite", std::string(4096, 'x'));
  registersession bad(t / "bad.sqlite", t / "veltor.par");
  auto document = smalldocument("Farkas Erzsébet", 2);
  // The document is saved before any entry is tried, so saved is true even though entered is
  // false.
  issueoutcome o = issue(*document, t / "summary.pdf", facts, bad);
  EXPECT_TRUE(o.saved);
  EXPECT_FALSE(o.entered);
  EXPECT_EQ(o.serial, "");
  EXPECT_EQ(o.message,
            "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a fájl nem nyilvántartás, vagy "
            "megsérült): " +
                t / "bad.sqlite" + " (file is not a database)");
  // Checks that need the external PDF tools run only where pdftools() finds them, so the test
  // still passes without them.
  if (pdftools()) {
    EXPECT_EQ(pdfpages(t / "summary.pdf"), 2);
    // The keywords stay empty because the serial and chain link go into them only for an entered
    // document.
    EXPECT_EQ(pdfkeywords(t / "summary.pdf"), "");
  }
  // A document that cannot be saved: the writer tells why, nothing is
  // entered, and its serial is not given again.
  registersession good(t / "good.sqlite", t / "veltor.par");
  // A plain file named "file" makes "file/summary.pdf" impossible to create, so saving fails.
  writetext(t / "file", "a file where the folder should be");
  auto unsaved = smalldocument("Farkas Erzsébet", 1);
  std::vector<std::string> said;
  // The writer's own messages are collected: exactly one is expected, while the outcome's message
  // stays empty because the register was never reached.
  unsaved->onmessage = [&](const std::string& m) { said.push_back(m); };
  o = issue(*unsaved, t / "file/summary.pdf", facts, good);
  EXPECT_FALSE(o.saved);
  EXPECT_FALSE(o.entered);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(said.size(), 1u);
  EXPECT_TRUE(good.get().entries({}).empty());
  // substr(5) skips the "YYYY/" prefix of a serial such as "2026/000002"; getting 000002 shows
  // that 000001, reserved for the unsaved document, was used up and not handed out again.
  EXPECT_EQ(good.get().reserveserial().substr(5), "000002");
}

TEST(register, journalFilesAreTheOwnersAlone) {
  tempfolder t;
  std::string path = t / "sub/folder/register.sqlite";
  // None of the folders in the path exist yet; opening for writing creates them.
  auto reg = openregister(path);
  reg->enter(entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet"));
  // While a connection is open the WAL files stand beside the file.
  ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
  EXPECT_EQ(mode(path), 0600);
  EXPECT_EQ(mode(path + "-wal"), 0600);
  // All three carry register data, so each must be as closed as the main file.
  EXPECT_EQ(mode(path + "-shm"), 0600);
}

TEST(register, queriesSelectByIdentifierNameAndDay) {
  tempfolder t;
  auto reg = openregister(t / "r.sqlite");
  struct given {
    const char* azon;
    const char* nev;
    const char* time;
  };
  std::vector<std::string> serials;
  // Four entries at increasing times, with indexes 0 and 2 sharing an identifier, so every filter
  // below has something to include and something to leave out.
  for (given g : std::initializer_list<given>{{"16101052202", "Farkas Erzsébet", "2026-01-05T09:00:00+01:00"},
                                              {"27001011234", "Kovács Ödön", "2026-01-06T10:00:00+01:00"},
                                              {"16101052202", "Farkas Erzsébet", "2026-01-07T11:00:00+01:00"},
                                              {"38002029876", "KOVÁCSNÉ Tóth Éva", "2026-01-07T12:00:00+01:00"}}) {
    registerentry e = entry(reg->reserveserial(), kind_card, g.azon, g.nev);
    // The time is overwritten before entering so the day filter works on known days instead of the
    // clock.
    e.time = g.time;
    reg->enter(e);
    serials.push_back(e.serial);
  }
  struct row {
    registerquery q;
    std::vector<int> expected;  // indexes of serials, newest first
  };
  // Name matching ignores case and accents ("kovacs" finds indexes 1 and 3, "ÖDÖN" only 1); since
  // keeps that day and later (2026.01.06 gives 1, 2, 3); filters combine with AND, so a mismatched
  // identifier and name give nothing.
  for (const row& r : std::vector<row>{
           {{}, {3, 2, 1, 0}},
           {{"16101052202", "", ""}, {2, 0}},
           {{"", "kovacs", ""}, {3, 1}},
           {{"", "ÖDÖN", ""}, {1}},
           {{"", "", "2026.01.06"}, {3, 2, 1}},
           {{"", "", "2026.01.07"}, {3, 2}},
           {{"", "", "2026.01.08"}, {}},
           {{"16101052202", "", "2026.01.06"}, {2}},
           {{"27001011234", "farkas", ""}, {}},
       }) {
    std::vector<std::string> got, want;
    for (const registerentry& e : reg->entries(r.q)) got.push_back(e.serial);
    for (int i : r.expected) want.push_back(serials[i]);
    // The query is printed with a failure to tell the rows apart.
    EXPECT_EQ(got, want) << r.q.azon << "|" << r.q.name << "|" << r.q.since;
  }
  // The window's filter: a part of the name or of the identifier.
  registerentry e = entry("2026/000001", kind_card, "16101052202", "Farkas Erzsébet");
  // Surrounding spaces are trimmed ("  farkas "), case and accents are ignored ("erzse" for
  // "Erzsébet"), a digit run inside the identifier matches ("6101"), and empty text matches any
  // entry.
  for (auto [text, matches] : std::initializer_list<std::pair<const char*, bool>>{
           {"", true}, {"erzse", true}, {"FARKAS", true}, {"6101", true}, {"kovacs", false}, {"  farkas ", true}})
    EXPECT_EQ(entrymatches(e, text), matches) << text;
}

TEST(register, anEntryIsWrittenWholeOrNotAtAll) {
  tempfolder t;
  std::string path = t / "r.sqlite";
  auto reg = openregister(path);
  std::string first = reg->reserveserial();
  reg->enter(entry(first, kind_card, "16101052202", "Farkas Erzsébet"));
  // A serial entered twice, an unknown kind, a hash that is none: nothing
  // of such an entry is written.
  registerentry twice = entry(first, kind_summary, "27001011234", "Kovács Ödön");
  // An unknown kind, while its serial is freshly reserved.
  registerentry unknown = entry(reg->reserveserial(), "letter", "27001011234", "Kovács Ödön");
  registerentry nohash = entry(reg->reserveserial(), kind_card, "27001011234", "Kovács Ödön");
  // Three characters cannot be a SHA-256 digest, which has 64 hex digits.
  nohash.sha256 = "abc";
  for (const registerentry& bad : {twice, unknown, nohash}) {
    std::string message = told([&] { reg->enter(bad); });
    // rfind(x, 0) == 0 tests that the message starts with x: the database-error wording and the
    // register's path, whatever detail follows.
    EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (adatbázishiba): " + path, 0), 0u)
        << message;
  }
  auto all = reg->entries({});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].serial, first);
  EXPECT_EQ(all[0].kind, kind_card);
  // Serials reserved for entries that failed are not given again.
  std::string next = reg->reserveserial();
  // Serial 1 was entered, while 2 and 3 were reserved for the unknown-kind and bad-hash entries
  // and never entered; the next is still 4, so reservations are not given back.
  EXPECT_EQ(next.substr(5), "000004");
  // Nor the serial of an entry after the counter was lost: the next follows
  // the highest entry.
  reg.reset();
  // The trigger is dropped first so that the counter table's rows can be deleted, which simulates
  // a lost counter.
  sqlite(path, "DROP TRIGGER dosber_serials_kept; DELETE FROM dosber_serials");
  reg = openregister(path);
  // With no counter, the next serial follows the highest entered serial, 000001, giving 000002:
  // reservations 2 to 4 are forgotten, but no entered serial is repeated.
  EXPECT_EQ(reg->reserveserial().substr(5), "000002");
}

TEST(register, aFileThatIsNoRegisterIsToldAndKept) {
  tempfolder t;
  struct row {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  // The four files differ in how far they look like a register: no database at all, readable text,
  // a database without the register's tables, and user_version 7, above the 3 this code writes.
  std::vector<row> rows = {
      {"garbage", [](const std::string& p) { writetext(p, std::string(4096, 'x')); },
       "a fájl nem nyilvántartás, vagy megsérült"},
      {"text", [](const std::string& p) { writetext(p, "[exepar]\nbér könyvtár=c:\\\n"); },
       "a fájl nem nyilvántartás, vagy megsérült"},
      {"another program's database", [](const std::string& p) { sqlite(p, "CREATE TABLE people (name text)"); },
       "a fájl egy másik program adatbázisa"},
      {"a later schema", [](const std::string& p) { sqlite(p, "CREATE TABLE x (y); PRAGMA user_version = 7"); },
       "a program egy újabb változata hozta létre"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string path = t / (std::string(r.name) + ".sqlite");
    r.make(path);
    // Captured so the last check can prove that neither the write attempt nor the read attempt
    // changed a byte.
    std::string before = readall(path);
    std::string message = told([&] { openregister(path)->reserveserial(); });
    // The expected text ends with " (" because the database's own detail follows in parentheses.
    EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (" + std::string(r.reason) +
                                "): " + path + " (",
                            0),
              0u)
        << message;
    // Read access reports the same reason with its own wording, "nem olvasható", rather than the
    // write wording.
    message = told([&] { openregister(path, registeraccess::read)->entries({}); });
    EXPECT_EQ(message.rfind("A nyilvántartás nem olvasható (" + std::string(r.reason) + "): " + path, 0), 0u)
        << message;
    EXPECT_EQ(readall(path), before);
  }
}

TEST(register, aWriterWaitsForAnotherOnlyUntilTheTimeout) {
  tempfolder t;
  std::string path = t / "r.sqlite";
  // Creates the register and reserves 000001, so the file exists before another connection locks
  // it.
  openregister(path)->reserveserial();
  // Another process holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the
  // register's writer must wait.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // With 200 given as the last argument, the failed call is expected to wait at least 0.15
  // seconds, some margin below the timeout.
  auto reg = openregister(path, registeraccess::write, 200);
  auto started = std::chrono::steady_clock::now();
  std::string message = told([&] { reg->reserveserial(); });
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(message,
            "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (más használja, és a várakozási idő "
            "lejárt): " +
                path + " (database is locked)");
  EXPECT_GE(waited, 0.15);
  // Readers are not kept waiting by the writer.
  EXPECT_EQ(openregister(path, registeraccess::read)->entries({}).size(), 0u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // After the rollback the same connection succeeds; 000002 follows the serial reserved at the
  // start, and the failed attempt used none.
  EXPECT_EQ(reg->reserveserial().substr(5), "000002");
}

TEST(register, readingCreatesNothing) {
  tempfolder t;
  std::string path = t / "Params/Veltor/dosber-register.sqlite";
  // readorempty gives an empty register when the file is missing, creating neither file nor
  // folders.
  auto reg = openregister(path, registeraccess::readorempty);
  EXPECT_TRUE(reg->entries({}).empty());
  // Any digest will do: with no file there is nothing to find.
  EXPECT_TRUE(reg->findbysha256(sha256hex("x")).empty());
  EXPECT_FALSE(std::filesystem::exists(t / "Params"));
  // Where a register must be, its absence is told naming the place: the
  // folder, or the file.
  EXPECT_EQ(told([&] { openregister(path, registeraccess::read); }),
            "A nyilvántartás nem olvasható (a könyvtára nem létezik): " + path + " (-)");
  std::filesystem::create_directories(t / "Params/Veltor");
  EXPECT_EQ(told([&] { openregister(path, registeraccess::read); }),
            "A nyilvántartás nem olvasható (nem található): " + path + " (-)");
  // A failed read leaves no file behind either.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(register, aFolderThatCannotBeMadeIsTold) {
  tempfolder t;
  // A file named Params blocks creating the folder chain under it.
  writetext(t / "Params", "a file where the folder should be");
  std::string path = t / "Params/Veltor/dosber-register.sqlite";
  std::string message = told([&] { openregister(path); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a könyvtára nem hozható létre): " +
                              path + " (",
                          0),
            0u)
      << message;
}

TEST(register, whereItLives) {
  tempfolder t;
  // setenv changes this process's environment, so these values are seen by later tests in the same
  // run unless reset.
  setenv("DOSBER_ROOT", t.path().c_str(), 1);
  unsetenv("DOSBER_REGISTER");
  // With neither variable nor settings key, the register is the file under Params/Veltor of the
  // root.
  EXPECT_EQ(registerlocation(), t / "Params/Veltor/dosber-register.sqlite");
  EXPECT_EQ(registerfilepath(), t / "Params/Veltor/dosber-register.sqlite");
  // The settings file's key, its other entries kept when the window writes it.
  std::filesystem::create_directories(t / "Params/Veltor");
  // CRLF endings, a comment line, an unrelated key and a second section are all included so the
  // round trip below must keep each of them.
  std::string text =
      "; a comment\r\n[exepar]\r\nbér könyvtár=d:\\arch\r\nnyilvántartás=host=db.local dbname=dosber\r\n"
      "felhasználói pdf=1\r\n"
      "[other]\r\nx=1\r\n";
  writetext(settingspath(), text);
  EXPECT_EQ(registerlocation(), "host=db.local dbname=dosber");
  settings s = readsettings(settingspath(), "/p");
  writesettings(settingspath(), s);
  // Reading and writing back the settings must reproduce the file byte for byte.
  EXPECT_EQ(readall(settingspath()), text);
  EXPECT_EQ(registerlocation(), "host=db.local dbname=dosber");
  // The environment comes first; an empty one does not count.
  setenv("DOSBER_REGISTER", "/srv/office.sqlite", 1);
  EXPECT_EQ(registerlocation(), "/srv/office.sqlite");
  // A variable holding only spaces counts as unset, so the settings file decides again.
  setenv("DOSBER_REGISTER", "  ", 1);
  EXPECT_EQ(registerlocation(), "host=db.local dbname=dosber");
  unsetenv("DOSBER_REGISTER");
  for (auto [location, postgres] : std::initializer_list<std::pair<const char*, bool>>{
           {"host=db.local dbname=dosber user=clerk", true},
           {"dbname=dosber", true},
           {"  service = office", true},
           {"sslmode=require host=db", true},
           {"postgresql://clerk@db.local/dosber", true},
           {"postgres://db.local/dosber", true},
           {"/home/clerk/.local/share/Kalibra Bt/Params/Veltor/dosber-register.sqlite", false},
           {"c:\\Kalibra Bt\\Params\\Veltor\\dosber-register.sqlite", false},
           {"register.sqlite", false},
           {"/srv/a=b/register.sqlite", false},
           {"c:\\Kalibra=Bt\\dosber-register.sqlite", false},
           {"hosts=db.local", false},
           {"name=value", false},
           {"=dbname", false},
           {"postgresql:/db", false}})
    EXPECT_EQ(ispostgreslocation(location), postgres) << location;
}

TEST(register, sha256OfKnownTexts) {
  tempfolder t;
  // Three digests known in advance; the million-byte text spans many 64-byte blocks, so block
  // chaining and final padding are both exercised.
  for (auto [text, hex] : std::initializer_list<std::pair<std::string, const char*>>{
           {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
           {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}}) {
    EXPECT_EQ(sha256hex(text), hex);
    writetext(t / "f", text);
    // Hashing a file must agree with hashing the same bytes in memory.
    EXPECT_EQ(sha256file(t / "f"), hex);
  }
  // A missing file raises failure rather than giving a digest of nothing.
  EXPECT_THROW(sha256file(t / "missing"), failure);
}

// The time and kind of an entry as people read them: the list, the CSV,
// verify; a text the register did not write stays as it is.
TEST(register, timeAndKindAsPeopleReadThem) {
  // Only "YYYY-MM-DDTHH:MM:SS" is rewritten, with or without a zone; the zone is dropped, not
  // applied (-05:30 still shows 00:00:00), and a space instead of T, a bare date or empty text
  // stays as it is.
  const std::pair<const char*, const char*> times[] = {
      {"2026-12-13T14:05:09+01:00", "2026.12.13. 14:05:09"},
      {"2026-03-01T00:00:00-05:30", "2026.03.01. 00:00:00"},
      {"2026-03-01T10:22:33", "2026.03.01. 10:22:33"},
      {"2026-03-01 10:22:33", "2026-03-01 10:22:33"},
      {"2026-03-01", "2026-03-01"},
      {"", ""},
  };
  for (auto [iso, shown] : times) EXPECT_EQ(entrytime(iso), shown) << iso;
  const std::pair<const char*, const char*> kinds[] = {
      {"card", "Karton"}, {"person-cards", "Összes karton"}, {"summary", "Kereseti összesítő"}, {"other", "other"}};
  // An unknown kind is shown under its own name.
  for (auto [kind, name] : kinds) EXPECT_EQ(kindname(kind), name) << kind;
}

TEST(register, twoProcessesIssueIntoOneFileAtOnce) {
  tempfolder t;
  expectconcurrentissuing(t.path(), t / "register.sqlite");
}

// --- dosber-cli ---------------------------------------------------------------------

namespace {

// Card tests use the sample's ber99/kalibra company folder.
const std::string company = std::string(DOSBER_SAMPLE) + "/ber99/kalibra";

commandresult cli(const std::string& root, const std::string& args, const std::string& env = {}) {
  // env is placed before the tool, so it can hold extra variables or a command prefix such as
  // setpriv.
  return capture("DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 " + env + " " + std::string(DOSBER_CLI) + " " + args);
}

// Standard output and standard error apart.
struct separated {
  int status;
  std::string out, err;
};
separated cliapart(const std::string& root, const std::string& args, const std::string& env = {}) {
  tempfolder t;
  // Standard error goes to a file inside a temporary folder; readall runs in the return
  // expression, before t is destroyed with its folder.
  commandresult r = capture(erroroutputto(
      "DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 " + env + " " + std::string(DOSBER_CLI) + " " + args, t / "err"));
  return {r.status, r.out, readall(t / "err")};
}

}  // namespace

TEST(registercli, aCardIsEnteredAndVerified) {
  tempfolder t;
  std::string root = t / "root", pdf = t / "karton.pdf";
  separated r = cliapart(root, "card " + company + " --azon 16101052202 --output " + pdf);
  // The error text is shown only on failure, to explain a non-zero status.
  ASSERT_EQ(r.status, 0) << r.err;
  // On success the tool prints only the path of the PDF and says nothing on standard error.
  EXPECT_EQ(r.out, pdf + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(mode(t / "root/Params/Veltor/dosber-register.sqlite"), 0600);

  // ordered_json keeps the keys in printed order, so their exact sequence can be compared.
  auto entries = nlohmann::ordered_json::parse(cli(root, "register --json").out);
  ASSERT_EQ(entries.size(), 1u);
  auto& e = entries[0];
  std::vector<std::string> keys;
  for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"serial", "time",   "user",           "host",     "kind",      "azon",
                                            "nev",    "year",   "company_folder", "path",     "sha256",    "pages",
                                            "note",   "login",  "address",        "position", "prev_hash", "hash",
                                            "signed", "signer", "signer_sha256"}));
  EXPECT_EQ(e["login"], e["user"]);
  EXPECT_EQ(e["signed"], false);
  EXPECT_EQ(e["signer"], "");
  EXPECT_EQ(e["signer_sha256"], "");
  EXPECT_EQ(e["address"], "");
  EXPECT_EQ(e["position"], 1);
  // The first entry in a chain has position 1 and links to chain_start instead of an earlier
  // entry's hash.
  EXPECT_EQ(e["prev_hash"], chain_start);
  std::string serial = e["serial"];
  // The serial's year is the current year, so the pattern is built when the test runs.
  EXPECT_TRUE(std::regex_match(serial, std::regex(std::to_string(yearnowfortest()) + "/000001"))) << serial;
  // Seconds and a signed hh:mm zone offset are required in the time.
  EXPECT_TRUE(
      std::regex_match(e["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << e["time"];
  EXPECT_FALSE(e["user"].get<std::string>().empty());
  EXPECT_FALSE(e["host"].get<std::string>().empty());
  EXPECT_EQ(e["kind"], "card");
  EXPECT_EQ(e["azon"], "16101052202");
  EXPECT_EQ(e["nev"], "Farkas Erzsébet");
  EXPECT_EQ(e["year"], 1999);
  EXPECT_EQ(e["company_folder"], "kalibra");
  EXPECT_EQ(e["path"], pdf);
  // The digest matches the saved file although the file carries its serial in its keywords, so the
  // keywords are written before the file is hashed and entered.
  EXPECT_EQ(e["sha256"], sha256file(pdf));
  if (pdftools()) {
    EXPECT_EQ(e["pages"], pdfpages(pdf));
  }
  if (pdftools()) {
    // The keywords carry the serial and, for a first entry, chain_start as its link.
    EXPECT_EQ(pdfkeywords(pdf), "Iktatószám: " + serial + "; Lánc: " + std::string(chain_start));
  }

  // The file as it was issued.
  separated v = cliapart(root, "verify " + pdf);
  EXPECT_EQ(v.status, 0) << v.err;
  // verify finds the entry by the file's digest and starts with the serial, then the kind, year
  // and company folder.
  EXPECT_EQ(v.out.rfind("Iktatószám: " + serial + "\nDokumentum: Karton, 1999, kalibra (", 0), 0u) << v.out;
  EXPECT_NE(v.out.find("Személy: Farkas Erzsébet (16101052202)\n"), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("Kiadta: " + e["user"].get<std::string>() + "@" + e["host"].get<std::string>() + ", " +
                       hungariantime(e["time"].get<std::string>()) + "\n"),
            std::string::npos)
      << v.out;
  EXPECT_NE(v.out.find("Fájl: " + pdf + "\n"), std::string::npos) << v.out;
  // One byte changed anywhere, and a file never issued.
  std::string bytes = readall(pdf);
  // The first, middle and last bytes are each flipped in their lowest bit; every change alters the
  // digest, so no entry matches and status 1 is returned.
  for (size_t at : {size_t(0), bytes.size() / 2, bytes.size() - 1}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    writetext(t / "changed.pdf", changed);
    separated c = cliapart(root, "verify " + t / "changed.pdf");
    EXPECT_EQ(c.status, 1) << at;
    EXPECT_EQ(c.out, "A dokumentum nem szerepel a nyilvántartásban, vagy a kiadása óta megváltozott.\n");
  }
  writetext(t / "other.pdf", "%PDF-1.5\n");
  // A file never issued is reported the same way as a changed one.
  EXPECT_EQ(cliapart(root, "verify " + t / "other.pdf").status, 1);
  // A register never written: nothing is in it, and reading creates none.
  separated none = cliapart(t / "fresh", "verify " + pdf);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "A dokumentum nem szerepel a nyilvántartásban, vagy a kiadása óta megváltozott.\n");
  EXPECT_FALSE(std::filesystem::exists(t / "fresh"));
  // A file that cannot be read, and no file.
  separated missing = cliapart(root, "verify " + t / "missing.pdf");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "A fájl nem létezik: " + t / "missing.pdf" + "\n");
  // A folder cannot be read as a file, giving a different message from a missing one.
  separated folder = cliapart(root, "verify " + t.path());
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err.rfind("A fájl nem olvasható (", 0), 0u) << folder.err;
  // Without a file argument the status is 2, the status also used for bad options.
  EXPECT_EQ(cliapart(root, "verify").status, 2);
}

// A document saved under a name that is not UTF-8 (bytes of another code
// page): the register's JSON stays readable, U+FFFD in place of the byte.
TEST(registercli, aPathThatIsNotUtf8IsListedReadably) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names are Unicode";
#endif
  tempfolder t;
  std::string root = t / "root";
  // The quotes pass the name to the shell unchanged; 0xE1 followed by "r" is not valid UTF-8.
  ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202 --output '" + t / "k\xe1rton.pdf'").status, 0);
  commandresult r = cli(root, "register --json");
  ASSERT_EQ(r.status, 0) << r.out;
  auto entries = nlohmann::ordered_json::parse(r.out);
  ASSERT_EQ(entries.size(), 1u);
  // Only the bad byte is replaced; the rest of the path stays as saved.
  EXPECT_EQ(entries[0]["path"], t / "k\xEF\xBF\xBDrton.pdf");
}

TEST(registercli, registerListsNewestFirstNarrowedAndAsCsv) {
  tempfolder t;
  std::string root = t / "root";
  // Any employee but the fixed one will do, so the test does not depend on the sample's order.
  auto rows = nlohmann::ordered_json::parse(cli(root, "employees --json " + company).out);
  std::string other, othername;
  for (auto& row : rows)
    if (row["azon"] != "16101052202") {
      other = row["azon"];
      othername = row["nev"];
      break;
    }
  ASSERT_FALSE(other.empty());
  ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202 --output " + t / "a.pdf").status, 0);
  ASSERT_EQ(cli(root, "card " + company + " --azon " + other + " --output " + t / "b.pdf").status, 0);
  // Without --output the card is written to the fixed path under root/temp/doskarton checked
  // below.
  ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202").status, 0);  // the fixed path

  auto all = nlohmann::ordered_json::parse(cli(root, "register --json").out);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["path"], t / "root/temp/doskarton/doskarton.pdf");
  EXPECT_EQ(all[1]["path"], t / "b.pdf");
  EXPECT_EQ(all[2]["path"], t / "a.pdf");
  // Comparing serials as strings works because the numbers after the year have a fixed,
  // zero-padded width.
  EXPECT_GT(all[0]["serial"], all[1]["serial"]);
  EXPECT_GT(all[1]["serial"], all[2]["serial"]);

  auto count = [&](const std::string& args) {
    commandresult r = cli(root, "register --json " + args);
    EXPECT_EQ(r.status, 0) << args << r.out;
    return nlohmann::json::parse(r.out).size();
  };
  EXPECT_EQ(count("--azon 16101052202"), 2u);
  EXPECT_EQ(count("--azon " + other), 1u);
  // Name matching ignores case and accents and takes several words.
  EXPECT_EQ(count("--name 'farkas erzsebet'"), 2u);
  // The filters combine with AND: Farkas under the other employee's identifier gives none.
  EXPECT_EQ(count("--name FARKAS --azon " + other), 0u);
  // The day is today's, taken from the newest entry's time so the test need not read the clock.
  std::string today = all[0]["time"].get<std::string>().substr(0, 10);
  EXPECT_EQ(count("--since " + today), 3u);
  EXPECT_EQ(count("--since 2999.01.01"), 0u);
  // The day is accepted as YYYY-MM-DD, YYYY.MM.DD and as eight bare digits; each gives the same
  // three entries.
  EXPECT_EQ(count("--since " + today.substr(0, 4) + today.substr(5, 2) + today.substr(8, 2)), 3u);
  // An unreadable day and the conflicting --json with --csv both give status 2.
  commandresult bad = cli(root, "register --since tegnap");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(cli(root, "register --json --csv").status, 2);

  // The CSV for people, as the window's export: Hungarian captions, the
  // kind's name and the time as the list shows them.
  commandresult csv = cli(root, "register --csv --azon " + other);
  ASSERT_EQ(csv.status, 0);
  // The CSV starts with a UTF-8 byte order mark, separates by semicolons and ends lines with CRLF.
  std::string expected =
      "\xEF\xBB\xBFIktatószám;Időpont;Felhasználó;Számítógép;Dokumentum;Azonosító;Név;Év;Cég;Fájl;SHA-256;Oldalak;"
      "Megjegyzés;Bejelentkezés;Hálózati cím;Sorszám a láncban;Előző bejegyzés kivonata;Kivonat;Aláírta\r\n";
  ASSERT_EQ(csv.out.substr(0, expected.size()), expected);
  std::string b = all[1]["serial"].get<std::string>() + ";" + hungariantime(all[1]["time"].get<std::string>()) + ";";
  EXPECT_EQ(csv.out.substr(expected.size(), b.size()), b) << csv.out;
  EXPECT_NE(csv.out.find(";Karton;" + other + ";" + othername + ";1999;kalibra;" + t / "b.pdf" + ";" +
                         sha256file(t / "b.pdf") + ";"),
            std::string::npos)
      << csv.out;
  // One header line and one entry line, as the --azon filter leaves one card.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2) << csv.out;
  // The plain form: a line an entry, the time and kind as the list shows them.
  commandresult text = cli(root, "register");
  // The plain list has one tab-separated line for each entry and no header, so three entries give
  // three lines.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 3);
  EXPECT_EQ(
      text.out.rfind(
          all[0]["serial"].get<std::string>() + "\t" + hungariantime(all[0]["time"].get<std::string>()) + "\t", 0),
      0u)
      << text.out;
  EXPECT_NE(text.out.find("\tKarton\t" + other + "\t" + othername + "\t1999\tkalibra\t"), std::string::npos)
      << text.out;
}

TEST(registercli, aRegisterThatCannotBeWrittenKeepsTheCardAndTellsIt) {
  tempfolder t;
  std::string root = t / "root";
  std::string file = t / "root/Params/Veltor/dosber-register.sqlite";
  // Permissions do not bind root: the card is written without the right
  // to override them.
  std::string withoutoverride = runsasroot() ? "setpriv --bounding-set -dac_override,-dac_read_search,-fowner -- " : "";
  struct row {
    const char* name;
    std::function<void()> make;
    std::string env, prefix, expected;
  };
  // The rows run in order; each make prepares its failure, and env and prefix go before the tool.
  std::vector<row> rows = {
      {"not a database", [&] { writetext(file, std::string(2048, '\x17')); }, "", "",
       "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a fájl nem nyilvántartás, vagy megsérült): " + file +
           " (file is not a database)\n"},
      {"a read-only folder",
       [&] {
         // The file left by the previous row is removed, and the folder is left readable and
         // searchable but not writable, so no register file can be created in it.
         std::filesystem::remove(file);
         std::filesystem::permissions(t / "root/Params/Veltor",
                                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       "", withoutoverride,
       "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (nincs írási jog): " + file +
           " (Permission denied)\n"},
      {"a server that is not there", [] {},
       "DOSBER_REGISTER='host=" + t / "nosocket" + " dbname=dosber user=clerk password=titok'", "",
       "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló nem érhető el): host=" + t / "nosocket" +
           " dbname=dosber user=clerk (connection to server on socket \"" + t / "nosocket" +
           "/.s.PGSQL.5432\" failed: No such file or directory Is the server running locally and accepting "
           "connections on that socket?)\n"},
  };
#ifdef _WIN32
  // No permission bits to take away there, and no Unix socket to miss.
  rows.resize(1);
#endif
  std::filesystem::create_directories(t / "root/Params/Veltor");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    r.make();
    std::string pdf = t / (std::string(r.name) + ".pdf");
    separated c =
        cliapart(root, "card " + company + " --azon 16101052202 --output '" + pdf + "'", r.env + " " + r.prefix);
    // Status 3 means the document was written but the register failed; the path is still printed
    // on standard output.
    EXPECT_EQ(c.status, 3);
    EXPECT_EQ(c.out, pdf + "\n");
    EXPECT_EQ(c.err, r.expected);
    if (pdftools()) {
      EXPECT_EQ(pdfpages(pdf), 3) << "the card is written whole";
    }
    // The password from the location never reaches standard error.
    EXPECT_EQ(c.err.find("titok"), std::string::npos);
  }
  // Write rights are restored so the file below can be written and the temporary folder removed.
  std::filesystem::permissions(t / "root/Params/Veltor", std::filesystem::perms::owner_all);
  // Reading a register that cannot be read: status 3 and its message.
  writetext(file, "no database");
  separated listed = cliapart(root, "register");
  EXPECT_EQ(listed.status, 3);
  EXPECT_EQ(listed.err.rfind("A nyilvántartás nem olvasható (a fájl nem nyilvántartás, vagy megsérült): " + file, 0),
            0u)
      << listed.err;
  // verify reads the register too, so an unreadable register also gives status 3; the PDF is the
  // one from the first row.
  EXPECT_EQ(cliapart(root, "verify '" + t / "not a database.pdf'").status, 3);
}

TEST(registercli, theSettingsFileNamesAnotherRegister) {
  tempfolder t;
  std::string root = t / "root";
  std::filesystem::create_directories(t / "root/Params/Veltor");
  // The nyilvántartás key in [exepar] names a register file elsewhere.
  writetext(t / "root/Params/Veltor/veltor.par", "[exepar]\nnyilvántartás=" + t / "office/register.sqlite" + "\n");
  ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202 --output " + t / "a.pdf").status, 0);
  // The default file is not created when the settings name another.
  EXPECT_FALSE(std::filesystem::exists(t / "root/Params/Veltor/dosber-register.sqlite"));
  auto reg = openregister(t / "office/register.sqlite", registeraccess::read);
  ASSERT_EQ(reg->entries({}).size(), 1u);
  EXPECT_EQ(reg->entries({})[0].path, t / "a.pdf");
  // The environment wins over the settings file.
  ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202 --output " + t / "b.pdf",
                "DOSBER_REGISTER='" + t / "env.sqlite" + "'")
                .status,
            0);
  EXPECT_EQ(openregister(t / "env.sqlite", registeraccess::read)->entries({}).size(), 1u);
  // The register named in the settings gets nothing from this issue.
  EXPECT_EQ(reg->entries({}).size(), 1u);
}

// The register named by a settings file Notepad saved with a byte order
// mark, or in its "ANSI" code page, is the one the documents go into; and
// 'register where' says which register is used and what named it, never
// quoting a password.
TEST(registercli, whereTellsTheRegisterAndWhatNamedIt) {
  tempfolder t;
  std::string root = t / "root", settingsfile = t / "root/Params/Veltor/veltor.par";
  std::filesystem::create_directories(t / "root/Params/Veltor");
  struct form {
    const char* name;
    std::string text;
  };
  // One form begins with a UTF-8 byte order mark; the other writes the key's accented letters as
  // single bytes of its code page and adds an unrelated key with such bytes.
  const form forms[] = {
      {"bom", "\xEF\xBB\xBF[exepar]\r\nnyilvántartás=" + t / "bom.sqlite" + "\r\n"},
      {"cp1250",
       "[exepar]\r\nnyilv\xE1ntart\xE1s=" + t / "cp1250.sqlite" + "\r\nki\xE1ll\xEDt\xF3=Szab\xF3 \xC9va\r\n"},
  };
  for (const form& f : forms) {
    writetext(settingsfile, f.text);
    separated w = cliapart(root, "register where");
    EXPECT_EQ(w.status, 0) << f.name;
    EXPECT_EQ(w.err, "") << f.name;
    // The answer names the register's kind and path, then what named it.
    EXPECT_EQ(w.out.rfind("A nyilvántartás: SQLite-fájl, " + t / f.name +
                              ".sqlite\nForrás: a beállítások fájlja "
                              "(nyilvántartás=): ",
                          0),
              0u)
        << w.out;
    // For an SQLite file, the answer warns that serials are unique only within that file.
    EXPECT_NE(w.out.find("Az iktatószámok csak ebben a fájlban egyediek"), std::string::npos) << w.out;
    ASSERT_EQ(cli(root, "card " + company + " --azon 16101052202 --output " + t / f.name + ".pdf").status, 0);
    EXPECT_EQ(openregister(t / f.name + ".sqlite", registeraccess::read)->entries({}).size(), 1u) << f.name;
    // The file keeps its form: the register's anchor is added in it.
    std::string after = readall(settingsfile);
    // The first twelve bytes stay, so a byte order mark is kept where it was and not added where
    // it was not.
    EXPECT_EQ(after.substr(0, 12), f.text.substr(0, 12)) << f.name;
    // Text from the original still appears as it was, so the code-page form is kept rather than
    // converted to UTF-8.
    EXPECT_NE(after.find(f.text.substr(3, 20)), std::string::npos) << f.name;
  }
  EXPECT_FALSE(std::filesystem::exists(t / "root/Params/Veltor/dosber-register.sqlite"));

  // The environment wins; a PostgreSQL location is named without its password.
  separated pg = cliapart(root, "register where",
                          "DOSBER_REGISTER='host=db.example port=5432 dbname=dosber user=anna password=Titok123'");
  EXPECT_EQ(pg.out,
            "A nyilvántartás: PostgreSQL-adatbázis, host=db.example port=5432 dbname=dosber user=anna\n"
            "Forrás: a DOSBER_REGISTER környezeti változó\n"
            "Az iktatószámokat a kiszolgáló adja: a nyilvántartást használó minden gépen egyediek.\n");

  // No register named: this computer's own file, and a line that could not
  // be read is told (not quoted: it may hold a password).
  writetext(settingsfile, "[exepar]\nnyilvántartás postgresql://anna:Titok123@db/dosber\n");
  separated own = cliapart(root, "register where");
  EXPECT_EQ(own.status, 0);
  EXPECT_NE(own.out.find("Forrás: alapértelmezés (a beállítások fájlja nem nevez meg nyilvántartást: "),
            std::string::npos)
      << own.out;
  // The message names the line by its number, counted from 1, never by its text.
  EXPECT_EQ(own.err.rfind("A beállítások fájljának 2. sora nem értelmezhető, kimarad: ", 0), 0u) << own.err;
  EXPECT_EQ(own.err.find("Titok"), std::string::npos);
}

// Every document a person's request gives is entered: each card of a
// company, every card of the person and the summary, under distinct,
// increasing serials; the person's documents print theirs on the first page.
TEST(registercli, everyDocumentOfAPersonIsEntered) {
  tempfolder t;
  std::string root = t / "root", data = DOSBER_SAMPLE;
  std::string arpad = data + "/ber98/arpad";
  ASSERT_EQ(cli(root, "cards " + arpad + " --output-dir " + t / "cards").status, 0);
  // The number of files written by cards, so the test does not hard-code the sample's card count.
  int cards = static_cast<int>(std::distance(std::filesystem::directory_iterator(t / "cards"), {}));
  ASSERT_GT(cards, 1);
  separated p = cliapart(root, "person-cards " + data + " --azon 16101052202 --output " + t / "pc.pdf");
  ASSERT_EQ(p.status, 0) << p.err;
  separated s = cliapart(root, "summary " + data + " --azon 16101052202 --output " + t / "s.pdf");
  ASSERT_EQ(s.status, 0) << s.err;
  // The text and JSON forms are no documents: nothing is entered for them.
  ASSERT_EQ(cli(root, "summary " + data + " --azon 16101052202 --json").status, 0);

  auto entries = nlohmann::ordered_json::parse(cli(root, "register --json").out);
  ASSERT_EQ(static_cast<int>(entries.size()), cards + 2);
  EXPECT_EQ(entries[0]["kind"], "summary");
  // The summary covers the person across the archive, so its entry has no year.
  EXPECT_EQ(entries[0]["year"], nullptr);
  EXPECT_EQ(entries[1]["kind"], "person-cards");
  EXPECT_EQ(entries[1]["nev"], "Farkas Erzsébet");
  for (int i = 2; i < cards + 2; ++i) {
    EXPECT_EQ(entries[i]["kind"], "card");
    EXPECT_EQ(entries[i]["year"], 1998);
    EXPECT_EQ(entries[i]["company_folder"], "arpad");
  }
  std::set<std::string> serials;
  for (size_t i = 0; i < entries.size(); ++i) {
    serials.insert(entries[i]["serial"].get<std::string>());
    if (i > 0) {
      // Each serial is strictly smaller than the one listed before it, as newest comes first.
      EXPECT_GT(entries[i - 1]["serial"].get<std::string>(), entries[i]["serial"].get<std::string>());
    }
    std::string path = entries[i]["path"];
    // Every listed file still hashes to its entry and passes verify.
    EXPECT_EQ(entries[i]["sha256"], sha256file(path)) << path;
    EXPECT_EQ(cli(root, "verify '" + path + "'").status, 0) << path;
    if (pdftools()) {
      EXPECT_EQ(pdfkeywords(path).rfind("Iktatószám: " + entries[i]["serial"].get<std::string>() + "; Lánc: ", 0), 0u)
          << path;
    }
  }
  // A set as large as the list means no serial repeats.
  EXPECT_EQ(serials.size(), entries.size());
  // Only the summary and the person's cards print the serial, checked on page 1; pdftotext -l 1
  // extracts the first page only.
  for (int i : {0, 1}) {
    if (!pdftools()) break;
    std::string path = entries[i]["path"];
    std::string first = capture("pdftotext -l 1 '" + path + "' -").out;
    EXPECT_NE(first.find("Iktatószám: " + entries[i]["serial"].get<std::string>()), std::string::npos) << first;
  }
}

// Where the register cannot be written, every kind of document is written
// all the same, the failure is told naming the register, and the exit
// status is 3.
TEST(registercli, everyWriterKeepsItsDocumentWhenTheRegisterFails) {
  tempfolder t;
  std::string root = t / "root", data = DOSBER_SAMPLE;
  std::string reg = t / "root/Params/Veltor/dosber-register.sqlite";
  // The default register is filled with bytes that are no database, so every writer meets the same
  // failure.
  writetext(reg, std::string(4096, 'x'));
  struct testcase {
    std::string args, file;
  };
  const testcase cases[] = {
      {"card " + company + " --azon 16101052202 --output " + t / "k.pdf", t / "k.pdf"},
      {"cards " + data + "/ber98/arpad --output-dir " + t / "cards", ""},
      {"person-cards " + data + " --azon 16101052202 --output " + t / "pc.pdf", t / "pc.pdf"},
      {"summary " + data + " --azon 16101052202 --output " + t / "s.pdf", t / "s.pdf"},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.args);
    separated r = cliapart(root, c.args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a fájl nem nyilvántartás, vagy "
                         "megsérült): " +
                         reg),
              std::string::npos)
        << r.err;
    if (!c.file.empty() && pdftools()) {
      EXPECT_GT(pdfpages(c.file), 0);
      // Without an entry there is no serial, so the keywords stay empty.
      EXPECT_EQ(pdfkeywords(c.file), "");
    }
  }
  EXPECT_GT(std::distance(std::filesystem::directory_iterator(t / "cards"), {}), 1);
  // A failed entry leaves the unreadable register byte for byte as it was.
  EXPECT_EQ(readall(reg), std::string(4096, 'x'));
}

TEST(register, aSignedDocumentsEntryKeepsItsSignature) {
  tempfolder t;
  expectsignedentries(t / "r.sqlite");
}

// The signature in every form the list takes: JSON's keys, the last column
// of the CSV and of the plain list (empty for an unsigned document).
TEST(registercli, theSignerIsListed) {
  tempfolder t;
  std::string root = t / "root";
  std::filesystem::create_directories(t / "root/Params/Veltor");
  const std::string signer = "CN=Kovács Anna,O=Kalibra Kft.,C=HU";
  {
    // The block closes the register before the tool opens it.
    auto reg = openregister(t / "root/Params/Veltor/dosber-register.sqlite");
    // The unsigned entry goes first, so the signed one is newest and listed first.
    reg->enter(entry(reg->reserveserial(), kind_summary, "27001011234", "Kovács Ödön"));
    registerentry e = entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet");
    e.signeddocument = true;
    e.signer = signer;
    e.signersha256 = sha256hex("certificate");
    reg->enter(e);
  }
  auto all = nlohmann::ordered_json::parse(cli(root, "register --json").out);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["signed"], true);
  EXPECT_EQ(all[0]["signer"], signer);
  EXPECT_EQ(all[0]["signer_sha256"], sha256hex("certificate"));
  EXPECT_EQ(all[1]["signed"], false);
  EXPECT_EQ(all[1]["signer"], "");
  EXPECT_EQ(all[1]["signer_sha256"], "");
  std::string csv = cli(root, "register --csv").out;
  // The signer follows the entry's hash as the CSV's last column; for an unsigned entry the column
  // is empty before CRLF.
  EXPECT_NE(csv.find(";" + all[0]["hash"].get<std::string>() + ";" + signer + "\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(";" + all[1]["hash"].get<std::string>() + ";\r\n"), std::string::npos) << csv;
  std::string text = cli(root, "register").out;
  // The paths are the ones entry() gives, and the signer is the plain list's last column.
  EXPECT_NE(text.find("\t/tmp/16101052202.pdf\t" + signer + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\t/tmp/27001011234.pdf\t\n"), std::string::npos) << text;
}

// A register of the previous version (its entries unsigned, of format 2):
// read as it is and left so, brought up to date when opened for writing,
// its entries kept in their format and still whole; new entries are of
// format 3.
TEST(register, aRegisterOfThePreviousVersionIsBroughtUpToDate) {
  tempfolder t;
  std::string root = t / "root", path = t / "root/Params/Veltor/dosber-register.sqlite";
  std::filesystem::create_directories(t / "root/Params/Veltor");
  // The previous schema with table prefix dosber_, at user_version 2; the chain read next shows
  // its two entries.
  sqlite(path, schema2("dosber_") + "PRAGMA user_version = 2;");
  const std::vector<registerentry> old = format2entries();
  {
    auto reader = openregister(path, registeraccess::read);
    std::vector<registerentry> chain = reader->chain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1].hash, old[1].hash);
    EXPECT_FALSE(chain[1].signeddocument);
    EXPECT_EQ(chain[1].signer, "");
    EXPECT_TRUE(checkchain(*reader).whole());
  }
  // Opening for reading left the schema version at 2.
  EXPECT_EQ(pragma(path, "user_version"), "2");
  // Opening for writing brings the schema up to version 3.
  auto reg = openregister(path);
  EXPECT_EQ(pragma(path, "user_version"), "3");
  std::vector<registerentry> chain = reg->chain();
  ASSERT_EQ(chain.size(), 2u);
  for (size_t i = 0; i < chain.size(); ++i) {
    // Old entries keep format 2 and their hashes and times, so nothing is rehashed and the chain
    // stays whole.
    EXPECT_EQ(chain[i].format, 2);
    EXPECT_EQ(chain[i].hash, old[i].hash);
    EXPECT_EQ(chain[i].time, old[i].time);
  }
  separated check = cliapart(root, "register check");
  EXPECT_EQ(check.status, 0) << check.out;
  registerentry e = entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet");
  e.signeddocument = true;
  e.signer = "CN=Kovács Anna";
  e.signersha256 = sha256hex("certificate");
  reg->enter(e);
  chain = reg->chain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[2].format, 3);
  EXPECT_EQ(chain[2].signer, "CN=Kovács Anna");
  // The first new entry links to the hash of the last old one, joining both formats in one chain.
  EXPECT_EQ(chain[2].prevhash, old[1].hash);
  check = cliapart(root, "register check");
  EXPECT_EQ(check.status, 0) << check.out;
  // A signer written into an entry of format 2, whose hash does not cover it.
  sqlite(path, "UPDATE dosber_entries SET signer = 'CN=Más Valaki' WHERE position = 1");
  check = cliapart(root, "register check");
  EXPECT_EQ(check.status, 1);
  // The check still reports the old entry as changed, with status 1, although the format-2 hash
  // does not cover the signer.
  EXPECT_NE(check.out.find("1. bejegyzés (2025/000003): a bejegyzés megváltozott"), std::string::npos) << check.out;
}
