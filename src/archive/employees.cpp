#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "archive/codetables.h"
#include "archive/cp852.h"
#include "base/paths.h"
#include "archive/readers.h"
#include "archive/real48.h"
#include "archive/recordfile.h"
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

// One employment record as the 44 values of the employee table.
void employeerow(const yearinfo& year, lookups& find, const unsigned char* r, rowbuilder& row) {
  const dtlayout& l = *year.dt;
  auto text = [&](fieldspan s) {
    row.text([&](std::string& out) {
      if (s.offset >= 0) appendarchivetext(out, trimcontrol(field(r, s.offset, s.width)));
    });
  };
  auto converted = [&](int offset, int width) {
    row.text([&](std::string& out) { appendarchivetext(out, field(r, offset, width)); });
  };
  auto real = [&](int offset) { row.number(offset < 0 ? 0.0 : real48(r + offset)); };
  auto date = [&](int offset) {
    row.text([&](std::string& out) {
      if (offset >= 0) appendarchivedate(out, field(r, offset, 8));
    });
  };
  std::string_view staffgroup = field(r, l.staffgroup, 1);

  row.clear();
  converted(0, 11);                                                              // azon
  text(l.name);                                                                  // nev
  row.text([&](std::string& out) { out.append(birthdateof(l, r)); });            // szulido
  text(l.birthplace);                                                            // szulhely
  row.view(find.generalcodes("A", field(r, l.orgunit.offset, l.orgunit.width)));  // szerv
  row.view(find.generalcodes("B", field(r, l.job.offset, l.job.width)));          // munkakor
  converted(l.staffgroup, 1);                                                    // jogvkod1
  row.view(find.staffgroups({}, staffgroup));                                    // jogvnev1
  converted(l.employmenttype, 1);                                                // jogvkod2
  row.view(find.employmenttypes({}, field(r, l.employmenttype, 1)));             // jogvnev2
  if (l.status.offset >= 0) {
    std::string code = std::string(staffgroup).append(field(r, l.status.offset, 2));
    row.text([&](std::string& out) { appendarchivetext(out, code); });           // alkmin
    row.view(find.employmentstatuses({}, code));                                 // alkminnev
  } else {
    row.view({});
    row.view({});
  }
  row.view(find.wageforms({}, field(r, l.wageform, 1)));                         // berforma
  real(l.monthlywage);                                                           // haviber
  real(l.hourlywage);                                                            // oraber
  real(l.dailyhours);                                                            // ridon
  real(l.monthlyhours);                                                          // ridoh
  row.view(find.workschedules({}, field(r, l.schedule, 1)));                     // mrend
  text(l.maidenname);                                                            // lanynev
  text(l.mothername);                                                            // anyanev
  converted(l.feor.offset, l.feor.width);                                        // feor
  date(l.entrydate);                                                             // bdatum
  date(l.exitdate);                                                              // kdatum
  row.view({});                                                                  // taj
  row.view({});                                                                  // adoazon
  date(l.mnypstart);                                                             // mnypkezd
  date(l.mnypend);                                                               // mnypbef
  row.number(0);                                                                 // maxnyjalap
  row.number(0);                                                                 // lenyjalap
  row.number(0);                                                                 // ignyjalap
  row.integer(0);                                                                // nyjtavnap
  for (int m = 0; m < 12; ++m) real(year.eho < 0 ? -1 : year.eho + 6 * m);       // eho1..12
  row.view({});                                                                  // archiv
}

// Of a file of this many records and more, the later half is walked on a
// second thread into a table of its own, appended when both are done.
constexpr size_t parallelrecords = 8192;

// The later half's rows and employment lines, and how it ended.
struct laterhalf {
  memtable rows = makeemployeetable();
  std::string lines;
  std::vector<uint32_t> ends;  // of each line in lines
  std::exception_ptr failed;
  std::atomic<size_t> walked{0};
  std::atomic<bool> done{false}, stop{false};
};

// Thrown in the later half when the first half failed: its rows are not kept.
struct stopped {};

void walkemployees(archivestate& state, const yearinfo& year, memtable& employees, recordfile& file,
                   progress* bar, std::string_view azon) {
  startprogress(bar, static_cast<int>(file.count()));
  file.skipheader();
  employees.reserve(file.count());
  const dtlayout& l = *year.dt;
  size_t count = file.count();
  // The halves meet at a block boundary of a walk on one thread, so that a
  // failed read loses the same records either way.
  size_t middle = count;
  if (azon.empty() && count >= parallelrecords) {
    size_t per = file.blockrecords();
    middle = 1 + (count - 1) / 2 / per * per;
    if (middle <= 1) middle = count;
  }

  laterhalf later;
  std::thread helper;
  if (middle < count) {
    for (const namevaluelist* list : {&state.generalcodes, &state.staffgroups, &state.employmenttypes,
                                      &state.employmentstatuses, &state.wageforms, &state.workschedules})
      list->prepare();
    rebuildemployeetable(later.rows);
    later.rows.reserve(count - middle);
    try {
      helper = std::thread([&] {
        try {
          lookups find(state);
          rowbuilder row;
          recordfile::block block;
          std::string line;
          file.walk(middle, count, block, [&](const unsigned char* r, size_t number) {
            if (later.stop.load(std::memory_order_relaxed)) throw stopped{};
            later.walked.store(number + 1 - middle, std::memory_order_relaxed);
            if (!present(r)) return;
            line.clear();
            appendemploymentline(line, field(r, 0, 11), field(r, l.entrydate, 8), field(r, l.staffgroup, 1),
                                 field(r, l.employmenttype, 1), field(r, l.exitdate, 8));
            later.lines += line;
            later.ends.push_back(static_cast<uint32_t>(later.lines.size()));
            employeerow(year, find, r, row);
            later.rows.appendviews(row.finish());
          });
        } catch (...) {
          later.failed = std::current_exception();
        }
        later.done.store(true);
      });
    } catch (const std::system_error&) {
      middle = count;  // no second thread to be had: one walk does it all
    }
  }

  lookups find(state);
  rowbuilder row;
  recordfile::block block;
  try {
    file.walk(1, middle, block, [&](const unsigned char* r, size_t number) {
      if (bar) bar->setposition(static_cast<int>(number + later.walked.load(std::memory_order_relaxed)));
      if (!present(r)) return;
      // The identifier as the table holds it (cut to its field), so that the
      // rows kept are those a locate of the whole company would find.
      if (!azon.empty() && cuttext(archivetext(field(r, 0, 11)), 11, textunit::bytes) != azon) return;
      registeremploymentline(state, field(r, 0, 11), field(r, l.entrydate, 8), field(r, l.staffgroup, 1),
                             field(r, l.employmenttype, 1), field(r, l.exitdate, 8));
      employeerow(year, find, r, row);
      employees.appendviews(row.finish());
    });
  } catch (...) {
    // As a walk on one thread: what came after the failed record is not kept.
    if (helper.joinable()) {
      later.stop.store(true);
      helper.join();
    }
    throw;
  }
  if (helper.joinable()) {
    // The bar goes on with the later half while it finishes.
    while (bar && !later.done.load()) {
      bar->setposition(static_cast<int>(middle - 1 + later.walked.load(std::memory_order_relaxed)));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    helper.join();
    if (bar) bar->setposition(static_cast<int>(middle - 1 + later.walked.load()));
    // What the later half read, in record order after the first half, up to
    // a failure of its own as a walk on one thread would have kept it.
    uint32_t at = 0;
    for (uint32_t end : later.ends) {
      state.employmentlines.add(std::string_view(later.lines).substr(at, end - at));
      at = end;
    }
    employees.appendrows(later.rows);
    if (later.failed) std::rethrow_exception(later.failed);
  }
  employees.first();
  file.close();
  if (bar) bar->setposition(0);
}

}  // namespace

std::string birthdateof(const dtlayout& l, const unsigned char* r) {
  return l.birthdate < 0 ? archivedate("19" + std::string(field(r, 1, 6))) : archivedate(field(r, l.birthdate, 8));
}

void appendemploymentline(std::string& line, std::string_view azon, std::string_view entry,
                          std::string_view jogvkod1, std::string_view jogvkod2, std::string_view exit) {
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

void registeremploymentline(archivestate& state, std::string_view azon, std::string_view entry,
                            std::string_view jogvkod1, std::string_view jogvkod2, std::string_view exit) {
  std::string line;
  appendemploymentline(line, azon, entry, jogvkod1, jogvkod2, exit);
  state.employmentlines.add(line);
}

void loadcompany(archivestate& state, const yearinfo& year, memtable& employees,
                 const std::string& companyfolder, progress* bar, std::string_view azon) {
  recordfile dt;
  if (!dt.open(joinpath(companyfolder, "dt.dat"), year.dtsize)) return;
  readcompanyparameters(state, companyfolder);
  loadabsencecodes(year, state.absencecodes);
  loadstaffgroups(year, state.staffgroups);
  loademploymenttypes(year, state.employmenttypes);
  loademploymentstatuses(year, state.employmentstatuses);
  readgeneralcodes(state, year, companyfolder);
  readworkschedules(state, year, companyfolder);
  readpayitemcodes(state, year, companyfolder);
  walkemployees(state, year, employees, dt, bar, azon);
  if (!year.readsarchive) return;
  recordfile arc;
  if (arc.open(joinpath(companyfolder, "arcdt.dat"), year.dtsize))
    walkemployees(state, year, employees, arc, bar, azon);
}

}  // namespace dosber
