#pragma once
// What the register's kinds of database share: the schema, the
// failures and a few conversions.
#include <memory>
#include <string>

#include "base/errors.h"
#include "register/documentregister.h"

namespace dosber {

// "A nyilvántartásba nem sikerült bejegyezni a dokumentumot (<reason>):
// <where> (<the library's text>)" when writing, "A nyilvántartás nem
// olvasható (<reason>): …" when reading.
inline failure registerfailure(bool writing, const std::string& reason, const std::string& where,
                               std::string librarytext) {
  std::string lead =
      writing ? "A nyilvántartásba nem sikerült bejegyezni a dokumentumot" : "A nyilvántartás nem olvasható";
  if (librarytext.empty()) librarytext = "-";
  return failure(librarytext, where, lead + " (" + reason + ")");
}

// The reasons, in the user's words.
inline constexpr const char* reason_busy = "más használja, és a várakozási idő lejárt";
inline constexpr const char* reason_full = "betelt a lemez";
inline constexpr const char* reason_notadb = "a fájl nem nyilvántartás, vagy megsérült";
inline constexpr const char* reason_foreign = "a fájl egy másik program adatbázisa";
inline constexpr const char* reason_newer = "a program egy újabb változata hozta létre";
inline constexpr const char* reason_readonly = "nincs írási jog";
inline constexpr const char* reason_cantopen = "a fájl nem hozható létre vagy nem nyitható meg";
inline constexpr const char* reason_folder = "a könyvtára nem hozható létre";
inline constexpr const char* reason_io = "írási-olvasási hiba";
inline constexpr const char* reason_unreachable = "a kiszolgáló nem érhető el";
inline constexpr const char* reason_refused = "a kiszolgáló elutasította a bejelentkezést";
inline constexpr const char* reason_lost = "megszakadt a kapcsolat a kiszolgálóval";
inline constexpr const char* reason_serverfull = "betelt a kiszolgáló lemeze";
inline constexpr const char* reason_denied = "nincs jogosultság a nyilvántartás tábláihoz";
inline constexpr const char* reason_badlocation = "hibás a kapcsolódási leírás";
inline constexpr const char* reason_database = "adatbázishiba";

// An entry from a row of the columns the queries select, in their order:
// text(i) gives column i as text; the year (0 for none) and the pages are
// numbers already.
template <class Text>
registerentry entryofrow(const Text& text, int year, int pages) {
  registerentry e;
  e.serial = text(0);
  e.time = text(1);
  e.user = text(2);
  e.host = text(3);
  e.kind = text(4);
  e.azon = text(5);
  e.nev = text(6);
  e.year = year;
  e.companyfolder = text(8);
  e.path = text(9);
  e.sha256 = text(10);
  e.pages = pages;
  return e;
}

// The local year now: the year of a new serial.
int yearnow();
// "yyyy.mm.dd" as the start of the times of that day ("yyyy-mm-dd").
std::string sincekey(const std::string& date);
// The name contains text, letter case and accents ignored.
bool namecontains(const std::string& nev, const std::string& text);
// A serial's year and number; false when it is none.
bool parseserial(const std::string& serial, int& year, long& number);

// The schema version this program writes and reads (SQLite: user_version;
// PostgreSQL: the table dosber_schema).
inline constexpr int register_schema = 1;

// The tables of schema version 1, in the SQL both databases take. The
// counter of a year holds its last serial number; entries hold the
// documents. Times are text, the clerk's local time with its offset.
inline constexpr const char* schema_tables = R"(
CREATE TABLE dosber_serials (
  year integer PRIMARY KEY,
  last bigint NOT NULL
);
CREATE TABLE dosber_entries (
  serial text PRIMARY KEY,
  serial_year integer NOT NULL,
  serial_number bigint NOT NULL,
  issued_at text NOT NULL,
  os_user text NOT NULL,
  host text NOT NULL,
  kind text NOT NULL CHECK (kind IN ('card', 'person-cards', 'summary')),
  azon text NOT NULL,
  nev text NOT NULL,
  archive_year integer,
  company_folder text,
  path text NOT NULL,
  sha256 text NOT NULL CHECK (length(sha256) = 64),
  pages integer NOT NULL CHECK (pages >= 0),
  UNIQUE (serial_year, serial_number)
);
CREATE INDEX dosber_entries_sha256 ON dosber_entries (sha256);
CREATE INDEX dosber_entries_azon ON dosber_entries (azon);
)";

// The next serial number of a year ($1): the counter's next, or for a year
// without a counter one more than its highest entry, so that a serial is
// never given twice even where the counter was lost.
inline constexpr const char* next_serial_sql =
    "INSERT INTO dosber_serials AS s (year, last) VALUES ($1, "
    "(SELECT coalesce(max(serial_number), 0) + 1 FROM dosber_entries WHERE serial_year = $1)) "
    "ON CONFLICT (year) DO UPDATE SET last = s.last + 1 RETURNING last";

inline constexpr const char* insert_entry_sql =
    "INSERT INTO dosber_entries (serial, serial_year, serial_number, issued_at, os_user, host, kind, azon, nev, "
    "archive_year, company_folder, path, sha256, pages) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)";

// The columns of an entry in registerentry's order; the newest first.
inline constexpr const char* entry_columns =
    "SELECT serial, issued_at, os_user, host, kind, azon, nev, archive_year, company_folder, path, sha256, pages "
    "FROM dosber_entries ";
inline constexpr const char* newest_first = " ORDER BY serial_year DESC, serial_number DESC";

// Implementations.
class documentregister;
std::unique_ptr<documentregister> opensqliteregister(const std::string& path, bool writing, int busytimeoutms);
std::unique_ptr<documentregister> openpostgresregister(const std::string& conninfo, bool writing, int locktimeoutms);

}  // namespace dosber
