// A signed document that comes back (verify): its signature read from any
// bytes, a PDF's or not.
#include <cstdint>
#include <string>
#include <string_view>

#include "report/signature.h"

using namespace dosber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdfsignature s = readsignature(std::string_view(reinterpret_cast<const char*>(data), size));
  // Only a signature that is there can be valid, and what is told of it is text.
  if (s.valid && !s.present) __builtin_trap();
  std::string text = signaturetext(s);
  if (s.present == text.empty()) __builtin_trap();
  return 0;
}
