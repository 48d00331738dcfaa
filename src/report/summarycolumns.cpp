/*
 * Builds the fixed list of columns that the earnings summary prints, and the helpers that turn
 * summary rows and sums into cells. Each column pairs a two-line caption with a function from a
 * row to its cell lines, and optionally a function from a year's or the grand total's sums to one
 * total line; flags tell printers how to treat the column. summarycolumns builds the list on its
 * first call, and entrycells and totalcells walk it in that same order, so each cell lines up with
 * its caption. The note helpers give the text for rows whose figures are missing and for what the
 * sums leave out.
 */
#include "report/summarycolumns.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "table/value.h"

namespace dosber {
namespace {

// Shared by the card figures, their totals and the calendar days, so that all whole-number columns
// print the same way.
constexpr const char* amountmask = "###,###,###";  // the card's ÖSSZ column

// A date the archive left blank ("    .  .  ") shows as nothing.
std::string datetext(const std::string& d) {
  // Any digit keeps the text as it is, even a malformed date; only a text with no digit at all
  // becomes empty.
  return std::any_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }) ? d : std::string();
}

std::vector<std::string> oneline(std::string text) {
  // A text that trimcontrol leaves empty gives no line; otherwise the text itself, untrimmed, is
  // the only line.
  if (trimcontrol(text).empty()) return {};
  return {std::move(text)};
}

// A figure of the card as the row prints it, with the sign the column gives.
template <size_t k, int sign>
std::vector<std::string> cardcell(const summaryentry& e) {
  // The sign is applied before rounding: a card value of -1234.5 with sign -1 becomes 1234.5,
  // which printedamount rounds half to even, giving 1234.
  if (!e.items[k]) return {};
  return {valuetext(value(printedamount(*e.items[k] * sign)), amountmask)};
}
// A sum of printed figures (whole forints already).
template <size_t k, int sign>
std::string cardtotal(const summarysums& s) {
  if (!s.printed[k]) return {};
  double v = *s.printed[k] * sign;
  // Printed sums are already whole; a zero sum times -1 is negative zero, which is replaced here
  // so the total never carries a minus sign.
  return valuetext(value(v == 0 ? 0.0 : v), amountmask);
}

// The employer's name and tax number, each marked where the archive does
// not hold it, with the folder's name then, so that the folder is not taken
// for the employer.
std::vector<std::string> employercell(const summaryentry& e) {
  std::string name(trimcontrol(e.companyname));
  std::vector<std::string> lines;
  bool unread = !e.companyread;
  // unread separates a company parameter file that could not be read from one that simply lacks
  // the field.
  lines.push_back(!name.empty() ? name : unread ? "a cég neve nem olvasható" : "a cég neve nincs az archívumban");
  lines.push_back(!e.adoszam.empty() ? e.adoszam : unread ? "adószám: nem olvasható" : "adószám: nincs az archívumban");
  // The folder line is added only when the name or the tax number is missing.
  if (name.empty() || e.adoszam.empty()) lines.push_back("könyvtár: " + e.companyfolder);
  return lines;
}

// summaryfigure is consteval, so a misspelled label stops compilation instead of picking a wrong
// figure.
constexpr size_t paid = summaryfigure("Bérezett nap"), worked = summaryfigure("Ledolgozott nap"),
                 gross = summaryfigure("Bruttó"), tbbase = summaryfigure("Fiz.TB alap"),
                 pensionbase = summaryfigure("Fiz.nyj alap"), pension = summaryfigure("Nyugdíj jár.");

// A column of a card row's ÖSSZ; a sign of -1 prints the amount a deduction
// took, which the card prints as a negative amount.
template <size_t k, int sign = 1>
summarycolumn card(std::array<const char*, 2> caption) {
  summarycolumn c;
  c.caption = caption;
  c.figure = true;
  // Only card columns record their label's place here; entrycells uses it to blank these cells on
  // rows without usable figures.
  c.cardfigure = static_cast<int>(k);
  c.cell = cardcell<k, sign>;
  c.total = cardtotal<k, sign>;
  return c;
}

// The columns of the employment record: who, when, as what.
std::vector<summarycolumn> recordcolumns() {
  std::vector<summarycolumn> out;
  summarycolumn year;
  year.caption = {"Év", ""};
  year.holdsyear = true;
  year.cell = [](const summaryentry& e) { return std::vector<std::string>{std::to_string(e.year)}; };
  out.push_back(year);

  summarycolumn employer;
  employer.caption = {"Munkáltató", "adószáma"};
  employer.labelstotals = true;
  employer.wraps = true;
  employer.cell = employercell;
  out.push_back(employer);

  summarycolumn dates;
  dates.caption = {"Belépett", "Kilépett"};
  dates.cell = [](const summaryentry& e) {
    // A grid with no employment record has no bdatum, so the grid's start date is shown as the
    // entry date.
    return std::vector<std::string>{datetext(e.bdatum.empty() ? e.jvkezd : e.bdatum), datetext(e.kdatum)};
  };
  out.push_back(dates);

  summarycolumn period;
  period.caption = {"Időszak", "az évben"};
  period.detail = true;
  period.cell = [](const summaryentry& e) {
    // periodfrom is empty when periodofyear found no part of the year or could not read a date.
    if (e.periodfrom.empty()) return std::vector<std::string>{};
    return std::vector<std::string>{e.periodfrom + "–", e.periodto};
  };
  out.push_back(period);

  summarycolumn calendar;
  calendar.caption = {"Naptári", "nap"};
  calendar.figure = true;
  calendar.json = "calendar_days";
  calendar.cell = [](const summaryentry& e) {
    return e.calendardays ? std::vector<std::string>{valuetext(value(*e.calendardays), amountmask)}
                          : std::vector<std::string>{};
  };
  calendar.number = [](const summaryentry& e) {
    return e.calendardays ? std::optional<double>(*e.calendardays) : std::nullopt;
  };
  // The sums hold calendar days only where a year's rows follow one another; otherwise this total
  // stays blank.
  calendar.total = [](const summarysums& s) {
    return s.calendardays ? valuetext(value(*s.calendardays), amountmask) : std::string();
  };
  out.push_back(calendar);

  return out;
}

// The employment's kind, its hours, and the card's figures.
std::vector<summarycolumn> kindandfigures() {
  std::vector<summarycolumn> out;
  summarycolumn group;
  group.caption = {"Állománycsoport", ""};
  group.wraps = true;
  group.cell = [](const summaryentry& e) {
    // Falls back to the record's staff group name when the grid gives no label.
    return oneline(e.allomanycsoport.empty() ? e.jogvnev1 : e.allomanycsoport);
  };
  out.push_back(group);

  summarycolumn type;
  type.caption = {"Foglalkoztatás", "típusa"};
  type.detail = true;
  type.wraps = true;
  type.cell = [](const summaryentry& e) { return oneline(e.jogvnev2); };
  out.push_back(type);

  summarycolumn hours;
  hours.caption = {"Napi", "munkaidő"};
  hours.figure = true;
  hours.detail = true;
  hours.json = "hours_per_day";
  hours.cell = [](const summaryentry& e) {
    return e.hoursperday ? std::vector<std::string>{generalnumber(*e.hoursperday) + " óra"}
                         : std::vector<std::string>{};
  };
  hours.number = [](const summaryentry& e) { return e.hoursperday; };
  out.push_back(hours);

  out.push_back(card<paid>({"Bérezett", "nap"}));
  out.push_back(card<worked>({"Ledolgozott", "nap"}));
  out.push_back(card<gross>({"Bruttó", ""}));
  out.push_back(card<tbbase>({"Fiz.TB", "alap"}));
  out.push_back(card<pensionbase>({"Fiz.nyj", "alap"}));
  // The card holds the pension contribution as a negative amount; sign -1 prints it as the
  // positive sum deducted.
  out.push_back(card<pension, -1>({"Levont", "nyugdíjjárulék"}));
  return out;
}

std::vector<summarycolumn> makecolumns() {
  std::vector<summarycolumn> out = recordcolumns();
  for (summarycolumn& c : kindandfigures()) out.push_back(c);
  return out;
}

}  // namespace

const std::vector<summarycolumn>& summarycolumns() {
  // A function-local static is built once, on the first call, and every later call returns the
  // same vector.
  static const std::vector<summarycolumn> columns = makecolumns();
  return columns;
}

std::string captionline(const summarycolumn& c) {
  std::string out = c.caption[0];
  // An empty second caption is skipped, so a one-word caption gets no trailing space.
  if (*c.caption[1]) out += std::string(" ") + c.caption[1];
  return out;
}

std::vector<std::string> captionlines(const summarycolumn& c) {
  std::vector<std::string> out{c.caption[0]};
  if (*c.caption[1]) out.emplace_back(c.caption[1]);
  return out;
}

std::vector<std::vector<std::string>> entrycells(const summaryentry& e) {
  std::vector<std::vector<std::string>> out;
  out.reserve(summarycolumns().size());
  for (const summarycolumn& c : summarycolumns())
    out.push_back(c.cardfigure >= 0 && e.status != entrystatus::ok ? std::vector<std::string>{} : c.cell(e));
  return out;
}

std::vector<std::vector<std::string>> totalcells(const std::string& year, const char* label, const summarysums& sums) {
  std::vector<std::vector<std::string>> out;
  out.reserve(summarycolumns().size());
  for (const summarycolumn& c : summarycolumns()) {
    std::vector<std::string> cell;
    // A total row puts the year only in the year column and the label only in the employer column,
    // then the column's total if it has one; every other cell stays empty.
    if (c.holdsyear && !year.empty()) cell.push_back(year);
    if (c.labelstotals) cell.emplace_back(label);
    if (c.total) {
      std::string t = c.total(sums);
      if (!t.empty()) cell.push_back(t);
    }
    out.push_back(std::move(cell));
  }
  return out;
}

std::string entrymark(const summaryentry& e) {
  switch (e.status) {
    case entrystatus::nowagerecords: return "nincs béradat";
    // Unreadable rows name their problems here; entrynote skips them, so each row's problems are
    // printed only once.
    case entrystatus::unreadable: return "nem olvasható: " + problemtexts(e.problems);
    case entrystatus::ok: break;
  }
  return {};
}

std::string entrynote(const summaryentry& e) {
  if (e.status == entrystatus::unreadable || e.problems.empty()) return {};
  return "nem olvasható: " + problemtexts(e.problems);
}

std::string missingnote(const std::vector<std::string>& missing) {
  if (missing.empty()) return {};
  std::string out = "Nem tartalmazza, mert nem olvasható: ";
  // Company-years are joined with "; ", for example "2001 – X; 2002 – Y".
  for (size_t i = 0; i < missing.size(); ++i) out += (i ? "; " : "") + missing[i];
  return out;
}

}  // namespace dosber
