#pragma once
// What the register's tests share between its kinds of database.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/paths.h"
#include "base/platform.h"
#include "register/chaincheck.h"
#include "register/documentregister.h"
#include "register/documentstamp.h"
#include "register/sha256.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "testutil.h"

namespace dosber::testing {

// A file's bytes.
inline std::string readfile(const std::string& path) {
  std::ifstream in(fspath(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The permission bits of a file, -1 where there is none. Windows keeps no
// bits: there 0600 stands for an access control list granting this user
// alone, 0666 for any other. Wine keeps no list to read back
// (registertrust.ownerOnlyOnWindows tests what it can).
inline int mode(const std::string& path) {
#ifdef _WIN32
  if (!std::filesystem::exists(fspath(path))) return -1;
  return emulatedwindows() || isowneronly(path) ? 0600 : 0666;
#else
  std::error_code ec;
  auto status = std::filesystem::status(fspath(path), ec);
  return ec ? -1 : static_cast<int>(status.permissions() & std::filesystem::perms::mask);
#endif
}

inline int yearnowfortest() { return localtimeof(std::time(nullptr)).time.tm_year + 1900; }

// An entry of the given serial, kind and person; the rest made up.
inline registerentry entry(const std::string& serial, const std::string& kind, const std::string& azon,
                           const std::string& nev) {
  registerentry e;
  e.serial = serial;
  e.time = timestampnow();
  e.user = "clerk";
  e.host = "office";
  e.kind = kind;
  e.azon = azon;
  e.nev = nev;
  e.year = 1999;
  e.companyfolder = "kalibra";
  e.path = "/tmp/" + azon + ".pdf";
  e.sha256 = sha256hex(serial);
  e.pages = 1;
  return e;
}

// What a failure says to the user; "(no failure)" when there is none.
inline std::string told(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return describe(e);
  }
  return "(no failure)";
}

// pdfinfo's field of a PDF.
inline std::string pdfinfofield(const std::string& path, const std::string& field) {
  std::string out = capture("pdfinfo '" + path + "'").out;
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("(^|\n)" + field + ": *([^\n]*)"))) return {};
  return m[2];
}
inline int pdfpages(const std::string& path) { return std::atoi(pdfinfofield(path, "Pages").c_str()); }
inline std::string pdfkeywords(const std::string& path) { return pdfinfofield(path, "Keywords"); }

// A document of the given number of pages.
inline std::unique_ptr<tpdflist> smalldocument(const std::string& text, int pages) {
  auto d = std::make_unique<tpdflist>();
  for (int p = 0; p < pages; ++p) {
    if (p) d->newpage();
    d->writeat(text + " " + std::to_string(p + 1), "", 0, false, 100);
  }
  return d;
}

// One document of each kind issued into the register at location: each
// entered once under its own serial, the serials of this year and
// increasing, the file's hash and pages, the serial in the PDF's keywords.
inline void expectissuing(const std::string& folder, const std::string& location) {
  registersession reg(location, joinpath(folder, "veltor.par"));
  struct doc {
    documentfacts facts;
    int pages;
  };
  std::vector<doc> docs = {{{kind_card, "16101052202", "Farkas Erzsébet", 1999, "kalibra"}, 2},
                           {{kind_personcards, "16101052202", "Farkas Erzsébet", 0, ""}, 5},
                           {{kind_summary, "27001011234", "Kovács Ödön", 0, ""}, 1}};
  std::vector<std::string> serials, paths;
  for (const doc& d : docs) {
    std::string path = joinpath(folder, d.facts.kind + ".pdf");
    auto document = smalldocument(d.facts.nev, d.pages);
    issueoutcome o = issue(*document, path, d.facts, reg);
    EXPECT_TRUE(o.saved);
    EXPECT_TRUE(o.entered) << o.message;
    EXPECT_EQ(o.message, "");
    serials.push_back(o.serial);
    paths.push_back(path);
    // The keywords carry the serial and the chain's head of an entry made
    // before the document's own.
    EXPECT_EQ(o.head.size(), 64u);
    if (pdftools()) {
      EXPECT_EQ(pdfkeywords(path), "Iktatószám: " + o.serial + "; Lánc: " + o.head);
    }
    EXPECT_EQ(readstamp(readfile(path)).serial, o.serial);
    EXPECT_EQ(readstamp(readfile(path)).head, o.head);
  }
  std::regex form(std::to_string(yearnowfortest()) + "/\\d{6}");
  for (size_t i = 0; i < serials.size(); ++i) {
    EXPECT_TRUE(std::regex_match(serials[i], form)) << serials[i];
    if (i) {
      EXPECT_GT(std::stol(serials[i].substr(5)), std::stol(serials[i - 1].substr(5)));
    }
  }
  auto entries = reg.get().entries({});
  ASSERT_EQ(entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const registerentry& e = entries[2 - i];  // newest first
    const doc& d = docs[i];
    EXPECT_EQ(e.serial, serials[i]);
    EXPECT_EQ(e.kind, d.facts.kind);
    EXPECT_EQ(e.azon, d.facts.azon);
    EXPECT_EQ(e.nev, d.facts.nev);
    EXPECT_EQ(e.year, d.facts.year);
    EXPECT_EQ(e.companyfolder, d.facts.companyfolder);
    EXPECT_EQ(e.path, paths[i]);
    EXPECT_EQ(e.sha256, sha256file(paths[i]));
    EXPECT_EQ(e.pages, d.pages);
    if (pdftools()) {
      EXPECT_EQ(e.pages, pdfpages(paths[i]));
    }
    EXPECT_EQ(e.user, username());
    EXPECT_EQ(e.host, hostname());
    EXPECT_EQ(e.time.substr(0, 4), std::to_string(yearnowfortest()));
    auto found = reg.get().findbysha256(sha256file(paths[i]));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serial, serials[i]);
  }
  EXPECT_TRUE(reg.get().findbysha256(sha256hex("never issued")).empty());
  // A chain: each entry follows the one before, its hash over its fields.
  std::vector<registerentry> chain = reg.get().chain();
  ASSERT_EQ(chain.size(), 3u);
  std::string before = chain_start;
  for (size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i].position, static_cast<long long>(i + 1));
    EXPECT_EQ(chain[i].prevhash, before);
    EXPECT_EQ(chain[i].hash, entryhash(chain[i]));
    EXPECT_EQ(chain[i].format, entry_format);
    before = chain[i].hash;
  }
  EXPECT_EQ(reg.get().head().hash, before);
  EXPECT_TRUE(checkchain(reg.get()).whole()) << checkchain(reg.get()).findings.front();
}

// The tables of an earlier dosber's register (schema 1, no chain), as both
// databases had them, with two entries.
inline const std::string schema1 = R"(
CREATE TABLE dosber_serials (year integer PRIMARY KEY, last bigint NOT NULL);
CREATE TABLE dosber_entries (
  serial text PRIMARY KEY, serial_year integer NOT NULL, serial_number bigint NOT NULL, issued_at text NOT NULL,
  os_user text NOT NULL, host text NOT NULL,
  kind text NOT NULL CHECK (kind IN ('card', 'person-cards', 'summary')), azon text NOT NULL, nev text NOT NULL,
  archive_year integer, company_folder text, path text NOT NULL, sha256 text NOT NULL CHECK (length(sha256) = 64),
  pages integer NOT NULL CHECK (pages >= 0), UNIQUE (serial_year, serial_number));
CREATE INDEX dosber_entries_sha256 ON dosber_entries (sha256);
CREATE INDEX dosber_entries_azon ON dosber_entries (azon);
INSERT INTO dosber_serials VALUES (2025, 7);
INSERT INTO dosber_entries VALUES ('2025/000007', 2025, 7, '2025-12-30T10:00:00+01:00', 'clerk', 'office', 'summary',
  '27001011234', 'Kovács Ödön', NULL, NULL, '/tmp/s.pdf', 'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', 2);
INSERT INTO dosber_entries VALUES ('2025/000003', 2025, 3, '2025-06-01T09:00:00+02:00', 'clerk', 'office', 'card',
  '16101052202', 'Farkas Erzsébet', 1999, 'kalibra', '/tmp/k.pdf',
  'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 3);
)";

// A document signed as it was issued, and one that is not: each read back
// from every query of the register at location with its signature's
// fields, in format 3, the chain whole.
inline void expectsignedentries(const std::string& location) {
  auto reg = openregister(location);
  registerentry signedone = entry(reg->reserveserial(), kind_card, "16101052202", "Farkas Erzsébet");
  signedone.signeddocument = true;
  signedone.signer = "CN=Kovács Anna,OU=Bérügy,O=Kalibra Kft.,C=HU";
  signedone.signersha256 = sha256hex("certificate");
  registerentry plain = entry(reg->reserveserial(), kind_summary, "27001011234", "Kovács Ödön");
  std::vector<registerentry> group{signedone, plain};
  reg->entergroup(group);
  auto same = [](const registerentry& got, const registerentry& wanted) {
    EXPECT_EQ(got.serial, wanted.serial);
    EXPECT_EQ(got.signeddocument, wanted.signeddocument) << got.serial;
    EXPECT_EQ(got.signer, wanted.signer) << got.serial;
    EXPECT_EQ(got.signersha256, wanted.signersha256) << got.serial;
    EXPECT_EQ(got.format, 3) << got.serial;
    EXPECT_EQ(got.hash, entryhash(got)) << got.serial;
  };
  auto reader = openregister(location, registeraccess::read);
  for (const registerentry& wanted : {signedone, plain}) {
    std::vector<registerentry> bysha = reader->findbysha256(wanted.sha256);
    ASSERT_EQ(bysha.size(), 1u);
    same(bysha[0], wanted);
    std::optional<registerentry> byhash = reader->findbyhash(bysha[0].hash);
    ASSERT_TRUE(byhash);
    same(*byhash, wanted);
    std::vector<registerentry> byazon = reader->entries({wanted.azon, "", ""});
    ASSERT_EQ(byazon.size(), 1u);
    same(byazon[0], wanted);
  }
  std::vector<registerentry> chain = reader->chain();
  ASSERT_EQ(chain.size(), 2u);
  same(chain[0], signedone);
  same(chain[1], plain);
  // What the register decided covers the signature: the hash returned is the one kept.
  EXPECT_EQ(group[0].hash, chain[0].hash);
  EXPECT_EQ(group[0].format, 3);
  EXPECT_TRUE(checkchain(*reader).whole()) << checkchain(*reader).findings.front();
}

// SQL's text literal.
inline std::string sqltext(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Two entries of format 2 (before documents were signed), chained.
inline std::vector<registerentry> format2entries() {
  registerentry a = entry("2025/000003", kind_card, "16101052202", "Farkas Erzsébet");
  a.time = "2025-06-01T09:00:00+02:00";
  registerentry b = entry("2025/000007", kind_summary, "27001011234", "Kovács Ödön");
  b.time = "2025-12-30T10:00:00+01:00";
  b.year = 0;
  b.companyfolder.clear();
  std::vector<registerentry> out{a, b};
  std::string before = chain_start;
  for (size_t i = 0; i < out.size(); ++i) {
    registerentry& e = out[i];
    e.login = e.user;
    e.position = static_cast<long long>(i + 1);
    e.prevhash = before;
    e.format = 2;
    e.hash = entryhash(e);
    before = e.hash;
  }
  return out;
}

// The tables of a register of the previous version (schema 2: a chain, no
// signature) as both databases had them, named with prefix ("dosber_" in
// SQLite, "dosber." in PostgreSQL), holding format2entries().
inline std::string schema2(const std::string& prefix) {
  std::string sql = "CREATE TABLE " + prefix + "serials (year integer PRIMARY KEY, last bigint NOT NULL);\n" +
                    "CREATE TABLE " + prefix + R"(entries (
  position bigint PRIMARY KEY, serial text NOT NULL UNIQUE, serial_year integer NOT NULL,
  serial_number bigint NOT NULL, issued_at text NOT NULL, login text NOT NULL, client_address text NOT NULL,
  os_user text NOT NULL, host text NOT NULL, kind text NOT NULL, azon text NOT NULL, nev text NOT NULL,
  archive_year integer, company_folder text, path text NOT NULL, sha256 text NOT NULL, pages integer NOT NULL,
  note text NOT NULL DEFAULT '', format integer NOT NULL, prev_hash text NOT NULL, entry_hash text NOT NULL UNIQUE,
  UNIQUE (serial_year, serial_number));
)" + "CREATE TABLE " +
                    prefix + "head (id integer PRIMARY KEY, position bigint NOT NULL, hash text NOT NULL);\n";
  std::vector<registerentry> entries = format2entries();
  for (const registerentry& e : entries) {
    int year = std::stoi(e.serial.substr(0, 4));
    long long number = std::stoll(e.serial.substr(5));
    sql += "INSERT INTO " + prefix +
           "entries (position, serial, serial_year, serial_number, issued_at, login, client_address, os_user, host, "
           "kind, azon, nev, archive_year, company_folder, path, sha256, pages, note, format, prev_hash, entry_hash) "
           "VALUES (" +
           std::to_string(e.position) + ", " + sqltext(e.serial) + ", " + std::to_string(year) + ", " +
           std::to_string(number) + ", " + sqltext(e.time) + ", " + sqltext(e.login) + ", " + sqltext(e.address) +
           ", " + sqltext(e.user) + ", " + sqltext(e.host) + ", " + sqltext(e.kind) + ", " + sqltext(e.azon) + ", " +
           sqltext(e.nev) + ", " + (e.year ? std::to_string(e.year) : "NULL") + ", " +
           (e.companyfolder.empty() ? "NULL" : sqltext(e.companyfolder)) + ", " + sqltext(e.path) + ", " +
           sqltext(e.sha256) + ", " + std::to_string(e.pages) + ", " + sqltext(e.note) + ", 2, " + sqltext(e.prevhash) +
           ", " + sqltext(e.hash) + ");\n";
  }
  sql += "INSERT INTO " + prefix + "head VALUES (1, 2, " + sqltext(entries.back().hash) + ");\n";
  sql += "INSERT INTO " + prefix + "serials VALUES (2025, 7);\n";
  return sql;
}

// Two processes issue 200 documents each into the register at location at
// the same time: 400 entries under 400 distinct serials, each process's
// serials increasing.
inline void expectconcurrentissuing(const std::string& folder, const std::string& location) {
  const int each = 200;
  // Each process started and waited for by a thread of its own.
  std::vector<commandresult> results(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      std::string tag = i ? "b" : "a";
      results[i] = capture(std::string(DOSBER_ISSUEMANY) + " '" + location + "' '" + folder + "' " + tag + " " +
                           std::to_string(each) + " > '" + joinpath(folder, tag + ".out") + "'");
    });
  for (auto& t : threads) t.join();
  for (const commandresult& r : results) ASSERT_EQ(r.status, 0) << r.out;
  std::set<std::string> all;
  std::map<std::string, std::pair<long long, long long>> spans;
  for (const char* tag : {"a", "b"}) {
    std::ifstream in(fspath(joinpath(folder, std::string(tag) + ".out")));
    std::string line;
    std::vector<std::string> serials;
    while (std::getline(in, line)) {
      if (line.rfind("start ", 0) == 0)
        spans[tag].first = std::stoll(line.substr(6));
      else if (line.rfind("end ", 0) == 0)
        spans[tag].second = std::stoll(line.substr(4));
      else
        serials.push_back(line);
    }
    ASSERT_EQ(serials.size(), static_cast<size_t>(each)) << tag << ": " << (serials.empty() ? "" : serials.back());
    for (size_t i = 1; i < serials.size(); ++i) EXPECT_LT(serials[i - 1], serials[i]) << tag;
    all.insert(serials.begin(), serials.end());
  }
  // The two ran at the same time.
  EXPECT_LT(spans["a"].first, spans["b"].second);
  EXPECT_LT(spans["b"].first, spans["a"].second);
  EXPECT_EQ(all.size(), static_cast<size_t>(2 * each));
  auto entries = openregister(location, registeraccess::read)->entries({});
  ASSERT_EQ(entries.size(), static_cast<size_t>(2 * each));
  std::set<std::string> entered;
  for (const registerentry& e : entries) entered.insert(e.serial);
  EXPECT_EQ(entered, all);
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_GT(entries[i - 1].serial, entries[i].serial);
}

}  // namespace dosber::testing
