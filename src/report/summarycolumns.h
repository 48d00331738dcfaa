#pragma once
// The columns of the earnings summary's table: one list that its document,
// its text form and its JSON form all read. Each column has its caption, the
// lines of an entry's cell, the figure behind it and the text of a total, so
// that no writer addresses a column by its place.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "report/summary.h"

namespace dosber {

struct summarycolumn {
  std::array<const char*, 2> caption;  // its lines; an empty second line: a caption of one line
  bool figure = false;                 // a number, right-aligned under its caption
  bool holdsyear = false;              // a total row's year stands here
  bool labelstotals = false;           // a total row's label ("Összesen") stands here
  bool detail = false;                 // the text form gives it on the entry's second line
  bool wraps = false;                  // a long text goes on over more lines (the others keep their width)
  int cardfigure = -1;                 // the card row behind it (summarylabels); -1: none
  const char* json = nullptr;          // the entry's JSON member of a figure that is no card row
  // The lines of an entry's cell. A card figure's cell is printed only for
  // an entry whose figures could be read.
  std::vector<std::string> (*cell)(const summaryentry&) = nullptr;
  // The figure as JSON gives it (json set).
  std::optional<double> (*number)(const summaryentry&) = nullptr;
  // The cell of a total; empty where the column is not summed there.
  std::string (*total)(const summarysums&) = nullptr;
};

// The columns in print order (made on first use, so that other files'
// constants may read them).
const std::vector<summarycolumn>& summarycolumns();

// The caption on one line ("Levont nyugdíjjárulék").
std::string captionline(const summarycolumn& c);
// The lines of a caption (one or two).
std::vector<std::string> captionlines(const summarycolumn& c);
// The cells of an entry in column order, empty in the card's columns where
// its figures could not be read.
std::vector<std::vector<std::string>> entrycells(const summaryentry& e);
// The cells of a total row: the year, the label in its column, the sums.
std::vector<std::vector<std::string>> totalcells(const std::string& year, const char* label, const summarysums& sums);
// What stands in the card's columns of an entry without figures ("nincs
// béradat", "nem olvasható: a bérkarton (karton.dat) rövidebb a vártnál");
// empty for an entry with figures.
std::string entrymark(const summaryentry& e);
// What else of the company-year could not be read, for a line under an
// entry with figures; empty where everything was read.
std::string entrynote(const summaryentry& e);
// The line under a total that names what is not in it.
std::string missingnote(const std::vector<std::string>& missing);

inline constexpr const char* totallabel = "Összesen";
inline constexpr const char* grandtotallabel = "Mindösszesen";

}  // namespace dosber
