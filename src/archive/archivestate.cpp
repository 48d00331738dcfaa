#include "archive/archivestate.h"

#include "archive/codetables.h"
#include "base/paths.h"

namespace dosber {

archivestate::archivestate() { fillwageforms(wageforms); }

void archivestate::clearlists() {
  absencecodes.clear();
  staffgroups.clear();
  employmenttypes.clear();
  employmentstatuses.clear();
  itemnames.clear();
  workschedules.clear();
  employmentlines.clear();
  generalcodes.clear();
}

bool archivestate::tell(const std::exception& e) {
  if (!problems) return false;
  // The company folder lies two levels below the data folder.
  problems->push_back(problemof(e, parentpath(parentpath(companyfolder))));
  return true;
}

}  // namespace dosber
