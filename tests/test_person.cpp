#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/format.h"
#include "fixtures.h"
#include "person/person.h"
#include "report/pdflist.h"
#include "report/personcards.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

const char* azon = "15607231234";

using archive = testarchive;

employee person(const std::string& entry, char staffgroup = '1', const std::string& exit = "        ") {
  employee e;
  e.azon = azon;
  e.nev = "Kovács Anna";
  e.entry = entry;
  e.exit = exit;
  e.staffgroup = staffgroup;
  return e;
}

std::vector<wagerecord> wages(int yearnumber, const std::string& jvkezd, int month, char staffgroup = '1') {
  const yearinfo& y = *yearfor(yearnumber);
  char evho[8];
  std::snprintf(evho, sizeof evho, "%s%02d", y.yeartext + 2, month);
  return {wagerecord(y, azon, evho, staffgroup, jvkezd).item(1, 20).item(13, 1000)};
}

std::vector<wagerecord> operator+(std::vector<wagerecord> a, const std::vector<wagerecord>& b) {
  for (const wagerecord& w : b) a.push_back(w);  // records hold a reference: no assignment
  return a;
}

std::vector<std::string> texts(const tpdflist& d, int first, int last) {
  std::vector<std::string> out;
  for (int p = first; p <= last && p < d.pagecount(); ++p)
    for (const auto& op : d.pages()[p].ops)
      if (auto t = std::get_if<textrun>(&op)) out.push_back(t->text);
  return out;
}

int count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

std::string cli(const std::string& root, const std::string& args) {
  return capture("DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 " + std::string(DOSBER_CLI) + " " + args).out;
}

// What pdfinfo says of a field.
std::string info(const std::string& pdf, const std::string& field) {
  std::string out = "\n" + capture("pdfinfo '" + pdf + "'").out;
  size_t at = out.find("\n" + field + ":");
  if (at == std::string::npos) return {};
  size_t start = out.find_first_not_of(' ', at + field.size() + 2), end = out.find('\n', start);
  return out.substr(start, end - start);
}

}  // namespace

// Two employments of one company-year are one card, which prints both; the
// first page and the bookmarks name it once, with the page it starts on.
TEST(personcards, oneCardPerCompanyYear) {
  archive a;
  a.company(98, "alfa", {person("19980101", '1', "19980630"), person("19980701", '2')},
            wages(98, "19980101", 3) + wages(98, "19980701", 8, '2'));
  a.company(99, "beta", {person("19990101")}, wages(99, "19990101", 2), "Béta Kft.");
  personfile p = gatherperson(a.t.path(), azon);
  ASSERT_EQ(p.companies.size(), 2u);
  EXPECT_EQ(p.companies[0].employments.size(), 2u);
  personcardsresult r = layoutpersoncards(p);
  ASSERT_TRUE(r.document);
  EXPECT_EQ(r.cards, 2);
  EXPECT_EQ(r.failed, 0);
  const tpdflist& d = *r.document;
  std::vector<std::string> marks;
  std::vector<int> pages;
  for (const outlineentry& o : d.info.outline) {
    marks.push_back(o.title);
    pages.push_back(o.page);
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"Kartonok", "1998 – Kalibra Bt.", "1999 – Béta Kft."}));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], 0);
  EXPECT_EQ(pages[1], 1);
  std::vector<std::string> first = texts(d, 0, 0);
  EXPECT_EQ(count(first, "1998"), 1);
  EXPECT_EQ(count(first, "Kalibra Bt."), 1);
  EXPECT_EQ(count(first, "1998.01.01 – 1998.06.30"), 1);
  EXPECT_EQ(count(first, "1998.07.01 – "), 1);
  EXPECT_EQ(count(first, "2"), 1);                           // the 1998 card starts on page 2
  EXPECT_EQ(count(first, std::to_string(pages[2] + 1)), 1);  // and the 1999 one where its bookmark leads
  // The 1998 card: both grids, once.
  std::vector<std::string> card = texts(d, pages[1], pages[2] - 1);
  EXPECT_EQ(count(card, "Kovács Anna jogviszony és fizetési adatai - 1998"), pages[2] - pages[1]);
  EXPECT_EQ(count(card, "További jogviszonyai"), 1);
  std::vector<std::string> all = texts(d, 0, d.pagecount() - 1);
  EXPECT_EQ(
      std::count_if(all.begin(), all.end(), [](const std::string& s) { return s == "Jogviszony kezdete: 1998.01.01"; }),
      1);
  EXPECT_EQ(
      std::count_if(all.begin(), all.end(), [](const std::string& s) { return s == "Jogviszony kezdete: 1998.07.01"; }),
      1);
}

// A company-year that cannot be read is named on the first page with the
// reason in Hungarian words (the original text on standard error), the
// other cards are made, and the status says the document was written from
// what could be read.
TEST(personcards, unreadableCompanyYearIsNamedWithItsReason) {
  archive a;
  a.company(98, "alfa", {person("19980101")}, wages(98, "19980101", 3));
  std::string broken = a.company(1, "rossz", {person("20010101")}, {});
  writebytes(joinpath(broken, "kikarton.dat"), bytes(10, 'x'));
  tempfolder root;
  std::string pdf = root / "pc.pdf";
  commandresult r = capture("DOSBER_ROOT='" + root.path() + "' " + std::string(DOSBER_CLI) + " person-cards '" +
                            a.t.path() + "' --azon " + azon + " --output " + pdf);
  EXPECT_EQ(r.status, 4) << r.out;  // written, with a card missing
  EXPECT_NE(r.out.find("A karton nem készült el: " + systempath("ber01/rossz") + ": A fájl rövidebb a vártnál: " +
                       systempath("ber01/rossz/kikarton.dat") + " (Read past end of file)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 karton kész, 1 hiba"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(partlyread), std::string::npos) << r.out;
  if (!pdftools()) return;
  std::string text = capture("pdftotext -layout '" + pdf + "' -").out;
  std::string page1 = text.substr(0, text.find('\f'));
  EXPECT_NE(page1.find("A karton nem készült el: a bérkarton (kikarton.dat) rövidebb a vártnál"), std::string::npos)
      << page1;
  EXPECT_EQ(text.find("Read past end of file"), std::string::npos);
  EXPECT_NE(text.find("Kovács Anna jogviszony és fizetési adatai - 1998"), std::string::npos);
}

// Each file of a company-year is read on its own: a wage card file that
// cannot be read leaves the company's name, the employment rows and the
// absences, and is named among the company-year's problems.
TEST(personcards, eachFileOfACompanyYearIsReadOnItsOwn) {
  struct testcase {
    const char* file;
    size_t bytes;
    bool rows, absences, wages;  // what stays
    const char* text;
  };
  const testcase cases[] = {
      {"karton.dat", 10, true, true, false, "a bérkarton (karton.dat) rövidebb a vártnál"},
      {"kikarton.dat", 10, true, true, false, "a bérkarton (kikarton.dat) rövidebb a vártnál"},
      {"kinap.dat", 10, true, false, true, "a távollétfájl (kinap.dat) rövidebb a vártnál"},
      {"kod.dat", 3, true, true, true, "a kódfájl (kod.dat) rövidebb a vártnál"},
      {"arcdt.dat", 5, true, true, true, "az archív törzsfájl (arcdt.dat) rövidebb a vártnál"},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.file);
    archive a;
    std::string folder = a.company(1, "alfa", {person("20010101")}, wages(1, "20010101", 3));
    writeabsences(joinpath(folder, "kinap.dat"), *yearfor(1), {{azon, "11", "20010210", "20010212"}});
    writebytes(joinpath(folder, c.file), bytes(c.bytes, 'x'));
    personfile p = gatherperson(a.t.path(), azon);
    ASSERT_EQ(p.companies.size(), 1u);
    const personcompany& company = p.companies[0];
    ASSERT_TRUE(company.readable());
    EXPECT_FALSE(company.complete());
    EXPECT_TRUE(p.partial());
    ASSERT_EQ(company.problems.size(), 1u);
    EXPECT_EQ(company.problems[0].file, c.file);
    EXPECT_EQ(company.problems[0].text, c.text);
    EXPECT_EQ(company.companyname, "Kalibra Bt.");
    EXPECT_EQ(company.companytaxnumber, "12345678213");
    EXPECT_EQ(company.employments[0].row >= 0, c.rows);
    EXPECT_EQ(company.absencesread(), c.absences);
    EXPECT_EQ(company.wagesread(), c.wages);
    if (c.absences) {
      EXPECT_EQ(company.state->absences.rowcount(), 1u);
    }
  }
}

// Every document has a title of its own, an author, a subject and a creation
// date in the PDF form; the person's documents open with their bookmarks.
TEST(documents, titlesAuthorsAndDates) {
  DOSBER_NEEDS_PDFTOOLS();
  archive a;
  std::string folder = a.company(98, "alfa", {person("19980101")}, wages(98, "19980101", 3));
  tempfolder root;
  struct testcase {
    std::string args, title, author;
    bool bookmarks;
  };
  const testcase cases[] = {
      {"card '" + folder + "' --azon " + azon, "Karton – Kovács Anna – 1998", "Kalibra Bt.", false},
      {"person-cards '" + a.t.path() + "' --azon " + azon, "Kovács Anna összes kartonja", "dosber", true},
      {"summary '" + a.t.path() + "' --azon " + azon, "Kovács Anna kereseti összesítője", "dosber", true},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.args);
    std::string pdf = root / "out.pdf";
    cli(root.path(), c.args + " --output " + pdf);
    EXPECT_EQ(info(pdf, "Title"), c.title);
    EXPECT_EQ(info(pdf, "Author"), c.author);
    EXPECT_FALSE(info(pdf, "Subject").empty());
    EXPECT_EQ(capture("qpdf --check '" + pdf + "'").status, 0);
    std::string raw = capture("qpdf --qdf --object-streams=disable '" + pdf + "' -").out;
    size_t date = raw.rfind("/CreationDate (D:");
    ASSERT_NE(date, std::string::npos) << raw.substr(raw.rfind("/CreationDate"), 40);
    std::string value = raw.substr(date + 17, raw.find(')', date) - date - 17);
    EXPECT_TRUE(value.size() == 15 || value.size() == 21) << value;  // YYYYMMDDHHmmSS and Z or +hh'mm'
    EXPECT_EQ(value.substr(0, 8), today().substr(0, 4) + today().substr(5, 2) + today().substr(8, 2));
    EXPECT_EQ(raw.find("/PageMode /UseOutlines") != std::string::npos, c.bookmarks);
  }
}
