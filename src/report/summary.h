#pragma once
// The earnings summary ("kereseti összesítő") of one person across the whole
// archive: a row for every employment of every year and company, with the
// totals of some rows of its wage card grid (summarylabels), and their sums
// per year and over all years. Made from the person's file, never loaded here.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/fileproblem.h"
#include "archive/search.h"
#include "person/person.h"

namespace dosber {

// The card rows the summary adds up, by the label the card prints.
inline constexpr std::array<const char*, 6> summarylabels{"Bérezett nap", "Ledolgozott nap", "Bruttó",
                                                          "Fiz.TB alap",  "Fiz.nyj alap",    "Nyugdíj jár."};
// Which of them count days: days of employments that run at the same time
// are not added up (a sum would read as service time).
inline constexpr std::array<bool, summarylabels.size()> summarydaycounts{true, true, false, false, false, false};
// The place of a label among them; a label that is none does not compile
// where the place is needed as a constant.
consteval size_t summaryfigure(std::string_view label) {
  for (size_t k = 0; k < summarylabels.size(); ++k)
    if (std::string_view(summarylabels[k]) == label) return k;
  throw "no such card row";
}
// Their ÖSSZ values in the order of the labels, with the card's signs;
// nothing where the card has no such row.
using summaryitems = std::array<std::optional<double>, summarylabels.size()>;

// What a row could say of the employment's figures.
enum class entrystatus { ok, nowagerecords, unreadable };

// One row: an employment, or a card grid that no employment record names.
struct summaryentry {
  int year = 0;                           // 1992 .. 2005
  std::string yearfolder, companyfolder;  // as on disk
  std::string companyname;                // as the company parameter file gives it
  std::string adoszam;                    // the employer's tax number as the card prints it
  bool companyread = true;                // the company parameter file could be read
  std::string jvkezd;                     // "Jogviszony kezdete" of the grid; empty without one
  std::string allomanycsoport;            // the staff group label of the grid
  // Of the employment record; empty for a grid without one.
  std::string bdatum, kdatum, jogvnev1, jogvnev2;
  // The part of the year the employment covers; empty where it covers none.
  std::string periodfrom, periodto;
  std::optional<int> calendardays;    // of that part, both ends counted
  std::optional<double> hoursperday;  // the record's daily working hours, where it gives them
  entrystatus status = entrystatus::ok;
  // The files of the company-year that could not be read: unreadable
  // means the wage card files; other files leave the figures in place.
  std::vector<fileproblem> problems;
  summaryitems items{};
};

// Sums of each label; nothing where no row of the sum has that row, and for
// the day counts wherever they are not added up.
struct summarysums {
  summaryitems exact{};    // of the values as the card holds them
  summaryitems printed{};  // of the figures as the rows print them (whole forints)
  std::optional<int> calendardays = {};
};

struct summaryyear {
  int year = 0;
  int entries = 0;
  summarysums sums;
  std::vector<std::string> missing = {};  // the company-years of the year whose figures are not in the sums
};

// An absence of the card's absence list.
struct summaryabsence {
  int year = 0;
  std::string companyfolder, companyname;
  std::string kod, megnev, tol, ig;
  std::optional<int> days = {};  // both ends counted; nothing where a date cannot be read
};

// The days of one kind of absence in a year: each day once, also where
// several employments' cards give it.
struct absencetotal {
  int year = 0;
  std::string kod, megnev;
  int days = 0;
};

struct earningssummary {
  persondata person;
  bool found = false;  // the identifier has employment records somewhere
  bool cancelled = false;
  std::vector<summaryentry> entries;        // by year, company folder, then the search's order
  std::vector<summaryyear> years;           // the years that have entries, in order
  summarysums total;                        // no day counts: employments of different years and at the same time
  std::vector<std::string> missing;         // company-years and folders whose figures are not in the total
  std::vector<summaryabsence> absences;     // by year, company, first day
  std::vector<absencetotal> absencetotals;  // by year, then kind
  // The company-years whose absences could not be read: the company, and why.
  std::vector<std::pair<std::string, std::string>> absencegaps;
  std::vector<skippedfolder> skipped;  // folders the walk could not read at all
  // Something of the person's records could not be read.
  bool partial() const;
};

earningssummary summarize(const personfile& person);

// An amount as the rows print it: the card's two decimals, then whole
// forints, ties to even both times (as the card's ÖSSZ column).
double printedamount(double value);

// The part of a year an employment covers: from the later of its entry date
// and 1 January to the earlier of its exit date and 31 December (no exit
// date: the year's end). Dates are YYYY.MM.DD; nothing where the employment
// lies outside the year or a date cannot be read.
std::optional<std::pair<std::string, std::string>> periodofyear(int year, std::string_view entry,
                                                                std::string_view exit);

// "2001 – Kalibra Kereskedelmi Bt.": a company-year as the summary names it.
std::string companyyear(const summaryentry& e);

}  // namespace dosber
