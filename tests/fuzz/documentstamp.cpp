// The stamp of a document that comes back (verify): any bytes, as a PDF's
// keywords would hold them or not at all.
#include <cstdint>
#include <string_view>

#include "register/documentstamp.h"

using namespace dosber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  documentstamp s = readstamp(std::string_view(reinterpret_cast<const char*>(data), size));
  // What is found has the stamp's form, and writes back to the same stamp.
  if (!s.serial.empty() && (s.serial.size() < 11 || s.serial[4] != '/')) __builtin_trap();
  if (!s.head.empty() && s.head.size() != 64) __builtin_trap();
  documentstamp again = stampofkeywords(stampkeywords(s));
  if (!s.serial.empty() && (again.serial != s.serial || again.head != s.head)) __builtin_trap();
  return 0;
}
