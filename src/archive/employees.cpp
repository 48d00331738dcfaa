#include <array>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/codetables.h"
#include "archive/cp852.h"
#include "archive/employeefile.h"
#include "archive/readers.h"
#include "table/employeetable.h"
#include "table/table.h"

namespace dosber {
namespace {

// Name-value lookups of a walk by the raw bytes of the code: the lists do
// not change during a walk, and a company uses few distinct codes.
class codelookup {
 public:
  explicit codelookup(const namevaluelist& list) : list_(list) {}
  std::string_view operator()(std::string_view prefix, std::string_view raw) {
    key_.assign(prefix).append(raw);
    auto [it, added] = memo_.try_emplace(key_);
    if (added) {
      std::string name(prefix);
      appendrawtext(name, raw);
      it->second = list_.valueview(name);
    }
    return it->second;
  }

 private:
  const namevaluelist& list_;
  std::string key_;
  std::unordered_map<std::string, std::string_view> memo_;
};

struct lookups {
  codelookup generalcodes, staffgroups, employmenttypes, employmentstatuses, wageforms, workschedules;
  explicit lookups(const archivestate& s)
      : generalcodes(s.generalcodes), staffgroups(s.staffgroups), employmenttypes(s.employmenttypes),
        employmentstatuses(s.employmentstatuses), wageforms(s.wageforms), workschedules(s.workschedules) {}
};

// One row's values; its converted texts gather in one buffer.
class rowbuilder {
 public:
  template <class Append>
  void text(Append&& append) {
    size_t at = texts_.size();
    append(texts_);
    spans_[n_] = {at, texts_.size() - at};
    values_[n_++] = {};
  }
  void view(std::string_view v) { put(v); }
  void number(double v) { put(v); }
  void integer(int32_t v) { put(v); }
  // The values in field order; valid until the next row.
  std::span<const valueview> finish() {
    for (size_t i = 0; i < n_; ++i)
      if (std::holds_alternative<std::monostate>(values_[i]))
        values_[i] = std::string_view(texts_).substr(spans_[i].first, spans_[i].second);
    return std::span<const valueview>(values_.data(), n_);
  }
  void clear() {
    texts_.clear();
    n_ = 0;
  }

 private:
  void put(valueview v) {
    spans_[n_] = {};
    values_[n_++] = v;
  }
  std::string texts_;
  std::array<valueview, employeefields.size()> values_;
  std::array<std::pair<size_t, size_t>, employeefields.size()> spans_;
  size_t n_ = 0;
};

// The entry azon=entry date;jogvkod1;jogvkod2;exit date of an employment
// record, its raw bytes appended to line.
void appendemploymentline(std::string& line, const dtlayout& l, const unsigned char* r) {
  std::string_view azon = l.azon.raw(r), entry = l.bdatum.raw(r), jogvkod1 = l.jogvkod1.raw(r),
                   jogvkod2 = l.jogvkod2.raw(r), exit = l.kdatum.raw(r);
  line.reserve(line.size() + azon.size() + entry.size() + jogvkod1.size() + jogvkod2.size() + exit.size() + 4);
  appendrawtext(line, azon);
  line.push_back('=');
  appendrawtext(line, entry);
  line.push_back(';');
  appendrawtext(line, jogvkod1);
  line.push_back(';');
  appendrawtext(line, jogvkod2);
  line.push_back(';');
  appendrawtext(line, exit);
}

// One employment record as the values of the employee table, in its field order.
void employeerow(const dtlayout& l, lookups& find, const unsigned char* r, rowbuilder& row) {
  auto text = [&](recfield f) {
    row.text([&](std::string& out) {
      if (f.exists()) appendarchivetext(out, trimcontrol(f.raw(r)));
    });
  };
  auto converted = [&](recfield f) { row.text([&](std::string& out) { appendarchivetext(out, f.raw(r)); }); };
  auto real = [&](recfield f) { row.number(f.exists() ? f.number(r) : 0.0); };
  auto date = [&](recfield f) {
    row.text([&](std::string& out) {
      if (f.exists()) appendarchivedate(out, f.raw(r));
    });
  };
  std::string_view jogvkod1 = l.jogvkod1.raw(r);

  row.clear();
  converted(l.azon);                                                   // azon
  text(l.nev);                                                         // nev
  row.text([&](std::string& out) { out.append(birthdateof(l, r)); });  // szulido
  text(l.szulhely);                                                    // szulhely
  row.view(find.generalcodes("A", l.szerv.raw(r)));                    // szerv
  row.view(find.generalcodes("B", l.munkakor.raw(r)));                 // munkakor
  converted(l.jogvkod1);                                               // jogvkod1
  row.view(find.staffgroups({}, jogvkod1));                            // jogvnev1
  converted(l.jogvkod2);                                               // jogvkod2
  row.view(find.employmenttypes({}, l.jogvkod2.raw(r)));               // jogvnev2
  if (l.alkmin.exists()) {
    std::string code = std::string(jogvkod1).append(l.alkmin.raw(r));
    row.text([&](std::string& out) { appendarchivetext(out, code); });  // alkmin
    row.view(find.employmentstatuses({}, code));                        // alkminnev
  } else {
    row.view({});
    row.view({});
  }
  row.view(find.wageforms({}, l.berforma.raw(r)));   // berforma
  real(l.haviber);                                   // haviber
  real(l.oraber);                                    // oraber
  real(l.ridon);                                     // ridon
  real(l.ridoh);                                     // ridoh
  row.view(find.workschedules({}, l.mrend.raw(r)));  // mrend
  text(l.lanynev);                                   // lanynev
  text(l.anyanev);                                   // anyanev
  converted(l.feor);                                 // feor
  date(l.bdatum);                                    // bdatum
  date(l.kdatum);                                    // kdatum
  row.view({});                                      // taj
  row.view({});                                      // adoazon
  date(l.mnypkezd);                                  // mnypkezd
  date(l.mnypbef);                                   // mnypbef
  row.number(0);                                     // maxnyjalap
  row.number(0);                                     // lenyjalap
  row.number(0);                                     // ignyjalap
  row.integer(0);                                    // nyjtavnap
  for (int m = 0; m < 12; ++m) real(l.eho.at(m));    // eho1 .. eho12
  row.view({});                                      // archiv
}

// The later half of a large file: its rows and employment lines, kept apart
// until both halves are done.
struct laterrows {
  const dtlayout& layout;
  lookups find;
  rowbuilder row;
  memtable rows = makeemployeetable();
  std::string line, lines;
  std::vector<uint32_t> ends;  // of each line in lines

  laterrows(const dtlayout& l, const archivestate& state, size_t records) : layout(l), find(state) {
    rebuildemployeetable(rows);
    rows.reserve(records);
  }
  void operator()(const unsigned char* r, bool) {
    line.clear();
    appendemploymentline(line, layout, r);
    lines += line;
    ends.push_back(static_cast<uint32_t>(lines.size()));
    employeerow(layout, find, r, row);
    rows.appendviews(row.finish());
  }
};

// The rows of a company load: every present record registers its employment
// line and becomes a row; with azon, only the records of that identifier.
// Rows from arcdt.dat are made as those from dt.dat.
class rowwalk {
 public:
  rowwalk(archivestate& state, const dtlayout& l, memtable& employees, std::string_view azon)
      : state_(state), layout_(l), employees_(employees), azon_(azon), find_(state) {}

  void begin(size_t records) { employees_.reserve(records); }
  void operator()(const unsigned char* r, bool) {
    // The identifier as the table holds it (cut to its field), so that the
    // rows kept are those a locate of the whole company would find.
    if (!azon_.empty() && cuttext(archivetext(layout_.azon.raw(r)), 11, textunit::bytes) != azon_) return;
    line_.clear();
    appendemploymentline(line_, layout_, r);
    state_.employmentlines.add(line_);
    employeerow(layout_, find_, r, row_);
    employees_.appendviews(row_.finish());
  }
  void end() { employees_.first(); }
  // A file that cannot be read, where the load keeps what can be: its rows
  // read so far stay, and the next file is read.
  bool failed(const std::exception& e) {
    if (!state_.tell(e)) return false;
    employees_.first();
    return true;
  }

  // Only the whole company is worth a second thread.
  std::unique_ptr<laterrows> later(size_t records) {
    if (!azon_.empty()) return nullptr;
    for (const namevaluelist* list : {&state_.generalcodes, &state_.staffgroups, &state_.employmenttypes,
                                      &state_.employmentstatuses, &state_.wageforms, &state_.workschedules})
      list->prepare();
    return std::make_unique<laterrows>(layout_, state_, records);
  }
  void join(laterrows& later) {
    uint32_t at = 0;
    for (uint32_t end : later.ends) {
      state_.employmentlines.add(std::string_view(later.lines).substr(at, end - at));
      at = end;
    }
    employees_.appendrows(later.rows);
  }

 private:
  archivestate& state_;
  const dtlayout& layout_;
  memtable& employees_;
  std::string_view azon_;
  lookups find_;
  rowbuilder row_;
  std::string line_;
};

}  // namespace

std::string birthdateof(const dtlayout& l, const unsigned char* r) {
  if (l.szulido.exists()) return archivedate(l.szulido.raw(r));
  return archivedate("19" + std::string(l.azon.raw(r).substr(1, 6)));
}

void readcompany(archivestate& state, const yearinfo& year, memtable& employees, const std::string& companyfolder,
                 progress* bar, std::string_view azon) {
  employeefile dt(companyfolder, year);
  if (!dt.open()) return;
  readcompanyparameters(state, companyfolder);
  loadabsencecodes(year, state.absencecodes);
  loadstaffgroups(year, state.staffgroups);
  loademploymenttypes(year, state.employmenttypes);
  loademploymentstatuses(year, state.employmentstatuses);
  state.readfile([&] { readgeneralcodes(state, year, companyfolder); });
  state.readfile([&] { readworkschedules(state, year, companyfolder); });
  state.readfile([&] { readpayitemcodes(state, year, companyfolder); });
  rowwalk rows(state, dt.layout(), employees, azon);
  dt.walk(rows, bar);
}

}  // namespace dosber
