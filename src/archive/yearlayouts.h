#pragma once
// What differs between the fourteen archive years, as data: record sizes,
// the layouts of the record files and the columns of the constant code
// tables. One reader of each kind of file walks these tables. The wage
// record layouts of karton.dat and kikarton.dat are in wagelayouts.h.
#include <array>
#include <cstddef>
#include <string_view>

#include "archive/recordlayout.h"
#include "archive/wagelayouts.h"

namespace dosber {

// Employee master file (dt.dat, arcdt.dat). Each field is named after the
// employee table field it fills.
struct dtlayout {
  recfield azon, nev;
  recfield szerv, munkakor;  // their codes, named through the general code list
  recfield jogvkod1, jogvkod2;
  recfield alkmin;    // its last two characters; jogvkod1 is the first
  recfield berforma;  // its code, named through the wage form list
  recfield haviber, oraber, ridon, ridoh;
  recfield mrend;  // its code, named through the work schedule list
  recfield lanynev, anyanev;
  recfield szulido;  // none: characters 2 to 7 of azon, century 19
  recfield szulhely, feor;
  recfield bdatum, kdatum;  // entry and exit date ("Belépett", "Kilépett")
  recfield mnypkezd, mnypbef;
  recfield eho;  // eho1 .. eho12

  // Every field with its name, for checks that walk a layout.
  constexpr auto fields() const {
    // clang-format off
    return std::to_array<namedfield>({{"azon", azon},         {"nev", nev},           {"szerv", szerv},
                                      {"munkakor", munkakor}, {"jogvkod1", jogvkod1}, {"jogvkod2", jogvkod2},
                                      {"alkmin", alkmin},     {"berforma", berforma}, {"haviber", haviber},
                                      {"oraber", oraber},     {"ridon", ridon},       {"ridoh", ridoh},
                                      {"mrend", mrend},       {"lanynev", lanynev},   {"anyanev", anyanev},
                                      {"szulido", szulido},   {"szulhely", szulhely}, {"feor", feor},
                                      {"bdatum", bdatum},     {"kdatum", kdatum},     {"mnypkezd", mnypkezd},
                                      {"mnypbef", mnypbef},   {"eho", eho}});
    // clang-format on
  }
};

// Absence file kinap.dat, named after the absence table fields.
struct absencelayout {
  size_t recordsize;
  recfield azon, kod, tol, ig;

  constexpr auto fields() const {
    return std::to_array<namedfield>({{"azon", azon}, {"kod", kod}, {"tol", tol}, {"ig", ig}});
  }
};

// General code file kod.dat: kind letter, code and name of one entry of
// the general code list.
struct kodlayout {
  size_t recordsize;
  recfield kind, code, name;

  constexpr auto fields() const { return std::to_array<namedfield>({{"kind", kind}, {"code", code}, {"name", name}}); }
};

// Work schedule file mrend<yy>.dat: the schedule code and its name.
struct mrendlayout {
  size_t recordsize;
  recfield code, name;

  constexpr auto fields() const { return std::to_array<namedfield>({{"code", code}, {"name", name}}); }
};

// Earnings and deduction code files jarkod.dat and levkod.dat: the 3-digit
// item code and its name.
struct paycodelayout {
  size_t recordsize;
  recfield code, name;

  constexpr auto fields() const { return std::to_array<namedfield>({{"code", code}, {"name", name}}); }
};

// The deduction code file levkod.dat has the same records in every year.
extern const paycodelayout levkodlayout;

// Wage parameter file ber<yy>.par: one record holding the allowance
// entries; allowance i (from 1) is entry i - 1.
struct berparlayout {
  size_t recordsize;
  entryrun allowances;
  recfield name;            // within an entry
  recfield incomereducing;  // within an entry: "J" for an income-reducing allowance; none: not kept
};

// The columns of the constant code tables (codetables.cpp), named by the
// years that share one.
enum class absencecolumn { y1992_93, y1994, y1995_96, y1997, y1998, y1999_2002, y2003_05, count };
enum class staffgroupcolumn { y1992_93, y1994_95, y1996, y1997, y1998, y1999_2002, y2003_05, count };
enum class employmenttypecolumn { y1992, y1993, y1994_95, y1996, y1997, y1998, y1999_2002, y2003_05, count };
enum class employmentstatuscolumn { none = -1, y1998, y1999, y2000_02, y2003, y2004, y2005, count };
enum class taxlabelcolumn { y1992_94, y1995, y1996, y1997, y1998, y1999_2003, y2004_05, count };

struct constcolumns {
  absencecolumn absence;
  staffgroupcolumn staffgroup;
  employmenttypecolumn employmenttype;
  employmentstatuscolumn employmentstatus = employmentstatuscolumn::none;
  taxlabelcolumn taxlabels;
};

struct yearinfo {
  int yearnumber;
  const char* yeartext;
  size_t dtsize;  // dt.dat and arcdt.dat
  const dtlayout* dt;
  bool readsarchive = false;  // arcdt.dat
  kodlayout kod;
  mrendlayout mrend;
  paycodelayout jarkod;
  berparlayout berpar;
  constcolumns consts;
  absencelayout kinap;
  size_t kartonsize;  // karton.dat and kikarton.dat
  wagelayoutid wage;
};

// The year of a year number (92 .. 99, 0 .. 5), or null: no reader.
const yearinfo* yearfor(int yearnumber);
const std::array<yearinfo, 14>& years();

// Year text of a year number: "19" + two digits for 92 .. 99, "20" + two
// digits otherwise.
std::string_view yeartextfor(int yearnumber, char (&buffer)[16]);

}  // namespace dosber
