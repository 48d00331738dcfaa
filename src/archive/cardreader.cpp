/*
 * Fills one person's card tables from a company folder's absence file and its two wage card files.
 * loadcard walks each file from start to end and keeps the present records whose identifier bytes
 * equal the person's. cardindex walks each file once, sorts the present records by identifier
 * bytes and record number, and later reads back only one person's records by number. Both paths
 * send absence records to addabsence and wage records through addwagerecord to processwagerecord,
 * which turns one record into item table rows and sums amounts that share a key. cardindex::load
 * rebuilds the card tables first; loadcard appends to them as they stand.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "archive/cardindex.h"
#include "archive/cardtables.h"
#include "archive/cp852.h"
#include "archive/readers.h"
#include "archive/real48.h"
#include "archive/recordfile.h"
#include "archive/yearlayouts.h"
#include "base/errors.h"
#include "base/paths.h"
#include "table/table.h"

namespace dosber {
namespace {

// The record key of a wage record and the one operation that writes the
// item table.
struct itemwriter {
  // The item table; each add either raises ft of the row with the same six-part key or appends a
  // new row.
  memtable& items;
  // Key parts shared by every row written for one wage record: jvkezd goes through archivedate,
  // the other three through archivetext.
  std::string azon, jvkezd, jogvkod1, evho;

  // Nothing is written for a code that compares at or below "000" (empty, blank-led or "000"
  // itself) or for a zero amount. Repeated keys add up: 1200 and then 200 with negate set for the
  // same key leave ft at 1000.
  void add(const std::string& kodtip, const std::string& kod, double amount, bool negate) {
    if (kod.compare("000") <= 0) return;
    if (amount == 0) return;
    if (negate) amount = -amount;
    if (items.locate({"azon", "jvkezd", "jogvkod1", "evho", "kodtip", "kod"},
                     {azon, jvkezd, jogvkod1, evho, kodtip, kod})) {
      items.set("ft", items.number("ft") + amount);
    } else {
      // append takes the values in the table's field order, which has jogvkod1 before jvkezd,
      // unlike the key order used by locate.
      items.append({azon, jogvkod1, jvkezd, evho, kodtip, kod, amount});
    }
  }
  // A numbered card item: its class from the catalogue and its number as three digits, e.g. item
  // 17 gives kodtip "6" and kod "017".
  void additem(int item, double amount, bool negate) { add(itemclass(item), itemcodetext(item), amount, negate); }
};

// Items whose parts also feed item 17, the total of taxes and contributions.
bool feedstotal(int item) { return item == 19 || item == 26 || (item >= 28 && item <= 36); }

// The identifier bytes of the employee-table row: only a text of the
// field's width can equal the raw bytes of a record.
bool belongs(const recfield& field, const unsigned char* record, const std::string& azon) {
  // A plain comparison of the raw field bytes with azon, with no trimming, so an azon of another
  // length than the field never matches.
  return field.raw(record) == azon;
}

// A present absence record of the employee into the absence table.
void addabsence(archivestate& state, const absencelayout& a, const unsigned char* r) {
  // The label is looked up with rawtext of the code bytes, while the row keeps archivetext of
  // them.
  std::string_view code = a.kod.raw(r);
  state.absences.append({archivetext(a.azon.raw(r)), archivetext(code), state.absencecodes.value(rawtext(code)),
                         archivedate(a.tol.raw(r)), archivedate(a.ig.raw(r))});
}

// A present wage record of the employee into item rows; a failure names the
// wage card file.
void addwagerecord(archivestate& state, const yearinfo& year, const unsigned char* r, const recordfile& file) {
  // A failure that already carries a path passes on unchanged; one without a path is thrown again
  // with the wage card file's path.
  try {
    processwagerecord(state, year, r);
  } catch (const failure& e) {
    if (!e.path().empty()) throw;
    throw e.at(file.path());
  }
}

void readwagefile(archivestate& state, const yearinfo& year, const std::string& path, const std::string& azon,
                  progress* bar) {
  recordfile file;
  // Where open fails nothing is added and the progress bar is not restarted for this file.
  if (!file.open(path, year.kartonsize)) return;
  const recfield& key = wagelayoutof(year.wage).azon;
  startprogress(bar, static_cast<int>(file.count()));
  file.skipheader();
  file.walk([&](const unsigned char* r, size_t number) {
    // The position is the record number plus one, against a range of the file's record count.
    if (bar) bar->setposition(static_cast<int>(number + 1));
    if (present(r) && belongs(key, r, azon)) addwagerecord(state, year, r, file);
  });
}

}  // namespace

// Three passes over one wage record: the booked fixed parts, the allowance fields, then the free
// entry slots, each with its own rule for also booking the amount on item 17, 22, 24 or 25.
void processwagerecord(archivestate& state, const yearinfo& year, const unsigned char* r) {
  const wagelayout& l = wagelayoutof(year.wage);
  itemwriter w{state.items, archivetext(l.azon.raw(r)), archivedate(l.jvkezd.raw(r)), archivetext(l.jogvkod1.raw(r)),
               archivetext(l.evho.raw(r))};

  for (const itempart& p : l.parts) {
    if (!p.booked) continue;
    double v = p.field.number(r);
    w.additem(p.item, v, false);
    // Items 19, 26 and 28 to 36 are added a second time to item 17, so item 17 sums them.
    if (feedstotal(p.item)) w.additem(17, v, false);
  }

  // Year 92 uses the 1992 allowance code text; every other year uses the 1993 one.
  const std::string& incomecodes = year.yearnumber == 92 ? state.allowancecodes92 : state.allowancecodes93;
  for (int i = 1; i <= l.allowances.count; ++i) {
    // Allowance i has code 600 + i as three digits, e.g. i = 4 gives "604", booked under kodtip
    // "3".
    std::string code = itemcodetext(600 + i);
    double amount = l.allowances.at(i - 1).number(r);
    w.add("3", code, amount, false);
    // Where the layout sets income24, the amount also goes to item 24 if the code appears in the
    // allowance code text, e.g. "604" in "601;604;", and to item 25 if not.
    if (l.income24) w.additem(incomecodes.find(code) != std::string::npos ? 24 : 25, amount, false);
  }

  for (int slot = 0; slot < l.freeentries.count; ++slot) {
    // Each free entry is a sub-record at its offset in the record; paycode and amount are read
    // relative to it.
    const unsigned char* s = r + l.freeentries.at(slot);
    std::string_view stored = l.paycode.raw(s);
    if (stored.compare("000") <= 0) continue;  // blank and empty slots
    std::string code = rawtext(stored);
    int number = tointeger(code);
    double amount = l.amount.number(s);
    // A code for which correctionitem gives a nonzero item books the amount on that item and on
    // item 17, negated for codes below 900: an amount of 100 under code 800 adds -100 to both.
    if (int item = correctionitem(l.id, number)) {
      bool negate = number < 900;
      w.additem(item, amount, negate);
      w.additem(17, amount, negate);
    } else if ((number == 809 && l.books809) || (number == 909 && l.books909)) {
      w.add(paycodeclass(code), code, amount, false);
      w.additem(number == 809 ? 22 : 17, amount, true);
    } else {
      w.add(paycodeclass(code), code, amount, false);
    }
  }
}

// Each file is read under state.readfile: where problems are collected a failing file is told and
// the next one is still read; otherwise the first failure leaves the rest unread.
void loadcard(archivestate& state, const yearinfo& year, std::string_view person, const std::string& companyfolder,
              progress* bar) {
  std::string azon(person);
  const absencelayout& a = year.kinap;
  state.readfile([&] {
    recordfile kinap;
    if (!kinap.open(joinpath(companyfolder, "kinap.dat"), a.recordsize)) return;
    kinap.skipheader();
    kinap.walk([&](const unsigned char* r, size_t) {
      if (present(r) && belongs(a.azon, r, azon)) addabsence(state, a, r);
    });
    // Positions the absence table at its first row once all this person's absences are in.
    state.absences.first();
    kinap.close();
  });
  // The same progress bar is restarted with each wage card file's record count.
  state.readfile([&] { readwagefile(state, year, joinpath(companyfolder, "karton.dat"), azon, bar); });
  state.readfile([&] { readwagefile(state, year, joinpath(companyfolder, "kikarton.dat"), azon, bar); });
}

}  // namespace dosber

namespace dosber {

struct cardindex::file {
  struct entry {
    // 11 bytes; a shorter identifier field leaves the rest zero, a longer one is cut to 11 by
    // copy.
    std::array<char, 11> azon;  // the bytes of the identifier field
    size_t number;
    // Orders by identifier bytes, then record number, so after sorting each identifier's records
    // stay in file order.
    bool operator<(const entry& o) const { return azon != o.azon ? azon < o.azon : number < o.number; }
  };
  recordfile records;
  bool opened = false;
  std::exception_ptr error;    // a failure of the walk, given again to every card
  std::vector<entry> entries;  // present records by identifier, each identifier's in file order

  // The identifier field of the layout is the key.
  file(const std::string& path, size_t recordsize, const recfield& azon) {
    // A file that does not open leaves opened false and entries empty, and load skips it.
    if (!records.open(path, recordsize)) return;
    opened = true;
    // A failure while walking is kept instead of thrown, so building the index goes on with the
    // other files; the entries gathered so far are dropped and each lookup rethrows the failure.
    try {
      records.skipheader();
      entries.reserve(records.count());
      records.walk([&](const unsigned char* r, size_t number) {
        if (!present(r)) return;
        entry e{{}, number};
        azon.raw(r).copy(e.azon.data(), e.azon.size());
        entries.push_back(e);
      });
      std::sort(entries.begin(), entries.end());
    } catch (...) {
      error = std::current_exception();
      entries.clear();
    }
  }

  // Each record of the identifier, in file order.
  template <class F>
  void each(const std::string& azon, std::vector<unsigned char>& buffer, F&& fn) {
    // A file whose walk failed fails every card's lookup in the same way.
    if (error) std::rethrow_exception(error);
    entry key{{}, 0};
    // An identifier of any length but 11 finds no records.
    if (azon.size() != key.azon.size()) return;
    std::memcpy(key.azon.data(), azon.data(), key.azon.size());
    // lower_bound with record number 0 lands on the identifier's first entry; the loop stops at
    // the first entry with other bytes.
    for (auto it = std::lower_bound(entries.begin(), entries.end(), key); it != entries.end() && it->azon == key.azon;
         ++it) {
      // Each record is read again by its number into the one shared buffer, so fn must use its
      // bytes before the next read.
      records.readrecord(it->number, buffer);
      fn(buffer.data());
    }
  }
};

cardindex::cardindex(const archivestate& state) {
  // Without a year of the last load, or with a year yearfor does not give, the index holds no
  // files and load only rebuilds the tables.
  const yearinfo* year = state.hasyear ? yearfor(state.yearnumber) : nullptr;
  if (!year) return;
  // The order of files_ is relied on: load takes entry 0 as the absence file and the rest as wage
  // card files.
  files_.push_back(
      std::make_unique<file>(joinpath(state.companyfolder, "kinap.dat"), year->kinap.recordsize, year->kinap.azon));
  for (const char* name : {"karton.dat", "kikarton.dat"})
    files_.push_back(
        std::make_unique<file>(joinpath(state.companyfolder, name), year->kartonsize, wagelayoutof(year->wage).azon));
}

cardindex::~cardindex() = default;

void cardindex::load(archivestate& state, std::string_view person) {
  // Rebuilt before the early return, so a person without data still gets empty, open tables.
  rebuildcardtables(state.absences, state.items);
  const yearinfo* year = state.hasyear ? yearfor(state.yearnumber) : nullptr;
  if (!year || files_.empty()) return;
  std::string azon(person);
  std::vector<unsigned char> buffer;
  file& kinap = *files_[0];
  // A failed absence file throws here, before any wage record is read.
  if (kinap.opened) {
    kinap.each(azon, buffer, [&](const unsigned char* r) { addabsence(state, year->kinap, r); });
    state.absences.first();
  }
  for (size_t k = 1; k < files_.size(); ++k) {
    file& wages = *files_[k];
    // wages.records is passed so a failure without a path names this wage card file.
    if (wages.opened)
      wages.each(azon, buffer, [&](const unsigned char* r) { addwagerecord(state, *year, r, wages.records); });
  }
}

}  // namespace dosber
