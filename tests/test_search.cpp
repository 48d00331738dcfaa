#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "archive/cp852.h"
#include "archive/search.h"
#include "base/platform.h"
#include "fixtures.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

employee person(const char* nev, const char* azon, const char* entry = "19950101", const char* born = "19560723") {
  employee e;
  e.nev = nev;
  e.azon = azon;
  e.entry = entry;
  e.birthdate = born;
  return e;
}

// Kiss Anna worked in 1995 at two companies and in 2001 (once archived);
// another Kiss Anna was born on another day; a 2003 company is broken.
struct archive {
  tempfolder t;
  archive() {
    const yearinfo &y95 = *yearfor(95), &y01 = *yearfor(1), &y03 = *yearfor(3);
    std::string a = makecompany(t.path(), y95, "Alfa"), b = makecompany(t.path(), y95, "beta");
    writeemployees(joinpath(a, "dt.dat"), y95,
                   {person("Kiss Anna", "25607231234"), person("Nagy Béla", "10101011111")});
    writeemployees(joinpath(b, "DT.DAT"), y95, {person("KISS ANNA", "25607231234", "19950601")});
    std::string c = makecompany(t.path(), y01, "Gamma");
    writeemployees(
        joinpath(c, "dt.dat"), y01,
        {person("Kiss Anna", "25607231234", "20010301"), person("Kiss Anna", "27001011234", "20010101", "19700101")});
    writeemployees(joinpath(c, "arcdt.dat"), y01, {person("Kiss Anna", "25607231234", "19990101")});
    std::string d = makecompany(t.path(), y03, "Delta");
    writebytes(joinpath(d, "dt.dat"), bytes(7, 'x'));
    std::string e = makecompany(t.path(), y03, "Epszilon");
    writeemployees(joinpath(e, "dt.dat"), y03, {person("Szekér Kissné", "25607231234", "20030101")});
  }
};

std::vector<std::string> lines(const searchresult& r) {
  std::vector<std::string> out;
  for (const auto& e : r.employments)
    out.push_back(e.year + " " + e.companyfolder + " " + e.nev + " " + e.bdatum + (e.archived ? " archived" : ""));
  return out;
}

}  // namespace

TEST(search, personInSeveralYearsAndCompanies) {
  archive a;
  searchresult r = findemployments(a.t.path(), {"kiss anna", "", ""});
  EXPECT_EQ(lines(r), (std::vector<std::string>{"1995 Alfa Kiss Anna 1995.01.01", "1995 beta KISS ANNA 1995.06.01",
                                                "2001 Gamma Kiss Anna 1999.01.01 archived",
                                                "2001 Gamma Kiss Anna 2001.03.01", "2001 Gamma Kiss Anna 2001.01.01"}));
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(r.skipped[0].folder, systempath("ber03/Delta"));
  // A Hungarian sentence, the file from the data folder, the original text.
  EXPECT_EQ(r.skipped[0].message,
            "A fájl rövidebb a vártnál: " + systempath("ber03/Delta/dt.dat") + " (Read past end of file)");
  const auto& first = r.employments[0];
  EXPECT_EQ(first.companyname, "Kalibra Bt.");
  EXPECT_EQ(first.szulido, "1956.07.23");
  EXPECT_EQ(first.jogvnev1, "Szellemi");
  EXPECT_EQ(first.jogvnev2, "Telj.mi.");
  EXPECT_EQ(first.yearfolder, "ber95");
}

// dt.dat and arcdt.dat are read each on its own: the one that cannot be
// read is told, with what a document says of it, and the other's
// employments are found.
TEST(search, eachMasterFileOnItsOwn) {
  for (const char* broken : {"dt.dat", "arcdt.dat"}) {
    SCOPED_TRACE(broken);
    archive a;
    std::string gamma = joinpath(joinpath(a.t.path(), "ber01"), "Gamma");
    writebytes(joinpath(gamma, broken), bytes(5, 'x'));
    searchresult r = findemployments(a.t.path(), {"kiss anna", "", "25607231234"});
    std::vector<std::string> gammas;
    for (const std::string& l : lines(r))
      if (l.find("Gamma") != std::string::npos) gammas.push_back(l);
    EXPECT_EQ(gammas, std::string(broken) == "dt.dat"
                          ? std::vector<std::string>{"2001 Gamma Kiss Anna 1999.01.01 archived"}
                          : std::vector<std::string>{"2001 Gamma Kiss Anna 2001.03.01"});
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].folder, systempath("ber01/Gamma"));
    EXPECT_EQ(r.skipped[0].message, "A fájl rövidebb a vártnál: " + systempath(std::string("ber01/Gamma/") + broken) +
                                        " (Read past end of file)");
    EXPECT_EQ(r.skipped[0].text, std::string(std::string(broken) == "dt.dat" ? "a törzsfájl" : "az archív törzsfájl") +
                                     " (" + broken + ") rövidebb a vártnál");
    EXPECT_EQ(r.skipped[1].folder, systempath("ber03/Delta"));
  }
}

// "ber9" passes as a year folder (a part of "ber92") but its name holds no
// year: it is told as such, and the other years are searched.
TEST(search, aYearFolderWhoseNameIsNoYear) {
  archive a;
  std::filesystem::create_directories(fspath(joinpath(a.t.path(), "ber9")));
  searchresult r = findemployments(a.t.path(), {"kiss anna", "", ""});
  EXPECT_EQ(r.employments.size(), 5u);
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(r.skipped[0].folder, systempath("ber03/Delta"));
  EXPECT_EQ(r.skipped[1].folder, "ber9");
  EXPECT_EQ(r.skipped[1].message, "Az évkönyvtár neve nem értelmezhető évként: ber9");
  EXPECT_EQ(r.skipped[1].text, "az évkönyvtár neve nem értelmezhető évként");
}

TEST(search, birthDateAndIdentifierNarrow) {
  archive a;
  EXPECT_EQ(findemployments(a.t.path(), {"kiss anna", "1970.01.01", ""}).employments.size(), 1u);
  searchresult byid = findemployments(a.t.path(), {"", "", "25607231234"});
  EXPECT_EQ(byid.employments.size(), 5u);  // every name of that identifier, Szekér Kissné included
  EXPECT_EQ(findemployments(a.t.path(), {"kiss", "", "27001011234"}).employments.size(), 1u);
  EXPECT_TRUE(findemployments(a.t.path(), {"", "", ""}).employments.empty());
  EXPECT_TRUE(findemployments(a.t.path(), {"kovács", "", ""}).employments.empty());
}

TEST(search, oneThreadFindsTheSameAndCancelStops) {
  archive a;
  EXPECT_EQ(lines(findemployments(a.t.path(), {"anna", "", ""}, {}, 1)),
            lines(findemployments(a.t.path(), {"anna", "", ""}, {}, 2)));
  std::atomic<bool> cancel{true};
  searchcallbacks cb;
  cb.cancel = &cancel;
  EXPECT_TRUE(findemployments(a.t.path(), {"anna", "", ""}, cb).employments.empty());
  int calls = 0, last = 0, total = 0;
  cb.cancel = nullptr;
  cb.progress = [&](int done, int all) {
    ++calls;
    last = done;
    total = all;
  };
  findemployments(a.t.path(), {"anna", "", ""}, cb);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(last, total);
}

// Names holding each letter of the code page (and a control byte inside a
// name) are found by their own text, with accents ignored or kept, and not
// by a letter they do not hold.
TEST(search, everyLetterOfTheCodePageFoldsAsItsText) {
  tempfolder t;
  const yearinfo& y = *yearfor(98);
  std::string c = makecompany(t.path(), y, "Omega");
  std::vector<employee> people;
  std::vector<std::string> names;
  for (int b = 1; b < 256; ++b) {
    if (b == ' ' || b == '!' || b == 'Q' || b == 'q') continue;
    std::string raw = std::string("Q") + static_cast<char>(b) + "!";
    names.push_back(archivetext(raw));
    char azon[12];
    std::snprintf(azon, sizeof azon, "%011d", b);
    people.push_back(person(names.back().c_str(), azon));
  }
  writeemployees(joinpath(c, "dt.dat"), y, people);
  for (bool exact : {false, true}) {
    for (size_t i = 0; i < names.size(); ++i) {
      searchquery q{names[i], "", "", exact};
      searchresult r = findemployments(t.path(), q);
      bool found = false;
      for (const auto& e : r.employments) found |= e.azon == people[i].azon;
      EXPECT_TRUE(found) << names[i] << (exact ? " (accents kept)" : "");
    }
  }
  EXPECT_TRUE(findemployments(t.path(), {"Q!", "", ""}).employments.empty());
}
