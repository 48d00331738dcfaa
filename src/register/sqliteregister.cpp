// The register in an SQLite file: the embedded default, one file under the
// root readable by its owner alone. Writers take the file's write lock at
// the start of their transaction (BEGIN IMMEDIATE) and wait for another
// writer up to the busy timeout; readers open the file read-only and do
// not wait for writers (WAL). Whoever can write the file can change it: the
// chain shows it, and the anchor in the settings file (the last entry this
// computer made) keeps a restored or deleted file from giving serials again.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/files.h"
#include "base/paths.h"
#include "base/platform.h"
#include "register/backend.h"
#include "register/documentregister.h"

namespace dosber {
namespace {

namespace fs = std::filesystem;

// Schema 3: schema 2 and the columns of a document's signature
// (schema_signature). The counter of a year holds its last serial number;
// entries hold the documents in the chain's order (position); the head is
// the last entry's place and hash. Triggers refuse to change or remove
// entries and to turn a counter back (whoever can write the file can drop
// them: the chain is what shows such a change).
constexpr const char* schema_serials = R"(
CREATE TABLE dosber_serials (
  year integer PRIMARY KEY,
  last integer NOT NULL
);
)";
constexpr const char* schema_chain = R"(
CREATE TABLE dosber_entries (
  position integer PRIMARY KEY,
  serial text NOT NULL UNIQUE,
  serial_year integer NOT NULL,
  serial_number integer NOT NULL,
  issued_at text NOT NULL,
  login text NOT NULL,
  client_address text NOT NULL,
  os_user text NOT NULL,
  host text NOT NULL,
  kind text NOT NULL CHECK (kind IN ('card', 'person-cards', 'summary', 'restore')),
  azon text NOT NULL,
  nev text NOT NULL,
  archive_year integer,
  company_folder text,
  path text NOT NULL,
  sha256 text NOT NULL CHECK (length(sha256) = 64),
  pages integer NOT NULL CHECK (pages >= 0),
  note text NOT NULL DEFAULT '',
  format integer NOT NULL,
  prev_hash text NOT NULL CHECK (length(prev_hash) = 64),
  entry_hash text NOT NULL UNIQUE CHECK (length(entry_hash) = 64),
  UNIQUE (serial_year, serial_number)
);
CREATE INDEX dosber_entries_sha256 ON dosber_entries (sha256);
CREATE INDEX dosber_entries_azon ON dosber_entries (azon);
CREATE TABLE dosber_head (
  id integer PRIMARY KEY CHECK (id = 1),
  position integer NOT NULL,
  hash text NOT NULL
);
INSERT INTO dosber_head (id, position, hash) VALUES (1, 0, '0000000000000000000000000000000000000000000000000000000000000000');
CREATE TRIGGER dosber_entries_unchanged BEFORE UPDATE ON dosber_entries
  BEGIN SELECT RAISE(ABORT, 'the register''s entries are never changed'); END;
CREATE TRIGGER dosber_entries_kept BEFORE DELETE ON dosber_entries
  BEGIN SELECT RAISE(ABORT, 'the register''s entries are never removed'); END;
CREATE TRIGGER dosber_serials_forward BEFORE UPDATE ON dosber_serials WHEN NEW.last < OLD.last
  BEGIN SELECT RAISE(ABORT, 'a counter never goes back'); END;
CREATE TRIGGER dosber_serials_kept BEFORE DELETE ON dosber_serials
  BEGIN SELECT RAISE(ABORT, 'a counter is never removed'); END;
)";

// What schema 3 adds to schema 2's entries, for a new register as for one
// brought up to date: the entries already there read as unsigned.
constexpr const char* schema_signature = R"(
ALTER TABLE dosber_entries ADD COLUMN signed_document integer NOT NULL DEFAULT 0 CHECK (signed_document IN (0, 1));
ALTER TABLE dosber_entries ADD COLUMN signer text NOT NULL DEFAULT '';
ALTER TABLE dosber_entries ADD COLUMN signer_sha256 text NOT NULL DEFAULT ''
  CHECK (signer_sha256 = '' OR length(signer_sha256) = 64);
)";

// The year's counter moved on by ?3 numbers: for a year without a counter
// from its highest entry, so that a serial is never given twice even where
// the counter was lost. Returns the last number reserved.
constexpr const char* next_serials_sql =
    "INSERT INTO dosber_serials AS s (year, last) VALUES (?1, "
    "(SELECT coalesce(max(serial_number), 0) FROM dosber_entries WHERE serial_year = ?1) + ?2) "
    "ON CONFLICT (year) DO UPDATE SET last = s.last + ?2 RETURNING last";

constexpr const char* insert_entry_sql =
    "INSERT INTO dosber_entries (position, serial, serial_year, serial_number, issued_at, login, client_address, "
    "os_user, host, kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, format, prev_hash, "
    "entry_hash, signed_document, signer, signer_sha256) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
    "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)";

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

// A prepared statement, its parameters bound by number from 1.
struct statement {
  sqlite3_stmt* s = nullptr;
  statement() = default;
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;
  ~statement() { sqlite3_finalize(s); }
  void text(int n, const std::string& v) {
    sqlite3_bind_text(s, n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void integer(int n, long long v) { sqlite3_bind_int64(s, n, v); }
  std::string column(int c) const {
    const unsigned char* t = sqlite3_column_text(s, c);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, c)))
             : std::string();
  }
  long long number(int c) const { return sqlite3_column_int64(s, c); }
  // Done with before the transaction ends (a statement still stepping keeps it open).
  void finish() {
    sqlite3_finalize(s);
    s = nullptr;
  }
};

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fspath(path), ec);
}

// Owner-only where the file is this user's (another user's file is left as it is).
void keepowneronly(const std::string& path) {
  if (exists(path)) owneronly(path);
}

// 0 when the file is missing or may be written; else why not.
int unwritable(const std::string& path) {
  if (!exists(path)) return 0;
  std::FILE* f = openfile(path, "r+b");
  if (f) {
    std::fclose(f);
    return 0;
  }
  return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

// "file:/path/to/register.sqlite" with every byte a URI may not hold as it
// is written as %XX ("c:\\x" becomes "file:/c:/x").
std::string fileuri(const std::string& path) {
  std::string out = "file:";
  if (path.size() > 1 && path[1] == ':') out += "/";
  static constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned char c : path) {
    if (c == '\\') c = '/';
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~:", c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

class sqliteregister : public documentregister {
 public:
  sqliteregister(std::string path, registeraccess access, int busytimeoutms, std::string anchors)
      : path_(std::move(path)), anchors_(std::move(anchors)), writing_(access == registeraccess::write),
        busytimeoutms_(busytimeoutms) {
    if (writing_) {
      // A register this computer has entered into, and which is gone: it is
      // not made anew without a clerk's word (acceptrestore).
      if (!exists(path_) && readanchor(anchors_, path_)) return;
      openforwriting();
    } else {
      openforreading(access == registeraccess::readorempty);
    }
  }

  reservation reserve(int count) override {
    if (!db_) throw registerfailure(true, reason_older, path_, heldback());
    reservation r;
    r.year = yearnow();
    r.count = count;
    // The counter is synced to the disk with the document's entry, which
    // follows: one wait for the disk a document. Other processes see the
    // new counter at once, and a process that dies keeps it; only a power
    // cut before the entry can lose it, and with it that document's entry.
    exec("PRAGMA synchronous = NORMAL");
    begin();
    std::string behind = anchorproblem();
    if (!behind.empty()) {
      rollback();
      throw registerfailure(true, reason_older, path_, behind);
    }
    statement st;
    prepare(st, next_serials_sql);
    st.integer(1, r.year);
    st.integer(2, count);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) failandrollback(rc);
    r.first = st.number(0) - count + 1;
    st.finish();
    r.head = head().hash;
    commit();
    return r;
  }

  void entergroup(std::vector<registerentry>& group) override {
    if (!db_) throw registerfailure(true, reason_older, path_, heldback());
    if (group.empty()) return;
    // On the disk when the commit returns, and the serials' counters with it.
    exec("PRAGMA synchronous = FULL");
    begin();
    chainhead h = head();
    for (registerentry& e : group) {
      int year = 0;
      long long number = 0;
      if (!parseserial(e.serial, year, number) || number > counterof(year)) {
        rollback();
        throw registerfailure(true, reason_database, path_, "serial '" + e.serial + "' was not reserved");
      }
      e.login = e.user;
      e.address.clear();
      e.position = h.position + 1;
      e.prevhash = h.hash;
      e.format = entry_format;
      e.hash = entryhash(e);
      insert(e, year, number);
      h = {e.position, e.hash};
    }
    statement st;
    prepare(st, "UPDATE dosber_head SET position = ?1, hash = ?2 WHERE id = 1");
    st.integer(1, h.position);
    st.text(2, h.hash);
    if (int rc = sqlite3_step(st.s); rc != SQLITE_DONE) failandrollback(rc);
    commit();
    keepanchor(anchors_, path_, {group.back().serial, group.back().hash});
  }

  std::vector<registerentry> entries(const registerquery& q) override {
    if (!db_ || empty_) return {};
    statement st;
    prepare(st, select("WHERE (?1 = '' OR azon = ?1) AND (?2 = '' OR issued_at >= ?2)") + newest_first);
    st.text(1, q.azon);
    st.text(2, q.since.empty() ? std::string() : sincekey(q.since));
    std::vector<registerentry> out = rows(st);
    keepnamed(out, q.name);
    return out;
  }

  std::vector<registerentry> findbysha256(const std::string& hex) override {
    if (!db_ || empty_) return {};
    statement st;
    prepare(st, select("WHERE sha256 = ?1") + newest_first);
    st.text(1, hex);
    return rows(st);
  }

  std::optional<registerentry> findbyhash(const std::string& hash) override {
    if (!db_ || empty_ || version_ < 2) return std::nullopt;
    statement st;
    prepare(st, select("WHERE entry_hash = ?1"));
    st.text(1, hash);
    std::vector<registerentry> found = rows(st);
    if (found.empty()) return std::nullopt;
    return found.front();
  }

  std::vector<registerentry> chain() override {
    if (!db_ || empty_) return {};
    statement st;
    prepare(st, select(version_ < 2 ? "ORDER BY serial_year, serial_number" : "ORDER BY position"));
    return rows(st);
  }

  std::vector<yearcounter> counters() override {
    if (!db_ || empty_) return {};
    statement st;
    prepare(st, "SELECT year, last FROM dosber_serials ORDER BY year");
    std::vector<yearcounter> out;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) out.push_back({static_cast<int>(st.number(0)), st.number(1)});
    if (rc != SQLITE_DONE) fail(rc);
    return out;
  }

  chainhead head() override {
    if (!db_ || empty_ || version_ < 2) return {};
    statement st;
    prepare(st, "SELECT position, hash FROM dosber_head WHERE id = 1");
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) return {-1, ""};  // the head's row is gone
    if (rc != SQLITE_ROW) fail(rc);
    return {st.number(0), st.column(1)};
  }

  std::string where() const override { return path_; }
  bool embedded() const override { return true; }

  std::string heldback() override {
    std::optional<anchor> a = readanchor(anchors_, path_);
    if (!a) return {};
    if (!db_) return "a nyilvántartás fájlja hiányzik; az utolsó bejegyzés ezen a gépen: " + a->serial;
    return anchorproblem();
  }

  registerentry acceptrestore() override {
    if (!writing_) throw registerfailure(true, reason_database, path_, "opened for reading");
    std::optional<anchor> a = readanchor(anchors_, path_);
    if (!db_) openforwriting();
    int year = 0;
    long long number = 0;
    if (a) parseserial(a->serial, year, number);
    // The counter passes the last serial this computer gave, so that none
    // of the serials given since the backup is given again.
    exec("PRAGMA synchronous = FULL");
    begin();
    if (a && counterof(year) < number) {
      statement st;
      prepare(st, "INSERT INTO dosber_serials (year, last) VALUES (?1, ?2) ON CONFLICT (year) DO UPDATE SET last = ?2");
      st.integer(1, year);
      st.integer(2, number);
      if (int rc = sqlite3_step(st.s); rc != SQLITE_DONE) failandrollback(rc);
    }
    commit();
    // The acceptance is an entry of its own, so that the chain tells it.
    registerentry e;
    e.serial = reserveafteraccepting();
    e.time = timestampnow();
    e.user = username();
    e.host = hostname();
    e.kind = kind_restore;
    e.path = path_;
    e.sha256 = a ? a->hash : chain_start;
    e.note = "Visszaállított nyilvántartás elfogadva; az utolsó ismert bejegyzés: " +
             (a ? a->serial + " " + a->hash : std::string("nincs"));
    std::vector<registerentry> group{e};
    accepting_ = true;
    entergroup(group);
    accepting_ = false;
    return group.front();
  }

 private:
  void openforwriting() {
    create();
    for (const char* suffix : {"-wal", "-shm"}) keepowneronly(path_ + suffix);
    // An -shm file left behind that this user cannot write (another user's)
    // keeps every writer out: it is named, not the register.
    if (int err = unwritable(path_ + "-shm"))
      throw registerfailure(true, reason_staleshm, path_ + "-shm", std::strerror(err));
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    owner_.reset(db_);
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busytimeoutms_);
    version_ = userversion();
    if (version_ < register_schema) version_ = createschema();
    if (version_ > register_schema)
      throw registerfailure(true, reason_newer, path_, "user_version " + std::to_string(version_));
  }

  void openforreading(bool orempty) {
    if (!exists(path_)) {
      if (orempty) return;  // nothing issued yet: an empty register, not created by reading
      std::string folder = parentpath(path_);
      throw registerfailure(false, !folder.empty() && !isfolder(folder) ? reason_nofolder : reason_missing, path_, "-");
    }
    openreadonly(path_, 0);
    // A WAL register needs its -shm file, which a reader who may not write
    // the folder cannot make. Without a -wal file (no writer, everything
    // checkpointed) the file alone is the whole register: it is read as
    // one that does not change.
    statement probe;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &probe.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe.s);
    probe.finish();
    if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
      std::error_code ec;
      if (exists(path_ + "-wal") && fs::file_size(fspath(path_ + "-wal"), ec) > 0) fail(rc);
      openreadonly(fileuri(path_) + "?immutable=1", SQLITE_OPEN_URI);
    }
    version_ = userversion();
    if (version_ == 0) {
      if (!tablenames().empty()) throw registerfailure(false, reason_foreign, path_, "user_version 0");
      empty_ = true;  // a register created but never written
    } else if (version_ > register_schema) {
      throw registerfailure(false, reason_newer, path_, "user_version " + std::to_string(version_));
    }
  }

  void openreadonly(const std::string& name, int flags) {
    owner_.reset();
    db_ = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | flags, nullptr);
    owner_.reset(db_);
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busytimeoutms_);
  }

  // The folder and an empty file readable by its owner alone, before SQLite
  // opens it: SQLite gives its journal and WAL files the file's permissions.
  void create() {
    std::error_code ec;
    fs::path file = fspath(path_);
    if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec)) {
      fs::create_directories(file.parent_path(), ec);
      if (ec) throw registerfailure(true, reason_folder, path_, ec.message());
    }
    if (!fs::exists(file, ec)) {
      // Appending creates the file where it is missing and never cuts one
      // that another process created in the meantime.
      std::FILE* f = openfile(path_, "ab");
      if (!f) {
        int err = errno;
        bool denied = err == EACCES || err == EPERM || err == EROFS;
        throw registerfailure(true, denied ? reason_readonly : reason_cantopen, path_, std::strerror(err));
      }
      std::fclose(f);
    }
    keepowneronly(path_);
  }

  int userversion() {
    statement st;
    prepare(st, "PRAGMA user_version");
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) fail(rc);
    return static_cast<int>(st.number(0));
  }

  std::vector<std::string> tablenames() {
    statement st;
    prepare(st, "SELECT name FROM sqlite_master");
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) out.push_back(st.column(0));
    if (rc != SQLITE_DONE) fail(rc);
    return out;
  }

  // The current schema in an empty file, in place of schema 1 (its entries
  // chained in the order of their serials), or schema 2 brought up to date
  // (its entries kept as they are, in their format); another process may
  // have done it while this one waited for the lock.
  int createschema() {
    begin();
    int version = userversion();
    if (version == 0 && !tablenames().empty()) {
      rollback();
      throw registerfailure(true, reason_foreign, path_, "user_version 0");
    }
    if (version == 0) {
      execscript(schema_serials);
      execscript(schema_chain);
      execscript(schema_signature);
    } else if (version == 1) {
      upgradefrom1();
    } else if (version == 2) {
      execscript(schema_signature);
    }
    if (version < register_schema) {
      exec("PRAGMA user_version = " + std::to_string(register_schema));
      version = register_schema;
    }
    commit();
    // Readers (the window's list) need not wait for a writer. Where the file
    // system cannot share the WAL index the file keeps its rollback journal.
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return version;
  }

  void upgradefrom1() {
    version_ = 1;
    statement old;
    prepare(old, select("ORDER BY serial_year, serial_number"));
    std::vector<registerentry> entries = rows(old);
    old.finish();
    execscript(
        "DROP INDEX IF EXISTS dosber_entries_sha256; DROP INDEX IF EXISTS dosber_entries_azon; "
        "ALTER TABLE dosber_entries RENAME TO dosber_entries_1;");
    execscript(schema_chain);
    execscript(schema_signature);
    version_ = register_schema;
    chainhead h;
    for (registerentry& e : entries) {
      int year = 0;
      long long number = 0;
      parseserial(e.serial, year, number);
      e.login = e.user;
      e.position = h.position + 1;
      e.prevhash = h.hash;
      e.format = entry_format;
      e.hash = entryhash(e);
      insert(e, year, number);
      h = {e.position, e.hash};
    }
    statement st;
    prepare(st, "UPDATE dosber_head SET position = ?1, hash = ?2 WHERE id = 1");
    st.integer(1, h.position);
    st.text(2, h.hash);
    if (int rc = sqlite3_step(st.s); rc != SQLITE_DONE) failandrollback(rc);
    execscript("DROP TABLE dosber_entries_1;");
  }

  void insert(const registerentry& e, int year, long long number) {
    statement st;
    prepare(st, insert_entry_sql);
    st.integer(1, e.position);
    st.text(2, e.serial);
    st.integer(3, year);
    st.integer(4, number);
    st.text(5, e.time);
    st.text(6, e.login);
    st.text(7, e.address);
    st.text(8, e.user);
    st.text(9, e.host);
    st.text(10, e.kind);
    st.text(11, e.azon);
    st.text(12, e.nev);
    if (e.year) st.integer(13, e.year);  // unbound: NULL
    if (!e.companyfolder.empty()) st.text(14, e.companyfolder);
    st.text(15, e.path);
    st.text(16, e.sha256);
    st.integer(17, e.pages);
    st.text(18, e.note);
    st.integer(19, e.format);
    st.text(20, e.prevhash);
    st.text(21, e.hash);
    st.integer(22, e.signeddocument ? 1 : 0);
    st.text(23, e.signer);
    st.text(24, e.signersha256);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) failandrollback(rc);
  }

  long long counterof(int year) {
    statement st;
    prepare(st, "SELECT last FROM dosber_serials WHERE year = ?1");
    st.integer(1, year);
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) return st.number(0);
    if (rc != SQLITE_DONE) failandrollback(rc);
    return 0;
  }

  // Why the register is older than this computer's last entry in it, or
  // empty: that entry is gone or changed, or its year's counter is behind.
  std::string anchorproblem() {
    if (accepting_) return {};
    std::optional<anchor> a = readanchor(anchors_, path_);
    if (!a || !db_) return {};
    int year = 0;
    long long number = 0;
    parseserial(a->serial, year, number);
    std::optional<registerentry> found;
    if (version_ >= 2) {
      statement st;
      prepare(st, select("WHERE serial = ?1"));
      st.text(1, a->serial);
      std::vector<registerentry> rs = rows(st);
      if (!rs.empty()) found = rs.front();
    }
    if (!found) return "hiányzik az ezen a gépen utoljára bejegyzett " + a->serial;
    if (found->hash != a->hash) return "megváltozott az ezen a gépen utoljára bejegyzett " + a->serial;
    if (counterof(year) < number) return "a " + std::to_string(year) + ". év számlálója " + a->serial + " mögött van";
    return {};
  }

  std::string reserveafteraccepting() {
    accepting_ = true;
    std::string serial;
    try {
      serial = reserve(1).serial(0);
    } catch (...) {
      accepting_ = false;
      throw;
    }
    accepting_ = false;
    return serial;
  }

  std::string select(const std::string& rest) const {
    return "SELECT " + std::string(entrycolumnsof(version_)) + " FROM dosber_entries " + rest;
  }

  void prepare(statement& st, const std::string& sql) {
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr);
    if (rc != SQLITE_OK) fail(rc);
  }

  void exec(const std::string& sql) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
  }

  void execscript(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    std::unique_ptr<char, decltype(&sqlite3_free)> own(message, sqlite3_free);
    if (rc != SQLITE_OK) failandrollback(rc);
  }

  // The write lock from the start: a transaction that reads first and then
  // writes could find another writer's change and fail without waiting.
  void begin() { exec("BEGIN IMMEDIATE"); }
  void commit() {
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) failandrollback(rc);
  }
  void rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  [[noreturn]] void fail(int rc) {
    const char* text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    throw registerfailure(writing_, reasonof(db_, rc), path_, text ? text : sqlite3_errstr(rc));
  }
  // The failure as it was, then the transaction undone.
  [[noreturn]] void failandrollback(int rc) {
    failure f = registerfailure(writing_, reasonof(db_, rc), path_, sqlite3_errmsg(db_));
    rollback();
    throw f;
  }

  std::vector<registerentry> rows(statement& st) {
    std::vector<registerentry> out;
    auto text = [&](int c) { return st.column(c); };
    auto number = [&](int c) { return st.number(c); };
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) out.push_back(entryofrow(text, number));
    if (rc != SQLITE_DONE) fail(rc);
    return out;
  }

  std::string path_, anchors_;
  bool writing_;
  int busytimeoutms_;
  sqlite3* db_ = nullptr;  // null: a register that does not exist (read: empty; write: held back)
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner_{nullptr, sqlite3_close_v2};
  int version_ = 0;
  bool empty_ = false;
  bool accepting_ = false;  // acceptrestore is entering: the anchor does not hold it back
};

}  // namespace

std::unique_ptr<documentregister> opensqliteregister(const std::string& path, registeraccess access, int busytimeoutms,
                                                     const std::string& anchors) {
  return std::make_unique<sqliteregister>(path, access, busytimeoutms, anchors);
}

}  // namespace dosber
