/*
 * Tests that drive the archive readers against files written by the fixtures into temporary
 * folders, then check what lands in an archivestate and in the employee table. The company
 * parameter, code list, work schedule and pay item readers are each run alone on one year's files.
 * loadcompany and loadcompanyinyear are then run whole, for every archive year, over empty slots,
 * archived records, very large files and empty or missing files. Each load fills the
 * archivestate's lists and the memtable that the loaded helper keeps together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/readers.h"
#include "base/errors.h"
#include "fixtures.h"
#include "table/employeetable.h"

using namespace dosber;
using namespace dosber::testing;

namespace {
// Year numbers follow the archive's two-digit form: 92 to 99 are the 1990s, 0 to 5 the 2000s, as
// the 1997 and 2005 cases below show.
const yearinfo& Y(int n) { return *yearfor(n); }
}  // namespace

TEST(companyparameters, nameAndTaxNumber) {
  tempfolder t;
  archivestate s;
  struct {
    std::string text, name, tax;
  } cases[] = {
      {"1\r\n2\r\n3\r\n4\r\n \t Kalibra  Bt. \t\r\n6\r\n12345678213\r\n8\r\n", "Kalibra  Bt.", "12345678213"},
      {"1\n2\n3\n4\n\xB5rp\xA0"
       "d \x8F"
       "gnes Kft\n6\n   \n",
       "Árpád Ágnes Kft", ""},
      {"1\r2\r3\r4\r", "", ""},
      {"1\n2\n3\n4\nCeg\n6\n", "Ceg", ""},
      {"1\n2\n3\n4\n" + std::string(300, 'x') + "\n6\n7\n", std::string(300, 'x'), "7"},
      // A tax number line with DOS letters stays valid text.
      {"1\n2\n3\n4\nCeg\n6\n1234\x8A\xFF\n", "Ceg", "1234Ő\u00A0"},
  };
  for (const auto& c : cases) {
    // Setting both fields to a marker before each read proves the reader overwrites them,
    // including with an empty text when a line is missing.
    s.companyname = s.companytaxnumber = "old";
    // The name is read from the fifth line and the tax number from the seventh, whatever the line
    // ending. Leading and trailing blanks and tabs are cut, inner double spaces are kept, and 300
    // characters come through whole.
    writetext(t / "mber.par", c.text);
    readcompanyparameters(s, t.path());
    EXPECT_EQ(s.companyname, c.name);
    EXPECT_EQ(s.companytaxnumber, c.tax);
  }
  // A folder without the parameter file still resets the name, here from the last case's Ceg to
  // empty.
  readcompanyparameters(s, t / "missing");
  EXPECT_EQ(s.companyname, "");
}

TEST(generalcodes, entriesOfBothLayouts) {
  tempfolder t;
  // Years 1 and 2 use the two code file layouts; each gets its own folder and fresh state.
  for (int yn : {1, 2}) {
    archivestate s;
    const yearinfo& y = Y(yn);
    std::string folder = t / ("y" + std::to_string(yn));
    std::vector<code> codes = {{'A', "0012", "K\x94zpont"}, {' ', "0099", "Blank kind"}, {'B', "  12  ", "Tiz"}};
    // Names are given here in UTF-8; the writer stores them in code page 852.
    codes[0].name = "Központ";
    writegeneralcodes(joinpath(folder, "kod.dat"), y, codes);
    readgeneralcodes(s, y, folder);
    // Entries read as kind letter plus code, trimmed of blanks, then = and the name. The record
    // with a blank kind is dropped, and "  12  " becomes B12.
    EXPECT_EQ(s.generalcodes.entries(), (std::vector<std::string>{"A0012=Központ", "B12=Tiz"})) << yn;
  }
}

TEST(generalcodes, recordWithZeroByteFourIsSkipped) {
  tempfolder t;
  archivestate s;
  const yearinfo& y = Y(95);
  record shortcode(30, ' '), padded(30, ' ');
  // The short code is padded with zero bytes from byte 3 on, so byte 4 of its record is zero. That
  // marks the record as empty, and only the blank-padded one is kept.
  shortcode.byte(0, 'A').raw(1, std::string("12\0\0\0\0", 6)).text(7, 23, "Rövid");
  padded.byte(0, 'A').raw(1, "12    ").text(7, 23, "Hosszú");
  writelist(t / "kod.dat", 30, {shortcode, padded});
  readgeneralcodes(s, y, t.path());
  EXPECT_EQ(s.generalcodes.entries(), (std::vector<std::string>{"A12=Hosszú"}));
}

TEST(workschedules, companyFolderFirstThenYearFolder) {
  tempfolder t;
  const yearinfo& y = Y(96);
  std::string a = makecompany(t.path(), y, "a"), b = makecompany(t.path(), y, "b");
  // Company a has no schedule file of its own, so the year folder's file is read. Company b has
  // one in upper-case letters, which is found in place of the year file.
  writeworkschedules(joinpath(parentpath(a), "mrend96.dat"), y, {{'A', "Évi"}});
  writeworkschedules(joinpath(b, "MREND96.DAT"), y, {{'a', "Saját kis"}, {'A', "Saját nagy"}});
  archivestate s;
  readworkschedules(s, y, a);
  EXPECT_EQ(s.workschedules.value("A"), "Évi");
  // Cleared so the second read's count is not mixed with the first.
  s.workschedules.clear();
  readworkschedules(s, y, b);
  EXPECT_EQ(s.workschedules.size(), 2u);
  // Both entries of b are kept, and a lookup of A returns the one written first, the lower-case a.
  EXPECT_EQ(s.workschedules.value("A"), "Saját kis");
}

TEST(payitemcodes, codeFilesTaxLabelsAndAllowances) {
  tempfolder t;
  const yearinfo& y = Y(96);
  std::string c = makecompany(t.path(), y);
  writeearningcodes(joinpath(c, "jarkod.dat"), y, {{"101", "Alapbér"}, {"12 ", "Blankos"}, {"110", "Közös"}});
  writedeductioncodes(joinpath(parentpath(c), "levkod.dat"), {{"110", "Közös más"}, {"201", "Letiltás"}});
  std::vector<allowance> a = {{"Családi"}, {"   "}, {"Harmadik"}};
  // A 1996 wage parameter file of 500 bytes reads like one of 499.
  writewageparameters(joinpath(parentpath(c), "ber96.par"), y, a);
  bytes b(500, ' ');
  std::filesystem::resize_file(joinpath(parentpath(c), "ber96.par"), 500);
  archivestate s;
  // Earning codes come from the company folder and deduction codes from the year folder above it.
  // Allowance names become codes 601 upward by position, and fixed tax labels are added for the
  // year.
  readpayitemcodes(s, y, c);
  EXPECT_EQ(s.itemnames.value("101"), "Alapbér");
  EXPECT_EQ(s.itemnames.value("12 "), "Blankos");
  // Keys keep their blanks, so "12 " and "12" are different codes.
  EXPECT_EQ(s.itemnames.value("12"), "");
  // A code found in both files keeps both names, the earning name first.
  EXPECT_EQ(s.itemnames.values("110"), (std::vector<std::string>{"Közös", "Közös más"}));
  EXPECT_EQ(s.itemnames.value("201"), "Letiltás");
  EXPECT_EQ(s.itemnames.value("809"), "Ny.ptár j\u201Dved");
  EXPECT_EQ(s.itemnames.value("909"), "Ny.ptár levon");
  EXPECT_EQ(s.itemnames.value("601"), "Családi");
  // The blank second allowance takes 602 but gets no name.
  EXPECT_EQ(s.itemnames.value("602"), "");
  EXPECT_EQ(s.itemnames.value("603"), "Harmadik");
}

TEST(payitemcodes, fixedTaxLabelsByYear) {
  struct {
    int year;
    const char* code;
    const char* label;
  } cases[] = {{92, "804", ""},
               {95, "804", "Szja%-os+"},
               {97, "809", "Ny.ptár jöved"},
               {98, "815", "Nyj\u00A0r+egj.alap"},
               {3, "815", "Nyj\u00A0r+egj.alap"},
               {4, "815", "Eg+8.5% nyjalap"},
               {98, "816", "7%-os nyj.alap"},
               {99, "816", "8%-os nyj.alap"},
               {98, "909", ""},
               {5, "822", "Önk.egp.tagdij+"},
               {3, "822", ""},
               {0, "910", "Önk.nyp.tagdij-"}};
  // Each case gets a fresh folder and state, so every label comes only from the year. An empty
  // label means that year has no fixed label for the code.
  for (const auto& c : cases) {
    tempfolder t;
    archivestate s;
    readpayitemcodes(s, Y(c.year), makecompany(t.path(), Y(c.year)));
    EXPECT_EQ(s.itemnames.value(c.code), c.label) << c.year << " " << c.code;
  }
}

TEST(payitemcodes, incomeReducingAllowances1992) {
  tempfolder t;
  const yearinfo& y = Y(92);
  std::string c = makecompany(t.path(), y);
  std::vector<allowance> a = {{"Egy", true}, {"Kettő", false}, {"", true}, {"Négy", true}, {"Öt", false}};
  writewageparameters(joinpath(parentpath(c), "ber92.par"), y, a);
  archivestate s;
  // A stale value must be replaced, not appended to.
  s.allowancecodes92 = "stale";
  readpayitemcodes(s, y, c);
  // Only allowances marked true with a name are listed, as 600 plus their position: Egy is 601 and
  // Négy is 604. The unnamed third one is marked but left out.
  EXPECT_EQ(s.allowancecodes92, "601;604;");
  EXPECT_EQ(s.itemnames.value("602"), "Kettő");
  // A lower-case j does not mark an allowance.
  std::string path = joinpath(parentpath(c), "ber92.par");
  // The file is written anew so only the byte changed below differs from the first read.
  writewageparameters(path, y, a);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(435 + 10);
    // This byte turns the first allowance's mark into a lower-case j, so 601 drops out of the
    // list.
    f.put('j');
  }
  readpayitemcodes(s, y, c);
  EXPECT_EQ(s.allowancecodes92, "604;");
}

TEST(payitemcodes, shortCodeFileStopsTheLoad) {
  tempfolder t;
  const yearinfo& y = Y(95);
  std::string c = makecompany(t.path(), y);
  writebytes(joinpath(c, "jarkod.dat"), bytes(10, 'x'));
  archivestate s;
  // A 10-byte code file is too short for a record and ends the whole read with a failure.
  EXPECT_THROW(readpayitemcodes(s, y, c), failure);
  // The fixed labels are added after the code files, so none exists once the read has failed.
  EXPECT_EQ(s.itemnames.value("805"), "");
}

// ---- employee master file ------------------------------------------------------

namespace {

// Pairs the state and the employee table that one company load fills. column walks the table from
// its first row and leaves the cursor at the end.
struct loaded {
  archivestate state;
  memtable table = makeemployeetable();
  std::vector<std::string> column(const char* field) {
    std::vector<std::string> out;
    for (table.first(); !table.eof(); table.next()) out.push_back(table.text(field));
    return out;
  }
};

void load(loaded& l, const std::string& companyfolder, progress* bar = nullptr) {
  // A fatal assertion here ends only this helper; the calling test goes on and fails on its own
  // checks.
  ASSERT_TRUE(loadcompany(l.state, l.table, companyfolder, bar));
}

}  // namespace

TEST(employees, oneFullLoadPerArchiveYear) {
  for (const yearinfo& y : years()) {
    SCOPED_TRACE(y.yeartext);
    tempfolder t;
    std::string c = makecompany(t.path(), y);
    writegeneralcodes(joinpath(c, "kod.dat"), y, {{'A', "0012", "Központ"}, {'B', "0034", "Könyvelő"}});
    writeworkschedules(joinpath(c, schedulefilename(y)), y, {{'A', "Általános"}});
    employee a;
    a.azon = "15607231234";
    a.nev = "Szabó Ödön";
    a.birthdate = "19560723";
    a.monthlywage = 123456.5;
    a.hourlywage = 710.25;
    a.entry = "19950301";
    a.exit = "19951231";
    a.mnypstart = "19980101";
    a.status = "20";
    // The FEOR field is eight wide in some years' layouts and four in others, so the value must
    // fit the year's width.
    a.feor = y.dt->feor.width == 8 ? "36110000" : "3611";
    employee b = a;
    b.azon = "26001011111";
    b.nev = "Ábel Ágnes";
    b.byte8f = true;
    writeemployees(joinpath(c, "dt.dat"), y, {a, b});
    loaded l;
    load(l, c);
    // Two rows, one per employee, with Ábel Ágnes, who was written second, on the first row.
    ASSERT_EQ(l.table.rowcount(), 2u);
    l.table.first();
    EXPECT_EQ(l.table.text("nev"), "Ábel Ágnes");
    l.table.next();
    EXPECT_EQ(l.table.text("azon"), "15607231234");
    EXPECT_EQ(l.table.text("nev"), "Szabó Ödön");
    // Dates of the form 19560723 come out as 1956.07.23.
    EXPECT_EQ(l.table.text("szulido"), "1956.07.23");
    EXPECT_EQ(l.table.text("szulhely"), "Budapest");
    EXPECT_EQ(l.table.text("szerv"), "Központ");
    EXPECT_EQ(l.table.text("munkakor"), "Könyvelő");
    EXPECT_EQ(l.table.text("jogvkod1"), "1");
    EXPECT_FALSE(l.table.text("jogvnev1").empty());
    EXPECT_FALSE(l.table.text("jogvnev2").empty());
    EXPECT_EQ(l.table.text("berforma"), "Havibéres");
    EXPECT_EQ(l.table.number("haviber"), 123456.5);
    EXPECT_EQ(l.table.number("oraber"), 710.25);
    EXPECT_EQ(l.table.number("ridon"), 8);
    EXPECT_EQ(l.table.number("ridoh"), 174);
    EXPECT_EQ(l.table.text("mrend"), "Általános");
    EXPECT_EQ(l.table.text("anyanev"), "Nagy Mária");
    EXPECT_EQ(l.table.text("feor"), a.feor);
    EXPECT_EQ(l.table.text("bdatum"), "1995.03.01");
    EXPECT_EQ(l.table.text("kdatum"), "1995.12.31");
    // The alkmin field exists only in layouts from 1998 on. Without it the minimum-wage and
    // pension-start columns stay empty, and the date shape "    .  .  " shows an unset date.
    bool from98 = y.dt->alkmin.exists();
    EXPECT_EQ(l.table.text("alkmin"), from98 ? "120" : "");
    EXPECT_EQ(l.table.text("alkminnev"), from98 ? "Munkaviszony" : "");
    EXPECT_EQ(l.table.text("mnypkezd"), from98 ? "1998.01.01" : "");
    EXPECT_EQ(l.table.text("mnypbef"), from98 ? "    .  .  " : "");
    EXPECT_EQ(l.state.companyname, "Kalibra Bt.");
    EXPECT_EQ(l.state.yeartext, y.yeartext);
    // An employment line joins entry date, staff group, wage form and exit date with semicolons.
    EXPECT_EQ(l.state.employmentlines.value("15607231234"), "19950301;1;1;19951231");
  }
}

TEST(employees, birthDateFromIdentificationUntil1996) {
  tempfolder t;
  for (int yn : {92, 96, 97}) {
    const yearinfo& y = Y(yn);
    std::string c = makecompany(t.path(), y);
    employee e;
    e.azon = "15607231234";
    // All zeros means no stored birth date.
    e.birthdate = yn == 97 ? "19601224" : "00000000";
    writeemployees(joinpath(c, "dt.dat"), y, {e});
    loaded l;
    load(l, c);
    l.table.first();
    // Up to 1996 the date comes from the identifier: "15607231234" gives digits 560723, read as
    // 1956.07.23. In 1997 the stored 19601224 is used.
    EXPECT_EQ(l.table.text("szulido"), yn == 97 ? "1960.12.24" : "1956.07.23") << yn;
  }
}

TEST(employees, codesThatDoNotMatch) {
  tempfolder t;
  const yearinfo& y = Y(95);
  std::string c = makecompany(t.path(), y);
  writegeneralcodes(joinpath(c, "kod.dat"), y, {{'A', "12", "Tizenkettő"}});
  employee e;
  e.orgunit = "12  ";
  e.staffgroup = '0';
  e.wageform = '9';
  writeemployees(joinpath(c, "dt.dat"), y, {e});
  loaded l;
  load(l, c);
  l.table.first();
  // The unit "12  " finds no code, and staff group 0 and wage form 9 have no names. All three name
  // columns stay empty, and the load does not fail.
  EXPECT_EQ(l.table.text("szerv"), "");
  EXPECT_EQ(l.table.text("jogvnev1"), "");
  EXPECT_EQ(l.table.text("berforma"), "");
}

TEST(employees, ehoMonthsOf2005Only) {
  tempfolder t;
  for (int yn : {4, 5}) {
    const yearinfo& y = Y(yn);
    std::string c = makecompany(t.path(), y);
    employee e;
    for (int m = 0; m < 12; ++m) e.eho[m] = 1000 + m;
    writeemployees(joinpath(c, "dt.dat"), y, {e});
    loaded l;
    load(l, c);
    l.table.first();
    // Only the 2005 layout carries the twelve monthly EHO amounts; in 2004 they read as zero.
    EXPECT_EQ(l.table.number("eho1"), yn == 5 ? 1000 : 0);
    EXPECT_EQ(l.table.number("eho12"), yn == 5 ? 1011 : 0);
  }
}

TEST(employees, archivedRowsSortedTogetherAndProgressRunsTwice) {
  tempfolder t;
  const yearinfo& y = Y(99);
  std::string c = makecompany(t.path(), y);
  auto person = [](const char* nev, const char* azon) {
    employee e;
    e.nev = nev;
    e.azon = azon;
    return e;
  };
  writeemployees(joinpath(c, "dt.dat"), y, {person("Cecil", "3"), person("Attila", "1"), person("Emese", "5")});
  writeemployees(joinpath(c, "ARCDT.DAT"), y, {person("Béla", "2"), person("Dénes", "4")});
  loaded l;
  progressrecorder bar;
  load(l, c, &bar);
  // The rows of ARCDT.DAT, found despite its upper-case name, are placed among those of dt.dat
  // rather than after them.
  EXPECT_EQ(l.column("nev"), (std::vector<std::string>{"Attila", "Béla", "Cecil", "Dénes", "Emese"}));
  // For each file, max is its records plus the header and min is 1. pos 0 comes first, then each
  // record's position, then pos 0 again: three records give max 4 and positions 1 to 3, two give
  // max 3.
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"max 4", "min 1", "pos 0", "pos 1", "pos 2", "pos 3", "pos 0", "max 3",
                                                 "min 1", "pos 0", "pos 1", "pos 2", "pos 0"}));
}

// A company large enough to be read by two walkers: rows in record order,
// every field as a load of that record alone gives it, employment lines of
// one person in record order across the halves, progress that only grows.
TEST(employees, largeFileReadInHalvesAsInOne) {
  tempfolder t;
  const yearinfo& y = Y(99);
  std::string c = makecompany(t.path(), y);
  std::string single = makecompany(t.path(), y, "egy");
  for (const std::string& folder : {c, single}) {
    writegeneralcodes(joinpath(folder, "kod.dat"), y, {{'A', "0012", "Központ"}, {'B', "0034", "Könyvelő"}});
    writeworkschedules(joinpath(folder, schedulefilename(y)), y, {{'A', "Általános"}});
  }
  // With 3000 people, each identifier occurs three times, at i, i+3000 and i+6000, with entry
  // years 1990, 1991 and 1992.
  constexpr int count = 9001, people = 3000;
  std::vector<record> records;
  std::vector<std::string> present;  // azon of the present records, in order
  std::vector<employee> all;
  for (int i = 0; i < count; ++i) {
    employee e;
    char azon[12], entry[9];
    std::snprintf(azon, sizeof azon, "1%010d", i % people);
    // For i=4: 1990, month 1+4 and day 1+4 give 19900505. For i=3004: month 1+3004%12 = 5 and day
    // 1+3004%28 = 9 give 19910509.
    std::snprintf(entry, sizeof entry, "%04d%02d%02d", 1990 + i / people, 1 + i % 12, 1 + i % 28);
    e.azon = azon;
    e.entry = entry;
    // Names alternate between two first letters and count down, so the row order checked below can
    // only come from record order.
    e.nev = std::string(i % 2 ? "Őry " : "Ábel ") + std::to_string(count - i);
    e.staffgroup = static_cast<char>('1' + i % 3);
    e.monthlywage = 1000.0 * i;
    records.push_back(employeerecord(y, e));
    if (i % 7 == 3) {
      // A zero at byte 4 empties the slot, so every seventh record from i=3 is neither a row nor
      // an employment line.
      records.back().byte(4, 0);
      continue;
    }
    present.push_back(e.azon);
    all.push_back(e);
  }
  writelist(joinpath(c, "dt.dat"), y.dtsize, records);

  loaded l;
  progressrecorder bar;
  load(l, c, &bar);
  ASSERT_EQ(l.table.rowcount(), present.size());
  int azon = l.table.fieldindex("azon");
  for (size_t r = 0; r < present.size(); ++r) ASSERT_EQ(l.table.textat(r, azon), present[r]) << r;
  EXPECT_EQ(l.state.employmentlines.values("10000000004"),
            (std::vector<std::string>{"19900505;2;1;        ", "19910509;2;1;        ", "19920513;2;1;        "}));
  int last = -1;
  for (const std::string& call : bar.calls) {
    // pos 0 is the start and the reset; only the positions of records are checked for growth.
    if (call.rfind("pos ", 0) != 0 || call == "pos 0") continue;
    int p = std::stoi(call.substr(4));
    EXPECT_GE(p, last);
    EXPECT_LT(p, count + 1);
    last = p;
  }
  EXPECT_EQ(last, count);  // the last record's number, as with one walk
  EXPECT_EQ(bar.calls.back(), "pos 0");

  // Rows from either half against the row of a load of that record alone.
  for (size_t r : {size_t(0), present.size() / 2 - 1, present.size() / 2 + 1, present.size() - 1}) {
    // The same employee is written alone into the second company so its row can be compared field
    // by field.
    writeemployees(joinpath(single, "dt.dat"), y, {all[r]});
    loaded one;
    load(one, single);
    ASSERT_EQ(one.table.rowcount(), 1u);
    for (int f = 0; f < l.table.fieldcount(); ++f)
      EXPECT_EQ(l.table.textat(r, f), one.table.textat(0, f)) << r << " field " << f;
  }
}

TEST(employees, emptySlotIsNeitherRowNorEmploymentLine) {
  tempfolder t;
  const yearinfo& y = Y(0);
  std::string c = makecompany(t.path(), y);
  employee a, gone;
  gone.azon = "29999999999";
  record r = employeerecord(y, gone);
  // Byte 4 set to zero makes this record an empty slot, even though it has an identifier.
  r.byte(4, 0);
  writelist(joinpath(c, "dt.dat"), y.dtsize, {employeerecord(y, a), r});
  loaded l;
  load(l, c);
  EXPECT_EQ(l.table.rowcount(), 1u);
  EXPECT_EQ(l.state.employmentlines.size(), 1u);
  // The identifier of the empty slot yields no employment line.
  EXPECT_EQ(l.state.employmentlines.value("29999999999"), "");
}

TEST(employees, emptyDtFillsParametersAndListsThenFails) {
  tempfolder t;
  const yearinfo& y = Y(98);
  std::string c = makecompany(t.path(), y);
  writegeneralcodes(joinpath(c, "kod.dat"), y, {{'A', "0012", "Központ"}});
  // A zero-byte master file, which exists but has no header.
  writebytes(joinpath(c, "dt.dat"), {});
  loaded l;
  try {
    loadcompany(l.state, l.table, c);
    FAIL();
  } catch (const failure& e) {
    // The failure comes after the parameters, codes, built-in staff groups and fixed labels are
    // filled, and before any row is added.
    EXPECT_STREQ(e.what(), "Read past end of file");
  }
  EXPECT_EQ(l.state.companyname, "Kalibra Bt.");
  EXPECT_EQ(l.state.generalcodes.value("A0012"), "Központ");
  EXPECT_EQ(l.state.staffgroups.value("1"), "M.viszony");
  EXPECT_EQ(l.state.itemnames.value("800"), "Bér SZJA+");
  EXPECT_EQ(l.table.rowcount(), 0u);
}

TEST(employees, missingDtReadsNothing) {
  tempfolder t;
  const yearinfo& y = Y(93);
  std::string c = makecompany(t.path(), y);
  loaded l;
  l.state.companyname = "Előző cég";
  // Without dt.dat the load succeeds but reads nothing, not even the parameters. The previous
  // company name stays, and the table is left open and empty.
  load(l, c);
  EXPECT_EQ(l.table.rowcount(), 0u);
  EXPECT_TRUE(l.table.active());
  EXPECT_EQ(l.state.companyname, "Előző cég");
  EXPECT_TRUE(l.state.staffgroups.empty());
}

TEST(companyload, checksAndYearFailures) {
  tempfolder t;
  const yearinfo& y = Y(94);
  std::string c = makecompany(t.path(), y, "Ceg");
  writeemployees(joinpath(c, "dt.dat"), y, {employee{}});
  loaded l;
  std::string data;
  // companypath finds the company folder inside the year folder.
  std::optional<std::string> folder = companypath(joinpath(t.path(), "ber94"), "Ceg");
  ASSERT_TRUE(folder);
  loadcompanyinyear(l.state, l.table, joinpath(t.path(), "ber94"), *folder, nullptr, &data);
  // The company folder is stored in lower case, and the data out-parameter gets the archive root,
  // also lower-cased.
  EXPECT_EQ(l.state.companyfolder, lowercase(c));
  EXPECT_EQ(data, lowercase(t.path()));
  EXPECT_EQ(l.table.rowcount(), 1u);
  std::filesystem::create_directories(t / "ber94/nem");
  // A folder without a parameter file is not a company.
  EXPECT_FALSE(companypath(t / "ber94", "nem"));
  // A folder named 2 is listed, but fails at the year conversion before the reset.
  writecompanyparameters(t / "2/ceg", "X", "1");
  ASSERT_TRUE(companypath(t / "2", "ceg"));
  EXPECT_THROW(loadcompanyinyear(l.state, l.table, t / "2", *companypath(t / "2", "ceg"), nullptr), failure);
  EXPECT_EQ(l.table.rowcount(), 1u);
  // The failure comes before the reset, so the earlier row and year 94 remain.
  EXPECT_EQ(l.state.yearnumber, 94);
}

TEST(companyload, secondCompanyReplacesTheLists) {
  tempfolder t;
  const yearinfo& y = Y(2);
  std::string x = makecompany(t.path(), y, "x"), z = makecompany(t.path(), y, "y");
  writegeneralcodes(joinpath(x, "kod.dat"), y, {{'A', "0012", "X név"}});
  writegeneralcodes(joinpath(z, "kod.dat"), y, {{'A', "0012", "Y név"}});
  writeemployees(joinpath(x, "dt.dat"), y, {employee{}});
  writeemployees(joinpath(z, "dt.dat"), y, {employee{}});
  loaded l;
  load(l, x);
  load(l, z);
  // The second load replaces the code list rather than adding to it.
  EXPECT_EQ(l.state.generalcodes.entries(), std::vector<std::string>{"A0012=Y név"});
}
