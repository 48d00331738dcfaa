#include "person/person.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "archive/archive.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "table/employeetable.h"

namespace dosber {
namespace {

// The companies of the found employments in the search's order (year, then
// company folder), each with its employments.
std::vector<personcompany> companiesof(searchresult& found) {
  std::vector<personcompany> out;
  for (foundemployment& e : found.employments) {
    if (out.empty() || out.back().yearfolder != e.yearfolder || out.back().companyfolder != e.companyfolder) {
      personcompany c;
      c.year = std::atoi(e.year.c_str());
      c.yearfolder = e.yearfolder;
      c.companyfolder = e.companyfolder;
      c.companyname = e.companyname;
      out.push_back(std::move(c));
    }
    out.back().employments.push_back({std::move(e), -1});
  }
  return out;
}

// The row of each employment: the first row not yet taken whose entry and
// exit dates, staff group and employment type are the employment's.
void matchrows(personcompany& c) {
  const memtable& t = *c.employees;
  std::vector<bool> taken(t.rowcount(), false);
  int bdatum = t.fieldindex("bdatum"), kdatum = t.fieldindex("kdatum"), jogvnev1 = t.fieldindex("jogvnev1"),
      jogvnev2 = t.fieldindex("jogvnev2");
  for (bool strict : {true, false}) {
    for (personemployment& e : c.employments) {
      if (e.row >= 0) continue;
      for (size_t p = 0, n = t.visiblecount(); p < n; ++p) {
        size_t row = t.rowat(p);
        if (taken[row] || t.textat(row, bdatum) != e.found.bdatum) continue;
        if (strict && (t.textat(row, kdatum) != e.found.kdatum || t.textat(row, jogvnev1) != e.found.jogvnev1 ||
                       t.textat(row, jogvnev2) != e.found.jogvnev2))
          continue;
        taken[row] = true;
        e.row = static_cast<long>(row);
        break;
      }
    }
  }
}

bool isdate(std::string_view d) {
  return std::any_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The person's fields of a row where the person has none yet; its MNYP
// membership.
void takeperson(persondata& p, const memtable& t, size_t row) {
  struct field {
    std::string persondata::*member;
    const char* name;
  };
  static constexpr field fields[] = {
      {&persondata::nev, "nev"},         {&persondata::szulido, "szulido"}, {&persondata::szulhely, "szulhely"},
      {&persondata::anyanev, "anyanev"}, {&persondata::lanynev, "lanynev"},
  };
  for (const field& f : fields)
    if ((p.*f.member).empty()) p.*f.member = std::string(trimcontrol(t.textat(row, t.fieldindex(f.name))));
  std::string from = t.textat(row, t.fieldindex("mnypkezd")), to = t.textat(row, t.fieldindex("mnypbef"));
  if (!isdate(from)) return;
  // One membership a start: a later record that gives its end completes it.
  auto same = std::find_if(p.mnyp.begin(), p.mnyp.end(), [&](const mnypmembership& m) { return m.from == from; });
  if (same == p.mnyp.end())
    p.mnyp.push_back({from, isdate(to) ? to : std::string()});
  else if (isdate(to))
    same->to = to;
}

// Loads the company with the person's rows and reads the person's card
// data; a failure becomes the company's reason.
void loadperson(personcompany& c, const std::string& datafolder, const std::string& azon) {
  std::string folder = joinpath(joinpath(datafolder, c.yearfolder), c.companyfolder);
  try {
    auto state = std::make_unique<archivestate>();
    auto employees = std::make_unique<memtable>(textunit::bytes, collation::hungarian);
    // Each file on its own: what cannot be read is told, the rest kept.
    state->problems = &c.problems;
    if (!loadcompany(*state, *employees, folder, nullptr, azon)) throw failure(not_a_company, folder);
    loadcarddata(*state, azon, nullptr);
    state->problems = nullptr;
    c.companyname = state->companyname;
    c.companytaxnumber = state->companytaxnumber;
    c.state = std::move(state);
    c.employees = std::move(employees);
    matchrows(c);
  } catch (const std::exception& e) {
    c.problems.push_back(problemof(e, datafolder));
    c.state.reset();
    c.employees.reset();
    for (personemployment& p : c.employments) p.row = -1;
  }
}

}  // namespace

bool personcompany::problemwith(std::string_view file) const {
  // A problem without a file is the whole company's.
  return std::any_of(problems.begin(), problems.end(),
                     [&](const fileproblem& p) { return p.file.empty() || p.file == file; });
}

bool personfile::partial() const {
  return !skipped.empty() ||
         std::any_of(companies.begin(), companies.end(), [](const personcompany& c) { return !c.complete(); });
}

std::string personcompany::displayname() const {
  std::string name(trimcontrol(companyname));
  return name.empty() ? companyfolder : name;
}

personfile gatherperson(const std::string& datafolder, const std::string& azon, const workcallbacks& callbacks) {
  personfile f;
  f.person.azon = azon;
  if (azon.empty()) return f;

  // The walk's total grows by the companies found so far, so that the bar
  // runs once from start to end.
  int walked = 0, foundcompanies = 0;
  searchcallbacks walk;
  walk.cancel = callbacks.cancel;
  walk.found = [&](const std::vector<foundemployment>&) { ++foundcompanies; };
  walk.progress = [&](int done, int total) {
    walked = total;
    if (callbacks.progress) callbacks.progress(done, total + foundcompanies);
  };
  searchquery query;
  query.azon = azon;
  searchresult found = findemployments(datafolder, query, walk);
  f.skipped = std::move(found.skipped);
  f.companies = companiesof(found);

  int total = walked + static_cast<int>(f.companies.size());
  for (size_t i = 0; i < f.companies.size(); ++i) {
    if (callbacks.cancel && callbacks.cancel->load()) break;
    personcompany& c = f.companies[i];
    loadperson(c, datafolder, azon);
    if (c.readable())
      for (const personemployment& e : c.employments)
        if (e.row >= 0) takeperson(f.person, *c.employees, static_cast<size_t>(e.row));
    if (callbacks.progress) callbacks.progress(walked + static_cast<int>(i) + 1, total);
  }
  f.cancelled = callbacks.cancel && callbacks.cancel->load();
  // Where no company could be read, the search still names the person.
  for (const personcompany& c : f.companies)
    for (const personemployment& e : c.employments) {
      if (f.person.nev.empty()) f.person.nev = e.found.nev;
      if (f.person.szulido.empty()) f.person.szulido = e.found.szulido;
    }
  return f;
}

}  // namespace dosber
