// The settings file: read, change and write back.
#include <cstdint>

#include "base/paths.h"
#include "base/settings.h"
#include "fuzzinput.h"

using namespace dosber;
using namespace dosber::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string path = joinpath(scratch(), "veltor.par");
  put(path, std::string(reinterpret_cast<const char*>(data), size));
  settings s = readsettings(path, "/program");
  s.storedfolder += "/x";
  s.defaultreader = !s.defaultreader;
  s.accentfreefilter = !s.accentfreefilter;
  // A window's place read from the file is one that can be written back.
  if (s.window && (s.window->width <= 0 || s.window->height <= 0)) __builtin_trap();
  writesettings(path, s);
  settings again = readsettings(path, "/program");
  if (again.storedfolder != s.storedfolder || again.defaultreader != s.defaultreader) __builtin_trap();
  if (again.accentfreefilter != s.accentfreefilter || (s.window && again.window != s.window)) __builtin_trap();
  // The text is kept as it was read, whatever its form.
  inifile ini;
  ini.parse(text);
  if (ini.text() != text) __builtin_trap();
  ini.unreadablelines();
  // The place's value alone.
  if (auto place = readwindowplace(text); place && readwindowplace(windowplacetext(*place)) != place) __builtin_trap();
  return 0;
}
