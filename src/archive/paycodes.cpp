/*
 * Fills the item name list with the codes and names of jarkod.dat and levkod.dat, the fixed tax
 * labels and the allowance names of the year's ber<yy>.par. For years 92 and 93 it also collects
 * the income-reducing allowance codes into one string of the archive state.
 */
#include <string>
#include <vector>

#include "archive/cardtables.h"
#include "archive/codetables.h"
#include "archive/cp852.h"
#include "archive/readers.h"
#include "archive/recordfile.h"
#include "base/paths.h"

namespace dosber {
namespace {

// A code file of the company folder, else of the year folder.
void readcodefile(archivestate& state, const std::string& companyfolder, const char* name, const paycodelayout& l) {
  // The code is taken as stored and the name trimmed; the company folder file is read, else the
  // year folder file of that name.
  auto add = [&](const unsigned char* r) { state.itemnames.add(rawtext(l.code.raw(r)), trimmedtext(l.name.raw(r))); };
  walkcompanyoryear(companyfolder, name, l.recordsize, add);
}

}  // namespace

void readpayitemcodes(archivestate& state, const yearinfo& year, const std::string& companyfolder) {
  // Only years 92 and 93 collect income-reducing codes; for any other year the pointer stays null
  // and none are collected.
  std::string* allowancecodes = year.yearnumber == 92   ? &state.allowancecodes92
                                : year.yearnumber == 93 ? &state.allowancecodes93
                                                        : nullptr;
  // Cleared first so that loading a company again does not append the codes a second time.
  if (allowancecodes) allowancecodes->clear();

  readcodefile(state, companyfolder, "jarkod.dat", year.jarkod);
  readcodefile(state, companyfolder, "levkod.dat", levkodlayout);
  registertaxlabels(year, state.itemnames);

  const berparlayout& bp = year.berpar;
  // Drops the first two characters of the year text, so a year text of 1993 names ber93.par.
  std::string name = std::string("ber") + (year.yeartext + 2) + ".par";
  recordfile file;
  // The parameter file lies in the year folder; when it is absent, only the code files and tax
  // labels have named items.
  if (!file.open(joinpath(parentpath(companyfolder), name), bp.recordsize)) return;
  std::vector<unsigned char> record;
  // The file has no header record; one shorter than a record ends the reading silently.
  if (!file.readsingle(record)) return;
  // Allowance i (from 1) becomes item code 600 + i, so the third allowance is 603; an empty name
  // leaves its code out.
  for (int i = 1; i <= bp.allowances.count; ++i) {
    const unsigned char* entry = record.data() + bp.allowances.at(i - 1);
    std::string_view allowance = trimcontrol(bp.name.raw(entry));
    if (allowance.empty()) continue;
    state.itemnames.add(itemcodetext(600 + i), archivetext(allowance));
    // A 'J' flag appends the code and a semicolon, so the string builds up one code after another.
    if (bp.incomereducing.exists() && allowancecodes && bp.incomereducing.byte(entry) == 'J')
      *allowancecodes += itemcodetext(600 + i) + ";";
  }
}

}  // namespace dosber
