/*
 * Finds and checks the folders of the archive, and loads one company, or one employment's card,
 * into an archivestate and an employee table. The data folder holds year folders, and each year
 * folder holds company folders, each marked by an mber.par file. The problem functions turn a bad
 * path into a message, and yearnumberof turns a year folder's last two characters into the year
 * that selects the reader. Loading runs loadcompany, which checks the folder, then
 * loadcompanyinyear, which sets the year, resets the table and runs readcompany. loadcarddata
 * needs the state of that load, and loademploymentcard runs both steps for one identifier.
 */
#include "archive/archive.h"

#include <algorithm>

#include "archive/cardtables.h"
#include "archive/readers.h"
#include "archive/yearlayouts.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "table/employeetable.h"

namespace dosber {

bool isyearfoldername(std::string_view name) {
  // Because matching looks for a substring of this list, "ber9", "r92" or "ber92;ber93" count as
  // well; iswholeyearname adds the five-character test.
  static constexpr std::string_view years =
      "ber92;ber93;ber94;ber95;ber96;ber97;ber98;ber99;ber00;ber01;ber02;ber03;ber04;ber05";
  return !name.empty() && years.find(lowercase(name)) != std::string_view::npos;
}

std::vector<std::string> yearfolders(const std::string& datafolder) {
  std::vector<std::string> out;
  for (auto& name : subfolders(datafolder))
    if (isyearfoldername(name)) out.push_back(name);
  return out;
}

std::string startfolder(const std::string& argument, const std::string& programfolder,
                        const std::string& storedfolder) {
  if (!argument.empty()) return argument;
  std::string above = parentpath(programfolder);
  // The stored folder is chosen only when the folder above the program holds no year folder and
  // the stored one holds at least one; an empty stored folder is never looked into.
  if (yearfolders(above).empty() && !storedfolder.empty() && !yearfolders(storedfolder).empty()) return storedfolder;
  return above;
}

std::vector<std::string> companyfolders(const std::string& yearfolder) {
  std::vector<std::string> out;
  for (auto& name : subfolders(yearfolder))
    if (isfile(joinpath(joinpath(yearfolder, name), "mber.par"))) out.push_back(name);
  return out;
}

namespace {
// A whole year folder name ("ber98", "BER98"), not a part of one.
bool iswholeyearname(std::string_view name) { return name.size() == 5 && isyearfoldername(name); }

// A path that exists, as the user gave it: a folder, else nothing or a file.
std::optional<std::string> notafolder(const std::string& folder, const char* missing) {
  // An existing folder gives no problem. A path that resolvepath resolves gets the "Nem könyvtár"
  // message, and any other path gets the caller's missing text followed by the path.
  if (isfolder(folder)) return std::nullopt;
  if (resolvepath(folder)) return "Nem könyvtár: " + folder;
  return missing + folder;
}
}  // namespace

std::optional<std::string> datafolderproblem(const std::string& folder) {
  if (auto problem = notafolder(folder, "Az adatkönyvtár nem létezik: ")) return problem;
  std::vector<std::string> years = yearfolders(folder);
  // A folder holding only partial names such as "ber9" passes yearfolders but fails here, since at
  // least one name must be a whole five-character year name.
  if (std::none_of(years.begin(), years.end(), [](const std::string& y) { return iswholeyearname(y); }))
    return "Az adatkönyvtárban nincs évkönyvtár (ber92 … ber05): " + folder;
  return std::nullopt;
}

std::optional<std::string> yearfolderproblem(const std::string& folder) {
  if (auto problem = notafolder(folder, "Az évkönyvtár nem létezik: ")) return problem;
  // Only the last component of the path is tested, so "BER98" passes at any depth.
  if (!iswholeyearname(lastcomponent(namedpath(folder)))) return "Nem évkönyvtár (ber92 … ber05): " + folder;
  return std::nullopt;
}

std::optional<std::string> companyfolderproblem(const std::string& folder) {
  if (auto problem = notafolder(folder, "A cégkönyvtár nem létezik: ")) return problem;
  if (!isfile(joinpath(folder, "mber.par"))) return std::string(not_a_company) + " Nincs benne mber.par: " + folder;
  return std::nullopt;
}

bool isidentifier(std::string_view azon) {
  size_t chars = 0;
  for (char c : azon) {
    // Any byte below 32 rejects the identifier. Bytes for which continuationbyte holds are not
    // counted, so eleven ASCII characters give 11 and pass.
    if (static_cast<unsigned char>(c) < 32) return false;
    if (!continuationbyte(c)) ++chars;
  }
  return chars == 11;
}

std::string notidentifier(std::string_view azon) {
  return "Nem azonosító (az azonosító 11 karakter): \"" + std::string(azon) + "\"";
}

int yearnumberof(const std::string& yearfolderpath) {
  // A path shorter than two characters is parsed whole; for example, ".../ber98" gives "98", which
  // becomes 98.
  std::string last = yearfolderpath.size() >= 2 ? yearfolderpath.substr(yearfolderpath.size() - 2) : yearfolderpath;
  try {
    return tointeger(last);
  } catch (const failure&) {
    // "ber9" passes as a year folder (a part of "ber92"), yet its name holds no year.
    std::string name = lastcomponent(yearfolderpath);
    throw failure("Az évkönyvtár neve nem értelmezhető évként: " + (name.empty() ? yearfolderpath : name));
  }
}

std::optional<std::string> companypath(const std::string& yearfolderpath, const std::string& companyname) {
  // The whole joined path is lower-cased, year folder included, and both the mber.par check and
  // the result use that form.
  std::string candidate = lowercase(joinpath(yearfolderpath, companyname));
  if (!isfile(joinpath(candidate, "mber.par"))) return std::nullopt;
  return candidate;
}

void tablereset(archivestate& state, memtable& employees) {
  state.clearlists();
  rebuildemployeetable(employees);
}

void loadcompanyinyear(archivestate& state, memtable& employees, const std::string& yearfolderpath,
                       const std::string& companyfolder, progress* bar, std::string* datafolder,
                       std::string_view azon) {
  state.companyfolder = companyfolder;
  // yearnumberof runs before anything but companyfolder is set, so a year folder with no readable
  // year throws with the table and lists untouched.
  int number = yearnumberof(yearfolderpath);
  char buffer[16];
  state.yearnumber = number;
  state.hasyear = true;
  state.yeartext = std::string(yeartextfor(number, buffer));
  // For example, /data/ber98/ceg1 gives /data.
  if (datafolder) *datafolder = parentpath(parentpath(companyfolder));
  tablereset(state, employees);
  // A year number with no yearinfo leaves the table reset and empty.
  if (const yearinfo* year = yearfor(number)) readcompany(state, *year, employees, companyfolder, bar, azon);
}

bool loadcompany(archivestate& state, memtable& employees, const std::string& companyfolder, progress* bar,
                 std::string_view azon) {
  std::string folder = namedpath(companyfolder);
  std::string yearfolder = parentpath(folder);
  // companypath lower-cases the path, so the company folder that is loaded is its lower-cased
  // form.
  auto checked = companypath(yearfolder, lastcomponent(folder));
  if (!checked) return false;
  loadcompanyinyear(state, employees, yearfolder, *checked, bar, nullptr, azon);
  return true;
}

void loadcarddata(archivestate& state, std::string_view azon, progress* bar) {
  rebuildcardtables(state.absences, state.items);
  // Without a year from an earlier company load, the card tables are rebuilt and stay empty.
  if (const yearinfo* year = state.hasyear ? yearfor(state.yearnumber) : nullptr)
    loadcard(state, *year, azon, state.companyfolder, bar);
}

employmentcard::employmentcard() : employees(makeemployeetable()) {}

std::string noemployee(std::string_view azon) { return "Nincs ilyen azonosító: " + std::string(azon); }

std::string noemployment(std::string_view azon, std::string_view entry) {
  return "Nincs ilyen jogviszony: " + std::string(azon) + " " + std::string(entry);
}

void loademploymentcard(employmentcard& card, const std::string& companyfolder, std::string_view azon,
                        std::string_view entry, progress* bar) {
  memtable& t = card.employees;
  // The company load is given azon, so the reader builds rows only for that identifier; the first
  // locate then requires at least one row.
  if (!loadcompany(card.state, t, companyfolder, nullptr, azon)) throw failure(not_a_company);
  std::string id(azon);
  if (!t.active() || !t.locate({"azon"}, {id})) throw failure(noemployee(azon));
  if (!entry.empty() && !t.locate({"azon", "bdatum"}, {id, std::string(entry)}))
    throw failure(noemployment(azon, entry));
  // row is the current row after the last successful locate: the entry's row when an entry date
  // was given, otherwise the row the identifier's locate found.
  card.row = static_cast<size_t>(t.currentrow());
  loadcarddata(card.state, azon, bar);
}

}  // namespace dosber
