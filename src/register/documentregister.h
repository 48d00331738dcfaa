#pragma once
// The register of issued documents: one entry for each document the program
// writes for a person, kept beside the archive (never in it). Embedded in an
// SQLite file under the root by default; an office shares one PostgreSQL
// database. The register knows documents, not the archive.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dosber {

// The kinds of document, as the register stores them.
inline constexpr const char* kind_card = "card";
inline constexpr const char* kind_personcards = "person-cards";
inline constexpr const char* kind_summary = "summary";

struct registerentry {
  std::string serial;         // "2026/000123": the year of issue and its sequence
  std::string time;           // local time of issue with its offset, "2026-03-01T10:22:33+01:00"
  std::string user, host;     // the operating system's user and computer
  std::string kind;           // kind_card, kind_personcards or kind_summary
  std::string azon, nev;      // the person
  int year = 0;               // the archive year (1992 … 2005); 0 where none applies
  std::string companyfolder;  // the company's folder name; empty where none applies
  std::string path;           // the file's full path
  std::string sha256;         // of the file's bytes, lower-case hex
  int pages = 0;
};

// Which entries to list; empty members do not narrow.
struct registerquery {
  std::string azon;   // exactly this identifier
  std::string name;   // a part of the name, letter case and accents ignored
  std::string since;  // "yyyy.mm.dd": entries of that day and later
};

// True when the entry's name contains text (letter case and accents
// ignored) or its identifier contains it; an empty text matches every entry.
bool entrymatches(const registerentry& e, std::string_view text);

// "2026/000123".
std::string serialtext(int year, long number);
// The local time now as entries hold it, "2026-03-01T10:22:33+01:00".
std::string timestampnow();

class documentregister {
 public:
  virtual ~documentregister() = default;
  // A new serial for the current year, never given before and never given
  // again, even when the document's entry then fails (gaps are allowed).
  virtual std::string reserveserial() = 0;
  // Enters a document under a serial reserved before: one transaction,
  // written whole or not at all.
  virtual void enter(const registerentry& entry) = 0;
  // The entries the query selects, newest first.
  virtual std::vector<registerentry> entries(const registerquery& query) = 0;
  // The entries of a file with these bytes, newest first.
  virtual std::vector<registerentry> findbysha256(const std::string& hex) = 0;
  // The register as messages name it: its file, or the server and database
  // (never a password).
  virtual std::string where() const = 0;
};

// Failures of a register throw dosber::failure: the lead says what could
// not be done and why, in the user's words; the path is where(); the
// message is the database library's own text.

// Where the register lives: $DOSBER_REGISTER when set and not empty, else
// the settings file's "nyilvántartás" (section exepar), else the SQLite file
// registerfilepath().
std::string registerlocation();
// root + Params/Veltor/dosber-register.sqlite, beside the settings file.
std::string registerfilepath();
// A libpq connection string ("host=… dbname=…" or a postgres:// URI)
// rather than a file path.
bool ispostgreslocation(std::string_view location);

enum class registeraccess {
  write,  // creates the register (and its schema) where it is missing
  read,   // a missing embedded register reads as empty and is not created
};
// The register at a location; throws a failure naming it when it cannot be
// opened. busytimeoutms: how long a write waits for another writer.
std::unique_ptr<documentregister> openregister(const std::string& location,
                                               registeraccess access = registeraccess::write, int busytimeoutms = 5000);

// The register a run enters its documents into: opened at its first use
// and kept open for the next documents. A register that could not be
// opened is tried again at the next use.
class registersession {
 public:
  explicit registersession(std::string location = registerlocation());
  // Throws the register's failure. One thread at a time.
  documentregister& get();
  // f(register) under the session's lock: the steps of several threads (a
  // bulk writer's and the one that lays documents out) do not interleave.
  template <class F>
  auto use(F&& f) {
    std::lock_guard<std::mutex> guard(lock_);
    return f(get());
  }
  const std::string& location() const { return location_; }

 private:
  std::string location_;
  std::unique_ptr<documentregister> open_;
  std::mutex lock_;
};

}  // namespace dosber
