#pragma once
// The register of issued documents: one entry for each document the program
// writes for a person, kept beside the archive (never in it). Embedded in an
// SQLite file under the root by default; an office shares one PostgreSQL
// database, set up once by its owner. The entries form a hash chain: each
// holds the hash of the entry before it and its own, so that an entry
// changed, removed or inserted afterwards shows. The register knows
// documents, not the archive.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosber {

// The kinds of entry, as the register stores them: three kinds of document,
// and a clerk's acceptance of an embedded register restored from a backup.
inline constexpr const char* kind_card = "card";
inline constexpr const char* kind_personcards = "person-cards";
inline constexpr const char* kind_summary = "summary";
inline constexpr const char* kind_restore = "restore";

// The head of an empty chain: the hash the first entry follows.
inline constexpr const char* chain_start = "0000000000000000000000000000000000000000000000000000000000000000";

struct registerentry {
  std::string serial;         // "2026/000123": the year of issue and its sequence
  std::string time;           // time of issue with its offset, "2026-03-01T10:22:33+01:00" (PostgreSQL: the server's)
  std::string user, host;     // the operating system's user and computer, as the clerk's program tells them
  std::string kind;           // kind_card, kind_personcards, kind_summary or kind_restore
  std::string azon, nev;      // the person
  int year = 0;               // the archive year (1992 … 2005); 0 where none applies
  std::string companyfolder;  // the company's folder name; empty where none applies
  std::string path;           // the file's full path
  std::string sha256;         // of the file's bytes, lower-case hex
  int pages = 0;
  std::string note;  // what an entry that is no document says; empty for a document
  // A document signed as it was issued: the signing certificate's subject
  // and the SHA-256 of its DER bytes (lower-case hex); empty when unsigned.
  bool signeddocument = false;
  std::string signer, signersha256;
  // What the register decides when the entry is made:
  std::string login;       // PostgreSQL: the database login; embedded: the operating system's user
  std::string address;     // PostgreSQL: the client's address as the server saw it; empty for a local one
  long long position = 0;  // its place in the chain, from 1
  std::string prevhash;    // the hash of the entry before it (chain_start for the first)
  std::string hash;        // its own, over its canonical fields (entryhash)
  int format = 0;          // the canonical form its hash covers; 0 for an entry of a register without a chain
};

// Which entries to list; empty members do not narrow.
struct registerquery {
  std::string azon;   // exactly this identifier
  std::string name;   // a part of the name, letter case and accents ignored
  std::string since;  // "yyyy.mm.dd": entries of that day and later
};

// Serial numbers reserved at once, and the chain's head when they were.
struct reservation {
  int year = 0;
  long long first = 0;  // the first of count consecutive numbers
  int count = 0;
  std::string head;  // the last entry's hash then (chain_start when there was none)
  // "2026/000123": the i-th of them.
  std::string serial(int i) const;
};

struct chainhead {
  long long position = 0;
  std::string hash = chain_start;
};

struct yearcounter {
  int year = 0;
  long long last = 0;  // the last serial number given for the year
};

// True when the entry's name contains text (letter case and accents
// ignored) or its identifier contains it; an empty text matches every entry.
bool entrymatches(const registerentry& e, std::string_view text);

// "2026/000123".
std::string serialtext(int year, long long number);
// The local time now as entries hold it, "2026-03-01T10:22:33+01:00".
std::string timestampnow();

// The canonical form of an entry, and its SHA-256 (what the entry's hash
// is): a tag of the entry's own format ("dosber-entry-3"), then every field
// that format covers, each as its length in bytes, ":" and its UTF-8 bytes.
// Format 2: position, serial, time, login, address, user, host, kind, azon,
// nev, year (empty where none), company folder, path, sha256, pages, note,
// prevhash. Format 3 (new entries): the same, then the signed flag ("1" or
// "0"), the signer and the signer's certificate hash. An entry keeps the
// format it was made in. The database computes the same in PostgreSQL.
inline constexpr int entry_format = 3;
// The formats whose canonical form is known (a chain has no others).
bool knownformat(int format);
std::string canonicalentry(const registerentry& e);
std::string entryhash(const registerentry& e);
// Its hash covers its fields, and it holds nothing its format does not
// cover (a signer in an entry of a format before signing was added).
bool entryintact(const registerentry& e);

class documentregister {
 public:
  virtual ~documentregister() = default;
  // count new serials of the current year (the server's in PostgreSQL),
  // never given before and never given again, even when a document's entry
  // then fails (gaps are allowed).
  virtual reservation reserve(int count) = 0;
  std::string reserveserial() { return reserve(1).serial(0); }
  // Enters documents under serials reserved before, in one transaction:
  // all of them or none. Fills in what the register decides (position,
  // hashes, and in PostgreSQL the time, login and address).
  virtual void entergroup(std::vector<registerentry>& group) = 0;
  void enter(const registerentry& entry) {
    std::vector<registerentry> group{entry};
    entergroup(group);
  }
  // The entries the query selects, newest first.
  virtual std::vector<registerentry> entries(const registerquery& query) = 0;
  // The entries of a file with these bytes, newest first.
  virtual std::vector<registerentry> findbysha256(const std::string& hex) = 0;
  // The entry whose own hash this is, or none.
  virtual std::optional<registerentry> findbyhash(const std::string& hash) = 0;
  // Every entry in the chain's order, each year's counter, and the head the
  // register keeps (what register check walks).
  virtual std::vector<registerentry> chain() = 0;
  virtual std::vector<yearcounter> counters() = 0;
  virtual chainhead head() = 0;
  // The register as messages name it: its file, or the server and database
  // (never a password).
  virtual std::string where() const = 0;
  // The embedded register (an SQLite file).
  virtual bool embedded() const = 0;
  // Embedded: why issuing is held back (the register is older than the
  // last document this computer entered into it: a restored backup, a
  // deleted file), or empty.
  virtual std::string heldback() = 0;
  // Embedded: the register as it is becomes the one issuing goes on from.
  // The counter passes the last serial this computer gave, and the
  // acceptance is entered (the entry returned). Elsewhere a failure.
  virtual registerentry acceptrestore() = 0;
};

// Failures of a register throw dosber::failure: the lead says what could
// not be done and why, in the user's words; the path is where(); the
// message is the database library's own text.

// Where the register lives: $DOSBER_REGISTER when set and not empty, else
// the settings file's "nyilvántartás" (section exepar), else the SQLite file
// registerfilepath().
std::string registerlocation();
// Where the register is, and what named it.
struct registerplace {
  enum class origin { environment, settingsfile, standard };
  std::string location;
  origin from = origin::standard;
};
registerplace findregister();
// What `register where` and the window tell of it: the register (a
// PostgreSQL location without its password), what named it, and that the
// serials are the register's own.
std::string registerplacetext(const registerplace& place);
// Its line "Forrás: …".
std::string registerorigin(const registerplace& place);
// root + Params/Veltor/dosber-register.sqlite, beside the settings file.
std::string registerfilepath();
// A PostgreSQL location: a postgresql:// or postgres:// URI, or libpq's
// keyword/value form whose first keyword is one of libpq's ("host=…
// dbname=…"). Anything else is the path of an SQLite file.
bool ispostgreslocation(std::string_view location);

enum class registeraccess {
  write,        // embedded: created where it is missing; PostgreSQL: must have been set up
  read,         // must exist: a missing file, folder or schema is a failure naming the place
  readorempty,  // a missing embedded register reads as empty, and nothing is created
};
// The register at a location; throws a failure naming it when it cannot be
// opened. busytimeoutms: how long a write waits for another writer.
// anchors: the settings file in which an embedded register's last entry of
// this computer is kept (empty: none kept).
std::unique_ptr<documentregister> openregister(const std::string& location,
                                               registeraccess access = registeraccess::write, int busytimeoutms = 5000,
                                               const std::string& anchors = {});
// Creates the register's schema, or brings it up to date: in PostgreSQL the
// schema dosber, the role dosber_clerk and the functions and views clerks
// use (run by the database's owner); an embedded register is made. The
// register as messages name it; notices: what the server said on the way.
std::string setupregister(const std::string& location, std::vector<std::string>& notices);

// The register for reading where the program keeps it: a missing embedded
// register reads as empty only where it is the default file and this
// computer has entered nothing into it; anywhere else it is a failure.
// An embedded register is read with the anchors of defaultanchors().
std::unique_ptr<documentregister> openregisterforreading(const std::string& location);

// The settings file in which the program keeps its anchors.
std::string defaultanchors();

// The register a run enters its documents into: opened at its first use
// and kept open for the next documents. A register that could not be
// opened is tried again at the next use. An embedded register keeps its
// last entry of this computer in the settings file (anchors).
class registersession {
 public:
  explicit registersession(std::string location = registerlocation(), std::string anchors = defaultanchors());
  // Throws the register's failure. One thread at a time.
  documentregister& get();
  // f(register) under the session's lock: the steps of several threads (a
  // bulk writer's and the one that lays documents out) do not interleave.
  template <class F>
  auto use(F&& f) {
    std::lock_guard<std::mutex> guard(lock_);
    return f(get());
  }
  // The same, tried once more on a register opened anew when the first try
  // failed because the connection was lost or could not be made.
  template <class F>
  auto retrying(F&& f) {
    std::lock_guard<std::mutex> guard(lock_);
    try {
      return f(get());
    } catch (const std::exception& e) {
      if (!reconnectable(e)) throw;
      open_.reset();
      return f(get());
    }
  }
  // Closes the register; the next use opens it again.
  void close();
  const std::string& location() const { return location_; }
  // The newest chain head this session has seen (chain_start before any).
  std::string knownhead();
  void noticehead(const std::string& head);

 private:
  static bool reconnectable(const std::exception& e);
  std::string location_, anchors_;
  std::unique_ptr<documentregister> open_;
  std::mutex lock_;
  std::mutex headlock_;
  std::string head_ = chain_start;
};

}  // namespace dosber
