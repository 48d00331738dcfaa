#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/format.h"
#include "fixtures.h"
#include "report/pdflist.h"
#include "report/summary.h"
#include "report/summarycolumns.h"
#include "report/summaryreport.h"
#include "table/value.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

const char* azon = "15607231234";
const char* other = "26001011111";

using items = std::vector<std::pair<int, double>>;

// An archive written in the test, and the summary of its person.
struct archive : testarchive {
  earningssummary summary(const workcallbacks& callbacks = {}) const {
    return summarize(gatherperson(t.path(), azon, callbacks));
  }
};

employee person(const std::string& entry, char staffgroup = '1', const std::string& nev = "Kovács Anna",
                const std::string& id = azon) {
  employee e;
  e.azon = id;
  e.nev = nev;
  e.entry = entry;
  e.staffgroup = staffgroup;
  return e;
}

// The wage records of one employment, months from .. to, each with the items.
std::vector<wagerecord> months(int yearnumber, const std::string& jvkezd, int from, int to, const items& list,
                               char staffgroup = '1', const std::string& id = azon) {
  const yearinfo& y = *yearfor(yearnumber);
  std::vector<wagerecord> out;
  for (int m = from; m <= to; ++m) {
    char evho[8];
    std::snprintf(evho, sizeof evho, "%s%02d", y.yeartext + 2, m);
    wagerecord w(y, id, evho, staffgroup, jvkezd);
    for (auto [item, amount] : list) w.item(item, amount);
    out.push_back(w);
  }
  return out;
}

// The figures of a row in the order of the labels, one for each: a
// list one short does not compile.
template <class... F>
summaryitems figures(F... f) {
  static_assert(sizeof...(F) == summarylabels.size(), "a figure for each label");
  return {std::optional<double>(f)...};
}
constexpr std::nullopt_t none = std::nullopt;  // the card has no such row

std::vector<wagerecord> operator+(std::vector<wagerecord> a, const std::vector<wagerecord>& b) {
  for (const wagerecord& w : b) a.push_back(w);  // records hold a reference: no assignment
  return a;
}

std::string shell(const std::string& cmd) { return capture(cmd).out; }

commandresult cli(const std::string& args, const std::string& root = scratchroot()) {
  return capture("DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 " + std::string(DOSBER_CLI) + " " + args);
}

// The printed text of an amount, as the card's ÖSSZ column shows it.
std::string printed(double v) { return valuetext(roundeven(v, 2), "###,###,###"); }

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The JSON document of a command's output, where standard error's lines
// stand around it.
nlohmann::ordered_json jsonof(const std::string& out) {
  size_t from = out.find("{\n"), to = out.rfind("\n}");
  if (from == std::string::npos || to == std::string::npos) return nlohmann::ordered_json::parse(out);
  return nlohmann::ordered_json::parse(out.substr(from, to + 2 - from));
}

// The figures without the day counts: a sum over years or over
// employments at the same time has none.
summaryitems moneyonly(summaryitems items) {
  for (size_t k = 0; k < items.size(); ++k)
    if (summarydaycounts[k]) items[k] = std::nullopt;
  return items;
}

std::vector<std::string> splitlines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(summary, sixRowsOfOneEmploymentByYear) {
  // Item numbers: 1 Bérezett nap, 2 Ledolgozott nap, 13 Bruttó, 37 Fiz.TB alap,
  // 42 Fiz.nyj alap, 30 Nyugdíj jár. (class 5: negative on the card).
  struct testcase {
    int year;
    const char* entry;
    items list;
    summaryitems expected;  // three months of the items; none where the card has no such row
  };
  const testcase cases[] = {
      {98,
       "19950101",
       {{1, 21}, {2, 20}, {13, 100000}, {37, 100000}, {42, 90000}, {30, 6000}},
       figures(63, 60, 300000, 300000, 270000, -18000)},
      {97, "19970301", {{13, 50000.5}, {37, 40000}}, figures(none, none, 150001.5, 120000, none, none)},
      {5,
       "20050101",
       {{1, 22}, {13, 250000}, {42, 250000}, {30, 21250}},
       figures(66, none, 750000, none, 750000, -63750)},
      {92, "19920101", {{1, 23}, {13, 9000}, {37, 9000}}, figures(69, none, 27000, 27000, none, none)},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.year);
    archive a;
    a.company(
        c.year, "ceg", {person(c.entry), person("19900101", '1', "Tóth Éva", other)},
        months(c.year, c.entry, 1, 3, c.list) + months(c.year, "19900101", 1, 12, {{1, 5}, {13, 777}}, '1', other));
    earningssummary s = a.summary();
    ASSERT_TRUE(s.found);
    ASSERT_EQ(s.entries.size(), 1u);
    const summaryentry& e = s.entries[0];
    const yearinfo& y = *yearfor(c.year);
    EXPECT_EQ(e.year, std::stoi(y.yeartext));
    EXPECT_EQ(e.yearfolder, yearfoldername(y));
    EXPECT_EQ(e.companyfolder, "ceg");
    EXPECT_EQ(e.companyname, "Kalibra Bt.");
    EXPECT_EQ(e.adoszam, "12345678-2-13");
    EXPECT_EQ(e.jvkezd, formatmask("####.##.##", c.entry));
    EXPECT_EQ(e.bdatum, e.jvkezd);
    EXPECT_FALSE(e.allomanycsoport.empty());
    EXPECT_EQ(e.jogvnev1, e.allomanycsoport);
    EXPECT_FALSE(e.jogvnev2.empty());
    EXPECT_EQ(e.status, entrystatus::ok);
    EXPECT_EQ(e.items, c.expected);
    ASSERT_EQ(s.years.size(), 1u);
    EXPECT_EQ(s.years[0].year, e.year);
    EXPECT_EQ(s.years[0].entries, 1);
    EXPECT_EQ(s.years[0].sums.exact, c.expected);
    EXPECT_EQ(s.total.exact, moneyonly(c.expected));
    EXPECT_EQ(s.person.nev, "Kovács Anna");
    EXPECT_EQ(s.person.szulido, "1956.07.23");
    EXPECT_EQ(s.person.anyanev, "Nagy Mária");
    EXPECT_TRUE(s.skipped.empty());
  }
}

TEST(summary, yearsInOrderCompaniesAndTwoEmploymentsOfAYear) {
  archive a;
  // ber00 lists before ber92; entries still run 1992 .. 2000.
  a.company(0, "beta", {person("20000101", '1', "Kiss Anna")}, months(0, "20000101", 1, 2, {{1, 20}, {13, 1000}}));
  a.company(92, "alfa", {person("19920101")}, months(92, "19920101", 1, 1, {{1, 21}, {13, 100}}));
  // Two companies in 1998, and two employments in the second one.
  a.company(98, "alfa", {person("19980101", '1', "Kiss Anna")}, months(98, "19980101", 1, 6, {{1, 20}, {13, 500}}));
  a.company(98, "beta", {person("19980201", '1', "Kiss Anna"), person("19980701", '2', "Kiss Anna")},
            months(98, "19980201", 2, 6, {{1, 10}, {13, 300}}) +
                months(98, "19980701", 7, 12, {{1, 15}, {13, 400}, {30, 20}}, '2'));
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 5u);
  std::vector<std::string> order;
  for (const auto& e : s.entries) order.push_back(std::to_string(e.year) + " " + e.companyfolder + " " + e.jvkezd);
  EXPECT_EQ(order, (std::vector<std::string>{"1992 alfa 1992.01.01", "1998 alfa 1998.01.01", "1998 beta 1998.02.01",
                                             "1998 beta 1998.07.01", "2000 beta 2000.01.01"}));
  // The person from the first employment record.
  EXPECT_EQ(s.person.nev, "Kovács Anna");
  EXPECT_EQ(s.entries[3].allomanycsoport, "Tagi jogv.");
  EXPECT_EQ(s.entries[3].items, figures(90, none, 2400, none, none, -120));
  ASSERT_EQ(s.years.size(), 3u);
  EXPECT_EQ(s.years[1].year, 1998);
  EXPECT_EQ(s.years[1].entries, 3);
  // Employments of 1998 at the same time: their days are not added up.
  EXPECT_EQ(s.years[1].sums.exact, figures(none, none, 3000 + 1500 + 2400, none, none, -120));
  EXPECT_FALSE(s.years[1].sums.calendardays);
  EXPECT_EQ(s.years[0].sums.exact, figures(21, none, 100, none, none, none));
  EXPECT_EQ(s.years[0].sums.calendardays, 366);  // 1992: a leap year
  EXPECT_EQ(s.total.exact, figures(none, none, 100 + 6900 + 2000, none, none, -120));
  EXPECT_FALSE(s.total.calendardays);

  // The document: a bold total row for 1998 only, then the grand total;
  // amounts as the card's ÖSSZ, the pension contribution as the amount
  // deducted; a bookmark for each year.
  std::unique_ptr<tpdflist> d = layoutsummary(s);
  std::vector<textrun> runs;
  for (const auto& p : d->pages())
    for (const auto& op : p.ops)
      if (auto t = std::get_if<textrun>(&op)) runs.push_back(*t);
  auto at = [&](const std::string& text) {
    return std::find_if(runs.begin(), runs.end(), [&](const textrun& r) { return r.text == text; });
  };
  ASSERT_NE(at("Kovács Anna kereseti összesítője"), runs.end());
  ASSERT_NE(at("Anyja neve"), runs.end());
  ASSERT_NE(at("Nagy Mária"), runs.end());
  ASSERT_NE(at("1/1.oldal"), runs.end());
  EXPECT_EQ(runs.front().text, "Kovács Anna");  // the page header's left text
  auto total = at("Összesen");
  ASSERT_NE(total, runs.end());
  EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const textrun& r) { return r.text == "Összesen"; }), 1);
  EXPECT_EQ((total - 1)->text, "1998");
  EXPECT_EQ((total + 1)->text, "6.900");  // no day counts, no Ledolgozott nap row: empty cells
  EXPECT_EQ((total + 2)->text, "120");
  for (auto r = total - 1; r != total + 3; ++r) EXPECT_EQ(r->font, ftip_dscb) << r->text;
  EXPECT_EQ((total + 3)->text, "2000");
  EXPECT_EQ((total + 3)->font, ftip_dscn);
  auto grand = at("Mindösszesen");
  ASSERT_NE(grand, runs.end());
  EXPECT_EQ((grand + 1)->text, "9.000");
  EXPECT_EQ((grand + 2)->text, "120");
  std::vector<std::string> marks;
  for (const outlineentry& o : d->info.outline) marks.push_back(o.title);
  EXPECT_EQ(marks, (std::vector<std::string>{"1992", "1998", "2000"}));
}

// A company-year whose wage card file ends inside its first record: its
// employments are rows marked unreadable with the reason; a master file that
// cannot be read is a folder the walk skips; the walk goes on.
TEST(summary, unreadableCompaniesAreMarkedAndTheWalkGoesOn) {
  archive a;
  a.company(98, "jo", {person("19980101")}, months(98, "19980101", 1, 2, {{1, 20}, {13, 1000}}));
  std::string broken = a.company(99, "rossz", {person("19990101")}, {});
  writebytes(joinpath(broken, "dt.dat"), bytes(100, 'x'));
  std::string shortcard = a.company(1, "alfa", {person("20010101"), person("20010701", '2')}, {});
  const yearinfo& y01 = *yearfor(1);
  writebytes(joinpath(shortcard, "karton.dat"), bytes(y01.kartonsize - 10, 'x'));  // ends inside its first record
  // A wage record with a code that is no number.
  std::vector<wagerecord> bad = months(3, "20030101", 1, 1, {{1, 20}});
  bad[0].freeentry(0, "1x3", 100);
  a.company(3, "kartonhiba", {person("20030101")}, bad);
  auto before = snapshot(a.t.path());
  earningssummary s = a.summary();
  EXPECT_EQ(snapshot(a.t.path()), before);
  std::vector<std::string> rows;
  for (const auto& e : s.entries)
    rows.push_back(std::to_string(e.year) + " " + e.companyfolder + " " + e.bdatum + " " +
                   std::to_string(static_cast<int>(e.status)));
  EXPECT_EQ(rows, (std::vector<std::string>{"1998 jo 1998.01.01 0", "2001 alfa 2001.01.01 2", "2001 alfa 2001.07.01 2",
                                            "2003 kartonhiba 2003.01.01 2"}));
  ASSERT_EQ(s.entries[1].problems.size(), 1u);
  EXPECT_EQ(s.entries[1].problems[0].detail,
            "A fájl rövidebb a vártnál: " + systempath("ber01/alfa/karton.dat") + " (Read past end of file)");
  EXPECT_EQ(s.entries[1].problems[0].text, "a bérkarton (karton.dat) rövidebb a vártnál");
  EXPECT_EQ(s.entries[1].items, figures(none, none, none, none, none, none));
  EXPECT_FALSE(s.entries[1].jogvnev1.empty());       // the record's data stand on the row
  EXPECT_EQ(s.entries[1].adoszam, "12345678-2-13");  // mber.par could be read
  ASSERT_EQ(s.entries[3].problems.size(), 1u);
  EXPECT_EQ(s.entries[3].problems[0].detail, "Hibás szám az archívumban: " + systempath("ber03/kartonhiba/karton.dat") +
                                                 " ('1x3' is not a valid integer value)");
  EXPECT_EQ(s.entries[3].problems[0].text, "a bérkarton (karton.dat) hibás számot tartalmaz");
  EXPECT_TRUE(s.partial());
  ASSERT_EQ(s.skipped.size(), 1u);
  EXPECT_EQ(s.skipped[0].folder, joinpath("ber99", "rossz"));
  EXPECT_EQ(s.skipped[0].message,
            "A fájl rövidebb a vártnál: " + systempath("ber99/rossz/dt.dat") + " (Read past end of file)");

  // The text form marks the rows with the reason in Hungarian words; the
  // original text goes to standard error, and the status says the summary
  // was written from what could be read.
  commandresult r = cli("summary '" + a.t.path() + "' --azon " + azon);
  ASSERT_EQ(r.status, 4) << r.out;
  std::vector<std::string> lines = splitlines(r.out);
  auto line = [&](const std::string& start) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return it == lines.end() ? std::string() : *it;
  };
  std::string marked = line("2001  Kalibra Bt.");
  EXPECT_NE(marked.find("2001.01.01"), std::string::npos) << r.out;
  std::string mark = "nem olvasható: a bérkarton (karton.dat) rövidebb a vártnál";
  EXPECT_EQ(marked.substr(marked.size() - mark.size()), mark) << r.out;
  // The year's total names what is not in it, as the grand total does.
  size_t total = r.out.find("\n2001  Összesen\n      Nem tartalmazza, mert nem olvasható: 2001 – Kalibra Bt.\n");
  EXPECT_NE(total, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      Mindösszesen"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Nem tartalmazza, mert nem olvasható: 2001 – Kalibra Bt.; 2003 – Kalibra Bt.; " +
                       systempath("ber99/rossz") + " (könyvtár)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("2001 – Kalibra Bt.: A fájl rövidebb a vártnál: " + systempath("ber01/alfa/karton.dat") +
                       " (Read past end of file)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nA dokumentum elkészült, de a személy adatainak egy része nem olvasható.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("Kihagyott könyvtárak:\n" + systempath("ber99/rossz") + ": a törzsfájl (dt.dat) rövidebb a vártnál\n"),
      std::string::npos)
      << r.out;
  auto json = jsonof(cli("summary '" + a.t.path() + "' --azon " + azon + " --json").out);
  ASSERT_EQ(json["employments"].size(), 4u);
  EXPECT_EQ(json["employments"][1]["status"], "unreadable");
  EXPECT_EQ(json["employments"][1]["reason"], mark);
  EXPECT_EQ(json["employments"][1]["detail"], s.entries[1].problems[0].detail);
  EXPECT_TRUE(json["employments"][1]["items"]["Bruttó"].is_null());
  EXPECT_EQ(json["missing"].size(), 3u);
  ASSERT_EQ(json["skipped"].size(), 1u);
  EXPECT_EQ(json["skipped"][0]["folder"], systempath("ber99/rossz"));
  EXPECT_EQ(json["skipped"][0]["reason"], "a törzsfájl (dt.dat) rövidebb a vártnál");

  // The document marks the rows in Hungarian words, and lists the skipped
  // folder; no original text of the failures stands on it.
  std::unique_ptr<tpdflist> d = layoutsummary(s);
  std::string text;
  for (const auto& p : d->pages())
    for (const auto& op : p.ops)
      if (auto t = std::get_if<textrun>(&op)) text += t->text + " ";
  EXPECT_NE(text.find(mark), std::string::npos) << text;
  EXPECT_NE(
      text.find("Kihagyott könyvtárak: " + systempath("ber99/rossz") + ": a törzsfájl (dt.dat) rövidebb a vártnál"),
      std::string::npos)
      << text;
  for (const char* original : {"Read past end of file", "is not a valid integer", "A fájl rövidebb"})
    EXPECT_EQ(text.find(original), std::string::npos) << original;
}

// A year whose wage card file is cut short keeps everything else that can
// be read: the employer's name and tax number, the employment rows with
// their periods, the absences; its rows say in Hungarian words what could
// not be read, and the totals name it. The summary is written, with status 4.
TEST(summary, damagedYearKeepsWhatCanBeRead) {
  archive a;
  std::string damaged = a.company(
      1, "alfa", {person("20010101"), person("20010701", '2')},
      months(1, "20010101", 1, 6, {{1, 20}, {13, 1000}}) + months(1, "20010701", 7, 12, {{1, 20}, {13, 500}}, '2'));
  writeabsences(joinpath(damaged, "kinap.dat"), *yearfor(1), {{azon, "11", "20010305", "20010309"}});
  writebytes(joinpath(damaged, "karton.dat"), bytes(10, 'x'));
  a.company(2, "alfa", {person("20020101")}, months(2, "20020101", 1, 12, {{1, 20}, {13, 1000}}));
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 3u);
  for (size_t i : {0, 1}) {
    const summaryentry& e = s.entries[i];
    EXPECT_EQ(e.status, entrystatus::unreadable);
    EXPECT_EQ(e.companyname, "Kalibra Bt.");
    EXPECT_EQ(e.adoszam, "12345678-2-13");
    EXPECT_EQ(entrymark(e), "nem olvasható: a bérkarton (karton.dat) rövidebb a vártnál");
    EXPECT_TRUE(e.calendardays.has_value());
  }
  ASSERT_EQ(s.absences.size(), 1u);
  EXPECT_EQ(s.absences[0].year, 2001);
  EXPECT_EQ(s.absences[0].days, 5);
  EXPECT_TRUE(s.absencegaps.empty());
  EXPECT_EQ(s.missing, (std::vector<std::string>{"2001 – Kalibra Bt."}));
  EXPECT_EQ(s.years[0].missing, s.missing);
  EXPECT_EQ(s.total.exact[summaryfigure("Bruttó")], 12000);
  EXPECT_TRUE(s.partial());

  commandresult r = cli("summary '" + a.t.path() + "' --azon " + azon + " --output " + a.t / "o.pdf");
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find(partlyread), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2001 – Kalibra Bt.: A fájl rövidebb a vártnál: " + systempath("ber01/alfa/karton.dat") +
                       " (Read past end of file)"),
            std::string::npos)
      << r.out;
  std::unique_ptr<tpdflist> d = layoutsummary(s);
  std::vector<std::string> texts;
  for (const auto& p : d->pages())
    for (const auto& op : p.ops)
      if (auto t = std::get_if<textrun>(&op)) texts.push_back(t->text);
  auto grand = std::find(texts.begin(), texts.end(), "Mindösszesen");
  ASSERT_NE(grand, texts.end());
  EXPECT_NE(std::find(grand, texts.end(), "Nem tartalmazza, mert nem olvasható: 2001 – Kalibra Bt."), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "12345678-2-13"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "2001.03.05"), texts.end());
  for (const std::string& t : texts) EXPECT_EQ(t.find("Read past end"), std::string::npos) << t;
}

// The absence file of a year cut short: the figures stay and are in the
// totals; the rows and the absence list say that the absences could not be read.
TEST(summary, damagedAbsenceFile) {
  archive a;
  std::string folder = a.company(1, "alfa", {person("20010101")}, months(1, "20010101", 1, 12, {{1, 20}, {13, 1000}}));
  writebytes(joinpath(folder, "kinap.dat"), bytes(10, 'x'));
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].status, entrystatus::ok);
  EXPECT_EQ(entrynote(s.entries[0]), "nem olvasható: a távollétfájl (kinap.dat) rövidebb a vártnál");
  EXPECT_TRUE(s.missing.empty());
  EXPECT_EQ(s.total.exact[summaryfigure("Bruttó")], 12000);
  ASSERT_EQ(s.absencegaps.size(), 1u);
  EXPECT_EQ(s.absencegaps[0].first, "2001 – Kalibra Bt.");
  commandresult r = cli("summary '" + a.t.path() + "' --azon " + azon);
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("Távollétek:\n2001 – Kalibra Bt. távollétei nem olvashatók: a távollétfájl (kinap.dat) rövidebb "
                       "a vártnál\n"),
            std::string::npos)
      << r.out;
}

// What a pension office asks of the person and the issuer: the MNYP
// membership the records give, the TAJ number and tax identifier the clerk
// gives (or a line to fill in by hand), who issues it and why; in the text
// form, JSON and the document alike.
TEST(summary, personAndIssuerForThePensionOffice) {
  archive a;
  employee p98 = person("19980101"), p99 = person("19990101");
  p98.mnypstart = p99.mnypstart = "19980101";
  p99.mnypend = "19991231";
  a.company(98, "alfa", {p98}, months(98, "19980101", 1, 2, {{1, 20}, {13, 1000}}));
  a.company(99, "alfa", {p99}, months(99, "19990101", 1, 2, {{1, 20}, {13, 1000}}));
  earningssummary s = a.summary();
  // One membership: the 1999 record gives its end.
  EXPECT_EQ(s.person.mnyp, (std::vector<mnypmembership>{{"1998.01.01", "1999.12.31"}}));
  std::string args = "summary '" + a.t.path() + "' --azon " + azon +
                     " --taj 123456788 --organisation 'Példa Levéltár' --organisation-seat Pécs"
                     " --issuer 'Kovácsné Szabó Erzsébet' --issuer-position levéltáros --place Pécs"
                     " --purpose 'nyugellátás megállapításához'";
  commandresult text = cli(args);
  ASSERT_EQ(text.status, 0) << text.out;
  for (const std::string& line :
       {std::string("TAJ szám: 123 456 788"), std::string("Adóazonosító jel: ______________________"),
        std::string("MNYP-tagság: 1998.01.01 – 1999.12.31"),
        std::string("Az adatok a(z) Példa Levéltár által őrzött, 1992–2005. évi bérnyilvántartásból származnak."),
        std::string("A kiállítás célja: nyugellátás megállapításához"),
        std::string("Kiállító szervezet: Példa Levéltár, Pécs"), "Kelt: Pécs, " + today() + ".",
        std::string("Kiállította: Kovácsné Szabó Erzsébet"), std::string("levéltáros")})
    EXPECT_NE(text.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text.out;

  auto json = jsonof(cli(args + " --json").out);
  EXPECT_EQ(json["taj"], "123 456 788");
  EXPECT_EQ(json["adoazon"], "");
  ASSERT_EQ(json["mnyp"].size(), 1u);
  EXPECT_EQ(json["mnyp"][0]["from"], "1998.01.01");
  EXPECT_EQ(json["mnyp"][0]["to"], "1999.12.31");
  EXPECT_EQ(json["issuer"]["organisation"], "Példa Levéltár");
  EXPECT_EQ(json["issuer"]["position"], "levéltáros");
  EXPECT_EQ(json["issuer"]["purpose"], "nyugellátás megállapításához");
  EXPECT_EQ(json["issuer"]["date"], today());

  // In the document: a line to fill in by hand in the frame of each value
  // the archive does not hold and the clerk did not give.
  std::unique_ptr<tpdflist> d = layoutsummary(s);
  const pdfpage& first = d->pages()[0];
  std::vector<float> baselines;  // of the labels whose value is empty
  for (const drawop& op : first.ops)
    if (auto t = std::get_if<textrun>(&op); t && (t->text == "TAJ szám" || t->text == "Adóazonosító jel"))
      baselines.push_back(t->y);
  ASSERT_EQ(baselines.size(), 2u);
  for (float y : baselines)
    EXPECT_TRUE(std::any_of(first.ops.begin(), first.ops.end(), [&](const drawop& op) {
      auto r = std::get_if<rule>(&op);
      return r && std::abs(r->y1 - y) < 0.01f && r->x2 - r->x1 > 40;
    })) << y;
}

TEST(summary, progressRunsToTheEndAndCancelStops) {
  archive a;
  a.company(98, "alfa", {person("19980101")}, months(98, "19980101", 1, 2, {{1, 20}}));
  a.company(98, "beta", {person("19900101", '1', "Tóth Éva", other)}, {});
  a.company(99, "alfa", {person("19990101")}, months(99, "19990101", 1, 2, {{1, 20}}));
  std::vector<std::pair<int, int>> calls;
  workcallbacks callbacks;
  callbacks.progress = [&](int done, int total) { calls.emplace_back(done, total); };
  earningssummary s = a.summary(callbacks);
  EXPECT_EQ(s.entries.size(), 2u);
  EXPECT_FALSE(s.cancelled);
  ASSERT_FALSE(calls.empty());
  // Three companies walked, then the two that employ the person loaded.
  EXPECT_EQ(calls.back(), std::make_pair(5, 5));
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);

  std::atomic<bool> cancel{true};
  callbacks.cancel = &cancel;
  s = a.summary(callbacks);
  EXPECT_TRUE(s.cancelled);
}

// An employment whose card files hold nothing for it is a row marked "nincs
// béradat" with empty cells, not a shorter career.
TEST(summary, employedWithoutWageRecords) {
  archive a;
  a.company(98, "alfa", {person("19980101", '1', "Kiss Anna"), person("19980601")},
            months(98, "19980601", 6, 7, {{1, 20}, {13, 1000}}));
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_EQ(s.entries[0].bdatum, "1998.01.01");
  EXPECT_EQ(s.entries[0].status, entrystatus::nowagerecords);
  EXPECT_EQ(s.entries[0].items, figures(none, none, none, none, none, none));
  EXPECT_EQ(s.entries[0].allomanycsoport, s.entries[0].jogvnev1);
  EXPECT_FALSE(s.entries[0].allomanycsoport.empty());
  EXPECT_EQ(s.entries[1].status, entrystatus::ok);
  EXPECT_EQ(s.years[0].sums.exact[2], 2000);
  EXPECT_EQ(s.person.nev, "Kiss Anna");  // the first employment record's

  commandresult r = cli("summary '" + a.t.path() + "' --azon " + azon);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines = splitlines(r.out);
  auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("1998  ", 0) == 0; });
  ASSERT_NE(row, lines.end()) << r.out;
  EXPECT_EQ(row->substr(row->size() - std::string("nincs béradat").size()), "nincs béradat");
  auto json = jsonof(cli("summary '" + a.t.path() + "' --azon " + azon + " --json").out);
  EXPECT_EQ(json["employments"][0]["status"], "no_wage_records");
  EXPECT_EQ(json["employments"][0]["reason"], "");
  for (auto& v : json["employments"][0]["items"]) EXPECT_TRUE(v.is_null());
  EXPECT_EQ(json["employments"][1]["status"], "ok");

  std::unique_ptr<tpdflist> d = layoutsummary(s);
  std::vector<std::string> texts;
  for (const auto& p : d->pages())
    for (const auto& op : p.ops)
      if (auto t = std::get_if<textrun>(&op)) texts.push_back(t->text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "nincs béradat"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Kiss Anna kereseti összesítője"), texts.end());
}

// A year's total is the sum of the figures printed above it, which may differ
// from the rounded exact sum: 1,4 + 1,4 prints 1 + 1 = 2, not 3; 0,5 and
// 2,5 round to even (0 + 2 = 2, not 3). JSON keeps the exact values and sums.
TEST(summary, printedTotalsAddThePrintedFigures) {
  archive a;
  a.company(
      98, "alfa", {person("19980101"), person("19980701", '2')},
      months(98, "19980101", 1, 1, {{13, 1.4}, {37, 0.5}}) + months(98, "19980701", 7, 7, {{13, 1.4}, {37, 2.5}}, '2'));
  earningssummary s = a.summary();
  ASSERT_EQ(s.years.size(), 1u);
  EXPECT_NEAR(*s.years[0].sums.exact[2], 2.8, 1e-9);
  EXPECT_EQ(*s.years[0].sums.printed[2], 2);
  EXPECT_NEAR(*s.years[0].sums.exact[3], 3.0, 1e-9);
  EXPECT_EQ(*s.years[0].sums.printed[3], 2);
  std::vector<std::string> lines = splitlines(cli("summary '" + a.t.path() + "' --azon " + azon).out);
  auto total =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("1998  Összesen", 0) == 0; });
  ASSERT_NE(total, lines.end());
  std::istringstream cells(*total);
  std::vector<std::string> words;
  for (std::string w; cells >> w;) words.push_back(w);
  EXPECT_EQ(words, (std::vector<std::string>{"1998", "Összesen", "2", "2"}));
  auto json = nlohmann::ordered_json::parse(cli("summary '" + a.t.path() + "' --azon " + azon + " --json").out);
  EXPECT_EQ(json["years"][0]["items"]["Bruttó"], 2.8);
  EXPECT_EQ(json["total"]["Fiz.TB alap"], 3.0);
  EXPECT_TRUE(json["total"]["Bérezett nap"].is_null());
}

TEST(summary, periodOfTheYear) {
  struct testcase {
    int year;
    const char* entry;
    const char* exit;
    const char* from;  // empty: the employment covers none of the year
    const char* to;
  };
  const testcase cases[] = {
      {1998, "1995.03.01", "    .  .  ", "1998.01.01", "1998.12.31"},  // began before, no exit
      {1998, "1995.03.01", "", "1998.01.01", "1998.12.31"},
      {1998, "1995.03.01", "1999.06.30", "1998.01.01", "1998.12.31"},  // a later exit
      {1998, "1995.03.01", "1998.06.30", "1998.01.01", "1998.06.30"},
      {1998, "1998.03.15", "    .  .  ", "1998.03.15", "1998.12.31"},
      {1998, "1998.03.15", "1998.03.15", "1998.03.15", "1998.03.15"},
      {2001, "1999.01.01", "2000.06.30", "", ""},  // an archived employment of earlier years
      {2001, "2002.01.01", "", "", ""},
      {2001, "    .  .  ", "2001.05.31", "2001.01.01", "2001.05.31"},
      {2001, "2001.13.xx", "", "", ""},  // a date that cannot be read
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " " + c.entry + " " + c.exit);
    auto p = periodofyear(c.year, c.entry, c.exit);
    if (*c.from == '\0') {
      EXPECT_FALSE(p.has_value());
    } else {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(p->first, c.from);
      EXPECT_EQ(p->second, c.to);
    }
  }
  // On the rows: an employment of 1995 without exit, seen in 1998.
  archive a;
  a.company(98, "alfa", {person("19950301")}, months(98, "19950301", 1, 1, {{1, 20}}));
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].periodfrom, "1998.01.01");
  EXPECT_EQ(s.entries[0].periodto, "1998.12.31");
}

// A company without a name or tax number is marked so, its folder's name
// beside it, so that the folder is not taken for the employer; a very long
// name is printed whole, in as many lines as it needs, in the document and
// in the text form, whose lines stay within 160 characters.
TEST(summary, companyNamesEmptyAndVeryLong) {
  archive a;
  std::string longname;
  for (int i = 0; i < 12; ++i) longname += "Hosszúnevű Kereskedelmi és Szolgáltató ";
  longname += "Bt.";
  a.company(98, "nevtelen", {person("19980101")}, months(98, "19980101", 1, 1, {{1, 20}, {13, 1000}}), "");
  a.company(99, "hosszu", {person("19990101")}, months(99, "19990101", 1, 1, {{1, 20}, {13, 1000}}), longname);
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_EQ(s.entries[0].companyname, "");

  commandresult r = cli("summary '" + a.t.path() + "' --azon " + azon);
  ASSERT_EQ(r.status, 0) << r.out;
  for (const std::string& l : splitlines(r.out)) {
    EXPECT_LE(std::count_if(l.begin(), l.end(), [](char ch) { return !continuationbyte(ch); }), 160) << l;
  }
  EXPECT_NE(r.out.find("1998  a cég neve nincs az"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("könyvtár: nevtelen"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1999  Hosszúnevű Kereskedelmi"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("…"), std::string::npos) << r.out;
  // Every word of the long name is printed.
  size_t words = 0;
  for (size_t at = r.out.find("Szolgáltató"); at != std::string::npos; at = r.out.find("Szolgáltató", at + 1)) ++words;
  EXPECT_EQ(words, 12u) << r.out;

  std::unique_ptr<tpdflist> d = layoutsummary(s);
  std::string text;
  std::vector<float> lefts;
  size_t pieces = 0;
  for (const auto& p : d->pages())
    for (const auto& op : p.ops)
      if (auto t = std::get_if<textrun>(&op)) {
        text += t->text + "\n";
        if (t->text.rfind("Hosszúnevű", 0) == 0 || t->text.rfind("Kereskedelmi", 0) == 0) lefts.push_back(t->x);
        if (t->text.find("Szolgáltató") != std::string::npos) ++pieces;
      }
  EXPECT_NE(text.find("\nkönyvtár: nevtelen\n"), std::string::npos) << text;
  EXPECT_NE(text.find("a cég neve nincs az"), std::string::npos) << text;
  EXPECT_EQ(text.find("…"), std::string::npos) << text;
  EXPECT_NE(text.find("Bt.\n"), std::string::npos) << text;  // the long name's end
  EXPECT_GE(pieces, 3u) << text;
  // Several lines of the long name, each starting at the column's left.
  ASSERT_GE(lefts.size(), 2u) << text;
  for (float x : lefts) EXPECT_FLOAT_EQ(x, lefts[0]);
}

// Figures so wide that the text columns are left little room, with a short
// company name beside long staff group and employment type labels: every
// text still lies on its page (at a smaller size, or landscape).
TEST(summary, wideFiguresKeepEveryTextOnThePage) {
  for (const std::string& company : {std::string("K"), std::string(300, 'W')}) {
    SCOPED_TRACE(company.size());
    earningssummary s;
    s.person.azon = azon;
    s.person.nev = "Kovács Anna";
    s.found = true;
    for (int year : {1998, 1999}) {
      summaryentry e;
      e.year = year;
      e.companyname = company;
      e.allomanycsoport = std::string(60, 'A');
      e.jogvnev2 = std::string(60, 'T');
      e.bdatum = "1998.01.01";
      for (auto& v : e.items) v = 9.9e10;
      s.entries.push_back(e);
      s.years.push_back({year, 1, {e.items, e.items}});
    }
    s.total = {s.entries[0].items, s.entries[0].items};
    issuerblock issuer;
    issuer.name = std::string(200, 'N');
    issuer.place = std::string(100, 'P');
    issuer.organisation = std::string(300, 'O');
    std::unique_ptr<tpdflist> d = layoutsummary(s, issuer);
    for (const pdfpage& p : d->pages()) {
      float width = p.orientation == 1 ? 297 : 210, height = p.orientation == 1 ? 210 : 297;
      for (const drawop& op : p.ops)
        if (auto t = std::get_if<textrun>(&op)) {
          float right = t->x + d->measure(t->text, t->font, t->size).width;
          EXPECT_TRUE(t->x >= 0 && right <= width + 0.01f && t->y >= 0 && t->y <= height)
              << t->text << " " << t->x << ".." << right << " of " << width;
        }
    }
  }
}

// The issuer's block from the settings file, or from the options, which win.
TEST(summary, issuerBlockFromTheSettingsFileAndTheOptions) {
  archive a;
  a.company(98, "alfa", {person("19980101")}, months(98, "19980101", 1, 1, {{1, 20}, {13, 1000}}));
  tempfolder root;
  writetext(joinpath(root.path(), "Params/Veltor/veltor.par"),
            "[egyéb]\nkulcs=érték\n[exepar]\nbér könyvtár=/x\nkiállító=Szabó Éva\nkiállítás helye=Pécs\n");
  std::string before = readfile(joinpath(root.path(), "Params/Veltor/veltor.par"));
  auto run = [&](const std::string& args) {
    return capture("DOSBER_ROOT='" + root.path() + "' DOSBER_NO_VIEWER=1 " + std::string(DOSBER_CLI) + " summary '" +
                   a.t.path() + "' --azon " + azon + args);
  };
  commandresult text = run("");
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("\nKelt: Pécs, " + today() + ".\nKiállította: Szabó Éva\n"), std::string::npos) << text.out;
  std::string pdf = a.t / "o.pdf";
  ASSERT_EQ(run(" --output " + pdf).status, 0);
  std::string extracted = pdftools() ? shell("pdftotext -layout " + pdf + " -") : "";
  for (const std::string& s :
       {"Kelt: Pécs, " + today() + ".", std::string("Kiállította: Szabó Éva"), std::string("P.H.")})
    if (pdftools()) {
      EXPECT_NE(extracted.find(s), std::string::npos) << s << "\n" << extracted;
    }
  text = run(" --issuer 'Kiss Béla' --place Győr");
  EXPECT_NE(text.out.find("\nKelt: Győr, " + today() + ".\nKiállította: Kiss Béla\n"), std::string::npos) << text.out;
  // The settings file is only read (the register's last entry aside, kept
  // in a section of its own after the others).
  EXPECT_EQ(readfile(joinpath(root.path(), "Params/Veltor/veltor.par")).substr(0, before.size()), before);
  // Without either: no block.
  EXPECT_EQ(cli("summary '" + a.t.path() + "' --azon " + azon).out.find("Kelt:"), std::string::npos);
}

TEST(summary, commandLineForms) {
  DOSBER_NEEDS_PDFTOOLS();
  archive a;
  a.company(98, "alfa", {person("19980101"), person("19980701", '2')},
            months(98, "19980101", 1, 6, {{1, 20}, {13, 123456}}) +
                months(98, "19980701", 7, 12, {{1, 21}, {13, 1000}}, '2'));
  writeabsences(joinpath(a.t.path(), systempath("ber98/alfa/kinap.dat")), *yearfor(98),
                {{azon, "11", "19980310", "19980312"},
                 {azon, "11", "19980105", "19980106"},
                 {other, "11", "19980101", "19980102"}});
  std::string folder = "'" + a.t.path() + "'";
  auto json = nlohmann::ordered_json::parse(cli("summary " + folder + " --azon " + azon + " --json").out);
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"azon", "nev", "szulido", "szulhely", "anyanev", "lanynev", "taj",
                                            "adoazon", "mnyp", "employments", "years", "total", "missing", "absences",
                                            "absence_gaps", "skipped", "issuer"}));
  EXPECT_EQ(json["szulhely"], "Budapest");
  ASSERT_EQ(json["employments"].size(), 2u);
  auto& e = json["employments"][0];
  keys.clear();
  for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"year", "year_folder", "company_folder", "company_name", "adoszam",
                                            "jvkezd", "allomanycsoport", "bdatum", "kdatum", "jogvnev1", "jogvnev2",
                                            "period_from", "period_to", "calendar_days", "hours_per_day", "status",
                                            "reason", "detail", "items"}));
  EXPECT_TRUE(e["year"].is_number_integer());
  EXPECT_EQ(e["year"], 1998);
  EXPECT_EQ(e["adoszam"], "12345678-2-13");
  EXPECT_EQ(e["period_from"], "1998.01.01");
  EXPECT_EQ(e["period_to"], "1998.12.31");
  EXPECT_EQ(e["calendar_days"], 365);
  EXPECT_EQ(e["hours_per_day"], 8);
  EXPECT_EQ(e["status"], "ok");
  EXPECT_EQ(e["items"]["Bruttó"], 740736.0);
  EXPECT_TRUE(e["items"]["Nyugdíj jár."].is_null());
  EXPECT_EQ(e["items"].size(), 6u);
  // The two employments run at the same time from July: their days are not added up.
  EXPECT_TRUE(json["years"][0]["items"]["Bérezett nap"].is_null());
  EXPECT_TRUE(json["years"][0]["calendar_days"].is_null());
  EXPECT_EQ(json["total"]["Bruttó"], 746736.0);
  EXPECT_TRUE(json["total"]["Fiz.TB alap"].is_null());
  EXPECT_TRUE(json["total"]["Bérezett nap"].is_null());
  ASSERT_EQ(json["absences"].size(), 1u);
  EXPECT_EQ(json["absences"][0]["year"], 1998);
  ASSERT_EQ(json["absences"][0]["periods"].size(), 2u);
  EXPECT_EQ(json["absences"][0]["periods"][0]["tol"], "1998.01.05");
  EXPECT_EQ(json["absences"][0]["periods"][0]["days"], 2);
  EXPECT_EQ(json["absences"][0]["periods"][1]["ig"], "1998.03.12");
  EXPECT_EQ(json["absences"][0]["periods"][1]["days"], 3);
  ASSERT_EQ(json["absences"][0]["totals"].size(), 1u);
  EXPECT_EQ(json["absences"][0]["totals"][0]["days"], 5);
  EXPECT_TRUE(json["issuer"].is_null());
  EXPECT_EQ(json["taj"], "");
  // find gives the year as a number too.
  auto found = nlohmann::ordered_json::parse(cli("find " + folder + " --name kovács --json").out);
  EXPECT_EQ(found["employments"][0]["year"], 1998);

  commandresult text = cli("summary " + folder + " --azon " + azon + " --taj '123 456 788'");
  ASSERT_EQ(text.status, 0) << text.out;
  std::vector<std::string> lines = splitlines(text.out);
  // The person, a blank line, the two lines of the header, two entries of
  // two lines with their details, the year's total, the grand total, then
  // the absences.
  ASSERT_GE(lines.size(), 8u + 1 + 2 + 6 + 2);
  EXPECT_EQ(lines[0], "Név: Kovács Anna");
  EXPECT_EQ(lines[1], "Születési név: ______________________");  // to be filled in by hand
  EXPECT_EQ(lines[2], "Születés helye: Budapest");
  EXPECT_EQ(lines[5], "Azonosító (archívum): " + std::string(azon));
  EXPECT_EQ(lines[6], "TAJ szám: 123 456 788");
  EXPECT_EQ(lines[7], "Adóazonosító jel: ______________________");
  EXPECT_EQ(lines[9].rfind("Év    Munkáltató", 0), 0u) << text.out;
  EXPECT_EQ(lines[10].rfind("      adószáma", 0), 0u) << text.out;
  EXPECT_EQ(lines[11].rfind("1998  Kalibra Bt.", 0), 0u) << text.out;
  EXPECT_EQ(lines[12].rfind("      12345678-2-13", 0), 0u) << text.out;
  EXPECT_EQ(lines[13], "      Időszak az évben: 1998.01.01–1998.12.31; Foglalkoztatás típusa: " +
                           e["jogvnev2"].get<std::string>() + "; Napi munkaidő: 8 óra");
  EXPECT_EQ(lines[17].rfind("1998  Összesen  ", 0), 0u) << text.out;
  EXPECT_EQ(lines[18].rfind("      Mindösszesen", 0), 0u) << text.out;
  // Figures end where their caption ends (counted in characters), each
  // under its own.
  auto column = [](const std::string& line, const std::string& text) {
    std::string_view before(line.data(), line.find(text) + text.size());
    return std::count_if(before.begin(), before.end(), [](char ch) { return !continuationbyte(ch); });
  };
  EXPECT_EQ(column(lines[11], "740.736"), column(lines[9], "Bruttó"));
  EXPECT_EQ(column(lines[17], "746.736"), column(lines[9], "Bruttó"));
  EXPECT_EQ(column(lines[11], "365"), column(lines[10], "nap"));  // Naptári nap
  EXPECT_NE(text.out.find("Távollétek:\n1998  Kalibra Bt.  11 "), std::string::npos) << text.out;

  commandresult pdf = cli("summary " + folder + " --azon " + azon + " --output " + a.t / "out/osszesito.pdf");
  ASSERT_EQ(pdf.status, 0) << pdf.out;
  std::string extracted = shell("pdftotext -layout " + a.t / "out/osszesito.pdf -");
  for (const char* s :
       {"Kovács Anna kereseti összesítője", "A foglalkoztatott személy adatai", "Készült: ", "1/1.oldal", "Összesen",
        "746.736", "Mindösszesen", "Távollétek", "1998.03.10", "12345678-2-13", "Levont", "nyugdíjjárulék"})
    EXPECT_NE(extracted.find(s), std::string::npos) << s;

  commandresult unknown = cli("summary " + folder + " --azon 19999999999");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.out.find("Nincs ilyen azonosító: 19999999999"), std::string::npos);
  commandresult shortid = cli("summary " + folder + " --azon 1999");
  EXPECT_EQ(shortid.status, 2);
  EXPECT_EQ(shortid.out, "Nem azonosító (az azonosító 11 karakter): \"1999\"\n");
  EXPECT_EQ(cli("summary " + folder).status, 2);
  EXPECT_EQ(cli("summary " + folder + " --azon " + azon + " --json --output x.pdf").status, 2);
}

TEST(summary, everyValueIsTheCardsTotalOfThatRow) {
  DOSBER_NEEDS_PDFTOOLS();
  // A sample person with two employments in every year of one company.
  std::string id = "16101052202";
  std::string command = std::string("summary ") + DOSBER_SAMPLE + " --azon " + id + " --json";
  auto json = jsonof(cli(command).out);
  auto& entries = json["employments"];
  ASSERT_EQ(entries.size(), 28u);
  EXPECT_EQ(entries[0]["year"], 1992);
  EXPECT_EQ(entries[27]["year"], 2005);
  tempfolder t;
  std::string card, cardof;
  for (auto& e : entries) {
    std::string folder = std::string(DOSBER_SAMPLE) + "/" + e["year_folder"].get<std::string>() + "/" +
                         e["company_folder"].get<std::string>();
    if (folder != cardof) {
      ASSERT_EQ(cli("card " + folder + " --azon " + id + " --output " + t / "karton.pdf", t / "root").status, 0);
      card = shell("pdftotext -layout " + t / "karton.pdf -");
      cardof = folder;
    }
    // The pages of this employment's grid.
    std::string pages;
    std::istringstream in(card);
    for (std::string page; std::getline(in, page, '\f');)
      if (page.find("Jogviszony kezdete: " + e["jvkezd"].get<std::string>()) != std::string::npos) pages += page;
    ASSERT_FALSE(pages.empty()) << folder << " " << e["jvkezd"];
    for (auto it = e["items"].begin(); it != e["items"].end(); ++it) {
      SCOPED_TRACE(folder + " " + e["jvkezd"].get<std::string>() + " " + it.key());
      std::string total;
      for (const std::string& line : splitlines(pages)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, it.key().size(), it.key()) != 0) continue;
        if (line.compare(start + it.key().size(), 1, " ") != 0) continue;
        total = line.substr(line.find_last_of(' ') + 1);
      }
      // The sample pays every month: these rows are on every card.
      if (it.key() == "Bérezett nap" || it.key() == "Bruttó") {
        EXPECT_FALSE(total.empty());
      }
      // A row the card does not print is null; any other is its ÖSSZ.
      if (it.value().is_null())
        EXPECT_TRUE(total.empty()) << total;
      else
        EXPECT_EQ(total, printed(it.value().get<double>()));
    }
  }
}

namespace {

// The text runs of a document, each with its page and right edge.
struct placedrun {
  int page;
  textrun run;
  float right;
};
std::vector<placedrun> placedruns(tpdflist& d) {
  std::vector<placedrun> out;
  for (size_t p = 0; p < d.pages().size(); ++p)
    for (const auto& op : d.pages()[p].ops)
      if (auto t = std::get_if<textrun>(&op))
        out.push_back({static_cast<int>(p), *t, t->x + d.measure(t->text, t->font, t->size).width});
  return out;
}

// No two texts of one line of a page overlap: no cell runs into the next.
void expectnooverlap(const std::vector<placedrun>& runs) {
  std::map<std::pair<int, float>, std::vector<const placedrun*>> lines;
  for (const placedrun& r : runs) lines[{r.page, r.run.y}].push_back(&r);
  for (auto& [at, line] : lines) {
    std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->run.x < b->run.x; });
    for (size_t i = 1; i < line.size(); ++i)
      EXPECT_LE(line[i - 1]->right, line[i]->run.x + 0.01f)
          << "page " << at.first << ": " << line[i - 1]->run.text << " | " << line[i]->run.text;
  }
}

}  // namespace

// Every caption of every page of the table stands whole in its column;
// each figure stands right-aligned under its own caption, each text at its
// caption's left, whole; no text of a line runs into the next. A column put
// in the wrong place, or a figure under another column's caption, fails.
TEST(summary, everyCellUnderItsOwnCaption) {
  archive a;
  std::vector<employee> people;
  for (int year : {92, 96, 98, 3}) {
    employee p = person(std::string(yearfor(year)->yeartext) + "0101");
    // A staff group the year does not name, and "Egyéb" (1996) as the type.
    employee q = person(std::string(yearfor(year)->yeartext) + "0701", '0');
    p.exit = std::string(yearfor(year)->yeartext) + "0630";
    q.employmenttype = '9';
    a.company(year, "ceg", {p, q},
              months(year, p.entry, 1, 6, {{1, 21}, {2, 20}, {13, 123456.7}, {37, 100000}, {42, 90000}, {30, 6000}}) +
                  months(year, q.entry, 7, 12, {{1, 10}, {13, 50000}, {30, 3000}}, '0'));
    writeabsences(joinpath(a.t.path(), systempath(std::string(yearfoldername(*yearfor(year))) + "/ceg/kinap.dat")),
                  *yearfor(year),
                  {{azon, yearfor(year)->kinap.kod.width == 1 ? "5" : "11",
                    std::string(yearfor(year)->yeartext) + "0310", std::string(yearfor(year)->yeartext) + "0315"}});
  }
  // A year whose wage card file is cut short: its rows keep their texts,
  // the mark stands in the card's columns.
  std::string damaged = a.company(1, "ceg", {person("20010101")}, months(1, "20010101", 1, 2, {{1, 20}}));
  writebytes(joinpath(damaged, "karton.dat"), bytes(10, 'x'));
  earningssummary s = a.summary();
  ASSERT_EQ(s.entries.size(), 9u);
  ASSERT_EQ(s.entries[6].year, 2001);
  ASSERT_EQ(s.entries[6].status, entrystatus::unreadable);
  issuerblock issuer;
  issuer.name = "Kovácsné Szabó Erzsébet";
  std::unique_ptr<tpdflist> d = layoutsummary(s, issuer);
  std::vector<placedrun> runs = placedruns(*d);
  expectnooverlap(runs);

  // The captions of each page that holds the table, each line whole.
  struct captionplace {
    float left, right;
  };
  std::map<int, std::vector<captionplace>> captions;  // by page, in column order
  for (int page = 0; page < d->pagecount(); ++page) {
    auto first = std::find_if(runs.begin(), runs.end(), [&](const placedrun& r) {
      return r.page == page && r.run.text == summarycolumns()[0].caption[0];
    });
    if (first == runs.end()) continue;
    float y1 = first->run.y, y2 = 1e9f;
    for (const placedrun& r : runs)
      if (r.page == page && r.run.y > y1 && r.run.text == summarycolumns()[1].caption[1]) y2 = std::min(y2, r.run.y);
    for (const summarycolumn& c : summarycolumns()) {
      std::vector<std::string> lines = captionlines(c);
      std::vector<const placedrun*> found;
      for (size_t k = 0; k < lines.size(); ++k) {
        // The lines of a caption share the column's edge: the right one of
        // a figure's, the left one of a text's.
        auto it = std::find_if(runs.begin(), runs.end(), [&](const placedrun& r) {
          if (r.page != page || r.run.text != lines[k] || r.run.y != (k == 0 ? y1 : y2)) return false;
          if (k == 0) return true;
          return std::abs(c.figure ? r.right - found[0]->right : r.run.x - found[0]->run.x) < 0.01f;
        });
        ASSERT_NE(it, runs.end()) << "page " << page << ": " << lines[k];
        found.push_back(&*it);
      }
      float left = found[0]->run.x, right = found[0]->right;
      for (const placedrun* r : found) left = std::min(left, r->run.x), right = std::max(right, r->right);
      captions[page].push_back({left, right});
    }
  }
  ASSERT_FALSE(captions.empty());

  // Each cell of each entry and total where its caption stands.
  auto expectat = [&](size_t col, const std::string& text, bool total) {
    if (text.empty()) return;
    const summarycolumn& c = summarycolumns()[col];
    bool placed = std::any_of(runs.begin(), runs.end(), [&](const placedrun& r) {
      if (r.run.text != text || !captions.count(r.page)) return false;
      const captionplace& at = captions.at(r.page)[col];
      if (total && r.run.font != ftip_dscb) return false;
      return c.figure ? std::abs(r.right - at.right) < 0.01f : std::abs(r.run.x - at.left) < 0.01f;
    });
    EXPECT_TRUE(placed) << captionline(c) << ": " << text;
  };
  size_t checked = 0;
  for (const summaryentry& e : s.entries) {
    std::vector<std::vector<std::string>> cells = entrycells(e);
    for (size_t col = 0; col < cells.size(); ++col)
      if (!summarycolumns()[col].wraps || summarycolumns()[col].labelstotals)
        for (const std::string& text : cells[col]) {
          if (summarycolumns()[col].labelstotals && text != cells[col].back()) continue;  // the tax number line
          expectat(col, text, false);
          ++checked;
        }
  }
  for (const summaryyear& y : s.years) {
    std::vector<std::vector<std::string>> cells = totalcells(std::to_string(y.year), totallabel, y.sums);
    for (size_t col = 0; col < cells.size(); ++col)
      if (summarycolumns()[col].figure)
        for (const std::string& text : cells[col]) expectat(col, text, true);
  }
  EXPECT_GT(checked, 8u * 10);
  size_t card = 0;
  while (summarycolumns()[card].cardfigure < 0) ++card;
  auto mark = std::find_if(runs.begin(), runs.end(),
                           [](const placedrun& r) { return r.run.text.rfind("nem olvasható: a bérkarton", 0) == 0; });
  ASSERT_NE(mark, runs.end());
  EXPECT_GT(mark->run.x, captions.at(mark->page)[card - 1].right);
  EXPECT_LT(mark->run.x, captions.at(mark->page)[card].right);
  // The employment type has its own place, also where the staff group is
  // empty: "Egyéb" stands under its caption (checked above), and no text
  // stands in the staff group's column on its row.
  auto other = std::find_if(s.entries.begin(), s.entries.end(), [](const summaryentry& e) {
    return e.jogvnev2 == "Egyéb" && e.allomanycsoport.empty() && e.jogvnev1.empty();
  });
  ASSERT_NE(other, s.entries.end());
  size_t group = 0;
  while (captionline(summarycolumns()[group]) != "Állománycsoport") ++group;
  auto egyeb = std::find_if(runs.begin(), runs.end(), [](const placedrun& r) { return r.run.text == "Egyéb"; });
  ASSERT_NE(egyeb, runs.end());
  EXPECT_FALSE(std::any_of(runs.begin(), runs.end(), [&](const placedrun& r) {
    return r.page == egyeb->page && r.run.y == egyeb->run.y &&
           std::abs(r.run.x - captions.at(r.page)[group].left) < 0.01f;
  }));

  // The absence list's captions, whole, on one line.
  auto code = std::find_if(runs.begin(), runs.end(), [](const placedrun& r) { return r.run.text == "Kód"; });
  ASSERT_NE(code, runs.end());
  for (const char* caption : {"Év", "Munkáltató", "Kód", "Megnevezés", "Naptól", "Napig", "Nap"})
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const placedrun& r) {
      return r.page == code->page && r.run.y == code->run.y && r.run.text == caption;
    })) << caption;
}

// The issuer's block never stands alone on a page: whatever the length of
// the table (and of the absence list after it), the last lines before the
// block go with it.
TEST(summary, issuerBlockNeverAlone) {
  issuerblock issuer;
  issuer.organisation = "Példa Levéltár";
  issuer.name = "Kovácsné Szabó Erzsébet";
  issuer.position = "levéltáros";
  issuer.place = "Pécs";
  issuer.purpose = "nyugellátás megállapításához";
  for (bool absences : {false, true})
    for (int n = 1; n <= 48; ++n) {
      SCOPED_TRACE(std::to_string(n) + (absences ? " with absences" : ""));
      earningssummary s;
      s.person.azon = azon;
      s.person.nev = "Kovács Anna";
      s.found = true;
      for (int k = 0; k < n; ++k) {
        summaryentry e;
        e.year = 1992 + k / 4;
        e.companyname = "Kalibra Bt.";
        e.adoszam = "12345678-2-13";
        e.bdatum = "1992.01.01";
        e.items = figures(21, 20, 100000, 100000, 90000, -6000);
        s.entries.push_back(e);
        if (s.years.empty() || s.years.back().year != e.year) s.years.push_back({e.year, 0, {}});
        ++s.years.back().entries;
      }
      if (absences)
        for (int k = 0; k < n / 2; ++k)
          s.absences.push_back({1992 + k / 4, "ceg", "Kalibra Bt.", "11", "Táppénz", "1992.03.01", "1992.03.05", 5});
      std::unique_ptr<tpdflist> d = layoutsummary(s, issuer);
      std::vector<placedrun> runs = placedruns(*d);
      auto statement = std::find_if(runs.begin(), runs.end(),
                                    [](const placedrun& r) { return r.run.text.rfind("Az adatok a(z)", 0) == 0; });
      ASSERT_NE(statement, runs.end());
      auto kelt =
          std::find_if(runs.begin(), runs.end(), [](const placedrun& r) { return r.run.text.rfind("Kelt:", 0) == 0; });
      auto signer = std::find_if(runs.begin(), runs.end(), [](const placedrun& r) {
        return r.run.text == "Kiállította: Kovácsné Szabó Erzsébet";
      });
      ASSERT_NE(signer, runs.end());
      EXPECT_EQ(kelt->page, statement->page);
      EXPECT_EQ(signer->page, statement->page);
      // Something of the document's body stands on the block's page before it.
      EXPECT_TRUE(std::any_of(runs.begin(), statement, [&](const placedrun& r) {
        return r.page == statement->page && (r.run.text == "Mindösszesen" || r.run.text == "5 nap" ||
                                             r.run.text == "100.000" || r.run.text == "Összesen");
      }));
      if (n == 48) {
        EXPECT_GT(d->pagecount(), 1);
      }
    }
}
