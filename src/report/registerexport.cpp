#include "report/registerexport.h"

#include <array>
#include <iterator>

#include "report/export.h"
#include "report/jsonwriter.h"

namespace dosber {
namespace {

// The columns as the window's list of issued documents names them, then the
// register's own: the note, the database login and the client's address,
// the entry's place in the chain and the chain's hashes; last the signing
// certificate's subject (empty for an unsigned document).
constexpr const char* captions[] = {"Iktatószám",
                                    "Időpont",
                                    "Felhasználó",
                                    "Számítógép",
                                    "Dokumentum",
                                    "Azonosító",
                                    "Név",
                                    "Év",
                                    "Cég",
                                    "Fájl",
                                    "SHA-256",
                                    "Oldalak",
                                    "Megjegyzés",
                                    "Bejelentkezés",
                                    "Hálózati cím",
                                    "Sorszám a láncban",
                                    "Előző bejegyzés kivonata",
                                    "Kivonat",
                                    "Aláírta"};

// An entry's cells under the captions, as people read them: the kind and
// the time as the list shows them.
std::array<std::string, std::size(captions)> csvcells(const registerentry& e) {
  return {e.serial,
          entrytime(e.time),
          e.user,
          e.host,
          kindname(e.kind),
          e.azon,
          e.nev,
          e.year ? std::to_string(e.year) : std::string(),
          e.companyfolder,
          e.path,
          e.sha256,
          std::to_string(e.pages),
          e.note,
          e.login,
          e.address,
          std::to_string(e.position),
          e.prevhash,
          e.hash,
          e.signer};
}

}  // namespace

void writeregisterjson(std::ostream& out, const std::vector<registerentry>& entries) {
  // The keys and values are for scripts, and stay as they are: English keys,
  // the kind's code ("card") and the time in ISO 8601 with its offset.
  jsonwriter w(out);
  w.beginarray();
  for (const registerentry& e : entries) {
    w.beginobject();
    w.member("serial", e.serial);
    w.member("time", e.time);
    w.member("user", e.user);
    w.member("host", e.host);
    w.member("kind", e.kind);
    w.member("azon", e.azon);
    w.member("nev", e.nev);
    w.key("year");
    if (e.year)
      w.integer(e.year);
    else
      w.null();
    w.key("company_folder");
    if (!e.companyfolder.empty())
      w.string(e.companyfolder);
    else
      w.null();
    w.member("path", e.path);
    w.member("sha256", e.sha256);
    w.key("pages");
    w.integer(e.pages);
    w.member("note", e.note);
    w.member("login", e.login);
    w.member("address", e.address);
    w.key("position");
    w.integer(e.position);
    w.member("prev_hash", e.prevhash);
    w.member("hash", e.hash);
    w.key("signed");
    w.boolean(e.signeddocument);
    w.member("signer", e.signer);
    w.member("signer_sha256", e.signersha256);
    w.endobject();
  }
  w.endarray();
}

void writeregistercsv(std::ostream& out, const std::vector<registerentry>& entries) {
  std::string s = "\xEF\xBB\xBF";
  for (const char* k : captions) s.append(k).push_back(';');
  s.back() = '\r';
  s.push_back('\n');
  for (const registerentry& e : entries) {
    for (const std::string& cell : csvcells(e)) {
      csvcell(s, cell);
      s.push_back(';');
    }
    s.back() = '\r';
    s.push_back('\n');
  }
  out << s;
}

void writeregistertext(std::ostream& out, const std::vector<registerentry>& entries) {
  for (const registerentry& e : entries)
    out << e.serial << "\t" << entrytime(e.time) << "\t" << e.user << "\t" << e.host << "\t" << kindname(e.kind) << "\t"
        << e.azon << "\t" << e.nev << "\t" << (e.year ? std::to_string(e.year) : std::string()) << "\t"
        << e.companyfolder << "\t" << e.pages << "\t" << e.path << "\t" << e.signer << "\n";
}

void writeentrytext(std::ostream& out, const registerentry& e) {
  out << "Iktatószám: " << e.serial << "\n"
      << "Dokumentum: " << kindname(e.kind);
  if (e.year) out << ", " << e.year;
  if (!e.companyfolder.empty()) out << ", " << e.companyfolder;
  out << " (" << e.pages << " oldal)\n"
      << "Személy: " << e.nev << " (" << e.azon << ")\n"
      << "Kiadta: " << e.user << (e.host.empty() ? "" : "@" + e.host) << ", " << entrytime(e.time) << "\n";
  // The login the server saw, where it tells more than the clerk's program.
  if (!e.login.empty() && (e.login != e.user || !e.address.empty()))
    out << "Bejelentkezés: " << e.login << (e.address.empty() ? "" : " (" + e.address + ")") << "\n";
  out << "Fájl: " << e.path << "\n";
  if (!e.note.empty()) out << "Megjegyzés: " << e.note << "\n";
}

std::string kindname(const std::string& kind) {
  if (kind == kind_card) return "Karton";
  if (kind == kind_personcards) return "Összes karton";
  if (kind == kind_summary) return "Kereseti összesítő";
  if (kind == kind_restore) return "Visszaállított nyilvántartás elfogadása";
  return kind;
}

std::string entrytime(const std::string& time) {
  // The date with points, the closing one too, and the time of day, without the offset.
  if (time.size() < 19 || time[10] != 'T') return time;
  std::string out = time.substr(0, 10) + ". " + time.substr(11, 8);
  out[4] = out[7] = '.';
  return out;
}

}  // namespace dosber
