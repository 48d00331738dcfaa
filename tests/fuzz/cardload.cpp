// A card load: a valid employee, fuzzed absence and wage card files.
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

// Tags: 0 kinap.dat, 1 karton.dat, 2 kikarton.dat, 3 ber<yy>.par.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The count 4 matches the four entries of names, and each tag in u.files is used as an index
  // into names.
  unpacked u = unpack(data, size, 4);
  const yearinfo& y = years()[u.year];
  std::string yearfolder = joinpath(scratch(), "ber" + std::string(y.yeartext + 2));
  std::string folder = joinpath(yearfolder, "ceg");
  // The company folder lies inside the year folder, so the year folder is reset first and the
  // company folder after it.
  reset(yearfolder);
  reset(folder);
  testing::writecompanyparameters(folder, "Kalibra", "12345678213");
  // The parameters and the employee file are written valid, with one person of a fixed azon, so
  // the fuzzed bytes reach only the card files and the year's wage parameters.
  testing::employee e;
  e.azon = "15607231234";
  testing::writeemployees(joinpath(folder, "dt.dat"), y, {e});
  const std::string names[] = {joinpath(folder, "kinap.dat"), joinpath(folder, "karton.dat"),
                               joinpath(folder, "kikarton.dat"),
                               joinpath(yearfolder, testing::wageparameterfilename(y))};
  for (const auto& [tag, bytes] : u.files) put(names[tag], bytes);
  archivestate state;
  memtable table = makeemployeetable();
  try {
    loadcompany(state, table, folder);
    // The cursor goes to the lone employee so that its azon selects the cards loadcarddata reads.
    table.first();
    loadcarddata(state, table.text("azon"), nullptr);
  } catch (const failure&) {
  }
  return 0;
}
