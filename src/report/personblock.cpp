#include "report/personblock.h"

#include "base/text.h"
#include "report/pdflist.h"

namespace dosber {
namespace {

struct personrow {
  const char* label;
  std::string persondata::*field;
};
constexpr personrow personrows[] = {
    {"Név", &persondata::nev},
    {"Születési név", &persondata::lanynev},
    {"Születés helye", &persondata::szulhely},
    {"Születési idő", &persondata::szulido},
    {"Anyja neve", &persondata::anyanev},
    {"Azonosító (archívum)", &persondata::azon},
    {"TAJ szám", &persondata::taj},
    {"Adóazonosító jel", &persondata::adoazon},
};

// The widths of the label and value frames (each frame 3 mm wider).
constexpr float labelwidth = 40, valuewidth = 60;

}  // namespace

std::vector<std::pair<const char*, std::string>> personlines(const persondata& p) {
  std::vector<std::pair<const char*, std::string>> out;
  for (const personrow& r : personrows) out.emplace_back(r.label, std::string(trimcontrol(p.*r.field)));
  for (const mnypmembership& m : p.mnyp)
    out.emplace_back("MNYP-tagság", m.from + " –" + (m.to.empty() ? "" : " " + m.to));
  return out;
}

void writepersonblock(tpdflist& w, const persondata& p) {
  w.writebox("A foglalkoztatott személy adatai", 1, 0, labelwidth + 3 + valuewidth, "");
  w.newline(1);
  for (const auto& [label, value] : personlines(p)) {
    w.writebox(label, 0, 0, labelwidth, "");
    float x = w.x;
    w.writebox(value, 0, x, valuewidth, "");
    // A value to be written in by hand: a line along the frame's foot.
    if (value.empty()) w.rulepart(x + 2, valuewidth - 1);
    w.newline(1);
  }
}

}  // namespace dosber
