// The register in a PostgreSQL database, on a server each test starts for
// itself (initdb into a temporary folder, a Unix socket, stopped at the
// end). A machine without the server programs fails these tests: they are
// not skipped (but under Wine, where no server runs).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "fixtures.h"
#include "registertesting.h"
#include "testing/pgserver.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// A connection of another clerk, outside the register.
struct clerk {
  PGconn* conn;
  explicit clerk(const std::string& conninfo) : conn(PQconnectdb(conninfo.c_str())) {
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  }
  ~clerk() { PQfinish(conn); }
  std::string value(const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)
        << sql << ": " << PQerrorMessage(conn);
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
  }
};

}  // namespace

TEST(pgregister, everyKindIsEnteredUnderDistinctIncreasingSerials) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  tempfolder t;
  // Reading a database without the register's tables finds nothing and
  // makes nothing.
  EXPECT_TRUE(openregister(server.conninfo(), registeraccess::read)->entries({}).empty());
  clerk other(server.conninfo());
  EXPECT_EQ(other.value("SELECT to_regclass('dosber_entries') IS NULL"), "t");
  expectissuing(t.path(), server.conninfo());
  EXPECT_EQ(other.value("SELECT version FROM dosber_schema"), "1");
  EXPECT_EQ(other.value("SELECT count(*) FROM dosber_entries"), "3");
  // Whole or not at all, and serials of failed entries not given again.
  auto reg = openregister(server.conninfo());
  registerentry unknown = entry(reg->reserveserial(), "letter", "27001011234", "Kovács Ödön");
  std::string message = told([&] { reg->enter(unknown); });
  EXPECT_EQ(
      message.rfind(
          "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (adatbázishiba): " + server.conninfo() + " (", 0),
      0u)
      << message;
  EXPECT_EQ(other.value("SELECT count(*) FROM dosber_entries"), "3");
  EXPECT_EQ(reg->reserveserial().substr(5), "000005");
  // The name as the register's messages give it: never a password.
  message = told([&] { openregister(server.conninfo() + " password=titok port=1"); });
  EXPECT_EQ(message.find("titok"), std::string::npos) << message;
  EXPECT_NE(message.find("(a kiszolgáló nem érhető el): host="), std::string::npos) << message;
}

TEST(pgregister, twoProcessesIssueIntoOneDatabaseAtOnce) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  tempfolder t;
  expectconcurrentissuing(t.path(), server.conninfo());
}

TEST(pgregister, aClerkHoldingTheCounterOrAServerGoneIsTold) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  auto reg = openregister(server.conninfo(), registeraccess::write, 300);
  reg->reserveserial();
  std::string message;
  {
    // Another clerk's transaction holds this year's counter.
    clerk other(server.conninfo());
    other.value("BEGIN");
    other.value("SELECT last FROM dosber_serials FOR UPDATE");
    message = told([&] { reg->reserveserial(); });
    EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (más használja, és a várakozási "
                            "idő lejárt): " +
                                server.conninfo() + " (",
                            0),
              0u)
        << message;
    other.value("ROLLBACK");
  }
  // The statement that waited was undone: its number is still free.
  EXPECT_EQ(reg->reserveserial().substr(5), "000002");
  // A login the server refuses, and a clerk who may only read.
  std::string nobody = server.conninfo() + " user=nobody";
  message = told([&] { openregister(nobody); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló elutasította a "
                          "bejelentkezést): " +
                              nobody.substr(0, nobody.find(" user=postgres")) + " user=nobody (",
                          0),
            0u)
      << message;
  clerk(server.conninfo())
      .value("CREATE ROLE reader LOGIN; GRANT SELECT ON dosber_entries, dosber_serials, dosber_schema TO reader");
  std::string reader = server.conninfo() + " user=reader";
  EXPECT_EQ(openregister(reader, registeraccess::read)->entries({}).size(), 0u);
  message = told([&] { openregister(reader)->reserveserial(); });
  EXPECT_NE(message.find("(nincs jogosultság a nyilvántartás tábláihoz): "), std::string::npos) << message;
  EXPECT_NE(message.find("(permission denied for table dosber_serials)"), std::string::npos) << message;
  server.stop();
  message = told([&] { reg->reserveserial(); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (", 0), 0u) << message;
  EXPECT_NE(message.find("): " + server.conninfo() + " ("), std::string::npos) << message;
  message = told([&] { openregister(server.conninfo()); });
  EXPECT_EQ(message.rfind("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló nem érhető el): " +
                              server.conninfo() + " (",
                          0),
            0u)
      << message;
}

TEST(pgregister, theCommandLineEntersVerifiesAndTellsAServerGone) {
  DOSBER_NEEDS_POSTGRES();
  pgserver server;
  tempfolder t;
  std::string company = std::string(DOSBER_SAMPLE) + "/ber99/kalibra";
  auto cli = [&](const std::string& args) {
    return capture("DOSBER_ROOT='" + t / "root" + "' DOSBER_NO_VIEWER=1 DOSBER_REGISTER='" + server.conninfo() + "' " +
                   std::string(DOSBER_CLI) + " " + args);
  };
  commandresult r = cli("card " + company + " --azon 16101052202 --output " + t / "a.pdf");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(t / "root/Params")) << "nothing embedded";
  auto entries = nlohmann::json::parse(cli("register --json").out);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["sha256"], sha256file(t / "a.pdf"));
  EXPECT_EQ(pdfkeywords(t / "a.pdf"), "Iktatószám: " + entries[0]["serial"].get<std::string>());
  r = cli("verify " + t / "a.pdf");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("Iktatószám: " + entries[0]["serial"].get<std::string>() + "\n", 0), 0u) << r.out;
  server.stop();
  r = cli("card " + company + " --azon 16101052202 --output " + t / "b.pdf");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(pdfpages(t / "b.pdf"), 3);
  EXPECT_NE(r.out.find("A nyilvántartásba nem sikerült bejegyezni a dokumentumot (a kiszolgáló nem érhető el): " +
                       server.conninfo() + " ("),
            std::string::npos)
      << r.out;
  EXPECT_EQ(cli("verify " + t / "a.pdf").status, 3);
}
