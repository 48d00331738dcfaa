#include "report/personblock.h"

#include "base/text.h"
#include "report/pdflist.h"

namespace dosber {
namespace {

struct personrow {
  const char* label;
  std::string persondata::*field;
  bool always;  // shown even when empty
};
constexpr personrow personrows[] = {
    {"Név", &persondata::nev, true},
    {"Születési idő", &persondata::szulido, true},
    {"Születés helye", &persondata::szulhely, false},
    {"Anyja neve", &persondata::anyanev, true},
    {"Lánynév", &persondata::lanynev, false},
    {"Azonosító", &persondata::azon, true},
};

}  // namespace

std::vector<std::pair<const char*, std::string>> personlines(const persondata& p) {
  std::vector<std::pair<const char*, std::string>> out;
  for (const personrow& r : personrows)
    if (r.always || !trimcontrol(p.*r.field).empty()) out.emplace_back(r.label, p.*r.field);
  return out;
}

void writepersonblock(tpdflist& w, const persondata& p) {
  w.writebox("A foglalkoztatott személy adatai", 1, 0, 103, "");
  w.newline(1);
  for (const auto& [label, value] : personlines(p)) {
    w.writebox(label, 0, 0, 40, "");
    w.writebox(value, 0, w.x, 60, "");
    w.newline(1);
  }
}

}  // namespace dosber
