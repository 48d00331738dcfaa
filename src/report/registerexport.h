#pragma once
// The register's entries as JSON, CSV and text, and their texts for people.
#include <ostream>
#include <string>
#include <vector>

#include "register/documentregister.h"

namespace dosber {

// For scripts: an array of objects with the keys serial, time (ISO 8601),
// user, host, kind (its code), azon, nev, year, company_folder, path,
// sha256, pages (year and company_folder null where none applies), note,
// login, address, position, prev_hash, hash (what the register decided:
// its login, the client's address and the entry's place and hashes in the
// chain), signed (a boolean), signer and signer_sha256 (the signing
// certificate's subject and the SHA-256 of its DER bytes; empty when
// unsigned).
void writeregisterjson(std::ostream& out, const std::vector<registerentry>& entries);
// For people, the same as CSV: a header line of the columns' Hungarian names
// as the window's list shows them, the kind's name and the time as the list
// shows them, the signer's subject last ("Aláírta"); separator ";", UTF-8
// with a byte order mark, CR LF line ends.
void writeregistercsv(std::ostream& out, const std::vector<registerentry>& entries);
// A tab-separated line an entry: serial, time, user, host, kind, azon, nev,
// year, company folder, pages, path, signer (empty when unsigned); the time
// and kind as the list shows them.
void writeregistertext(std::ostream& out, const std::vector<registerentry>& entries);
// What verify prints of an entry: serial, document, person, when and by whom, file.
void writeentrytext(std::ostream& out, const registerentry& entry);

// "Karton", "Összes karton", "Kereseti összesítő" (another kind as it is).
std::string kindname(const std::string& kind);
// "2026.03.01. 10:22:33" of "2026-03-01T10:22:33+01:00".
std::string entrytime(const std::string& time);

}  // namespace dosber
