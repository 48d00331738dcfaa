// The one walker of the employee master file that the company load and the
// whole-archive search share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/employeefile.h"
#include "fixtures.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// Employment records whose identifiers are the given texts; "-" an empty slot.
void writemaster(const std::string& path, const yearinfo& y, const std::vector<std::string>& azons) {
  std::vector<record> records;
  for (const std::string& azon : azons) {
    employee e;
    e.azon = azon == "-" ? "99999999999" : azon;
    records.push_back(employeerecord(y, e));
    if (azon == "-") records.back().byte(4, 0);
  }
  writelist(path, y.dtsize, records);
}

// "azon" of each record handed over, "azon*" for those of arcdt.dat.
std::vector<std::string> walked(employeefile& f) {
  std::vector<std::string> out;
  f.walk([&](const unsigned char* r, bool archived) {
    out.push_back(std::string(trimcontrol(f.layout().azon.raw(r))) + (archived ? "*" : ""));
  });
  return out;
}

}  // namespace

TEST(employeefile, presentRecordsOfDtThenArcdtInFileOrder) {
  struct filecase {
    int year;
    std::vector<std::string> dt, arcdt;  // empty: no such file
    bool opens;
    std::vector<std::string> expected;
  };
  const filecase cases[] = {
      {99, {"3", "-", "1"}, {"2", "-", "4"}, true, {"3", "1", "2*", "4*"}},
      {5, {"1"}, {"2", "3"}, true, {"1", "2*", "3*"}},
      {99, {"3", "1"}, {}, true, {"3", "1"}},
      {98, {"3", "1"}, {"2"}, true, {"3", "1"}},  // arcdt.dat is not read before 1999
      {92, {"1"}, {"2"}, true, {"1"}},
      // Without dt.dat the file does not open; the walk still reads arcdt.dat.
      {1, {}, {"2", "-"}, false, {"2*"}},
      {97, {}, {"2"}, false, {}},
  };
  for (const filecase& c : cases) {
    SCOPED_TRACE(c.year);
    tempfolder t;
    const yearinfo& y = *yearfor(c.year);
    std::string folder = makecompany(t.path(), y);
    if (!c.dt.empty()) writemaster(joinpath(folder, "dt.dat"), y, c.dt);
    if (!c.arcdt.empty()) writemaster(joinpath(folder, "ArcDt.dat"), y, c.arcdt);
    employeefile f(folder, y);
    EXPECT_EQ(f.open(), c.opens);
    EXPECT_EQ(walked(f), c.expected);
  }
}

namespace {

// A walker that takes the later half of a large file: what each half was
// handed, joined in record order; each file's begin and end.
struct halves {
  struct laterhalf {
    const dtlayout& layout;
    std::vector<std::string> seen;
    void operator()(const unsigned char* r, bool archived) {
      seen.push_back(std::string(layout.azon.raw(r)) + (archived ? "*" : ""));
    }
  };
  const dtlayout& layout;
  std::vector<std::string> seen, events;
  void begin(size_t records) { events.push_back("begin " + std::to_string(records)); }
  void end() { events.push_back("end"); }
  void operator()(const unsigned char* r, bool archived) {
    seen.push_back(std::string(layout.azon.raw(r)) + (archived ? "*" : ""));
  }
  std::unique_ptr<laterhalf> later(size_t records) {
    events.push_back("later " + std::to_string(records));
    return std::make_unique<laterhalf>(laterhalf{layout, {}});
  }
  void join(laterhalf& l) {
    events.push_back("join " + std::to_string(l.seen.size()));
    seen.insert(seen.end(), l.seen.begin(), l.seen.end());
  }
};

}  // namespace

TEST(employeefile, largeFilesWalkedInHalvesAsInOne) {
  tempfolder t;
  const yearinfo& y = *yearfor(4);
  std::string folder = makecompany(t.path(), y);
  std::vector<std::string> dt, arcdt, expected;
  char azon[12];
  for (int i = 0; i < 9000; ++i) {
    std::snprintf(azon, sizeof azon, "1%010d", i);
    dt.push_back(i % 5 == 2 ? "-" : azon);
    if (i % 5 != 2) expected.push_back(azon);
  }
  for (int i = 0; i < 8500; ++i) {
    std::snprintf(azon, sizeof azon, "2%010d", i);
    arcdt.push_back(azon);
  }
  for (const std::string& a : arcdt) expected.push_back(a + "*");
  writemaster(joinpath(folder, "dt.dat"), y, dt);
  writemaster(joinpath(folder, "arcdt.dat"), y, arcdt);

  employeefile f(folder, y);
  ASSERT_TRUE(f.open());
  halves w{f.layout(), {}, {}};
  progressrecorder bar;
  f.walk(w, &bar);
  EXPECT_EQ(w.seen, expected);
  // Each file: begin with its whole records (the header included), its later
  // half, the join, end.
  ASSERT_EQ(w.events.size(), 8u);
  EXPECT_EQ(w.events[0], "begin 9001");
  EXPECT_EQ(w.events[1].rfind("later ", 0), 0u);
  EXPECT_EQ(w.events[2].rfind("join ", 0), 0u);
  EXPECT_EQ(w.events[3], "end");
  EXPECT_EQ(w.events[4], "begin 8501");
  EXPECT_EQ(w.events[7], "end");

  // The progress protocol for each file; positions only grow up to the last
  // record's number.
  std::vector<std::vector<int>> files;
  for (const std::string& call : bar.calls) {
    if (call.rfind("max ", 0) == 0) files.emplace_back();
    if (call.rfind("pos ", 0) == 0) files.back().push_back(std::stoi(call.substr(4)));
  }
  ASSERT_EQ(files.size(), 2u);
  for (size_t k = 0; k < files.size(); ++k) {
    const std::vector<int>& p = files[k];
    int last = k == 0 ? 9000 : 8500;
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p.front(), 0);
    EXPECT_EQ(p.back(), 0);
    EXPECT_EQ(p[p.size() - 2], last);
    for (size_t i = 2; i + 1 < p.size(); ++i) EXPECT_GE(p[i], p[i - 1]) << k << " " << i;
  }
}
