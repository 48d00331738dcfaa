// The register in a PostgreSQL database, on a server each test starts for
// itself (initdb into a temporary folder, a Unix socket, stopped at the
// end). A machine without the server programs fails these tests: they are
// not skipped (but under Wine, where no server runs).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "fixtures.h"
#include "register/chaincheck.h"
#include "registertesting.h"
#include "testing/pgserver.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// A connection outside the register (another clerk, or the owner).
struct connection {
  PGconn* conn;
  explicit connection(const std::string& conninfo) : conn(PQconnectdb(conninfo.c_str())) {
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
  }
  ~connection() { PQfinish(conn); }
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;
  // The first value of the statement's result; "ERROR <sqlstate>" when it fails.
  std::string value(const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    ExecStatusType status = PQresultStatus(r);
    std::string out;
    if (status == PGRES_TUPLES_OK && PQntuples(r))
      out = PQgetvalue(r, 0, 0);
    else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      out = std::string("ERROR ") +
            (PQresultErrorField(r, PG_DIAG_SQLSTATE) ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "?");
    PQclear(r);
    return out;
  }
};

// A server with the register set up by its owner (postgres), and a clerk
// login "anna" in dosber_clerk.
struct office {
  pgserver server;
  office() {
    std::vector<std::string> notices;
    setupregister(server.conninfo(), notices);
    server.sql("CREATE ROLE anna LOGIN; GRANT dosber_clerk TO anna;");
  }
  std::string owner() const { return server.conninfo(); }
  std::string clerk() const { return server.conninfoof("anna"); }
};

}  // namespace

TEST(pgregister, aRegisterNotSetUpIsToldAndNothingIsMade) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  const std::string expected =
      "A nyilvántartás nincs létrehozva: futtassa a 'dosber-cli register setup' parancsot az adatbázis gazdájaként: " +
      server.conninfo() + " (dosber.chain_head)";
  EXPECT_EQ(told([&] { openregister(server.conninfo(), registeraccess::read); }), expected);
  EXPECT_EQ(told([&] { openregister(server.conninfo()); }), expected);
  EXPECT_EQ(told([&] { openregisterforreading(server.conninfo()); }), expected);
  connection owner(server.conninfo());
  EXPECT_EQ(owner.value("SELECT count(*) FROM pg_namespace WHERE nspname = 'dosber'"), "0");
  // Set up, then the schema dropped by its owner: told again, not read as empty.
  std::vector<std::string> notices;
  setupregister(server.conninfo(), notices);
  openregister(server.conninfo())->reserveserial();
  owner.value("DROP SCHEMA dosber CASCADE");
  EXPECT_EQ(told([&] { openregister(server.conninfo(), registeraccess::read)->entries({}); }), expected);
}

TEST(pgregister, aClerkIssuesUnderTheServersLoginAndTime) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  tempfolder t;
  expectissuing(t.path(), o.clerk());
  connection owner(o.owner());
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries WHERE login = 'anna'"), "3");
  EXPECT_EQ(owner.value("SELECT count(DISTINCT os_user) FROM dosber.entries"), "1");
  // Setup again: the register kept, its functions made anew.
  std::vector<std::string> notices;
  setupregister(o.owner(), notices);
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries"), "3");
  // Whole or not at all, and serials of failed entries not given again.
  auto reg = openregister(o.clerk());
  registerentry unknown = entry(reg->reserveserial(), "letter", "27001011234", "Kovács Ödön");
  std::string message = told([&] { reg->enter(unknown); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (adatbázishiba): " +
                              o.server.conninfoof("anna") + " (",
                          0),
            0u)
      << message;
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries"), "3");
  EXPECT_EQ(reg->reserveserial().substr(5), "000005");
}

// What a clerk's login may not do, tried directly: every change refused,
// and the register whole afterwards.
TEST(pgregister, aClerkCannotChangeTheRegister) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  tempfolder t;
  expectissuing(t.path(), o.clerk());
  connection anna(o.clerk());
  std::string serial = anna.value("SELECT serial FROM dosber.register ORDER BY position LIMIT 1");
  int year = std::stoi(serial.substr(0, 4));
  const std::string statements[] = {
      "UPDATE dosber.serials SET last = 0",
      "UPDATE dosber.entries SET nev = 'Más Valaki'",
      "DELETE FROM dosber.entries",
      "TRUNCATE dosber.entries",
      "TRUNCATE dosber.serials",
      "DELETE FROM dosber.serials",
      "UPDATE dosber.head SET position = 0",
      "DELETE FROM dosber.reservations",
      "INSERT INTO dosber.entries SELECT * FROM dosber.register",
      "INSERT INTO dosber.serials (year, last) VALUES (1999, 1)",
      "INSERT INTO dosber.reservations (year, first, last, login) VALUES (" + std::to_string(year) +
          ", 100, 200, 'anna')",
      "UPDATE dosber.register SET nev = 'x'",
      "DROP TABLE dosber.entries",
      "ALTER TABLE dosber.entries DISABLE TRIGGER ALL",
      "SELECT setval('pg_catalog.pg_class'::regclass, 1)",
      "SELECT * FROM dosber.reserve(-5)",
      "SELECT * FROM dosber.reserve(1000000)",
      // A serial beyond the counter (squatting), and one never reserved by anna.
      "SELECT * FROM dosber.enter('" + std::to_string(year) +
          "/999999', 'x', 'x', 'card', '1', 'x', NULL, NULL, "
          "'/x.pdf', '" +
          std::string(64, 'a') + "', 1, '')",
      "SELECT * FROM dosber.enter('1999/000001', 'x', 'x', 'card', '1', 'x', NULL, NULL, '/x.pdf', '" +
          std::string(64, 'a') + "', 1, '')",
      "SELECT dosber.hash_of(e) FROM dosber.entries e",
      "CREATE FUNCTION dosber.mine() RETURNS int LANGUAGE sql AS 'SELECT 1'",
      "CREATE OR REPLACE FUNCTION dosber.field(v text) RETURNS text LANGUAGE sql AS 'SELECT v'",
  };
  for (const std::string& sql : statements) EXPECT_EQ(anna.value(sql).rfind("ERROR", 0), 0u) << sql;
  // What clerks may do: read the views.
  EXPECT_EQ(anna.value("SELECT count(*) FROM dosber.register"), "3");
  EXPECT_EQ(anna.value("SELECT position FROM dosber.chain_head"), "3");
  EXPECT_TRUE(checkchain(*openregister(o.clerk(), registeraccess::read)).whole());
  // Another clerk cannot enter under anna's reserved serials.
  o.server.sql("CREATE ROLE bela LOGIN; GRANT dosber_clerk TO bela;");
  auto annas = openregister(o.clerk());
  std::string reserved = annas->reserveserial();
  auto belas = openregister(o.server.conninfoof("bela"));
  std::string message = told([&] { belas->enter(entry(reserved, kind_card, "1", "x")); });
  EXPECT_NE(message.find("(nincs jogosultság a nyilvántartáshoz)"), std::string::npos) << message;
}

// The owner may change the tables; register check finds each change.
TEST(pgregister, checkFindsTheOwnersChanges) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  struct row {
    const char* name;
    const char* sql;
    const char* finding;
  };
  const row rows[] = {
      {"a name changed", "UPDATE dosber.entries SET nev = 'Más Valaki' WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"the signer changed", "UPDATE dosber.entries SET signer = 'CN=Más Valaki' WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"the certificate changed", "UPDATE dosber.entries SET signer_sha256 = repeat('d', 64) WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"no longer signed", "UPDATE dosber.entries SET signed_document = false WHERE position = 2",
       "2. bejegyzés (%2): a bejegyzés megváltozott"},
      {"an entry removed", "DELETE FROM dosber.entries WHERE position = 2", "1 bejegyzés hiányzik a 2. helyről"},
      {"the last entries removed", "DELETE FROM dosber.entries WHERE position >= 3",
       "a lánc feje a 4. bejegyzés, de az utolsó meglévő a 2."},
      {"an entry inserted",
       "INSERT INTO dosber.entries SELECT 5, '2099/000001', 2099, 1, issued_at, login, client_address, os_user, host, "
       "kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, format, entry_hash, "
       "repeat('b', 64) FROM dosber.entries WHERE position = 4",
       "5. bejegyzés (2099/000001): a bejegyzés megváltozott"},
      {"a counter turned back", "UPDATE dosber.serials SET last = 1", "számlálója (1) a legnagyobb kiadott"},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A database of its own for each change.
    std::string db = "office" + std::to_string(++n);
    o.server.sql("CREATE DATABASE " + db);
    std::string owner = o.server.conninfoof("postgres", db);
    std::vector<std::string> notices;
    setupregister(owner, notices);
    auto reg = openregister(owner);
    std::vector<std::string> serials = {""};
    for (int i = 1; i <= 4; ++i) {
      registerentry e = entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet");
      e.signeddocument = true;
      e.signer = "CN=Kovács Anna";
      e.signersha256 = sha256hex("certificate");
      reg->enter(e);
      serials.push_back(e.serial);
    }
    EXPECT_TRUE(checkchain(*reg).whole());
    o.server.sql(r.sql, db);
    chainreport c = checkchain(*openregister(owner, registeraccess::read));
    std::string all;
    for (const std::string& f : c.findings) all += f + "\n";
    std::string finding = r.finding;
    if (size_t at = finding.find("%2"); at != std::string::npos) finding.replace(at, 2, serials[2]);
    EXPECT_NE(all.find(finding), std::string::npos) << all;
  }
}

TEST(pgregister, twoProcessesIssueIntoOneDatabaseAtOnce) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  tempfolder t;
  expectconcurrentissuing(t.path(), o.clerk());
}

TEST(pgregister, aClerkHoldingTheCounterOrAServerGoneIsTold) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  auto reg = openregister(o.clerk(), registeraccess::write, 300);
  reg->reserveserial();
  std::string message;
  {
    // Another transaction holds this year's counter.
    connection other(o.owner());
    other.value("BEGIN");
    other.value("SELECT last FROM dosber.serials FOR UPDATE");
    message = told([&] { reg->reserveserial(); });
    EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (más használja, és a várakozási "
                            "idő lejárt): " +
                                o.clerk() + " (",
                            0),
              0u)
        << message;
    other.value("ROLLBACK");
  }
  // The statement that waited was undone: its number is still free.
  EXPECT_EQ(reg->reserveserial().substr(5), "000002");
  // A login the server refuses, and one that is no clerk.
  std::string nobody = o.server.conninfoof("nobody");
  message = told([&] { openregister(nobody); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló elutasította a "
                          "bejelentkezést): " +
                              nobody + " (",
                          0),
            0u)
      << message;
  o.server.sql("CREATE ROLE reader LOGIN");
  message = told([&] { openregister(o.server.conninfoof("reader"), registeraccess::read)->entries({}); });
  EXPECT_NE(message.find("(nincs jogosultság a nyilvántartáshoz): "), std::string::npos) << message;
  o.server.stop();
  message = told([&] { reg->reserveserial(); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (", 0), 0u) << message;
  EXPECT_NE(message.find("): " + o.clerk() + " ("), std::string::npos) << message;
  message = told([&] { openregister(o.clerk()); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló nem érhető el): " +
                              o.clerk() + " (",
                          0),
            0u)
      << message;
}

// A connection string with a password, malformed in any way: no message
// holds the password or a part of it.
TEST(pgregister, noMessageHoldsThePassword) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  const std::string secret = "Qx7Zp9Wv";
  const std::string host = "host=" + server.conninfoof("x").substr(5, server.conninfoof("x").find(' ') - 5);
  const std::string locations[] = {
      "host=db password=" + secret + " dbname",
      "host=db password='" + secret,
      "password=" + secret + "' host=db",
      "host=db password=" + secret + " port=notaport",
      "host=db password=" + secret + " sslmode=" + secret,
      "host=db password=" + secret + " nosuchkey=1",
      "dbname=dosber password=" + secret + " connect_timeout=" + secret,
      "postgresql://clerk:" + secret + "@[db",
      "postgresql://clerk:" + secret + "@db:port/dosber",
      "postgresql://clerk:" + secret + "@db/dosber?nosuch=1",
      "postgresql://clerk:" + secret + "@db/dosber?sslmode=" + secret,
      "postgres://clerk:" + secret + "@%zz/dosber",
      host + " dbname=dosber user=postgres password=" + secret + " port=1",
      host + " dbname=nosuchdb user=postgres password=" + secret,
  };
  tempfolder t;
  for (const std::string& location : locations) {
    std::string messages =
        told([&] { openregister(location); }) + "\n" + told([&] { openregister(location, registeraccess::read); });
    // The location through the environment, as a clerk's settings give it.
    setenv("DOSBER_REGISTER", location.c_str(), 1);
    commandresult r = capture("DOSBER_ROOT='" + t / "root" + "' " + std::string(DOSBER_CLI) + " register");
    unsetenv("DOSBER_REGISTER");
    EXPECT_EQ(r.status, 3) << location;
    messages += "\n" + r.out;
    EXPECT_NE(messages.find("A nyilvántartás"), std::string::npos) << messages;
    for (size_t i = 0; i + 3 <= secret.size(); ++i)
      EXPECT_EQ(messages.find(secret.substr(i, 3)), std::string::npos) << location << "\n" << messages;
  }
}

TEST(pgregister, theCommandLineSetsUpEntersVerifiesAndTellsAServerGone) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  tempfolder t;
  std::string company = std::string(DOSBER_SAMPLE) + "/ber99/kalibra";
  auto cli = [&](const std::string& args, const std::string& location) {
    return capture(erroroutputto("DOSBER_ROOT='" + t / "root" + "' DOSBER_NO_VIEWER=1 DOSBER_REGISTER='" + location +
                                     "' " + std::string(DOSBER_CLI) + " " + args,
                                 t / "err"));
  };
  // Setup by the owner, twice: the server's notices come through the
  // program's own messages, never raw.
  commandresult s = cli("register setup", server.conninfo());
  ASSERT_EQ(s.status, 0) << s.out << readfile(t / "err");
  EXPECT_EQ(s.out, "A nyilvántartás elkészült: " + server.conninfo() + "\n");
  s = cli("register setup", server.conninfo());
  ASSERT_EQ(s.status, 0);
  std::string err = readfile(t / "err");
  const std::string told = "A kiszolgáló üzenete: ";
  for (size_t at = 0; at < err.size(); at = err.find('\n', at) + 1)
    EXPECT_EQ(err.compare(at, told.size(), told), 0) << err;
  server.sql("CREATE ROLE anna LOGIN; GRANT dosber_clerk TO anna;");
  std::string anna = server.conninfoof("anna");
  commandresult r = cli("card " + company + " --azon 16101052202 --output " + t / "a.pdf", anna);
  ASSERT_EQ(r.status, 0) << r.out << readfile(t / "err");
  EXPECT_FALSE(std::filesystem::exists(t / "root/Params")) << "nothing embedded";
  auto entries = nlohmann::json::parse(cli("register --json", anna).out);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["sha256"], sha256file(t / "a.pdf"));
  EXPECT_EQ(entries[0]["login"], "anna");
  EXPECT_EQ(pdfkeywords(t / "a.pdf"),
            "Iktatószám: " + entries[0]["serial"].get<std::string>() + "; Lánc: " + std::string(chain_start));
  r = cli("verify " + t / "a.pdf", anna);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("Iktatószám: " + entries[0]["serial"].get<std::string>() + "\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Bejelentkezés: anna\n"), std::string::npos) << r.out;
  EXPECT_EQ(cli("register check", anna).status, 0);
  EXPECT_EQ(cli("register accept-restore", anna).status, 2);
  server.stop();
  r = cli("card " + company + " --azon 16101052202 --output " + t / "b.pdf", anna);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(pdfpages(t / "b.pdf"), 3);
  EXPECT_NE(
      readfile(t / "err").find(
          "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló nem érhető el): " + anna + " ("),
      std::string::npos)
      << readfile(t / "err");
  EXPECT_EQ(cli("verify " + t / "a.pdf", anna).status, 3);
}

// Many documents: serials a block at a time, entries a group at a time; a
// connection lost is made again and the group tried once more; a server
// gone and back is asked again after the rest, and entering goes on.
TEST(pgregister, aBatchEntersInGroupsAndGoesOnWhenTheServerIsBack) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  registersession reg(o.clerk(), "");
  issuebatch batch(reg, 5, 5, std::chrono::milliseconds(60000), std::chrono::milliseconds(300));
  connection owner(o.owner());
  auto write = [&](int i) {
    issueoutcome r = batch.next();
    batch.written({kind_card, "1610105220" + std::to_string(i % 10), "Farkas Erzsébet", 1999, "kalibra"},
                  "/tmp/k" + std::to_string(i) + ".pdf", "card " + std::to_string(i), 1, r);
    return r;
  };
  for (int i = 0; i < 10; ++i) write(i);
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries"), "10");
  // The clerk's connection cut by the server: the next group is entered
  // on a new one.
  owner.value("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'anna'");
  for (int i = 10; i < 15; ++i) write(i);
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries"), "15");
  EXPECT_EQ(batch.unentered(), 0) << batch.lastfailure();
  // The server gone: those documents go without entries; back: entering goes on.
  o.server.stop();
  for (int i = 15; i < 20; ++i) write(i);
  EXPECT_EQ(batch.unentered(), 5);
  o.server.restart();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  connection again(o.owner());
  for (int i = 20; i < 30; ++i) EXPECT_FALSE(write(i).serial.empty()) << i;
  batch.finish();
  EXPECT_EQ(again.value("SELECT count(*) FROM dosber.entries"), "25");
  EXPECT_EQ(batch.unentered(), 5);
  EXPECT_TRUE(checkchain(*openregister(o.clerk(), registeraccess::read)).whole());
}

// The register of an earlier dosber (its tables in public): setup chains
// its entries in the order of their serials and takes its counters over.
TEST(pgregister, setupChainsTheRegisterOfAnEarlierVersion) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  server.sql(schema1);
  std::vector<std::string> notices;
  setupregister(server.conninfo(), notices);
  auto reg = openregister(server.conninfo());
  std::vector<registerentry> chain = reg->chain();
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].serial, "2025/000003");
  EXPECT_EQ(chain[1].serial, "2025/000007");
  EXPECT_EQ(chain[1].prevhash, chain[0].hash);
  EXPECT_TRUE(checkchain(*reg).whole());
  ASSERT_EQ(reg->counters().size(), 1u);
  EXPECT_EQ(reg->counters()[0].last, 7);
  // Setup again takes nothing twice.
  setupregister(server.conninfo(), notices);
  EXPECT_EQ(reg->chain().size(), 2u);
}

TEST(pgregister, aSignedDocumentsEntryKeepsItsSignature) {
  DOSBER_NEEDS_POSTGRES();
  office o;
  expectsignedentries(o.clerk());
  // The server's hash of each entry is the program's.
  connection owner(o.owner());
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries e WHERE dosber.hash_of(e) <> e.entry_hash"), "0");
}

// A register set up by the previous version (its entries unsigned, of
// format 2): read as it is, but nothing entered into it until the owner
// brings it up to date; then its entries keep their format and hold, and
// new entries are of format 3.
TEST(pgregister, setupBringsARegisterOfThePreviousVersionUpToDate) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  server.sql(
      "CREATE SCHEMA dosber; CREATE TABLE dosber.meta (version integer NOT NULL); "
      "INSERT INTO dosber.meta VALUES (2);" +
      schema2("dosber.") +
      "CREATE VIEW dosber.register AS SELECT position, serial, serial_year, serial_number, issued_at, login, "
      "client_address, os_user, host, kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, "
      "format, prev_hash, entry_hash FROM dosber.entries; "
      "CREATE VIEW dosber.counters AS SELECT year, last FROM dosber.serials; "
      "CREATE VIEW dosber.chain_head AS SELECT h.position, h.hash, (SELECT max(m.version) FROM dosber.meta m) "
      "AS version FROM dosber.head h WHERE h.id = 1;");
  const std::vector<registerentry> old = format2entries();
  std::string location = server.conninfo();
  {
    auto reader = openregister(location, registeraccess::read);
    std::vector<registerentry> chain = reader->chain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1].hash, old[1].hash);
    EXPECT_FALSE(chain[1].signeddocument);
    EXPECT_TRUE(checkchain(*reader).whole());
  }
  EXPECT_EQ(told([&] { openregister(location)->reserveserial(); }),
            "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a nyilvántartás sémája a program egy korábbi "
            "változatáé; futtassa a 'dosber-cli register setup' parancsot az adatbázis gazdájaként): " +
                location + " (dosber.meta 2)");
  connection owner(location);
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.serials WHERE last > 7"), "0");
  std::vector<std::string> notices;
  setupregister(location, notices);
  EXPECT_EQ(owner.value("SELECT version FROM dosber.meta"), "3");
  auto reg = openregister(location);
  std::vector<registerentry> chain = reg->chain();
  ASSERT_EQ(chain.size(), 2u);
  for (size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i].format, 2);
    EXPECT_EQ(chain[i].hash, old[i].hash);
  }
  EXPECT_TRUE(checkchain(*reg).whole());
  registerentry e = entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet");
  e.signeddocument = true;
  e.signer = "CN=Kovács Anna";
  e.signersha256 = sha256hex("certificate");
  reg->enter(e);
  chain = reg->chain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[2].format, 3);
  EXPECT_EQ(chain[2].signer, "CN=Kovács Anna");
  EXPECT_EQ(chain[2].prevhash, old[1].hash);
  EXPECT_TRUE(checkchain(*reg).whole());
  // The server's hash of each entry, by its own format, is the program's.
  EXPECT_EQ(owner.value("SELECT count(*) FROM dosber.entries e WHERE dosber.hash_of(e) <> e.entry_hash"), "0");
  // Setup again changes nothing.
  const std::string checks =
      "SELECT count(*) FROM pg_constraint WHERE conrelid = 'dosber.entries'::regclass AND contype = 'c'";
  std::string before = owner.value(checks);
  setupregister(location, notices);
  EXPECT_EQ(owner.value(checks), before);
  EXPECT_TRUE(checkchain(*openregister(location, registeraccess::read)).whole());
  EXPECT_EQ(owner.value("SELECT version FROM dosber.meta"), "3");
}
