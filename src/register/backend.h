#pragma once
// What the register's kinds of database share: the failures, the columns
// an entry is read from, the anchors, and a few conversions.
#include <memory>
#include <optional>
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
inline constexpr const char* reason_olderschema =
    "a nyilvántartás sémája a program egy korábbi változatáé; futtassa a 'dosber-cli register setup' parancsot az "
    "adatbázis gazdájaként";
inline constexpr const char* reason_readonly = "nincs írási jog";
inline constexpr const char* reason_unreadable = "nincs olvasási jog";
inline constexpr const char* reason_cantopen = "a fájl nem hozható létre vagy nem nyitható meg";
inline constexpr const char* reason_folder = "a könyvtára nem hozható létre";
inline constexpr const char* reason_missing = "nem található";
inline constexpr const char* reason_nofolder = "a könyvtára nem létezik";
inline constexpr const char* reason_staleshm = "a -shm fájlja nem írható";
inline constexpr const char* reason_io = "írási-olvasási hiba";
inline constexpr const char* reason_unreachable = "a kiszolgáló nem érhető el";
inline constexpr const char* reason_refused = "a kiszolgáló elutasította a bejelentkezést";
inline constexpr const char* reason_lost = "megszakadt a kapcsolat a kiszolgálóval";
inline constexpr const char* reason_serverfull = "betelt a kiszolgáló lemeze";
inline constexpr const char* reason_denied = "nincs jogosultság a nyilvántartáshoz";
inline constexpr const char* reason_badlocation = "hibás a kapcsolódási leírás";
inline constexpr const char* reason_database = "adatbázishiba";
inline constexpr const char* reason_older =
    "a nyilvántartás régebbi állapotban van, mint az utoljára bejegyzett dokumentum; futtassa a 'dosber-cli "
    "register check', majd a 'dosber-cli register accept-restore' parancsot";
inline constexpr const char* reason_notembedded = "csak a beágyazott nyilvántartásnál";

// A register of PostgreSQL whose schema the owner has not created.
inline failure notsetup(const std::string& where, const std::string& librarytext) {
  return failure(librarytext.empty() ? "-" : librarytext, where,
                 "A nyilvántartás nincs létrehozva: futtassa a 'dosber-cli register setup' parancsot az adatbázis "
                 "gazdájaként");
}

// The columns of an entry in the order entryofrow reads them.
inline constexpr const char* entry_columns =
    "serial, issued_at, os_user, host, kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, "
    "login, client_address, position, prev_hash, entry_hash, format, CAST(signed_document AS integer), signer, "
    "signer_sha256";
// The same of a register whose entries hold no signature (schema 2): unsigned.
inline constexpr const char* entry_columns_v2 =
    "serial, issued_at, os_user, host, kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, "
    "login, client_address, position, prev_hash, entry_hash, format, 0, '', ''";
// The same of a register without a chain (schema 1), the chain's columns empty.
inline constexpr const char* entry_columns_v1 =
    "serial, issued_at, os_user, host, kind, azon, nev, archive_year, company_folder, path, sha256, pages, '', "
    "os_user, '', 0, '', '', 0, 0, '', ''";
// The columns of the schema's version.
inline const char* entrycolumnsof(int schema) {
  return schema < 2 ? entry_columns_v1 : schema < 3 ? entry_columns_v2 : entry_columns;
}
inline constexpr const char* newest_first = " ORDER BY serial_year DESC, serial_number DESC";

// An entry from a row of entry_columns: text(i) gives column i as text,
// number(i) as a number (0 for none).
template <class Text, class Number>
registerentry entryofrow(const Text& text, const Number& number) {
  registerentry e;
  e.serial = text(0);
  e.time = text(1);
  e.user = text(2);
  e.host = text(3);
  e.kind = text(4);
  e.azon = text(5);
  e.nev = text(6);
  e.year = static_cast<int>(number(7));
  e.companyfolder = text(8);
  e.path = text(9);
  e.sha256 = text(10);
  e.pages = static_cast<int>(number(11));
  e.note = text(12);
  e.login = text(13);
  e.address = text(14);
  e.position = number(15);
  e.prevhash = text(16);
  e.hash = text(17);
  e.format = static_cast<int>(number(18));
  e.signeddocument = number(19) != 0;
  e.signer = text(20);
  e.signersha256 = text(21);
  return e;
}

// The local year now: the year of a new serial in the embedded register.
int yearnow();
// "yyyy.mm.dd" as the start of the times of that day ("yyyy-mm-dd").
std::string sincekey(const std::string& date);
// The name contains text, letter case and accents ignored.
bool namecontains(const std::string& nev, const std::string& text);
// A serial's year and number; false when it is none.
bool parseserial(const std::string& serial, int& year, long long& number);
// Entries narrowed by a name, as both databases do it.
void keepnamed(std::vector<registerentry>& entries, const std::string& name);

// The last entry this computer made in an embedded register, kept in the
// settings file (anchors) under the register's path: its serial and hash.
struct anchor {
  std::string serial, hash;
};
std::optional<anchor> readanchor(const std::string& anchors, const std::string& location);
// Kept only when it follows the one kept (another process of the same user
// may have gone further); a settings file that cannot be written is left.
void keepanchor(const std::string& anchors, const std::string& location, const anchor& a);

// The schema versions: 1 had no chain; 2 has it; 3 keeps a document's
// signature in its entry.
inline constexpr int register_schema = 3;

// A PostgreSQL location as messages name it ("host=… port=… dbname=…
// user=…"), never its password.
std::string postgreswhere(const std::string& conninfo);

// Implementations.
std::unique_ptr<documentregister> opensqliteregister(const std::string& path, registeraccess access, int busytimeoutms,
                                                     const std::string& anchors);
std::unique_ptr<documentregister> openpostgresregister(const std::string& conninfo, registeraccess access,
                                                       int locktimeoutms);

}  // namespace dosber
