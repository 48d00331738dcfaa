/*
 * Reads a company's general code file and its work schedule file into the shared lists, one entry
 * per record.
 */
#include <string>

#include "archive/cp852.h"
#include "archive/readers.h"
#include "archive/recordfile.h"
#include "base/paths.h"

namespace dosber {

void readgeneralcodes(archivestate& state, const yearinfo& year, const std::string& companyfolder) {
  const kodlayout& l = year.kod;
  walklist(joinpath(companyfolder, "kod.dat"), l.recordsize, [&](const unsigned char* r) {
    // Records whose kind byte is a space add nothing.
    if (l.kind.byte(r) == ' ') return;
    // The entry is the kind bytes, the code with control characters trimmed, "=", and the trimmed
    // name.
    std::string entry = rawtext(l.kind.raw(r));
    entry += rawtext(trimcontrol(l.code.raw(r)));
    entry.push_back('=');
    entry += trimmedtext(l.name.raw(r));
    state.generalcodes.add(entry);
  });
}

void readworkschedules(archivestate& state, const yearinfo& year, const std::string& companyfolder) {
  // yeartext + 2 skips the century, so "1995" gives mrend95.dat.
  std::string name = std::string("mrend") + (year.yeartext + 2) + ".dat";
  const mrendlayout& l = year.mrend;
  auto add = [&](const unsigned char* r) {
    state.workschedules.add(rawtext(l.code.raw(r)), trimmedtext(l.name.raw(r)));
  };
  walkcompanyoryear(companyfolder, name, l.recordsize, add);
}

}  // namespace dosber
