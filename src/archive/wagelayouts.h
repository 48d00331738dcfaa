#pragma once
// The record layouts of the wage card files karton.dat and kikarton.dat, as
// data.
#include <cstddef>
#include <span>

#include "archive/recordlayout.h"

namespace dosber {

// The wage record layouts, named by the years that use them.
enum wagelayoutid { L1992_93, L1994, L1995, L1996, L1997, L1998, L1999_02, L2003, L2004, L2005, wagelayoutcount };

// One record field that feeds a card item: a 16-bit integer or a 6-byte real.
struct itempart {
  int item;
  recfield field;
  bool booked;  // false: listed, but produces no item rows
};

struct wagelayout {
  wagelayoutid id;
  // The key fields, named after the item table fields they fill.
  recfield azon, evho, jogvkod1, jvkezd;
  recfield jogvkod2;  // not read by the wage card
  std::span<const itempart> parts;
  recfield allowances;       // allowance i (from 1), code 600 + i, is value i - 1
  entryrun freeentries;      // pay codes of the DOS program with their amounts
  recfield paycode, amount;  // within a free entry
  bool books809, books909;   // 809 and 909 are booked besides their own rows
  bool income24;             // allowances also feed item 24 or 25
};

const wagelayout& wagelayoutof(wagelayoutid id);

// A pay code of the free entries booked into a card item instead of a row of
// its own: the 800 code negated, its 900 counterpart unchanged, each into
// the item and into item 17. The correction item of a code in a layout, 0
// when it is none.
int correctionitem(wagelayoutid layout, int code);

}  // namespace dosber
