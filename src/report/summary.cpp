#include "report/summary.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/format.h"
#include "base/text.h"
#include "report/cardgrids.h"

namespace dosber {
namespace {

// A date of the form YYYY.MM.DD; a text without any digit counts as no date.
enum class datekind { none, valid, invalid };
datekind kindofdate(std::string_view d) {
  if (std::none_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; })) return datekind::none;
  if (d.size() != 10 || d[4] != '.' || d[7] != '.') return datekind::invalid;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return datekind::invalid;
  return datekind::valid;
}

void add(std::optional<double>& sum, const std::optional<double>& v) {
  if (v) sum = sum.value_or(0) + *v;
}

void addsums(summarysums& sums, const summaryitems& items) {
  for (size_t k = 0; k < items.size(); ++k) {
    add(sums.exact[k], items[k]);
    if (items[k]) add(sums.printed[k], printedamount(*items[k]));
  }
}

// The values of a grid, one a summary label: the total of every row the
// card prints under each label.
summaryitems itemsof(const cardgrid& grid) {
  summaryitems out{};
  for (const gridrow& r : grid.rows)
    for (size_t k = 0; k < summarylabels.size(); ++k)
      if (r.megnev == summarylabels[k]) out[k] = out[k].value_or(0) + r.ossz;
  return out;
}

summaryentry entryof(const personcompany& c) {
  summaryentry e;
  e.year = c.year;
  e.yearfolder = c.yearfolder;
  e.companyfolder = c.companyfolder;
  e.companyname = c.companyname;
  std::string tax(trimcontrol(c.companytaxnumber));
  e.adoszam = tax.empty() ? std::string() : formatmask("########-#-##", tax);
  return e;
}

void takeemployment(summaryentry& e, const foundemployment& f) {
  e.bdatum = f.bdatum;
  e.kdatum = f.kdatum;
  e.jogvnev1 = f.jogvnev1;
  e.jogvnev2 = f.jogvnev2;
  if (auto period = periodofyear(e.year, f.bdatum, f.kdatum)) {
    e.periodfrom = period->first;
    e.periodto = period->second;
  }
}

// The rows of one company-year: each employment with the grid that begins
// on its entry date (of its staff group where several do), then the grids
// no employment names.
void addcompany(earningssummary& s, const personcompany& c) {
  if (!c.readable()) {
    for (const personemployment& p : c.employments) {
      summaryentry e = entryof(c);
      takeemployment(e, p.found);
      e.status = entrystatus::unreadable;
      e.reason = c.reason;
      s.entries.push_back(std::move(e));
    }
    return;
  }
  const archivestate& state = *c.state;
  std::vector<cardgrid> grids = cardgrids(state);
  std::vector<bool> used(grids.size(), false);
  const memtable& t = *c.employees;
  int jogvkod1 = t.fieldindex("jogvkod1");
  auto gridof = [&](const std::string& bdatum, const std::string& staffgroup) -> long {
    for (bool strict : {true, false})
      for (size_t g = 0; g < grids.size(); ++g)
        if (!used[g] && grids[g].jvkezd == bdatum && (!strict || grids[g].jogvkod1 == staffgroup))
          return static_cast<long>(g);
    return -1;
  };
  auto fromgrid = [&](summaryentry& e, const cardgrid& grid) {
    e.jvkezd = grid.jvkezd;
    e.allomanycsoport = state.staffgroups.value(grid.jogvkod1);
    e.items = itemsof(grid);
  };
  for (const personemployment& p : c.employments) {
    summaryentry e = entryof(c);
    takeemployment(e, p.found);
    std::string staffgroup = p.row >= 0 ? t.textat(static_cast<size_t>(p.row), jogvkod1) : std::string();
    long g = gridof(p.found.bdatum, staffgroup);
    if (g >= 0) {
      used[static_cast<size_t>(g)] = true;
      fromgrid(e, grids[static_cast<size_t>(g)]);
    } else {
      e.status = entrystatus::nowagerecords;
      e.allomanycsoport = p.found.jogvnev1;
    }
    s.entries.push_back(std::move(e));
  }
  for (size_t g = 0; g < grids.size(); ++g) {
    if (used[g]) continue;
    summaryentry e = entryof(c);
    fromgrid(e, grids[g]);
    s.entries.push_back(std::move(e));
  }
  // The card's absence list: the person's rows in order of their first day.
  const memtable& a = state.absences;
  if (!a.active()) return;
  int azon = a.fieldindex("azon"), kod = a.fieldindex("kod"), megnev = a.fieldindex("megnev"),
      tol = a.fieldindex("tol"), ig = a.fieldindex("ig");
  std::vector<summaryabsence> absences;
  for (size_t p = 0, n = a.visiblecount(); p < n; ++p) {
    size_t row = a.rowat(p);
    if (a.textat(row, azon) != s.azon) continue;
    absences.push_back({c.year, c.companyfolder, c.displayname(), a.textat(row, kod), a.textat(row, megnev),
                        a.textat(row, tol), a.textat(row, ig)});
  }
  std::stable_sort(absences.begin(), absences.end(),
                   [](const summaryabsence& x, const summaryabsence& y) { return x.tol < y.tol; });
  s.absences.insert(s.absences.end(), absences.begin(), absences.end());
}

}  // namespace

double printedamount(double value) {
  double r = roundeven(roundeven(value, 2), 0);
  return r == 0 ? 0.0 : r;  // no negative zero
}

std::optional<std::pair<std::string, std::string>> periodofyear(int year, std::string_view entry,
                                                                std::string_view exit) {
  datekind e = kindofdate(entry), x = kindofdate(exit);
  if (e == datekind::invalid || x == datekind::invalid) return std::nullopt;
  std::string y = std::to_string(year);
  std::string first = y + ".01.01", last = y + ".12.31";
  std::string from = e == datekind::valid ? std::max(first, std::string(entry)) : first;
  std::string to = x == datekind::valid ? std::min(last, std::string(exit)) : last;
  if (from > to) return std::nullopt;
  return std::make_pair(from, to);
}

earningssummary summarize(const personfile& person) {
  earningssummary s;
  const persondata& p = person.person;
  s.azon = p.azon;
  s.nev = p.nev;
  s.szulido = p.szulido;
  s.szulhely = p.szulhely;
  s.anyanev = p.anyanev;
  s.lanynev = p.lanynev;
  s.found = person.found();
  s.cancelled = person.cancelled;
  s.skipped = person.skipped;
  for (const personcompany& c : person.companies) addcompany(s, c);
  for (const summaryentry& e : s.entries) {
    if (s.years.empty() || s.years.back().year != e.year) s.years.push_back({e.year, 0, {}});
    summaryyear& y = s.years.back();
    ++y.entries;
    addsums(y.sums, e.items);
    addsums(s.total, e.items);
  }
  return s;
}

}  // namespace dosber
