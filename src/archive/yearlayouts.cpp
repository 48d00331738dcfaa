/*
 * Describes, for each of the fourteen archive years, where each field lies in each record file.
 * The employee master layouts are built at compile time from a table with one row per field and
 * one column per group of years. The smaller layouts are plain constants. The year table points at
 * or copies these layouts, and yearfor finds an entry in it by its two-digit year number. Every
 * layout is constexpr and has static storage, so the dt pointers in the table stay valid for the
 * whole run.
 */
#include "archive/yearlayouts.h"

#include <cstdio>
#include <string_view>

namespace dosber {
namespace {

using namespace layout;
// Marks a field that a layout does not have, and keeps the columns of the tables below aligned.
constexpr recfield _ = none;

// Employee master file: one row per field, one column per layout, each
// layout used by the years that name it.
enum dtgroup { D1992_93, D1994_96, D1997, D1998_2001, D2002_03, D2004_05, dtgroupcount };
// One field of the employee master layout: a member pointer to the field and its place in each
// group of years. The columns follow the order of the dtgroup enumerators.
struct dtrow {
  recfield dtlayout::*field;
  recfield in[dtgroupcount];
};
// A dtlayout member with no row here keeps, in every group, its value from the value-initialised
// array of the builder below; eho is such a member and is set only for 2005.
constexpr dtrow dtrows[] = {
    //                      1992-93        1994-96        1997           1998-2001      2002-03        2004-05
    // clang-format off
    {&dtlayout::azon,      {text(0, 11),   text(0, 11),   text(0, 11),   text(0, 11),   text(0, 11),   text(0, 11)}},
    {&dtlayout::nev,       {text(11, 25),  text(11, 25),  text(11, 25),  text(11, 25),  text(11, 25),  text(11, 30)}},
    {&dtlayout::szerv,     {text(36, 4),   text(36, 4),   text(36, 4),   text(36, 4),   text(36, 4),   text(41, 4)}},
    {&dtlayout::munkakor,  {text(40, 4),   text(40, 4),   text(40, 4),   text(40, 4),   text(40, 4),   text(45, 4)}},
    {&dtlayout::jogvkod1,  {code(44),      code(44),      code(44),      code(44),      code(44),      code(49)}},
    {&dtlayout::jogvkod2,  {code(45),      code(45),      code(45),      code(45),      code(45),      code(50)}},
    {&dtlayout::alkmin,    {_,             _,             _,             text(190, 2),  text(47, 2),   text(52, 2)}},
    {&dtlayout::berforma,  {code(48),      code(48),      code(48),      code(48),      code(49),      code(54)}},
    {&dtlayout::haviber,   {real(49),      real(49),      real(49),      real(49),      real(50),      real(55)}},
    {&dtlayout::oraber,    {real(55),      real(55),      real(55),      real(55),      real(56),      real(61)}},
    {&dtlayout::ridon,     {real(61),      real(61),      real(61),      real(61),      real(62),      real(67)}},
    {&dtlayout::ridoh,     {real(67),      real(67),      real(67),      real(67),      real(68),      real(73)}},
    {&dtlayout::mrend,     {code(73),      code(73),      code(73),      code(73),      code(74),      code(79)}},
    {&dtlayout::lanynev,   {text(74, 25),  text(74, 25),  text(74, 25),  text(74, 25),  text(77, 25),  text(82, 25)}},
    {&dtlayout::anyanev,   {text(99, 25),  text(99, 25),  text(99, 25),  text(99, 25),  text(102, 25), text(107, 25)}},
    {&dtlayout::szulido,   {_,             _,             date(159),     date(159),     date(148),     date(132)}},
    {&dtlayout::szulhely,  {text(689, 25), text(689, 25), text(689, 25), text(689, 25), text(127, 20), text(140, 20)}},
    {&dtlayout::feor,      {text(213, 8),  text(213, 4),  text(213, 4),  text(213, 4),  text(261, 4),  text(267, 4)}},
    {&dtlayout::bdatum,    {date(221),     date(221),     date(221),     date(221),     date(271),     date(277)}},
    {&dtlayout::kdatum,    {date(231),     date(231),     date(231),     date(231),     date(281),     date(287)}},
    {&dtlayout::mnypkezd,  {_,             _,             _,             date(983),     date(608),     date(644)}},
    {&dtlayout::mnypbef,   {_,             _,             _,             date(991),     date(616),     date(652)}},
    // clang-format on
};
// Runs at compile time and writes column g of each row into layout g through the member pointer.
// For example, the nev row with g = D2004_05 sets dtlayouts[5].nev to text(11, 30).
constexpr auto dtlayouts = [] {
  std::array<dtlayout, dtgroupcount> l{};
  for (const dtrow& r : dtrows)
    for (int g = 0; g < dtgroupcount; ++g) l[g].*r.field = r.in[g];
  return l;
}();
// 2005 adds the EHO amounts of the twelve months.
constexpr dtlayout dt2005 = [] {
  // Copies the 2004-05 layout so that 2005 differs from it only by eho, and dtlayouts[D2004_05],
  // which 2004 uses, stays unchanged.
  dtlayout l = dtlayouts[D2004_05];
  // The twelve monthly EHO amounts as one run of reals starting at offset 1177, which lies inside
  // the 1300-byte record that 2005 declares.
  l.eho = reals(1177, 12);
  return l;
}();

// Absence file kinap.dat.
constexpr absencelayout kinap9294{
    .recordsize = 60, .azon = text(0, 11), .kod = code(36), .tol = date(37), .ig = date(45)};
// From 1995, kod is two characters of text instead of a code byte, so tol and ig move one byte
// later (37 to 38, 45 to 46).
constexpr absencelayout kinap9596{
    .recordsize = 60, .azon = text(0, 11), .kod = text(36, 2), .tol = date(38), .ig = date(46)};
// Same field offsets as 1995-96; only the record grows, from 60 to 65 bytes.
constexpr absencelayout kinap9703{
    .recordsize = 65, .azon = text(0, 11), .kod = text(36, 2), .tol = date(38), .ig = date(46)};
// Every field after azon lies 5 bytes later than in 1997-2003 (kod 36 to 41), and the record is 80
// bytes.
constexpr absencelayout kinap0405{
    .recordsize = 80, .azon = text(0, 11), .kod = text(41, 2), .tol = date(43), .ig = date(51)};

// General code file kod.dat.
constexpr kodlayout kod9201{.recordsize = 30, .kind = code(0), .code = text(1, 6), .name = text(7, 23)};
// From 2002 the code widens from 6 to 8 characters, so the name starts at 9 instead of 7 and grows
// to 30 characters in a 40-byte record.
constexpr kodlayout kod0205{.recordsize = 40, .kind = code(0), .code = text(1, 8), .name = text(9, 30)};

// Work schedule file mrend<yy>.dat.
constexpr mrendlayout mrend9201{.recordsize = 200, .code = code(0), .name = text(1, 10)};
// Same fields as 1992-2001; only the record size, by which the reader steps through the file,
// changes from 200 to 250.
constexpr mrendlayout mrend0205{.recordsize = 250, .code = code(0), .name = text(1, 10)};

// Earnings code file jarkod.dat (the deduction code file levkod.dat below).
constexpr paycodelayout jarkod9293{.recordsize = 51, .code = text(0, 3), .name = text(3, 10)};
// Same fields as 1992-93 in a 60-byte record instead of a 51-byte one.
constexpr paycodelayout jarkod94{.recordsize = 60, .code = text(0, 3), .name = text(3, 10)};
// From 1995 the name is 15 characters instead of 10.
constexpr paycodelayout jarkod9505{.recordsize = 60, .code = text(0, 3), .name = text(3, 15)};

// Wage parameter file ber<yy>.par: entries of 29 bytes (1996 holds one byte
// less than 1995 and 1997).
// clang-format off
constexpr berparlayout berpar9293{.recordsize = 650, .allowances = {.offset = 435, .count = 5, .size = 29},
                                  .name = text(0, 10), .incomereducing = byte(10)};
// From 1994 the income-reducing flag is not kept (none). Only the 1992-93 entries carry it, at
// byte 10 of an entry.
constexpr berparlayout berpar94{.recordsize = 920, .allowances = {.offset = 345, .count = 5, .size = 29},
                                .name = text(0, 10), .incomereducing = _};
constexpr berparlayout berpar95{.recordsize = 500, .allowances = {.offset = 132, .count = 5, .size = 29},
                                .name = text(0, 10), .incomereducing = _};
constexpr berparlayout berpar96{.recordsize = 499, .allowances = {.offset = 144, .count = 5, .size = 29},
                                .name = text(0, 10), .incomereducing = _};
constexpr berparlayout berpar97{.recordsize = 500, .allowances = {.offset = 144, .count = 5, .size = 29},
                                .name = text(0, 10), .incomereducing = _};
// 1998 has six allowance entries and a 15-character name. The 1999-2005 layout below has seven.
constexpr berparlayout berpar98{.recordsize = 600, .allowances = {.offset = 144, .count = 6, .size = 29},
                                .name = text(0, 15), .incomereducing = _};
constexpr berparlayout berpar9905{.recordsize = 600, .allowances = {.offset = 144, .count = 7, .size = 29},
                                  .name = text(0, 15), .incomereducing = _};
// clang-format on

// The columns of the constant code tables.
using A = absencecolumn;
using S = staffgroupcolumn;
using E = employmenttypecolumn;
using M = employmentstatuscolumn;
using T = taxlabelcolumn;

// Year numbers run 92 .. 99, then 0 .. 5 for 2000-2005, and yearfor matches on them. Entries
// before 1998 set no employmentstatus column, so it takes constcolumns' default, none. Only 1999
// onwards set readsarchive, so only those years read arcdt.dat.
constexpr std::array<yearinfo, 14> table{{
    // clang-format off
    {.yearnumber = 92, .yeartext = "1992", .dtsize = 1100, .dt = &dtlayouts[D1992_93],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9293, .berpar = berpar9293,
     .consts = {.absence = A::y1992_93, .staffgroup = S::y1992_93, .employmenttype = E::y1992,
                .taxlabels = T::y1992_94},
     .kinap = kinap9294, .kartonsize = 1000, .wage = L1992_93},
    {.yearnumber = 93, .yeartext = "1993", .dtsize = 1100, .dt = &dtlayouts[D1992_93],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9293, .berpar = berpar9293,
     .consts = {.absence = A::y1992_93, .staffgroup = S::y1992_93, .employmenttype = E::y1993,
                .taxlabels = T::y1992_94},
     .kinap = kinap9294, .kartonsize = 1000, .wage = L1992_93},
    {.yearnumber = 94, .yeartext = "1994", .dtsize = 1100, .dt = &dtlayouts[D1994_96],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod94, .berpar = berpar94,
     .consts = {.absence = A::y1994, .staffgroup = S::y1994_95, .employmenttype = E::y1994_95,
                .taxlabels = T::y1992_94},
     .kinap = kinap9294, .kartonsize = 1000, .wage = L1994},
    {.yearnumber = 95, .yeartext = "1995", .dtsize = 1100, .dt = &dtlayouts[D1994_96],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar95,
     .consts = {.absence = A::y1995_96, .staffgroup = S::y1994_95, .employmenttype = E::y1994_95,
                .taxlabels = T::y1995},
     .kinap = kinap9596, .kartonsize = 1000, .wage = L1995},
    {.yearnumber = 96, .yeartext = "1996", .dtsize = 1100, .dt = &dtlayouts[D1994_96],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar96,
     .consts = {.absence = A::y1995_96, .staffgroup = S::y1996, .employmenttype = E::y1996,
                .taxlabels = T::y1996},
     .kinap = kinap9596, .kartonsize = 1000, .wage = L1996},
    {.yearnumber = 97, .yeartext = "1997", .dtsize = 1100, .dt = &dtlayouts[D1997],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar97,
     .consts = {.absence = A::y1997, .staffgroup = S::y1997, .employmenttype = E::y1997,
                .taxlabels = T::y1997},
     .kinap = kinap9703, .kartonsize = 1000, .wage = L1997},
    {.yearnumber = 98, .yeartext = "1998", .dtsize = 1100, .dt = &dtlayouts[D1998_2001],
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar98,
     .consts = {.absence = A::y1998, .staffgroup = S::y1998, .employmenttype = E::y1998,
                .employmentstatus = M::y1998, .taxlabels = T::y1998},
     .kinap = kinap9703, .kartonsize = 1000, .wage = L1998},
    {.yearnumber = 99, .yeartext = "1999", .dtsize = 1200, .dt = &dtlayouts[D1998_2001], .readsarchive = true,
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y1999_2002, .staffgroup = S::y1999_2002, .employmenttype = E::y1999_2002,
                .employmentstatus = M::y1999, .taxlabels = T::y1999_2003},
     .kinap = kinap9703, .kartonsize = 1000, .wage = L1999_02},
    {.yearnumber = 0, .yeartext = "2000", .dtsize = 1200, .dt = &dtlayouts[D1998_2001], .readsarchive = true,
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y1999_2002, .staffgroup = S::y1999_2002, .employmenttype = E::y1999_2002,
                .employmentstatus = M::y2000_02, .taxlabels = T::y1999_2003},
     .kinap = kinap9703, .kartonsize = 1000, .wage = L1999_02},
    {.yearnumber = 1, .yeartext = "2001", .dtsize = 1200, .dt = &dtlayouts[D1998_2001], .readsarchive = true,
     .kod = kod9201, .mrend = mrend9201, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y1999_2002, .staffgroup = S::y1999_2002, .employmenttype = E::y1999_2002,
                .employmentstatus = M::y2000_02, .taxlabels = T::y1999_2003},
     .kinap = kinap9703, .kartonsize = 1000, .wage = L1999_02},
    {.yearnumber = 2, .yeartext = "2002", .dtsize = 1200, .dt = &dtlayouts[D2002_03], .readsarchive = true,
     .kod = kod0205, .mrend = mrend0205, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y1999_2002, .staffgroup = S::y1999_2002, .employmenttype = E::y1999_2002,
                .employmentstatus = M::y2000_02, .taxlabels = T::y1999_2003},
     .kinap = kinap9703, .kartonsize = 1000, .wage = L1999_02},
    {.yearnumber = 3, .yeartext = "2003", .dtsize = 1200, .dt = &dtlayouts[D2002_03], .readsarchive = true,
     .kod = kod0205, .mrend = mrend0205, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y2003_05, .staffgroup = S::y2003_05, .employmenttype = E::y2003_05,
                .employmentstatus = M::y2003, .taxlabels = T::y1999_2003},
     .kinap = kinap9703, .kartonsize = 1100, .wage = L2003},
    {.yearnumber = 4, .yeartext = "2004", .dtsize = 1200, .dt = &dtlayouts[D2004_05], .readsarchive = true,
     .kod = kod0205, .mrend = mrend0205, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y2003_05, .staffgroup = S::y2003_05, .employmenttype = E::y2003_05,
                .employmentstatus = M::y2004, .taxlabels = T::y2004_05},
     .kinap = kinap0405, .kartonsize = 1100, .wage = L2004},
    {.yearnumber = 5, .yeartext = "2005", .dtsize = 1300, .dt = &dt2005, .readsarchive = true,
     .kod = kod0205, .mrend = mrend0205, .jarkod = jarkod9505, .berpar = berpar9905,
     .consts = {.absence = A::y2003_05, .staffgroup = S::y2003_05, .employmenttype = E::y2003_05,
                .employmentstatus = M::y2005, .taxlabels = T::y2004_05},
     .kinap = kinap0405, .kartonsize = 1100, .wage = L2005},
    // clang-format on
}};

// fields() of each layout names every field, so that a check walking it
// misses none.
static_assert(sizeof(dtlayout) == dtlayout{}.fields().size() * sizeof(recfield));
// Each of these layouts is a size_t record size followed by recfields. Adding a recfield without
// listing it in fields() therefore changes one side of the equation and stops the build.
// berparlayout has no fields() and is not checked.
static_assert(sizeof(absencelayout) == sizeof(size_t) + absencelayout{}.fields().size() * sizeof(recfield));
static_assert(sizeof(kodlayout) == sizeof(size_t) + kodlayout{}.fields().size() * sizeof(recfield));
static_assert(sizeof(mrendlayout) == sizeof(size_t) + mrendlayout{}.fields().size() * sizeof(recfield));
static_assert(sizeof(paycodelayout) == sizeof(size_t) + paycodelayout{}.fields().size() * sizeof(recfield));

}  // namespace

// Defined outside the unnamed namespace so that the extern declaration in the header links to it:
// a 30-byte record with a 3-character code and a 15-character name.
constexpr paycodelayout levkodlayout{.recordsize = 30, .code = layout::text(0, 3), .name = layout::text(3, 15)};

// Returns the table itself, so references and pointers into it stay valid for the whole run.
const std::array<yearinfo, 14>& years() { return table; }

// Linear search over the fourteen entries. A number that no year uses, such as 91 or 6, gives
// null.
const yearinfo* yearfor(int yearnumber) {
  for (const auto& y : table)
    if (y.yearnumber == yearnumber) return &y;
  return nullptr;
}

// Works for any int, not only a known year. For example, 99 gives "1999", 5 gives "2005", 0 gives
// "2000" and 91 gives "2091". The result views the caller's buffer and is valid only while that
// buffer lives. Sixteen bytes hold "20", an int of at most 11 characters and the terminating zero.
// A negative return from snprintf gives an empty view.
std::string_view yeartextfor(int yearnumber, char (&buffer)[16]) {
  // clang-format off
  int n = std::snprintf(buffer, sizeof buffer, "%s%02d", yearnumber >= 92 && yearnumber <= 99 ? "19" : "20",
                        yearnumber);
  // clang-format on
  return std::string_view(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace dosber
