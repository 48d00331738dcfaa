// The register in an SQLite file: the embedded default, one file under the
// root readable by its owner alone. Writers take the file's write lock at
// the start of their transaction (BEGIN IMMEDIATE) and wait for another
// writer up to the busy timeout; readers do not wait for writers (WAL).
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/platform.h"
#include "register/backend.h"
#include "register/documentregister.h"

namespace dosber {
namespace {

namespace fs = std::filesystem;

// The reason of a failed call in the user's words.
const char* reasonof(sqlite3* db, int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return reason_busy;
    case SQLITE_FULL: return reason_full;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return reason_notadb;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return reason_readonly;
    case SQLITE_CANTOPEN: return reason_cantopen;
    case SQLITE_IOERR: {
      switch (faultof(db ? sqlite3_system_errno(db) : 0)) {
        case systemfault::full: return reason_full;
        case systemfault::denied: return reason_readonly;
        case systemfault::other: return reason_io;
      }
      return reason_io;
    }
    default: return reason_database;
  }
}

struct statement {
  sqlite3_stmt* s = nullptr;
  ~statement() { sqlite3_finalize(s); }
};

class sqliteregister : public documentregister {
 public:
  sqliteregister(std::string path, bool writing, int busytimeoutms) : path_(std::move(path)) {
    if (writing) {
      create();
    } else if (!fs::exists(fspath(path_))) {
      return;  // nothing issued yet: an empty register, not created by reading
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    owner_.reset(db_);
    if (rc != SQLITE_OK) fail(writing, rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busytimeoutms);
    int version = userversion(writing);
    if (version == 0 && writing) version = createschema();
    if (version == 0) {
      if (!tablenames().empty()) throw registerfailure(writing, reason_foreign, path_, "user_version 0");
      empty_ = true;  // a register created but never written
    } else if (version > register_schema) {
      throw registerfailure(writing, reason_newer, path_, "user_version " + std::to_string(version));
    }
  }

  std::string reserveserial() override {
    int year = yearnow();
    // The counter is synced to the disk with the document's entry, which
    // follows: one wait for the disk a document. Other processes see the
    // new counter at once, and a process that dies keeps it; only a power
    // cut before the entry can lose it, and with it that document's entry.
    exec("PRAGMA synchronous = NORMAL", true);
    begin();
    statement st;
    prepare(st, next_serial_sql, true);
    sqlite3_bind_int(st.s, sqlite3_bind_parameter_index(st.s, "$1"), year);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) failandrollback(rc);
    long number = static_cast<long>(sqlite3_column_int64(st.s, 0));
    sqlite3_finalize(st.s);
    st.s = nullptr;
    commit();
    return serialtext(year, number);
  }

  void enter(const registerentry& e) override {
    int year = 0;
    long number = 0;
    if (!parseserial(e.serial, year, number))
      throw registerfailure(true, reason_database, path_, "serial '" + e.serial + "'");
    // On the disk when the commit returns, and the serial's counter with it.
    exec("PRAGMA synchronous = FULL", true);
    begin();
    statement st;
    prepare(st, insert_entry_sql, true);
    auto text = [&](int n, const std::string& v) {
      sqlite3_bind_text(st.s, sqlite3_bind_parameter_index(st.s, ("$" + std::to_string(n)).c_str()), v.data(),
                        static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    auto integer = [&](int n, long long v) {
      sqlite3_bind_int64(st.s, sqlite3_bind_parameter_index(st.s, ("$" + std::to_string(n)).c_str()), v);
    };
    text(1, e.serial);
    integer(2, year);
    integer(3, number);
    text(4, e.time);
    text(5, e.user);
    text(6, e.host);
    text(7, e.kind);
    text(8, e.azon);
    text(9, e.nev);
    if (e.year) integer(10, e.year);  // unbound: NULL
    if (!e.companyfolder.empty()) text(11, e.companyfolder);
    text(12, e.path);
    text(13, e.sha256);
    integer(14, e.pages);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) failandrollback(rc);
    sqlite3_finalize(st.s);
    st.s = nullptr;
    commit();
  }

  std::vector<registerentry> entries(const registerquery& q) override {
    if (!db_ || empty_) return {};
    std::string sql =
        std::string(entry_columns) + "WHERE ($1 = '' OR azon = $1) AND ($2 = '' OR issued_at >= $2)" + newest_first;
    statement st;
    prepare(st, sql.c_str(), false);
    std::string since = q.since.empty() ? std::string() : sincekey(q.since);
    sqlite3_bind_text(st.s, sqlite3_bind_parameter_index(st.s, "$1"), q.azon.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.s, sqlite3_bind_parameter_index(st.s, "$2"), since.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<registerentry> out = rows(st);
    if (!q.name.empty()) std::erase_if(out, [&](const registerentry& e) { return !namecontains(e.nev, q.name); });
    return out;
  }

  std::vector<registerentry> findbysha256(const std::string& hex) override {
    if (!db_ || empty_) return {};
    std::string sql = std::string(entry_columns) + "WHERE sha256 = $1" + newest_first;
    statement st;
    prepare(st, sql.c_str(), false);
    sqlite3_bind_text(st.s, sqlite3_bind_parameter_index(st.s, "$1"), hex.c_str(), -1, SQLITE_TRANSIENT);
    return rows(st);
  }

  std::string where() const override { return path_; }

 private:
  // The folder and an empty file readable by its owner alone, before SQLite
  // opens it: SQLite gives its journal and WAL files the file's permissions.
  void create() {
    std::error_code ec;
    fs::path file = fspath(path_);
    if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec)) {
      fs::create_directories(file.parent_path(), ec);
      if (ec) throw registerfailure(true, reason_folder, path_, ec.message());
    }
    if (fs::exists(file, ec)) return;
    // Appending creates the file where it is missing and never cuts one that
    // another process created in the meantime.
    std::FILE* f = openfile(path_, "ab");
    if (!f) {
      int err = errno;
      bool denied = err == EACCES || err == EPERM || err == EROFS;
      throw registerfailure(true, denied ? reason_readonly : reason_cantopen, path_, std::strerror(err));
    }
    std::fclose(f);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
  }

  int userversion(bool writing) {
    statement st;
    prepare(st, "PRAGMA user_version", writing);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) fail(writing, rc);
    return sqlite3_column_int(st.s, 0);
  }

  std::vector<std::string> tablenames() {
    statement st;
    prepare(st, "SELECT name FROM sqlite_master", false);
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    if (rc != SQLITE_DONE) fail(false, rc);
    return out;
  }

  // Version 1 in an empty file; another process may have made it while this
  // one waited for the lock.
  int createschema() {
    begin();
    int version = userversion(true);
    if (version == 0) {
      if (!tablenames().empty()) {
        exec("ROLLBACK", true);
        throw registerfailure(true, reason_foreign, path_, "user_version 0");
      }
      char* message = nullptr;
      int rc = sqlite3_exec(db_, schema_tables, nullptr, nullptr, &message);
      std::unique_ptr<char, decltype(&sqlite3_free)> own(message, sqlite3_free);
      if (rc != SQLITE_OK) failandrollback(rc);
      exec("PRAGMA user_version = " + std::to_string(register_schema), true);
      version = register_schema;
    }
    commit();
    // Readers (the window's list) need not wait for a writer. Where the file
    // system cannot share the WAL index the file keeps its rollback journal.
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return version;
  }

  void prepare(statement& st, const char* sql, bool writing) {
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) fail(writing, rc);
  }

  void exec(const std::string& sql, bool writing) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(writing, rc);
  }

  // The write lock from the start: a transaction that reads first and then
  // writes could find another writer's change and fail without waiting.
  void begin() { exec("BEGIN IMMEDIATE", true); }
  void commit() {
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) failandrollback(rc);
  }

  [[noreturn]] void fail(bool writing, int rc) {
    const char* text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    throw registerfailure(writing, reasonof(db_, rc), path_, text ? text : sqlite3_errstr(rc));
  }
  // The failure as it was, then the transaction undone.
  [[noreturn]] void failandrollback(int rc) {
    failure f = registerfailure(true, reasonof(db_, rc), path_, sqlite3_errmsg(db_));
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw f;
  }

  std::vector<registerentry> rows(statement& st) {
    std::vector<registerentry> out;
    auto text = [&](int c) {
      const unsigned char* t = sqlite3_column_text(st.s, c);
      return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st.s, c)))
               : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      out.push_back(entryofrow(text, sqlite3_column_int(st.s, 7), sqlite3_column_int(st.s, 11)));
    }
    if (rc != SQLITE_DONE) fail(false, rc);
    return out;
  }

  std::string path_;
  sqlite3* db_ = nullptr;  // null: read access to a register that does not exist yet
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner_{nullptr, sqlite3_close_v2};
  bool empty_ = false;
};

}  // namespace

std::unique_ptr<documentregister> opensqliteregister(const std::string& path, bool writing, int busytimeoutms) {
  return std::make_unique<sqliteregister>(path, writing, busytimeoutms);
}

}  // namespace dosber
