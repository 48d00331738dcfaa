/*
 * Pins down the text and number helpers by example: number masks with their grouping, decimals and
 * rounding, rounding of ties to the even neighbour, the general number form, character masks,
 * splitting on separators, folder creation, item and wage-form labels, date reading, day counts of
 * periods, identifier check digits and accent folding. Nearly every test runs a table of inputs
 * and expected outputs through one function and prints the inputs on failure, so a broken row
 * names itself. The tests share no state; only the folder test touches the disk, inside a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/codetables.h"
#include "archive/namevaluelist.h"
#include "base/files.h"
#include "base/format.h"
#include "base/personids.h"
#include "base/text.h"
#include "report/labels.h"
#include "testing/archivewriter.h"
#include "testutil.h"

using namespace dosber;

TEST(formatnumber, maskExamples) {
  struct {
    const char* mask;
    double number;
    const char* expected;
  } cases[] = {
      // clang-format off
      {"##,###,###,###", 1234567, "1.234.567"}, {"##,###,###,###", 0, "0"},
      {"###,###.##", 1234.5, "1.234,50"},       {"###,###.##", 1234.567, "1.234,57"},
      {"###,###.##", -1234.5, "-1.234,50"},     {"###,###,###", -123456, "-123.456"},
      {"###,###,###", 12.5, "12"},              {"###,###,###", 13.5, "14"},
      {"###,###,###", 1.5, "2"},                {"###,###,###", 1234567890, "1234.567.890"},
      {"###,###.##", 0, "0,00"},                {"", 12.5, "12,5"},
      {"", 1600, "1600"},                       {"###,###,###", -5, "-5"},
      {"###,###,###", 999, "999"},              {"###,###,###", 1000, "1.000"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(formatnumber(c.mask, true, c.number), c.expected) << c.mask << " " << c.number;
  // With the flag false the result is not trimmed: 12 is padded on the left to the eleven
  // characters of the mask.
  EXPECT_EQ(formatnumber("###,###,###", false, 12), "         12");
}

// 0.125 is an exact tie and goes down to the even 0.12, while 132.004999 lies below the half and
// gives 132.
TEST(roundeven, tiesGoToTheEvenNeighbourAtEveryPlace) {
  // The card rounds to two decimals and its mask then to whole numbers: a
  // half stays a half through the first step, whatever the system's pow().
  struct {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      // clang-format off
      {-1982.5, 2, -1982.5}, {-1982.5, 0, -1982},   {12037.5, 0, 12038},   {0.125, 2, 0.12},
      {0.135, 2, 0.14},      {2857.5, 0, 2858},     {-457.5, 1, -457.5},   {1.0005, 3, 1.0},
      {306000, 2, 306000},   {132.004999, 2, 132},  {-12382.5, 2, -12382.5},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(roundeven(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
  // The two steps traced: -1982.5 rounded to two decimals stays -1982.5, and the whole-number mask
  // then takes the tie to the even -1982, printed as -1.982.
  EXPECT_EQ(formatnumber("###,###,###", true, roundeven(-1982.5, 2)), "-1.982");
  EXPECT_EQ(formatnumber("###,###,###", true, roundeven(-12382.5, 2)), "-12.382");
}

// Decimal comma, no trailing zeros, and 0.1 + 0.2 printed as 0,3, so the binary error of the sum
// does not show; a large number gets an exponent, 1e15 giving 1E15.
TEST(formatnumber, generalForm) {
  EXPECT_EQ(generalnumber(0), "0");
  EXPECT_EQ(generalnumber(12.5), "12,5");
  EXPECT_EQ(generalnumber(-0.25), "-0,25");
  EXPECT_EQ(generalnumber(0.1 + 0.2), "0,3");
  EXPECT_EQ(generalnumber(1e15), "1E15");
}

// Each # takes the next character of the value and any other mask character is copied as it
// stands. A short value leaves the separators behind ("1995.."), surplus characters are dropped,
// and an empty mask returns the value unchanged. "éá" under "##" comes back whole, so # counts
// characters, not bytes.
TEST(formatmask, examples) {
  struct {
    const char* mask;
    const char* value;
    const char* expected;
  } cases[] = {
      {"####.##.##", "19950301", "1995.03.01"},
      {"####.##.##", "1995", "1995.."},
      {"####.##.##", "", ".."},
      {"####.##.##", "1995030199", "1995.03.01"},
      {"########-#-##", "12345678213", "12345678-2-13"},
      {"", "abc", "abc"},
      {"##", "éá", "éá"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatmask(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

// Pieces are counted from 1, and a number past the last piece gives an empty text. An empty text
// has no pieces, but a trailing separator counts as one more empty piece, so "a;" has two.
TEST(piece, partsBetweenSeparators) {
  EXPECT_EQ(piece("kod=Kód", '=', 2), "Kód");
  EXPECT_EQ(piece("kod=Kód", '=', 3), "");
  EXPECT_EQ(piece("kod=Kód", '=', 1), "kod");
  EXPECT_EQ(piece("abc", ';', 0), "abc");
  EXPECT_EQ(piececount("", ';'), 0);
  EXPECT_EQ(piececount("a", ';'), 1);
  EXPECT_EQ(piececount("a;b", ';'), 2);
  EXPECT_EQ(piececount("a;", ';'), 2);
  EXPECT_EQ(piececount("Név\nSzületés", '\n'), 2);
}

// The folders above the file are created, and asking again when they exist still succeeds; a plain
// file standing where a folder is needed makes it fail.
TEST(ensurefolder, createsNestedFolders) {
  dosber::testing::tempfolder t;
  EXPECT_TRUE(ensurefolder(t / "a/b/c/file.pdf"));
  EXPECT_TRUE(std::filesystem::is_directory(t / "a/b/c"));
  EXPECT_TRUE(ensurefolder(t / "a/b/c/file.pdf"));
  dosber::testing::writebytes(t / "plain", {});
  EXPECT_FALSE(ensurefolder(t / "plain/x/file.pdf"));
}

// Codes missing from the built-in names (602, 805) are found in the list for kodtip 3 and 7 alike.
// An unknown pair or an empty code gives an empty name, and itemlabel answers only inside its
// range: 45 has a label, 0 and 46 do not.
TEST(labels, itemNames) {
  namevaluelist items;
  items.add("602=Adójóváír.");
  items.add("805=Szdij+");
  struct {
    const char* kodtip;
    const char* kod;
    const char* expected;
  } cases[] = {{"1", "001", "Bérezett nap"},  {"6", "013", "Bruttó"}, {"3", "602", "Adójóváír."},
               {"7", "602", "Adójóváír."},    {"0", "038", ""},       {"3", "805", "Szdij+"},
               {"6", "017", "Jaruékok,adók"}, {"1", "", ""},          {"4", "999", ""},
               {"7", "027", "Forr.adós jöv."}};
  for (const auto& c : cases) EXPECT_EQ(itemname(c.kodtip, c.kod, items), c.expected) << c.kodtip << c.kod;
  EXPECT_EQ(itemlabel(0), "");
  EXPECT_EQ(itemlabel(46), "");
  EXPECT_EQ(itemlabel(45), "MPtag nyj alap");
}

TEST(labels, wageForms) {
  namevaluelist l;
  fillwageforms(l);
  EXPECT_EQ(l.size(), 6u);
  EXPECT_EQ(l.value("1"), "Havibéres");
  // The trailing spaces of this name are part of the expected value.
  EXPECT_EQ(l.value("3"), "órabéres  ");
  EXPECT_EQ(l.value("9"), "");
}

// Every accepted form comes back as yyyy.mm.dd: points or dashes, but not mixed; one- or two-digit
// month and day; eight bare digits; spaces around the date. The closing point is taken only after
// a dotted date, and the calendar is checked, leap years included: 1900.02.29 is refused,
// 2000.02.29 is accepted.
TEST(readdate, acceptedFormsAndRefusals) {
  const std::pair<const char*, const char*> cases[] = {
      // clang-format off
      {"1961.01.05", "1961.01.05"}, {"1961-01-05", "1961.01.05"}, {"1961.1.5", "1961.01.05"},
      {"1961-1-5", "1961.01.05"},   {"19610105", "1961.01.05"},   {" 1961.01.05 ", "1961.01.05"},
      {"1961.12.31", "1961.12.31"}, {"1961.13.05", nullptr},       {"1961.00.05", nullptr},
      {"1961.01.32", nullptr},      {"61.01.05", nullptr},         {"1961.01-05", nullptr},
      {"1961/01/05", nullptr},      {"1961.001.05", nullptr},      {"196101051", nullptr},
      {"", nullptr},                {"tegnap", nullptr},
      // the closing point of the Hungarian form, after a dotted date only
      {"1961.01.05.", "1961.01.05"}, {"1961.1.5.", "1961.01.05"},  {" 1961.01.05. ", "1961.01.05"},
      {"1961.01.05..", nullptr},    {"1961-01-05.", nullptr},      {"19610105.", nullptr},
      {"1961.01.", nullptr},        {".", nullptr},                {"1961.02.29.", nullptr},
      // days the calendar does not have, and leap days that it has
      {"2026.02.31", nullptr},      {"2026.04.31", nullptr},       {"1961.02.29", nullptr},
      {"1900.02.29", nullptr},      {"20260231", nullptr},         {"2000.02.29", "2000.02.29"},
      {"1996.2.29", "1996.02.29"},  {"2026.06.30", "2026.06.30"},
      // clang-format on
  };
  for (auto [text, want] : cases) {
    std::optional<std::string> have = readdate(text);
    // The message after EXPECT_FALSE is built only when the check fails, that is when have holds a
    // date, so *have prints the date that was wrongly accepted.
    if (want)
      EXPECT_EQ(have.value_or("(none)"), want) << text;
    else
      EXPECT_FALSE(have) << text << " -> " << *have;
  }
}

// Days of a period, both ends counted: of the part of a year an
// employment covers, of an absence.
TEST(daysfromto, bothEndsCounted) {
  // Both ends count, so one day gives 1 and an end before the start gives 0. A blank date, a day
  // the calendar lacks or an unpadded form such as 1998.1.1 (which readdate would accept) gives no
  // value at all.
  struct testcase {
    const char *from, *to;
    std::optional<long> days;
  };
  const testcase cases[] = {
      {"1998.01.01", "1998.12.31", 365}, {"1996.01.01", "1996.12.31", 366}, {"2000.01.01", "2000.12.31", 366},
      {"1900.01.01", "1900.12.31", 365}, {"1998.02.10", "1998.02.16", 7},   {"1998.03.15", "1998.03.15", 1},
      {"1998.07.01", "1998.12.31", 184}, {"1998.01.01", "1998.06.30", 181}, {"1998.12.31", "1999.01.01", 2},
      {"1998.02.10", "1998.02.09", 0},   {"    .  .  ", "1998.12.31", {}},  {"1998.02.30", "1998.03.01", {}},
      {"1998.1.1", "1998.12.31", {}},
  };
  for (const testcase& c : cases) EXPECT_EQ(daysfromto(c.from, c.to), c.days) << c.from << " " << c.to;
  // Day numbers count from 1970.01.01 as day 0, earlier days being negative.
  EXPECT_EQ(daynumber("1970.01.01"), 0);
  EXPECT_EQ(daynumber("1970.01.02"), 1);
  EXPECT_EQ(daynumber("1969.12.31"), -1);
}

// The identifiers a clerk types in: their check digits, the separators
// allowed, the printed form.
TEST(personids, checkDigits) {
  // Nine digits, which may be grouped by spaces or dashes but not slashes, printed in groups of
  // three; the check digit refuses 123456789, and a digit too few or too many is refused.
  const std::pair<const char*, const char*> taj[] = {
      {"123456788", "123 456 788"}, {"123 456 788", "123 456 788"}, {"123-456-788", "123 456 788"},
      {"000000000", "000 000 000"}, {"123456789", nullptr},         {"12345678", nullptr},
      {"1234567880", nullptr},      {"123/456/788", nullptr},       {"", nullptr},
      {"abc456788", nullptr},
  };
  for (auto [text, want] : taj) {
    std::optional<std::string> have = tajnumber(text);
    if (want)
      EXPECT_EQ(have.value_or("(none)"), want) << text;
    else
      EXPECT_FALSE(have) << text;
  }
  // Spaces are dropped and ten digits are required; 8123456785, 7000000007 and 8000000009 are
  // refused while their neighbours in the table pass.
  const std::pair<const char*, const char*> tax[] = {
      {"8000000008", "8000000008"}, {"8 000 000 008", "8000000008"},
      {"8123456786", "8123456786"}, {"8123456785", nullptr},
      {"7000000007", nullptr},      {"800000000", nullptr},
      {"8000000009", nullptr},      {"", nullptr},
  };
  for (auto [text, want] : tax) {
    std::optional<std::string> have = taxidentifier(text);
    if (want)
      EXPECT_EQ(have.value_or("(none)"), want) << text;
    else
      EXPECT_FALSE(have) << text;
  }
}

// Upper and lower case and the accented letters, double acute included, all fold to the same plain
// lower-case letters.
TEST(foldaccents, caseAndAccentsFoldAlike) {
  const std::pair<const char*, const char*> cases[] = {
      {"Kovács", "kovacs"},     {"KOVÁCS", "kovacs"},           {"Győző", "gyozo"}, {"ŰRÖGI", "urogi"},
      {"Éva Ödön", "eva odon"}, {"plain ascii", "plain ascii"}, {"", ""},
  };
  for (auto [text, want] : cases) EXPECT_EQ(foldaccents(text), want) << text;
}
