// Broken and hostile archives: each gives its message or a clear error
// naming the file, never a crash, and memory stays bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/recordfile.h"
#include "base/errors.h"
#include "base/platform.h"
#include "fixtures.h"
#include "table/employeetable.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// What a load left behind: whether it threw a failure, the failure's message and file path, and
// how many rows the employee table holds afterwards, read even after a failure.
struct outcome {
  bool failed = false;
  std::string message, path;
  size_t rows = 0;
};

// Builds a company folder for year y with one default employee and then writes content to the
// named file, which may replace dt.dat itself. It loads the company and, with card set, the card
// data of the first employee, since the wage and absence files are read only then. Only failure is
// caught, so any other exception or crash fails the test.
outcome loadwith(const std::string& root, const yearinfo& y, const char* file, const bytes& content,
                 bool card = false) {
  std::string c = makecompany(root, y);
  employee e;
  writeemployees(joinpath(c, "dt.dat"), y, {e});
  writebytes(joinpath(c, file), content);
  archivestate s;
  memtable t = makeemployeetable();
  outcome o;
  try {
    loadcompany(s, t, c);
    if (card) {
      t.first();
      loadcarddata(s, t.text("azon"), nullptr);
    }
  } catch (const failure& err) {
    o.failed = true;
    o.message = err.what();
    o.path = err.path();
  }
  o.rows = t.rowcount();
  return o;
}

// Seeded, so each run writes the same bytes and a failing case comes back the same way.
bytes garbage(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(g());
  return b;
}

}  // namespace

// Each file is filled with 'x' to a length short of what its reader needs, usually one byte under
// a record. The load must fail with the read-past-end message, and the failure's path must end in
// that very file, so the message tells which file was cut.
TEST(hostile, shortFilesNameThemselves) {
  struct {
    int year;
    const char* file;
    size_t size;
    bool card;
  } cases[] = {
      // clang-format off
      {95, "dt.dat", 0, false},       {95, "dt.dat", 1099, false},   {5, "dt.dat", 1299, false},
      {5, "arcdt.dat", 10, false},    {2, "kod.dat", 39, false},     {92, "jarkod.dat", 50, false},
      {94, "levkod.dat", 1, false},   {96, "mrend96.dat", 199, false}, {3, "karton.dat", 1099, true},
      {3, "kikarton.dat", 5, true},   {4, "kinap.dat", 79, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.size));
    tempfolder t;
    outcome o = loadwith(t.path(), *yearfor(c.year), c.file, bytes(c.size, 'x'), c.card);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.message, "Read past end of file");
    EXPECT_EQ(lastcomponent(o.path), c.file);
  }
}

// Two whole records of 1200 bytes are followed by 700 stray bytes, less than a record, and the
// table still holds exactly the two employees.
TEST(hostile, trailingPartialRecordsAreIgnored) {
  tempfolder t;
  const yearinfo& y = *yearfor(99);
  std::string c = makecompany(t.path(), y);
  employee a, b;
  b.azon = "29999999999";
  writeemployees(joinpath(c, "dt.dat"), y, {a, b});
  {
    std::ofstream f(joinpath(c, "dt.dat"), std::ios::binary | std::ios::app);
    f << std::string(700, 'Z');
  }
  archivestate s;
  memtable tab = makeemployeetable();
  loadcompany(s, tab, c);
  EXPECT_EQ(tab.rowcount(), 2u);
}

// Every year and every file, at lengths around its record sizes: three bytes, one byte short of an
// employee record, exactly one, two and a bit, and five wage records and a bit. Failing is
// allowed, but a failure must carry a message; seed grows so that each load gets other bytes.
TEST(hostile, garbageOfManyLengthsNeverCrashes) {
  const char* files[] = {"dt.dat",   "arcdt.dat", "kod.dat",    "jarkod.dat",  "levkod.dat",
                         "mber.par", "kinap.dat", "karton.dat", "kikarton.dat"};
  unsigned seed = 1;
  for (const yearinfo& y : years()) {
    for (const char* f : files) {
      for (size_t n : {size_t(3), size_t(y.dtsize - 1), size_t(y.dtsize), size_t(2 * y.dtsize + 17),
                       size_t(5 * y.kartonsize + 3)}) {
        tempfolder t;
        outcome o = loadwith(t.path(), y, f, garbage(n, seed++), true);
        if (o.failed) {
          EXPECT_FALSE(o.message.empty());
        }
      }
    }
  }
}

// A header record of 'H' bytes and one wage record whose free entry holds the code A12; the
// failure quotes the value and names karton.dat.
TEST(hostile, codeThatIsNotANumberNamesTheWageFile) {
  tempfolder t;
  const yearinfo& y = *yearfor(97);
  wagerecord w(y, "15607231234", "9701");
  w.freeentry(0, "A12", 5);
  bytes content(y.kartonsize, 'H');
  content.insert(content.end(), w.data().data().begin(), w.data().data().end());
  outcome o = loadwith(t.path(), y, "karton.dat", content, true);
  EXPECT_EQ(o.message, "'A12' is not a valid integer value");
  EXPECT_EQ(lastcomponent(o.path), "karton.dat");
}

TEST(hostile, sparseFourGigabyteWageFileStaysOutOfMemory) {
  tempfolder t;
  const yearinfo& y = *yearfor(5);
  std::string c = makecompany(t.path(), y);
  employee e;
  writeemployees(joinpath(c, "dt.dat"), y, {e});
  std::string path = joinpath(c, "karton.dat");
  std::ofstream(fspath(path), std::ios::binary | std::ios::trunc).close();
  // 4 << 30 is 4294967296 bytes, plus 123 so the length is not a whole number of records.
  std::filesystem::resize_file(fspath(path), (uintmax_t(4) << 30) + 123);  // holes read as zero bytes: empty slots
  archivestate s;
  memtable tab = makeemployeetable();
  loadcompany(s, tab, c);
  tab.first();
  // The peak is read just before the card data is loaded, so the limit of 64 * 1024 KiB (64 MiB)
  // applies to walking the wage file alone, which is far smaller than the file.
  long before = peakmemorykb();
  loadcarddata(s, tab.text("azon"), nullptr);
  EXPECT_EQ(s.items.rowcount(), 0u);
  EXPECT_LT(peakmemorykb() - before, 64 * 1024);  // KiB
}

// The record count is taken at open: a header and 3000 records give 3001. The file is then cut to
// 1500 records, so the walk meets the end early and must throw the read-past-end failure naming
// f.dat.
TEST(hostile, fileThatShrinksWhileRead) {
  tempfolder t;
  std::vector<record> records(3000, record(1000, 'A'));
  writelist(t / "f.dat", 1000, records);
  recordfile f;
  ASSERT_TRUE(f.open(t / "f.dat", 1000));
  ASSERT_EQ(f.count(), 3001u);
  std::filesystem::resize_file(t / "f.dat", 1500 * 1000);
  f.skipheader();
  try {
    f.walk([](const unsigned char*, size_t) {});
    FAIL();
  } catch (const failure& e) {
    EXPECT_STREQ(e.what(), "Read past end of file");
    EXPECT_EQ(lastcomponent(e.path()), "f.dat");
  }
}

// A year folder whose name cannot be read as a year stops the load with that message and leaves
// the table inactive; the command-line tool prints the same line and exits with status 1.
TEST(hostile, yearFolderWithoutDigits) {
  tempfolder t;
  std::string c = joinpath(t / "ber9", "ceg");
  writecompanyparameters(c, "X", "1");
  archivestate s;
  memtable tab = makeemployeetable();
  try {
    loadcompany(s, tab, c);
    FAIL();
  } catch (const failure& e) {
    EXPECT_STREQ(e.what(), "Az évkönyvtár neve nem értelmezhető évként: ber9");
  }
  EXPECT_FALSE(tab.active());
  // The command line says the same.
  commandresult r = capture("DOSBER_ROOT='" + t.path() + "' " + std::string(DOSBER_CLI) + " employees '" + c + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Az évkönyvtár neve nem értelmezhető évként: ber9\n");
}

TEST(hostile, unreadableFilesCountAsAbsent) {
  // Skipped where taking every permission away does not keep this process from reading the file.
  if (!permissionsbind()) GTEST_SKIP() << "permissions do not keep this process out";
  tempfolder t;
  const yearinfo& y = *yearfor(95);
  std::string c = makecompany(t.path(), y);
  writeemployees(joinpath(c, "dt.dat"), y, {employee{}});
  writegeneralcodes(joinpath(c, "kod.dat"), y, {{'A', "0012", "Központ"}});
  // An unreadable code file is treated as missing: the employee is still loaded and the general
  // codes stay empty. An unreadable dt.dat then leaves zero rows, without a failure.
  std::filesystem::permissions(joinpath(c, "kod.dat"), std::filesystem::perms::none);
  archivestate s;
  memtable tab = makeemployeetable();
  loadcompany(s, tab, c);
  EXPECT_EQ(tab.rowcount(), 1u);
  EXPECT_TRUE(s.generalcodes.empty());
  std::filesystem::permissions(joinpath(c, "dt.dat"), std::filesystem::perms::none);
  loadcompany(s, tab, c);
  EXPECT_EQ(tab.rowcount(), 0u);
}
