#pragma once
// One person across the archive: every employment of an identifier in every
// year and company, each company-year loaded and its card data read once,
// and what could not be read, with the reason. The person's documents (every
// card, the earnings summary) are laid out from it.
#include <memory>
#include <string>
#include <vector>

#include "archive/archivestate.h"
#include "archive/search.h"
#include "base/progress.h"
#include "table/table.h"

namespace dosber {

// The person's data as the employment records give it: the first record's,
// and where it leaves a field empty, the first later record that has it.
struct persondata {
  std::string azon, nev, szulido, szulhely, anyanev, lanynev;
};

// One employment as the search lists it, and its row (a storage number) in
// the company-year's employee table; -1 where the company could not be
// loaded.
struct personemployment {
  foundemployment found;
  long row = -1;
};

// The person's employments in one company of one year.
struct personcompany {
  int year = 0;                           // 1992 .. 2005
  std::string yearfolder, companyfolder;  // as on disk
  std::string companyname, companytaxnumber;
  std::vector<personemployment> employments;  // in the search's order
  // Why the company or the person's card data could not be read; empty when
  // they were.
  std::string reason;
  // The company's lists with the person's card tables, and the person's rows
  // of the company; null where they could not be read.
  std::unique_ptr<archivestate> state;
  std::unique_ptr<memtable> employees;

  bool readable() const { return state != nullptr; }
  // The company as a document names it: its name, or its folder's name where
  // the name is empty.
  std::string displayname() const;
};

struct personfile {
  persondata person;
  std::vector<personcompany> companies;  // by year, then company folder
  std::vector<skippedfolder> skipped;    // folders the walk could not read at all
  bool cancelled = false;
  bool found() const { return !companies.empty(); }
};

// Finds every employment of azon with the whole-archive search, then loads
// each company-year it names once, with only the person's rows, and reads
// the person's card data there. A company or card data that cannot be read
// is kept with its reason, and the walk goes on. Keeps no shared state, so
// it may run on a worker thread; the callbacks are called on it. Progress
// counts the companies of the walk, then those of the person.
personfile gatherperson(const std::string& datafolder, const std::string& azon, const workcallbacks& callbacks = {});

}  // namespace dosber
