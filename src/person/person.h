#pragma once
// One person across the archive: every employment of an identifier in every
// year and company, each company-year loaded and its card data read once,
// and what could not be read, with the reason. The person's documents (every
// card, the earnings summary) are laid out from it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archivestate.h"
#include "archive/fileproblem.h"
#include "archive/search.h"
#include "base/progress.h"
#include "table/table.h"

namespace dosber {

// A membership of a private pension fund (MNYP, from 1998) as the
// employment records give it; no end where they give none.
struct mnypmembership {
  std::string from, to;
  bool operator==(const mnypmembership&) const = default;
};

// The person's data as the employment records give it: the first record's,
// and where it leaves a field empty, the first later record that has it.
struct persondata {
  std::string azon, nev, szulido, szulhely, anyanev, lanynev;
  // Given by the clerk for a document: the archive holds neither.
  std::string taj = {}, adoazon = {};
  std::vector<mnypmembership> mnyp = {};  // one a start the records name, in year order
};

// The line on standard error and in the window's message when a document
// was written from what could be read of the person's records.
inline constexpr const char* partlyread = "A dokumentum elkészült, de a személy adatainak egy része nem olvasható.";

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
  // The files of the company-year that could not be read, each read on its
  // own; one without a file where the company could not be loaded at all.
  std::vector<fileproblem> problems;
  // The company's lists with the person's card tables, and the person's rows
  // of the company; null where the company could not be loaded at all.
  std::unique_ptr<archivestate> state;
  std::unique_ptr<memtable> employees;

  bool readable() const { return state != nullptr; }
  // Every file was read.
  bool complete() const { return readable() && problems.empty(); }
  // The files of the wage records (karton.dat, kikarton.dat), of the
  // absences (kinap.dat) and of the company's name (mber.par) were read.
  bool wagesread() const { return readable() && !problemwith("karton.dat") && !problemwith("kikarton.dat"); }
  bool absencesread() const { return readable() && !problemwith("kinap.dat"); }
  bool companyread() const { return readable() && !problemwith("mber.par"); }
  bool problemwith(std::string_view file) const;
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
  // Something of the person's records could not be read.
  bool partial() const;
};

// Finds every employment of azon with the whole-archive search, then loads
// each company-year it names once, with only the person's rows, and reads
// the person's card data there. A company or card data that cannot be read
// is kept with its reason, and the walk goes on. Keeps no shared state, so
// it may run on a worker thread; the callbacks are called on it. Progress
// counts the companies of the walk, then those of the person.
personfile gatherperson(const std::string& datafolder, const std::string& azon, const workcallbacks& callbacks = {});

}  // namespace dosber
