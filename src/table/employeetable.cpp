/*
 * Defines the employee table's fields, index and collation, and installs a name filter over it.
 */
#include "table/employeetable.h"

#include "base/text.h"

namespace dosber {

void rebuildemployeetable(memtable& table) {
  table.clear();
  // Fields go in first: setindex and setcollated look names up among them and drop those not
  // found.
  for (const auto& f : employeefields) table.addfield(f.name, f.type, f.size);
  table.setindex("nev;azon;bdatum");
  table.setcollated("nev");
  table.create();
}

void filterbyname(memtable& table, std::string_view pattern, bool ignoreaccents) {
  auto fold = ignoreaccents ? foldaccents : casefold;
  std::string folded = fold(pattern);
  int nev = table.fieldindex("nev");
  table.setfilter([folded, nev, fold](const memtable& t, size_t row) {
    if (folded.empty()) return false;
    return fold(t.textview(row, nev)).find(folded) != std::string::npos;
  });
}

}  // namespace dosber
