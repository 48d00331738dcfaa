/*
 * Tests the wage card's layout. Each test builds a 1998 company folder with one employee and
 * writes its wage and absence files. It then lays out the card, reads back the text runs of each
 * page with their orientation, and saves and shows the card through recorded callbacks.
 * `cardfixture`'s constructor writes the company and its first employee. `secondemployment` and
 * the `writewages`/`writeabsences` calls must come before `make`, because `make` writes `dt.dat`
 * and loads everything at once. `has`, `count` and `rowof` only read what `make` collected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "base/format.h"
#include "fixtures.h"
#include "report/filenames.h"
#include "report/pdflist.h"
#include "report/wagecard.h"
#include "table/employeetable.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// One identifier for the employee and for every wage record `record` builds, so the records belong
// to that employee.
const char* azon = "15607231234";

// Only the printed text; on POSIX `capture` merges the error stream into it.
std::string shell(const std::string& cmd) { return capture(cmd).out; }

// A 1998 company with one employee and what its card showed.
struct cardfixture {
  tempfolder t;
  archivestate state;
  memtable table = makeemployeetable();
  const yearinfo& year = *yearfor(98);
  std::string folder;
  std::vector<employee> people;
  // Filled by `make`, one vector per page, in the order the page's operations draw them.
  std::vector<std::vector<std::string>> pagetexts;  // text runs per page
  std::vector<int> orientations;
  // The largest y of any text run on each page, starting from 0 for a page without text.
  std::vector<float> lowest;  // the lowest baseline per page
  std::vector<std::string> messages;
  // The file and viewer choice of each `onshow` call.
  std::vector<std::pair<std::string, bool>> shown;

  // The tax number is a parameter so a test can pass a blank one and check that nothing formatted
  // is printed.
  cardfixture(std::string taxnumber = "12345678213") {
    folder = joinpath(joinpath(t.path(), "ber98"), "ceg");
    writecompanyparameters(folder, "Kalibra Bt.", taxnumber);
    employee e;
    e.azon = azon;
    e.nev = "Kovács Anna";
    e.entry = "19950101";
    e.monthlywage = 1234567;
    e.hourlywage = 1234.5;
    people.push_back(e);
  }
  // A copy of the first employment with the same identifier but another entry date, staff group
  // '2' and employment type '2', so the card gets a second grid.
  void secondemployment() {
    employee e = people[0];
    e.entry = "19980701";
    e.staffgroup = '2';
    e.employmenttype = '2';
    people.push_back(e);
  }
  // Returns `card->saved`; an empty output means `out/karton.pdf` in the temporary folder.
  bool make(bool defaultviewer = true, std::string output = {}) {
    writeemployees(joinpath(folder, "dt.dat"), year, people);
    // `EXPECT`, not `ASSERT`: a failed load is reported and the rest of `make` still runs.
    EXPECT_TRUE(loadcompany(state, table, folder));
    // The card is laid out for the table's first row; its `azon` selects the card data.
    table.first();
    loadcarddata(state, table.text("azon"), nullptr);
    std::unique_ptr<tpdflist> card = layoutwagecard(state, table, static_cast<size_t>(table.currentrow()));
    for (const auto& p : card->pages()) {
      std::vector<std::string> texts;
      // The page's entry starts at 0 and grows to the largest y of its text runs.
      lowest.push_back(0);
      for (const auto& op : p.ops)
        if (auto tr = std::get_if<textrun>(&op)) {
          texts.push_back(tr->text);
          lowest.back() = std::max(lowest.back(), tr->y);
        }
      pagetexts.push_back(texts);
      orientations.push_back(p.orientation);
    }
    // The callbacks are set after layout and before saving, so every message and show request
    // lands in `messages` and `shown` instead of a real dialog or viewer.
    card->onmessage = [this](const std::string& m) { messages.push_back(m); };
    card->onshow = [this](const std::string& f, bool d) {
      shown.emplace_back(f, d);
      // Reports the viewer as started.
      return true;
    };
    // Clears a `DOSBER_NO_VIEWER` that another test of the process may have set.
    unsetenv("DOSBER_NO_VIEWER");
    card->savetofile(output.empty() ? t / "out/karton.pdf" : output);
    card->showfile(defaultviewer);
    return card->saved;
  }
  bool has(int page, const std::string& text) const {
    const auto& p = pagetexts.at(page);
    return std::find(p.begin(), p.end(), text) != p.end();
  }
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& p : pagetexts) n += static_cast<int>(std::count(p.begin(), p.end(), text));
    return n;
  }
  // The texts of the grid row of a label, in drawing order.
  std::vector<std::string> rowof(const std::string& label) const {
    for (const auto& p : pagetexts) {
      auto it = std::find(p.begin(), p.end(), label);
      // The label and up to 13 following texts: twelve month cells and the total, so `row[m]` is
      // month m and `row[13]` the total. The row is shorter when the page ends first; an unknown
      // label gives an empty vector.
      if (it != p.end()) return std::vector<std::string>(it, std::min(p.end(), it + 14));
    }
    return {};
  }
  wagerecord record(const char* evho, char staffgroup = '1', const char* jvkezd = "19950101") {
    // Staff group '1' and start date 19950101 match the fixture's first employment by default.
    return wagerecord(year, azon, evho, staffgroup, jvkezd);
  }
};

}  // namespace

TEST(wagecard, oneEmploymentReadsBackWhole) {
  // Skipped where pdftotext cannot run, since the end of the test reads the saved file back with
  // it.
  DOSBER_NEEDS_PDFTOOLS();
  cardfixture c;
  writewages(joinpath(c.folder, "karton.dat"), c.year,
             {c.record("9801").item(1, 21).item(27, 1500), c.record("9802").item(1, 20)});
  writeabsences(joinpath(c.folder, "kinap.dat"), c.year, {{azon, "11", "19980310", "19980315"}});
  ASSERT_TRUE(c.make());
  // Three pages: the person's data page, one grid, and one absence page.
  ASSERT_EQ(c.pagetexts.size(), 3u);  // person data, one grid, absences
  EXPECT_EQ(c.count("További jogviszonyai"), 0);
  EXPECT_EQ(c.count("Jogviszony kezdete: 1995.01.01"), 1);
  EXPECT_TRUE(c.has(0, "Kovács Anna jogviszony és fizetési adatai - 1998"));
  EXPECT_TRUE(c.has(0, "12345678-2-13"));
  EXPECT_TRUE(c.has(0, "1.234.567"));       // Havibér
  EXPECT_TRUE(c.has(0, "1.234,50"));        // Órabér
  EXPECT_TRUE(c.has(1, "Forr.adós jöv."));  // a label of 15 characters prints whole
  EXPECT_TRUE(c.has(2, "Táppénz"));
  EXPECT_TRUE(c.has(2, "Naptól"));
  EXPECT_EQ(c.shown.size(), 1u);
  std::string text = shell("pdftotext -layout " + c.t / "out/karton.pdf" + " -");
  for (const char* s : {"A foglalkoztatott személy adatai", "Bérezett nap", "1/3.oldal", "3/3.oldal", "ÖSSZ",
                        "Kovács Anna jogviszony és fizetési adatai - 1998", "1998.03.10", "Készült: "})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST(wagecard, twoEmploymentsTwoGrids) {
  cardfixture c;
  c.secondemployment();
  writewages(joinpath(c.folder, "karton.dat"), c.year,
             {c.record("9801").item(1, 21), c.record("9807", '2', "19980701").item(1, 22)});
  ASSERT_TRUE(c.make());
  // No absences written, so no absence page.
  ASSERT_EQ(c.pagetexts.size(), 3u);  // person data and two grids; no absences
  EXPECT_TRUE(c.has(0, "További jogviszonyai"));
  EXPECT_TRUE(c.has(0, "1998.07.01"));  // the other employment only
  EXPECT_TRUE(c.has(0, "Tagi jogv."));
  EXPECT_TRUE(c.has(1, "Jogviszony kezdete: 1995.01.01"));
  EXPECT_TRUE(c.has(2, "Jogviszony kezdete: 1998.07.01"));
  EXPECT_TRUE(c.has(2, "Állománycsoport: Tagi jogv."));
}

TEST(wagecard, noItemRowsStillPrintsAbsences) {
  cardfixture c;
  writeabsences(joinpath(c.folder, "kinap.dat"), c.year, {{azon, "22", "19980101", "19980630"}});
  ASSERT_TRUE(c.make());
  // Without wage rows there is no grid: the person page and the absence page only.
  ASSERT_EQ(c.pagetexts.size(), 2u);
  EXPECT_EQ(c.count("Jogviszony kezdete: 1995.01.01"), 0);
  EXPECT_TRUE(c.has(1, "GYED"));
}

TEST(wagecard, deductionsNegatedAndMonthsInOneRow) {
  cardfixture c;
  writewages(joinpath(c.folder, "karton.dat"), c.year,
             {c.record("9803").item(19, 500).freeentry(0, "212", 70), c.record("9805").item(19, 40).item(13, 1000),
              c.record("9808").item(13, 250)});
  ASSERT_TRUE(c.make());
  // Szakszerv.díj is of class 5: -500 under MÁR, -40 under MÁJ, the total -540.
  auto row = c.rowof("Szakszerv.díj");
  ASSERT_EQ(row.size(), 14u);
  EXPECT_EQ(row[3], "-500");
  EXPECT_EQ(row[5], "-40");
  EXPECT_EQ(row[13], "-540");
  auto brutto = c.rowof("Bruttó");
  // Month cells print without grouping ("1000"), while the total has thousand separators
  // ("1.250").
  EXPECT_EQ(brutto[5], "1000");
  EXPECT_EQ(brutto[8], "250");
  EXPECT_EQ(brutto[13], "1.250");
}

// Months 13 and 00 lie outside the twelve columns yet count in the total: 300 + 100 + 5 = 405,
// with only February's 100 in a cell.
TEST(wagecard, monthOutsideTheYearCountsInTheTotalOnly) {
  cardfixture c;
  writewages(joinpath(c.folder, "karton.dat"), c.year,
             {c.record("9813").item(13, 300), c.record("9802").item(13, 100), c.record("9800").item(13, 5)});
  ASSERT_TRUE(c.make());
  auto row = c.rowof("Bruttó");
  ASSERT_EQ(row.size(), 14u);
  EXPECT_EQ(row[2], "100");
  EXPECT_EQ(row[13], "405");
}

TEST(wagecard, blankTaxNumberAndViewerChoice) {
  cardfixture c("   ");
  // `make(false)` passes false to `showfile`, which reaches `onshow` as its second argument.
  ASSERT_TRUE(c.make(false));
  EXPECT_FALSE(c.has(0, "12345678-2-13"));
  EXPECT_TRUE(c.has(0, "1/1.oldal"));
  ASSERT_EQ(c.shown.size(), 1u);
  EXPECT_FALSE(c.shown[0].second);
}

TEST(wagecard, failuresOpenNothing) {
  cardfixture c;
  // A folder with content stands where the file would go, so saving fails: one message, `saved`
  // false, and no show.
  std::filesystem::create_directories(c.t / "busy.pdf/x");
  EXPECT_FALSE(c.make(true, c.t / "busy.pdf"));
  EXPECT_EQ(c.messages, std::vector<std::string>{"A fájlt (" + c.t / "busy.pdf" + ")használják!"});
  EXPECT_TRUE(c.shown.empty());
}

TEST(wagecard, wideGridGoesLandscape) {
  cardfixture c;
  std::vector<wagerecord> months;
  for (int m = 1; m <= 12; ++m) {
    char evho[8];
    std::snprintf(evho, sizeof evho, "98%02d", m);
    // Nine-digit amounts in all twelve months make the grid too wide for portrait: the person page
    // stays portrait (0), the grid page turns landscape (1).
    months.push_back(c.record(evho).item(13, 123456789.0 + m).item(21, 98765432.0));
  }
  writewages(joinpath(c.folder, "karton.dat"), c.year, months);
  ASSERT_TRUE(c.make());
  ASSERT_EQ(c.orientations.size(), 2u);
  EXPECT_EQ(c.orientations[0], 0);
  EXPECT_EQ(c.orientations[1], 1);
}

TEST(wagecard, manyEmploymentsGoOnToANewPageUnderTheHeaderAndTitle) {
  cardfixture c;
  std::vector<std::string> entries;
  for (int k = 1; k <= 40; ++k) {
    employee e = c.people[0];
    char entry[16];
    // Month k % 12 + 1 and day k % 28 + 1. Since 12 and 28 repeat together only after 84 steps,
    // the 40 dates are distinct, so each may be counted exactly once.
    std::snprintf(entry, sizeof entry, "1998%02d%02d", k % 12 + 1, k % 28 + 1);
    e.entry = entry;
    c.people.push_back(e);
    entries.push_back(formatmask("####.##.##", entry));
  }
  ASSERT_TRUE(c.make());
  ASSERT_EQ(c.pagetexts.size(), 2u);  // no grids, no absences
  EXPECT_TRUE(c.has(0, "További jogviszonyai"));
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(c.orientations[p], 0);
    // The lowest text stays at or above y = 287 on each page, so overflowing employments move to
    // the next page.
    EXPECT_LE(c.lowest[p], 287.0f);
    EXPECT_TRUE(c.has(p, "Kalibra Bt."));
    EXPECT_TRUE(c.has(p, "Kovács Anna jogviszony és fizetési adatai - 1998"));
    EXPECT_TRUE(c.has(p, std::to_string(p + 1) + "/2.oldal"));
  }
  // Every other employment once, the last ones on the second page.
  for (const std::string& e : entries) EXPECT_EQ(c.count(e), 1) << e;
  // At least one employment continues on page 2.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return c.has(1, e); }));
}

// A card's file name: the window's, read by a person, keeps its spaces; the
// batch's, one of many in a folder, has none. Both make the characters that
// no file name may hold "_" and keep every letter.
TEST(cardfilenames, oddCharactersAndEmptyDates) {
  struct namecase {
    const char *nev, *azon, *bdatum, *saved, *batch;
  };
  const namecase cases[] = {
      {"Kovács Anna", "14907072808", "2005.07.01", "Kovács Anna 2005 2005.07.01.pdf", "14907072808_2005.07.01"},
      {"Kovács Anna", "14907072808", "", "Kovács Anna 2005 .pdf", "14907072808_"},
      {"Tóth/Kis: Éva?", "149 0707*2808", "2005/07/01", "Tóth_Kis_ Éva_ 2005 2005_07_01.pdf",
       "149_0707_2808_2005_07_01"},
      {"\"Ödön\" <x>|y", "a\\b", "2005\t07\n01", "_Ödön_ _x__y 2005 2005_07_01.pdf", "a_b_2005_07_01"},
      {"", "", "", " 2005 .pdf", "_"},
  };
  for (const namecase& c : cases) {
    EXPECT_EQ(cardsavename(c.nev, "2005", c.bdatum), c.saved) << c.nev;
    EXPECT_EQ(cardbatchname(c.azon, c.bdatum), c.batch) << c.azon;
  }
  // The control character becomes "_" in both modes; only `spaces::underscore` also replaces the
  // space.
  EXPECT_EQ(safefilename("a b\x01"
                         "c",
                         spaces::keep),
            "a b_c");
  EXPECT_EQ(safefilename("a b\x01"
                         "c",
                         spaces::underscore),
            "a_b_c");
  // Accented letters and the dot are kept.
  EXPECT_EQ(safefilename("Ő ő.csv", spaces::keep), "Ő ő.csv");
}
