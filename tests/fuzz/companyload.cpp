// A company load over a fuzzed set of archive files.
#include <cstdint>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/yearlayouts.h"
#include "base/errors.h"
#include "base/paths.h"
#include "fuzzinput.h"
#include "table/employeetable.h"
#include "testing/archivewriter.h"

using namespace dosber;
using namespace dosber::fuzzing;

// Tags: 0 mber.par, 1 dt.dat, 2 arcdt.dat, 3 kod.dat, 4 mrend<yy>.dat (company),
// 5 mrend<yy>.dat (year), 6 jarkod.dat, 7 levkod.dat, 8 ber<yy>.par.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Nine tags, one per entry of names; the schedule file has two places, the company folder (tag
  // 4) and the year folder (tag 5).
  unpacked u = unpack(data, size, 9);
  const yearinfo& y = years()[u.year];
  std::string yearfolder = joinpath(scratch(), "ber" + std::string(y.yeartext + 2));
  std::string folder = joinpath(yearfolder, "ceg");
  reset(yearfolder);
  reset(folder);
  std::string mrend = testing::schedulefilename(y);
  const std::string names[] = {joinpath(folder, "mber.par"),
                               joinpath(folder, "dt.dat"),
                               joinpath(folder, "arcdt.dat"),
                               joinpath(folder, "kod.dat"),
                               joinpath(folder, mrend),
                               joinpath(yearfolder, mrend),
                               joinpath(folder, "jarkod.dat"),
                               joinpath(folder, "levkod.dat"),
                               joinpath(yearfolder, testing::wageparameterfilename(y))};
  // An empty mber.par is written first, so the company folder has one even when the input has no
  // tag 0; a tag 0 entry is written after it to the same path.
  put(names[0], "");
  for (const auto& [tag, bytes] : u.files) put(names[tag], bytes);
  archivestate state;
  memtable table = makeemployeetable();
  // Only failure is caught, since a loader reporting bad files is expected; any other exception
  // leaves the harness and is reported by the fuzzer.
  try {
    loadcompany(state, table, folder);
  } catch (const failure&) {
  }
  // The table is walked only when the load left it active, whether or not the load ended in a
  // failure.
  if (table.active()) {
    for (table.first(); !table.eof(); table.next()) (void)table.text("nev");
    // Filtering by a name text and counting the visible rows runs the filter over whatever names
    // were loaded.
    filterbyname(table, "a");
    (void)table.visiblecount();
  }
  return 0;
}
