// The office's certificate file (.p12, .pfx) as the settings name it: any
// bytes, with a password and without.
#include <cstdint>
#include <exception>
#include <string_view>

#include "report/signature.h"

using namespace dosber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* password : {"", "titok"}) {
    try {
      signingkey key = signingkey::frombytes(bytes, password, "tanusitvany.p12");
      if (key.sha256().size() != 64) __builtin_trap();
    } catch (const std::exception&) {
      // told as a failure: what the user reads
    }
  }
  return 0;
}
