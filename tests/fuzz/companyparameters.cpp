// The company parameter file.
#include <cstdint>

#include "archive/archivestate.h"
#include "archive/readers.h"
#include "base/paths.h"
#include "fuzzinput.h"

using namespace dosber;
using namespace dosber::fuzzing;

// The input is written as mber.par into a freshly reset company folder, and readcompanyparameters
// runs without a try, so any exception it throws stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string folder = joinpath(scratch(), "ceg");
  reset(folder);
  put(joinpath(folder, "mber.par"), std::string(reinterpret_cast<const char*>(data), size));
  archivestate state;
  readcompanyparameters(state, folder);
  return 0;
}
