/*
 * Tests memtable and the employee table built on it. They cover cutting text to a field's size
 * without splitting a character, the 44-field employee layout and how a rebuild empties it, the
 * order by name, identifier and date, and the name filters with and without accents. They also
 * cover locating and editing rows on an indexed table, and appends that stay sorted across batched
 * reads. The two helpers build a row with only name, identifier and date set, and list the visible
 * rows as name/identifier/date so an order can be compared in one check.
 */
#include <gtest/gtest.h>

#include "table/employeetable.h"
#include "table/table.h"

using namespace dosber;

namespace {

// Index 0 holds azon, 1 holds nev and 21 holds bdatum; the other 41 values stay default, so a row
// fits the 44-field layout.
std::vector<value> employee(std::string nev, std::string azon = "1", std::string bdatum = "2000.01.01") {
  std::vector<value> v(44);
  v[0] = azon;
  v[1] = nev;
  v[21] = bdatum;
  return v;
}

std::vector<std::string> names(memtable& t) {
  std::vector<std::string> out;
  // Walks the cursor from first() until eof(), so only the rows the filter leaves visible are
  // listed, in the table's order.
  for (t.first(); !t.eof(); t.next()) out.push_back(t.text("nev") + "/" + t.text("azon") + "/" + t.text("bdatum"));
  return out;
}

}  // namespace

TEST(cuttext, neverSplitsACharacter) {
  // "á" takes two bytes, so five bytes keep "Ková" but four bytes cannot hold the whole letter and
  // stop at "Kov".
  EXPECT_EQ(cuttext("Kovács", 5, textunit::bytes), "Ková");
  EXPECT_EQ(cuttext("Kovács", 4, textunit::bytes), "Kov");
  EXPECT_EQ(cuttext("Forr.adós jöv.", 15, textunit::chars), "Forr.adós jöv.");
  // The text is 14 characters but 16 bytes, because "ó" and "ö" take two each; a 15-byte limit
  // drops the final point.
  EXPECT_EQ(cuttext("Forr.adós jöv.", 15, textunit::bytes), "Forr.adós jöv");
  // The text ends at the zero byte, so only "ab" comes back even though the limit is 10.
  EXPECT_EQ(cuttext(std::string("ab\0cd", 5), 10, textunit::bytes), "ab");
}

TEST(employeetable, resetDefinesFortyFourFieldsEmpty) {
  memtable t = makeemployeetable();
  EXPECT_EQ(t.rowcount(), 0u);
  EXPECT_FALSE(t.active());
  rebuildemployeetable(t);
  ASSERT_EQ(t.fieldcount(), 44);
  EXPECT_EQ(t.field(0).name, "azon");
  EXPECT_EQ(t.field(30).name, "nyjtavnap");
  EXPECT_EQ(t.field(30).type, fieldtype::integer);
  EXPECT_EQ(t.field(43).name, "archiv");
  EXPECT_EQ(t.rowcount(), 0u);
  EXPECT_FALSE(t.filtered());
  t.append(employee("X"));
  // A second rebuild also drops rows that were already appended.
  rebuildemployeetable(t);
  EXPECT_EQ(t.rowcount(), 0u);
}

TEST(employeetable, orderedByNameIdentifierEntryDate) {
  memtable t = makeemployeetable();
  rebuildemployeetable(t);
  t.append(employee("Szabó Ödön", "2", "1999.05.01"));
  t.append(employee("Ábrahám Éva", "9"));
  t.append(employee("Szabó Ödön", "1", "1999.07.01"));
  t.append(employee("Szabó Ödön", "1", "1999.01.15"));
  t.append(employee("Csonka Béla", "3"));
  t.append(employee("Czakó Ida", "4"));  // "cs" is one letter, after every "c..."
  t.append(employee("Balogh Ádám", "5"));
  // "Á" sorts before "B", and the three Szabó rows fall back to azon ("1" before "2"), then to the
  // entry date.
  EXPECT_EQ(names(t),
            (std::vector<std::string>{"Ábrahám Éva/9/2000.01.01", "Balogh Ádám/5/2000.01.01", "Czakó Ida/4/2000.01.01",
                                      "Csonka Béla/3/2000.01.01", "Szabó Ödön/1/1999.01.15", "Szabó Ödön/1/1999.07.01",
                                      "Szabó Ödön/2/1999.05.01"}));
}

TEST(employeetable, textCutToFieldSizeInBytes) {
  memtable t = makeemployeetable();
  rebuildemployeetable(t);
  // The nev field holds 40 bytes, so the five extra letters are cut.
  t.append(employee(std::string(45, 'x')));
  t.first();
  EXPECT_EQ(t.text("nev").size(), 40u);
  t.append(employee(std::string(39, 'y') + "é"));  // 41 bytes: the letter is dropped whole
  t.first();
  t.next();
  EXPECT_EQ(t.text("nev"), std::string(39, 'y'));
}

TEST(employeetable, nameFilter) {
  memtable t = makeemployeetable();
  rebuildemployeetable(t);
  for (const char* n : {"Kovács Anna", "KOVÁCS ANNA", "SZEKOVICS Péter", "Nagy O'Brien", "Tóth Éva"})
    t.append(employee(n));
  struct {
    const char* pattern;
    size_t rows;
  } cases[] = {{"ovác", 2}, {"OVÁC", 2}, {"ovacs", 0}, {"KOV", 3}, {"kov", 3},
               {"'", 1},    {"éva", 1},  {"ÉVA", 1},   {"", 0}};
  // Matching ignores case, accented capitals included, and finds the pattern inside a word, so
  // "KOV" also hits SZEKOVICS. An empty pattern shows no rows, while rowcount stays 5 because
  // filtering only hides rows.
  for (const auto& c : cases) {
    filterbyname(t, c.pattern);
    EXPECT_EQ(t.visiblecount(), c.rows) << c.pattern;
    EXPECT_EQ(t.rowcount(), 5u);
  }
  t.clearfilter();
  EXPECT_EQ(t.visiblecount(), 5u);
}

TEST(employeetable, nameFilterIgnoringAccents) {
  memtable t = makeemployeetable();
  rebuildemployeetable(t);
  for (const char* n : {"Kovács Anna", "KOVÁCS ANNA", "Németh Ödön", "NEMETH ODON", "Tóth Éva"}) t.append(employee(n));
  struct {
    const char* pattern;
    size_t rows;
  } cases[] = {{"ovacs", 2}, {"ovács", 2},    {"nemeth", 2}, {"NÉMETH", 2}, {"odon", 2},
               {"ődön", 2},  {"toth eva", 1}, {"x", 0},      {"", 0}};
  for (const auto& c : cases) {
    // With the third argument true, accents are dropped on both sides, so "ődön" matches both Ödön
    // and ODON.
    filterbyname(t, c.pattern, true);
    EXPECT_EQ(t.visiblecount(), c.rows) << c.pattern;
  }
}

TEST(memtable, locateEditAndPost) {
  memtable t(textunit::chars);
  t.addfield("azon", fieldtype::text, 11);
  t.addfield("kod", fieldtype::text, 3);
  t.addfield("ft", fieldtype::floating);
  t.setindex("azon;kod");
  t.create();
  t.append({std::string("A"), std::string("002"), 1.0});
  t.append({std::string("A"), std::string("001"), 2.0});
  t.append({std::string("b"), std::string("001"), 3.0});
  ASSERT_TRUE(t.locate({"azon", "kod"}, {std::string("A"), std::string("002")}));
  t.set("ft", t.number("ft") + 10);
  ASSERT_TRUE(t.locate({"azon", "kod"}, {std::string("A"), std::string("002")}));
  EXPECT_EQ(t.number("ft"), 11.0);
  EXPECT_FALSE(t.locate({"azon", "kod"}, {std::string("B"), std::string("001")}));
  // A true last argument makes the comparison ignore case, so "B" finds the row stored as "b".
  ASSERT_TRUE(t.locate({"azon", "kod"}, {std::string("B"), std::string("001")}, true));
  EXPECT_EQ(t.number("ft"), 3.0);
  std::vector<double> order;
  for (t.first(); !t.eof(); t.next()) order.push_back(t.number("ft"));
  // The index on azon;kod orders A/001 (2), A/002 (11), then b/001 (3).
  EXPECT_EQ(order, (std::vector<double>{2, 11, 3}));
  EXPECT_EQ(t.fieldindex("FT"), 2);
}

TEST(memtable, editOfAnIndexFieldReorders) {
  memtable t;
  t.addfield("k", fieldtype::text, 5);
  t.setindex("k");
  t.create();
  t.append({std::string("b")});
  t.append({std::string("c")});
  t.first();
  // Changing an index field moves the row, so "b" becomes "d" and now sorts after "c".
  t.set("k", std::string("d"));
  std::string order;
  for (t.first(); !t.eof(); t.next()) order += t.text("k");
  EXPECT_EQ(order, "cd");
}

TEST(memtable, appendsBetweenReadsStaySorted) {
  memtable t;
  t.addfield("n", fieldtype::integer);
  t.setindex("n");
  t.create();
  std::vector<int> expected;
  for (int i = 0; i < 2000; ++i) {
    // 7919 shares no factor with 2000, so i*7919 % 2000 visits each of 0..1999 once, and the
    // values run from -1000 to 999 without repeats.
    int v = (i * 7919) % 2000 - 1000;
    t.append({int32_t(v)});
    expected.push_back(v);
    if (i % 500 == 0) t.first();  // merge in batches
  }
  std::sort(expected.begin(), expected.end());
  std::vector<int> got;
  for (t.first(); !t.eof(); t.next()) got.push_back(std::get<int32_t>(t.get(0)));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(t.recno(), 0);
}
