#include "report/summary.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>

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

// The figures of a row into sums; its day counts only where days is set.
void addsums(summarysums& sums, const summaryentry& e, bool days) {
  for (size_t k = 0; k < e.items.size(); ++k) {
    if (summarydaycounts[k] && !days) continue;
    add(sums.exact[k], e.items[k]);
    if (e.items[k]) add(sums.printed[k], printedamount(*e.items[k]));
  }
  if (days && e.calendardays) sums.calendardays = sums.calendardays.value_or(0) + *e.calendardays;
}

// The rows of a year follow one another: each has its part of the year, and
// no two of them share a day.
bool oneafteranother(const std::vector<const summaryentry*>& rows) {
  std::vector<std::pair<std::string, std::string>> periods;
  for (const summaryentry* e : rows) {
    if (e->periodfrom.empty()) return false;
    periods.emplace_back(e->periodfrom, e->periodto);
  }
  std::sort(periods.begin(), periods.end());
  for (size_t i = 1; i < periods.size(); ++i)
    if (periods[i].first <= periods[i - 1].second) return false;
  return true;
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
  e.companyread = c.companyread();
  std::string tax(trimcontrol(c.companytaxnumber));
  e.adoszam = tax.empty() ? std::string() : formatmask("########-#-##", tax);
  e.problems = c.problems;
  if (!c.wagesread()) e.status = entrystatus::unreadable;
  return e;
}

void takeperiod(summaryentry& e, std::string_view entry, std::string_view exit) {
  if (auto period = periodofyear(e.year, entry, exit)) {
    e.periodfrom = period->first;
    e.periodto = period->second;
    if (auto days = daysfromto(e.periodfrom, e.periodto)) e.calendardays = static_cast<int>(*days);
  }
}

void takeemployment(summaryentry& e, const foundemployment& f) {
  e.bdatum = f.bdatum;
  e.kdatum = f.kdatum;
  e.jogvnev1 = f.jogvnev1;
  e.jogvnev2 = f.jogvnev2;
  takeperiod(e, f.bdatum, f.kdatum);
}

// The daily working hours of the employment record, where it gives them.
void takehours(summaryentry& e, const memtable& t, long row) {
  if (row < 0) return;
  double hours = std::get<double>(t.getat(static_cast<size_t>(row), t.fieldindex("ridon")));
  if (hours > 0) e.hoursperday = hours;
}

// The card's absence list: the person's rows in order of their first day;
// where the absence file could not be read, the company-year is named.
void addabsences(earningssummary& s, const personcompany& c) {
  if (!c.absencesread()) {
    for (const fileproblem& p : c.problems)
      if (p.file.empty() || p.file == "kinap.dat")
        s.absencegaps.emplace_back(std::to_string(c.year) + " – " + c.displayname(), p.text);
    return;
  }
  const memtable& a = c.state->absences;
  if (!a.active()) return;
  int azon = a.fieldindex("azon"), kod = a.fieldindex("kod"), megnev = a.fieldindex("megnev"),
      tol = a.fieldindex("tol"), ig = a.fieldindex("ig");
  std::vector<summaryabsence> absences;
  for (size_t p = 0, n = a.visiblecount(); p < n; ++p) {
    size_t row = a.rowat(p);
    if (a.textat(row, azon) != s.person.azon) continue;
    summaryabsence x{c.year,
                     c.companyfolder,
                     c.displayname(),
                     a.textat(row, kod),
                     a.textat(row, megnev),
                     a.textat(row, tol),
                     a.textat(row, ig),
                     std::nullopt};
    if (auto days = daysfromto(x.tol, x.ig); days && *days > 0) x.days = static_cast<int>(*days);
    absences.push_back(std::move(x));
  }
  std::stable_sort(absences.begin(), absences.end(),
                   [](const summaryabsence& x, const summaryabsence& y) { return x.tol < y.tol; });
  s.absences.insert(s.absences.end(), absences.begin(), absences.end());
}

// The rows of one company-year: each employment with the grid that begins
// on its entry date (of its staff group where several do), then the grids
// no employment names.
void addcompany(earningssummary& s, const personcompany& c) {
  if (!c.wagesread()) {
    // Figures of part of the card files would read as the year's: none.
    for (const personemployment& p : c.employments) {
      summaryentry e = entryof(c);
      takeemployment(e, p.found);
      if (c.readable()) takehours(e, *c.employees, p.row);
      s.entries.push_back(std::move(e));
    }
    if (c.readable()) addabsences(s, c);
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
    takehours(e, t, p.row);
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
    // Without an employment record the grid's start is the entry date.
    takeperiod(e, grids[g].jvkezd, {});
    s.entries.push_back(std::move(e));
  }
  addabsences(s, c);
}

// The sums of each year and of all years, and what is not in them.
void sumyears(earningssummary& s) {
  auto note = [](std::vector<std::string>& missing, const std::string& what) {
    if (std::find(missing.begin(), missing.end(), what) == missing.end()) missing.push_back(what);
  };
  for (size_t first = 0; first < s.entries.size();) {
    int year = s.entries[first].year;
    size_t end = first;
    std::vector<const summaryentry*> rows;
    for (; end < s.entries.size() && s.entries[end].year == year; ++end)
      if (s.entries[end].status == entrystatus::ok) rows.push_back(&s.entries[end]);
    summaryyear y{year, static_cast<int>(end - first), {}, {}};
    bool days = oneafteranother(rows);
    for (const summaryentry* e : rows) {
      addsums(y.sums, *e, days);
      addsums(s.total, *e, false);
    }
    for (size_t i = first; i < end; ++i)
      if (s.entries[i].status == entrystatus::unreadable) {
        note(y.missing, companyyear(s.entries[i]));
        note(s.missing, companyyear(s.entries[i]));
      }
    s.years.push_back(std::move(y));
    first = end;
  }
  for (const skippedfolder& k : s.skipped) note(s.missing, k.folder + " (könyvtár)");
}

// Per year and kind, the days that some absence of that kind covers.
void absencetotals(earningssummary& s) {
  std::map<std::tuple<int, std::string, std::string>, std::set<long>> days;
  for (const summaryabsence& a : s.absences) {
    auto from = daynumber(a.tol), to = daynumber(a.ig);
    std::set<long>& covered = days[{a.year, a.kod, a.megnev}];
    if (from && to)
      for (long d = *from; d <= *to && d - *from < 366L * 20; ++d) covered.insert(d);
  }
  for (const auto& [key, covered] : days)
    s.absencetotals.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), static_cast<int>(covered.size())});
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

std::string companyyear(const summaryentry& e) {
  std::string name(trimcontrol(e.companyname));
  return std::to_string(e.year) + " – " + (name.empty() ? e.companyfolder : name);
}

bool earningssummary::partial() const {
  return !skipped.empty() ||
         std::any_of(entries.begin(), entries.end(), [](const summaryentry& e) { return !e.problems.empty(); });
}

earningssummary summarize(const personfile& person) {
  earningssummary s;
  s.person = person.person;
  s.found = person.found();
  s.cancelled = person.cancelled;
  s.skipped = person.skipped;
  for (const personcompany& c : person.companies) addcompany(s, c);
  sumyears(s);
  absencetotals(s);
  return s;
}

}  // namespace dosber
