#pragma once
// The wage card ("Karton") of one employment, laid out from data the caller
// has loaded: the company load and the card data of the person
// (loadcarddata, loademploymentcard).
#include <memory>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "base/progress.h"
#include "table/table.h"

namespace dosber {
class tpdflist;

// The card of the employment in row (a storage number) of the employee
// table, as a document of numbered pages, ready to save (savetofile) or to
// append to another document; the bar shows the progress of the month grids.
std::unique_ptr<tpdflist> layoutwagecard(const archivestate& state, const memtable& employees, size_t row,
                                         progress* bar = nullptr);
std::unique_ptr<tpdflist> layoutwagecard(const employmentcard& card, progress* bar = nullptr);

// The document title of a card: "Karton – Farkas Erzsébet – 1998".
std::string cardtitle(const std::string& nev, const std::string& year);

}  // namespace dosber
