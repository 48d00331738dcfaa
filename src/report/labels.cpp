/*
 * Turns an item code into its display name. A code starting with '6', or any code whose type
 * starts with '3' or '4', is looked up in the given name list. Codes of types '1', '2', '5', '6',
 * '7' and '8' are read as decimal numbers and index a fixed table of 45 labels. Anything else has
 * no name.
 */
#include "report/labels.h"

#include <array>

#include "archive/namevaluelist.h"

namespace dosber {
namespace {

// Slot 0 is empty so that a label's number is its index.
constexpr std::array<const char*, 46> labels{
    "",
    // clang-format off
    "Bérezett nap",    "Ledolgozott nap", "Rendes szab.nap", "Apa m.idő kedv",  "Fiz.ünnep nap",
    "Fiz.távol.nap",   "Betegszb.nap",    "Egyéb táv.nap",   "Pihenő nap",      "Fizetett óra",
    "Túlóra óra",      "Béralap",         "Bruttó",          "Túlfizetés",      "Letiltás össz.",
    "Levonás össz.",   "Jaruékok,adók",   "Bérutalás",       "Szakszerv.díj",   "Áthidaló",
    "Kp.kifizetés",    "Összevon.jöv",    "Nyug.tip.jöv",    "Jövcsökk.kedv",   "Adócsökk.kedv",
    "Adóelőleg ö.",    "Forr.adós jöv.",  "Forrásadó",       "Eg.bizt.jár.",    "Nyugdíj jár.",
    "Magánp.tagdíj",   "Magánp.kieg",     "ÖNYP.tagdíj",     "ÖEGP.tagdíj",     "Munkaváll.jár.",
    "Vállalk.jár.",    "Fiz.TB alap",     "Startalap ö.",    "Start15 alap",    "Start25 alap",
    "Fiz.egj.alap",    "Fiz.nyj alap",    "Levont egj.alap", "Levont nyj.alap", "MPtag nyj alap",
    // clang-format on
};

// Gives -1 for an empty code or any non-digit; "12" gives 12, "1a" gives -1.
int decimalvalue(std::string_view code) {
  int n = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return code.empty() ? -1 : n;
}

}  // namespace

// -1 and any number outside 1..45 give an empty label.
std::string itemlabel(int number) { return number >= 1 && number <= 45 ? labels[number] : ""; }

std::string itemname(std::string_view kodtip, std::string_view kod, const namevaluelist& itemnames) {
  if (kod.empty()) return {};
  // A code starting with '6' goes to the list whatever its type.
  if (kod[0] == '6') return itemnames.value(kod);
  // clang-format off
  switch (kodtip.empty() ? '\0' : kodtip[0]) {
    // An empty type takes the default branch and has no name.
    case '1': case '2': case '5': case '6': case '7': case '8':
      return itemlabel(decimalvalue(kod));
    case '3': case '4':
      return itemnames.value(kod);
    default:
      return {};
  }
  // clang-format on
}

}  // namespace dosber
