#pragma once
// The values and lists that the archive readers share with the wage card.
// One instance lives for the whole run; each company load empties and
// refills it (the wage form list keeps its rows).
#include <exception>
#include <string>
#include <vector>

#include "archive/fileproblem.h"
#include "archive/namevaluelist.h"
#include "table/table.h"

namespace dosber {

struct archivestate {
  archivestate();

  namevaluelist generalcodes;        // kind letter + code = name (kod.dat)
  namevaluelist workschedules;       // schedule code = name (mrend<yy>.dat)
  namevaluelist itemnames;           // 3-digit item code = label
  namevaluelist absencecodes;        // absence code = label
  namevaluelist staffgroups;         // jogvkod1 = label
  namevaluelist employmenttypes;     // jogvkod2 = label
  namevaluelist employmentstatuses;  // alkmin = label
  namevaluelist employmentlines;     // azon = entry date;jogvkod1;jogvkod2;exit date
  namevaluelist wageforms;           // berforma code = label, constant

  // Of the last company load.
  bool hasyear = false;
  int yearnumber = 0;         // 92 .. 99, 0 .. 5
  std::string yeartext;       // "1992" .. "2005"
  std::string companyfolder;  // lower-cased
  std::string companyname;
  std::string companytaxnumber;
  // Income-reducing allowance codes ("601;604;") of 1992 and 1993.
  std::string allowancecodes92;
  std::string allowancecodes93;

  // The card tables of the last wage card (fields defined by each rebuild).
  memtable absences{textunit::chars};
  memtable items{textunit::chars};

  // Empties every list but the wage form list.
  void clearlists();

  // Where set, a file of the company-year that cannot be read is told here
  // and the reading goes on with the next file (a person's documents keep
  // what can be read); unset, its failure ends the company load or the card.
  std::vector<fileproblem>* problems = nullptr;
  // One file's part of a load under that rule.
  template <class F>
  void readfile(F&& read) {
    if (!problems) return read();
    try {
      read();
    } catch (const std::exception& e) {
      tell(e);
    }
  }
  // Tells a failure where problems are collected; false where they are not.
  bool tell(const std::exception& e);
};

}  // namespace dosber
