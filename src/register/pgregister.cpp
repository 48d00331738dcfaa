// The register in a PostgreSQL database that every clerk of an office
// writes to. Each step is one statement in its own transaction: a serial
// comes from the year's counter row, which the statement locks until it
// ends, so two clerks never get the same number.
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "register/backend.h"
#include "register/documentregister.h"

namespace dosber {
namespace {

using result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// One line of the library's text (libpq's messages run over several).
std::string oneline(const char* text) {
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
  return out;
}

// The server and database of a connection string as messages name them:
// "host=db.local port=5432 dbname=dosber user=clerk", never the password.
std::string describelocation(const std::string& conninfo, std::string& error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
  if (!options) {
    error = oneline(message);
    PQfreemem(message);
    return "PostgreSQL";
  }
  std::string out;
  for (const char* key : {"host", "hostaddr", "port", "dbname", "user"})
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (std::string_view(o->keyword) == key && o->val && *o->val)
        out += (out.empty() ? "" : " ") + std::string(key) + "=" + o->val;
  PQconninfoFree(options);
  return out.empty() ? "PostgreSQL" : out;
}

// The key of the program's advisory lock: one clerk at a time creates the tables.
constexpr const char* schema_lock = "7236828478658459250";

class pgregister : public documentregister {
 public:
  pgregister(const std::string& conninfo, bool writing, int locktimeoutms) {
    std::string error;
    where_ = describelocation(conninfo, error);
    if (!error.empty()) throw registerfailure(writing, reason_badlocation, where_, error);
    // The location's own settings come last and win over these defaults.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "dosber", conninfo.c_str(), nullptr};
    conn_.reset(PQconnectdbParams(keys, values, 1));
    if (!conn_) throw registerfailure(writing, reason_unreachable, where_, "out of memory");
    if (PQstatus(conn_.get()) != CONNECTION_OK) throw connectfailure(writing);
    PQsetClientEncoding(conn_.get(), "UTF8");
    // A clerk whose transaction hangs keeps the others waiting this long at most.
    run("SET lock_timeout = " + std::to_string(locktimeoutms), {}, writing);
    if (!schemaexists(writing)) {
      if (!writing) {
        empty_ = true;
        return;
      }
      createschema();
    }
    result r = run("SELECT max(version) FROM dosber_schema", {}, writing);
    int version = PQntuples(r.get()) ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
    if (version > register_schema)
      throw registerfailure(writing, reason_newer, where_, "dosber_schema " + std::to_string(version));
  }

  std::string reserveserial() override {
    int year = yearnow();
    // The counter reaches the server's disk with the document's entry,
    // which follows: one wait for the disk a document. Other clerks see it
    // at once; only a crash of the server before the entry can lose it, and
    // with it that document's entry.
    run("BEGIN", {}, true);
    try {
      run("SET LOCAL synchronous_commit = off", {}, true);
      result r = run(next_serial_sql, {std::to_string(year)}, true);
      long number = std::atol(PQgetvalue(r.get(), 0, 0));
      run("COMMIT", {}, true);
      return serialtext(year, number);
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  void enter(const registerentry& e) override {
    int year = 0;
    long number = 0;
    if (!parseserial(e.serial, year, number))
      throw registerfailure(true, reason_database, where_, "serial '" + e.serial + "'");
    std::vector<std::optional<std::string>> p = {
        e.serial,
        std::to_string(year),
        std::to_string(number),
        e.time,
        e.user,
        e.host,
        e.kind,
        e.azon,
        e.nev,
        e.year ? std::optional(std::to_string(e.year)) : std::nullopt,
        e.companyfolder.empty() ? std::nullopt : std::optional(e.companyfolder),
        e.path,
        e.sha256,
        std::to_string(e.pages)};
    run(insert_entry_sql, p, true);
  }

  std::vector<registerentry> entries(const registerquery& q) override {
    if (empty_) return {};
    std::string sql =
        std::string(entry_columns) + "WHERE ($1 = '' OR azon = $1) AND ($2 = '' OR issued_at >= $2)" + newest_first;
    std::string since = q.since.empty() ? std::string() : sincekey(q.since);
    std::vector<registerentry> out = rows(run(sql, {q.azon, since}, false));
    if (!q.name.empty()) std::erase_if(out, [&](const registerentry& e) { return !namecontains(e.nev, q.name); });
    return out;
  }

  std::vector<registerentry> findbysha256(const std::string& hex) override {
    if (empty_) return {};
    return rows(run(std::string(entry_columns) + "WHERE sha256 = $1" + newest_first, {hex}, false));
  }

  std::string where() const override { return where_; }

 private:
  // The server did not answer, or it answered and refused (an unknown
  // user or database, a wrong password).
  failure connectfailure(bool writing) {
    std::string text = oneline(PQerrorMessage(conn_.get()));
    bool refused = PQconnectionNeedsPassword(conn_.get()) || text.find("FATAL") != std::string::npos;
    return registerfailure(writing, refused ? reason_refused : reason_unreachable, where_, text);
  }

  bool schemaexists(bool writing) {
    result r = run("SELECT to_regclass('dosber_schema') IS NOT NULL", {}, writing);
    return std::string_view(PQgetvalue(r.get(), 0, 0)) == "t";
  }

  // The first clerk creates the tables; the others wait for the lock and
  // then find them. The lock is taken before the transaction begins, so
  // that the transaction sees the tables another clerk has just made.
  void createschema() {
    run(std::string("SELECT pg_advisory_lock(") + schema_lock + ")", {}, true);
    try {
      run("BEGIN", {}, true);
      if (!schemaexists(true)) {
        run(schema_tables, {}, true, false);
        run("CREATE TABLE dosber_schema (version integer NOT NULL)", {}, true);
        run("INSERT INTO dosber_schema (version) VALUES (" + std::to_string(register_schema) + ")", {}, true);
      }
      run("COMMIT", {}, true);
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      PQclear(PQexec(conn_.get(), (std::string("SELECT pg_advisory_unlock(") + schema_lock + ")").c_str()));
      throw;
    }
    run(std::string("SELECT pg_advisory_unlock(") + schema_lock + ")", {}, true);
  }

  // One statement (several without parameters when multiple); throws the
  // register's failure. A connection that broke since the last statement is
  // made again first.
  result run(const std::string& sql, const std::vector<std::optional<std::string>>& params, bool writing,
             bool parameters = true) {
    if (PQstatus(conn_.get()) == CONNECTION_BAD) {
      PQreset(conn_.get());
      if (PQstatus(conn_.get()) != CONNECTION_OK) throw connectfailure(writing);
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
    std::string text = oneline(primary ? primary : PQerrorMessage(conn_.get()));
    throw registerfailure(writing, reasonof(state ? state : ""), where_, text);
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
      int year = PQgetisnull(r.get(), i, 7) ? 0 : std::atoi(PQgetvalue(r.get(), i, 7));
      out.push_back(entryofrow(text, year, std::atoi(PQgetvalue(r.get(), i, 11))));
    }
    return out;
  }

  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_{nullptr, PQfinish};
  std::string where_;
  bool empty_ = false;  // read access to a database without the register's tables
};

}  // namespace

std::unique_ptr<documentregister> openpostgresregister(const std::string& conninfo, bool writing, int locktimeoutms) {
  return std::make_unique<pgregister>(conninfo, writing, locktimeoutms);
}

}  // namespace dosber
