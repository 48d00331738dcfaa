/*
 * Shared helpers of the document register: serial and timestamp text, name matching, the canonical
 * form and hash of an entry, where the register lives and which database a location names, the
 * per-computer anchors in the settings file, and the session holding one open register.
 * findregister chooses a location, and openregister sends it to the PostgreSQL or SQLite
 * implementation by ispostgreslocation. An entry's hash is SHA-256 over canonicalentry, and
 * entryintact checks it. registersession opens its register on first use and keeps the last known
 * chain head under a lock of its own.
 */
#include "register/documentregister.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/files.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/text.h"
#include "register/backend.h"
#include "register/sha256.h"

namespace dosber {

// localtimeof gives tm_year counted from 1900.
int yearnow() { return localtimeof(std::time(nullptr)).time.tm_year + 1900; }

// Only dots are replaced: "2024.03.05" becomes "2024-03-05", which as text sorts before every
// timestamp of that day that timestampnow writes.
std::string sincekey(const std::string& date) {
  std::string key = date;
  for (char& c : key)
    if (c == '.') c = '-';
  return key;
}

// Both sides go through foldaccents; an empty text, once control characters are trimmed, matches
// every name.
bool namecontains(const std::string& nev, const std::string& text) {
  std::string wanted = foldaccents(trimcontrol(text));
  return wanted.empty() || foldaccents(nev).find(wanted) != std::string::npos;
}

void keepnamed(std::vector<registerentry>& entries, const std::string& name) {
  // An empty name keeps every entry.
  if (!name.empty()) std::erase_if(entries, [&](const registerentry& e) { return !namecontains(e.nev, name); });
}

// Accepts 6 to 24 characters, a '/' at index 4 and digits elsewhere: "2024/000123" gives 2024 and
// 123, while "2024/000000" is rejected for its zero number.
bool parseserial(const std::string& serial, int& year, long long& number) {
  if (serial.size() < 6 || serial.size() > 24 || serial[4] != '/') return false;
  for (size_t i = 0; i < serial.size(); ++i)
    if (i != 4 && (serial[i] < '0' || serial[i] > '9')) return false;
  year = std::atoi(serial.substr(0, 4).c_str());
  number = std::atoll(serial.substr(5).c_str());
  return number > 0;
}

bool entrymatches(const registerentry& e, std::string_view text) {
  std::string wanted(trimcontrol(text));
  // The name is matched with accents folded, the identifier only as a plain substring.
  return namecontains(e.nev, wanted) || e.azon.find(wanted) != std::string::npos;
}

std::string serialtext(int year, long long number) {
  char text[40];
  // The number is zero-padded to six digits: (2024, 123) gives "2024/000123"; a number above
  // 999999 simply gets longer.
  std::snprintf(text, sizeof text, "%04d/%06lld", year, number);
  return text;
}

// Serial i of a reservation is the number first + i of its year.
std::string reservation::serial(int i) const { return serialtext(year, first + i); }

std::string timestampnow() {
  localmoment now = localtimeof(std::time(nullptr));
  char text[40], zone[48];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &now.time);
  long offset = now.utcoffset < 0 ? -now.utcoffset : now.utcoffset;
  // utcoffset is in minutes: 60 gives "+01:00", -330 gives "-05:30".
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", now.utcoffset < 0 ? '-' : '+', offset / 60, offset % 60);
  return text + std::string(zone);  // "+01:00"
}

// Format 0 marks a chainless entry and is not a known format here.
bool knownformat(int format) { return format == 2 || format == 3; }

// Each field is written as its length, ':' and its text, so boundaries cannot shift: "ab","c"
// gives "2:ab1:c" and "a","bc" gives "1:a2:bc". The format leads the text, so equal fields under
// another format hash differently; year 0 is written empty, and prevhash is covered, which binds
// each entry to the one before.
std::string canonicalentry(const registerentry& e) {
  std::string out = "dosber-entry-" + std::to_string(e.format);
  auto field = [&out](const std::string& v) { out.append(std::to_string(v.size())).append(":").append(v); };
  for (const std::string& v : {std::to_string(e.position), e.serial, e.time, e.login, e.address, e.user, e.host, e.kind,
                               e.azon, e.nev, e.year ? std::to_string(e.year) : std::string(), e.companyfolder, e.path,
                               e.sha256, std::to_string(e.pages), e.note, e.prevhash})
    field(v);
  // Only format 3 covers the signature fields.
  if (e.format >= 3)
    for (const std::string& v : {std::string(e.signeddocument ? "1" : "0"), e.signer, e.signersha256}) field(v);
  return out;
}

std::string entryhash(const registerentry& e) { return sha256hex(canonicalentry(e)); }

bool entryintact(const registerentry& e) {
  if (!knownformat(e.format) || entryhash(e) != e.hash) return false;
  // A format 2 hash does not cover the signature fields, so they must be empty there or the entry
  // counts as changed.
  return e.format >= 3 || (!e.signeddocument && e.signer.empty() && e.signersha256.empty());
}

std::string registerfilepath() {
  return joinpath(joinpath(joinpath(rootfolder(), "Params"), "Veltor"), "dosber-register.sqlite");
}

std::string defaultanchors() { return settingspath(); }

// The environment variable wins when not blank, then the settings file's key in section "exepar",
// then the standard file.
registerplace findregister() {
  if (std::string r = environment("DOSBER_REGISTER"); !trimcontrol(r).empty())
    return {trimmed(r), registerplace::origin::environment};
  inifile ini;
  ini.load(settingspath());
  std::string configured = trimmed(ini.value("exepar", "nyilvántartás"));
  if (!configured.empty()) return {configured, registerplace::origin::settingsfile};
  return {registerfilepath(), registerplace::origin::standard};
}

std::string registerlocation() { return findregister().location; }

std::string registerorigin(const registerplace& place) {
  switch (place.from) {
    case registerplace::origin::environment: return "Forrás: a DOSBER_REGISTER környezeti változó";
    case registerplace::origin::settingsfile: return "Forrás: a beállítások fájlja (nyilvántartás=): " + settingspath();
    case registerplace::origin::standard: break;
  }
  return "Forrás: alapértelmezés (a beállítások fájlja nem nevez meg nyilvántartást: " + settingspath() + ")";
}

std::string registerplacetext(const registerplace& place) {
  bool shared = ispostgreslocation(place.location);
  // A PostgreSQL location is shown through postgreswhere; its name is left out when that gives
  // only "PostgreSQL".
  std::string name = shared ? postgreswhere(place.location) : place.location;
  std::string out =
      "A nyilvántartás: " +
      (shared ? "PostgreSQL-adatbázis" + (name == "PostgreSQL" ? "" : ", " + name) : "SQLite-fájl, " + name) + "\n";
  out += registerorigin(place) + "\n";
  out += shared ? "Az iktatószámokat a kiszolgáló adja: a nyilvántartást használó minden gépen egyediek.\n"
                : "Az iktatószámok csak ebben a fájlban egyediek: ha több ügyintéző ad ki dokumentumot, a közös "
                  "(PostgreSQL) nyilvántartás kell.\n";
  return out;
}

bool ispostgreslocation(std::string_view location) {
  location = trimcontrol(location);
  if (location.rfind("postgres://", 0) == 0 || location.rfind("postgresql://", 0) == 0) return true;
  // libpq's keywords (PQconndefaults gives the same list).
  static constexpr std::array<std::string_view, 37> keywords = {"host",
                                                                "hostaddr",
                                                                "port",
                                                                "dbname",
                                                                "user",
                                                                "password",
                                                                "passfile",
                                                                "service",
                                                                "connect_timeout",
                                                                "client_encoding",
                                                                "options",
                                                                "application_name",
                                                                "fallback_application_name",
                                                                "keepalives",
                                                                "keepalives_idle",
                                                                "keepalives_interval",
                                                                "keepalives_count",
                                                                "tcp_user_timeout",
                                                                "sslmode",
                                                                "sslcompression",
                                                                "sslcert",
                                                                "sslkey",
                                                                "sslpassword",
                                                                "sslrootcert",
                                                                "sslcrl",
                                                                "sslcrldir",
                                                                "sslsni",
                                                                "requirepeer",
                                                                "ssl_min_protocol_version",
                                                                "ssl_max_protocol_version",
                                                                "gssencmode",
                                                                "krbsrvname",
                                                                "gsslib",
                                                                "target_session_attrs",
                                                                "replication",
                                                                "channel_binding",
                                                                "load_balance_hosts"};
  size_t end = 0;
  while (end < location.size() && (std::isalnum(static_cast<unsigned char>(location[end])) || location[end] == '_'))
    ++end;
  std::string_view key = location.substr(0, end);
  std::string_view rest = location.substr(end);
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  return !key.empty() && !rest.empty() && rest[0] == '=' &&
         std::find(keywords.begin(), keywords.end(), key) != keywords.end();
}

std::unique_ptr<documentregister> openregister(const std::string& location, registeraccess access, int busytimeoutms,
                                               const std::string& anchors) {
  // For PostgreSQL the busy timeout is passed as its lock timeout.
  if (ispostgreslocation(location)) return openpostgresregister(location, access, busytimeoutms);
  return opensqliteregister(location, access, busytimeoutms, anchors);
}

std::unique_ptr<documentregister> openregisterforreading(const std::string& location) {
  // readorempty is asked only for the standard file when no anchor records an entry made there
  // from this computer; any other location asks for plain read.
  bool expected = ispostgreslocation(location) || location != registerfilepath() ||
                  readanchor(defaultanchors(), location).has_value();
  return openregister(location, expected ? registeraccess::read : registeraccess::readorempty, 5000, defaultanchors());
}

// --- anchors ----------------------------------------------------------------------------

namespace {

constexpr const char* anchor_section = "nyilvántartás";

// The key of a register's anchor: a short hash of its path, since a path
// may hold "=" or ";" that the settings file's keys may not.
std::string anchorkey(const std::string& location) { return "utolsó " + sha256hex(location).substr(0, 16); }

}  // namespace

std::optional<anchor> readanchor(const std::string& anchors, const std::string& location) {
  if (anchors.empty()) return std::nullopt;
  inifile ini;
  ini.load(anchors);
  // "2026/000123 <64 hex digits> <the register's path>"
  std::string value = ini.value(anchor_section, anchorkey(location));
  int year = 0;
  long long number = 0;
  size_t space = value.find(' ');
  // The value must start with a valid serial and a space, then 64 lowercase hex digits; anything
  // else counts as no anchor.
  if (space == std::string::npos || !parseserial(value.substr(0, space), year, number)) return std::nullopt;
  std::string hash = value.substr(space + 1, 64);
  if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  return anchor{value.substr(0, space), hash};
}

void keepanchor(const std::string& anchors, const std::string& location, const anchor& a) {
  if (anchors.empty()) return;
  if (auto kept = readanchor(anchors, location)) {
    int y0 = 0, y1 = 0;
    long long n0 = 0, n1 = 0;
    parseserial(kept->serial, y0, n0);
    parseserial(a.serial, y1, n1);
    // Serials compare as (year, number) pairs: kept 2025/000010 against new 2024/000900 keeps the
    // old one. An equal serial is written again.
    if (std::make_pair(y0, n0) > std::make_pair(y1, n1)) return;
  }
  inifile ini;
  ini.load(anchors);
  ini.set(anchor_section, anchorkey(location), a.serial + " " + a.hash + " " + location);
  try {
    if (ensurefolder(anchors)) savefile(anchors, ini.text());
  } catch (const std::exception&) {
    // The register holds the entry; the anchor only guards against losing it.
  }
}

// --- the session ------------------------------------------------------------------------

registersession::registersession(std::string location, std::string anchors)
    : location_(std::move(location)), anchors_(std::move(anchors)) {}

documentregister& registersession::get() {
  // The first call opens the register for writing; later calls reuse it until close.
  if (!open_) open_ = openregister(location_, registeraccess::write, 5000, anchors_);
  return *open_;
}

void registersession::close() {
  std::lock_guard<std::mutex> guard(lock_);
  // After close the next get opens the register again.
  open_.reset();
}

bool registersession::reconnectable(const std::exception& e) {
  auto* f = dynamic_cast<const failure*>(&e);
  if (!f) return false;
  const std::string& lead = f->lead();
  // Only failures whose lead names a lost connection or an unreachable server count; every other
  // exception, or one that is no failure, gives false.
  return lead.find(reason_lost) != std::string::npos || lead.find(reason_unreachable) != std::string::npos;
}

std::string registersession::knownhead() {
  // head_ has its own lock, apart from the one guarding the open register.
  std::lock_guard<std::mutex> guard(headlock_);
  return head_;
}

void registersession::noticehead(const std::string& head) {
  // An empty head is ignored, so a known head is never cleared.
  if (head.empty()) return;
  std::lock_guard<std::mutex> guard(headlock_);
  head_ = head;
}

}  // namespace dosber
