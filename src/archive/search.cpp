#include "archive/search.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/codetables.h"
#include "archive/cp852.h"
#include "archive/employeefile.h"
#include "archive/fileproblem.h"
#include "archive/readers.h"
#include "archive/yearlayouts.h"
#include "base/collator.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"

namespace dosber {
namespace {

// The form in which names are compared.
std::string namekey(const searchquery& q, std::string_view name) {
  return q.exactaccents ? casefold(name) : foldaccents(name);
}

// The compared form of a name field straight from its bytes: the fold of
// each byte's letter, worked out once a search. A name with a letter that
// the Latin table does not fold alone goes the long way (converted, then
// folded).
class namefolder {
 public:
  explicit namefolder(const searchquery& q) : q_(q) {
    for (int b = 1; b < 256; ++b) {
      char c = static_cast<char>(b);
      std::string text = archivetext(std::string_view(&c, 1));
      alone_[b] = foldsbytable(text, !q.exactaccents);
      if (alone_[b]) folds_[b] = namekey(q, text);
    }
  }
  // namekey of the trimmed, converted field, put in out.
  const std::string& operator()(std::string_view raw, std::string& out) const {
    raw = trimcontrol(raw);
    out.clear();
    for (char c : raw) {
      auto b = static_cast<unsigned char>(c);
      if (b == 0) break;  // the text ends at a zero byte
      if (!alone_[b]) return out = namekey(q_, trimmedtext(raw));
      out += folds_[b];
    }
    return out;
  }

 private:
  const searchquery& q_;
  std::array<std::string, 256> folds_;
  std::array<bool, 256> alone_{};
};

skippedfolder skippedof(const std::string& folder, const std::exception& e, const std::string& datafolder) {
  return {folder, describe(e, datafolder), problemof(e, datafolder).text};
}

struct job {
  std::string yearfolder, companyfolder, yeartext;
  const yearinfo* year;  // null: the year folder name gives no valid year
  std::string error;
};

// The matching records of dt.dat and arcdt.dat, each file on its own: a
// file that cannot be read is told, and the other is still searched.
class companywalk {
 public:
  companywalk(const std::string& datafolder, const job& j, const searchquery& q, const namefolder& fold,
              const std::string& foldedname, const dtlayout& l, bool dtopen, std::vector<foundemployment>& out)
      : datafolder_(datafolder), j_(j), q_(q), fold_(fold), foldedname_(foldedname), l_(l), dtopen_(dtopen), out_(out) {
    loadstaffgroups(*j.year, names_.staffgroups);
    loademploymenttypes(*j.year, names_.employmenttypes);
  }

  void operator()(const unsigned char* r, bool archived) {
    std::string_view rawname = l_.nev.raw(r);
    if (!q_.name.empty() && fold_(rawname, folded_).find(foldedname_) == std::string::npos) return;
    std::string azon = archivetext(l_.azon.raw(r));
    // The identifier exactly, but for the blanks that fill the field.
    if (!q_.azon.empty() && trimcontrol(azon) != trimcontrol(q_.azon)) return;
    std::string born = birthdateof(l_, r);
    if (!q_.born.empty() && born != q_.born) return;
    if (!haveparameters_) {
      archivestate s;
      readcompanyparameters(s, companypath());
      companyname_ = s.companyname;
      haveparameters_ = true;
    }
    foundemployment e;
    e.year = j_.yeartext;
    e.yearfolder = j_.yearfolder;
    e.companyfolder = j_.companyfolder;
    e.companyname = companyname_;
    e.azon = azon;
    e.nev = trimmedtext(rawname);
    e.szulido = born;
    e.bdatum = archivedate(l_.bdatum.raw(r));
    e.kdatum = archivedate(l_.kdatum.raw(r));
    e.jogvnev1 = names_.staffgroups.value(rawtext(l_.jogvkod1.raw(r)));
    e.jogvnev2 = names_.employmenttypes.value(rawtext(l_.jogvkod2.raw(r)));
    e.archived = archived;
    out_.push_back(std::move(e));
  }
  void end() { ++filesdone_; }
  // The employments of a file that failed are not kept: the file is told
  // instead, and the next one is searched.
  bool failed(const std::exception& e) {
    bool archived = !dtopen_ || filesdone_ > 0;
    std::erase_if(out_, [&](const foundemployment& f) { return f.archived == archived; });
    ++filesdone_;
    skipped.push_back(skippedof(joinpath(j_.yearfolder, j_.companyfolder), e, datafolder_));
    return true;
  }

  std::string companypath() const { return joinpath(joinpath(datafolder_, j_.yearfolder), j_.companyfolder); }

  std::vector<skippedfolder> skipped;

 private:
  const std::string& datafolder_;
  const job& j_;
  const searchquery& q_;
  const namefolder& fold_;
  const std::string& foldedname_;
  const dtlayout& l_;
  bool dtopen_;
  std::vector<foundemployment>& out_;
  archivestate names_;
  std::string companyname_, folded_;
  bool haveparameters_ = false;
  int filesdone_ = 0;
};

// Reads only the fields of a found employment, from dt.dat and arcdt.dat;
// the files that could not be read.
std::vector<skippedfolder> searchcompany(const std::string& datafolder, const job& j, const searchquery& q,
                                         const namefolder& fold, const std::string& foldedname,
                                         std::vector<foundemployment>& out) {
  std::string folder = joinpath(joinpath(datafolder, j.yearfolder), j.companyfolder);
  employeefile employees(folder, *j.year);
  bool dt = employees.open();  // without dt.dat, arcdt.dat is still searched
  companywalk walk(datafolder, j, q, fold, foldedname, employees.layout(), dt, out);
  employees.walk(walk);
  return std::move(walk.skipped);
}

}  // namespace

std::string unreadabledate(const std::string& text) {
  return "A születési idő nem értelmezhető: \"" + text +
         "\" (például 1961.01.05., 1961.1.5., 1961-01-05 vagy 19610105)";
}

searchresult findemployments(const std::string& datafolder, const searchquery& query, const searchcallbacks& callbacks,
                             int threads) {
  searchresult result;
  if (query.name.empty() && query.born.empty() && query.azon.empty()) return result;
  std::string foldedname = namekey(query, query.name);
  const namefolder fold(query);

  std::vector<job> jobs;
  for (const std::string& yf : yearfolders(datafolder)) {
    std::string path = joinpath(datafolder, yf);
    try {
      int number = yearnumberof(path);
      const yearinfo* year = yearfor(number);
      if (!year) continue;
      for (const std::string& cf : companyfolders(path)) jobs.push_back({yf, cf, year->yeartext, year, {}});
    } catch (const std::exception& e) {
      result.skipped.push_back({yf, describe(e, datafolder), "az évkönyvtár neve nem értelmezhető évként"});
    }
  }

  std::mutex lock;
  std::atomic<size_t> next{0};
  int done = 0;
  auto worker = [&] {
    for (;;) {
      if (callbacks.cancel && callbacks.cancel->load()) return;
      size_t i = next++;
      if (i >= jobs.size()) return;
      std::vector<foundemployment> found;
      std::vector<skippedfolder> skipped;
      std::string folder = joinpath(jobs[i].yearfolder, jobs[i].companyfolder);
      try {
        skipped = searchcompany(datafolder, jobs[i], query, fold, foldedname, found);
      } catch (const std::exception& e) {
        skipped.push_back(skippedof(folder, e, datafolder));
        found.clear();
      }
      std::lock_guard<std::mutex> guard(lock);
      result.skipped.insert(result.skipped.end(), skipped.begin(), skipped.end());
      if (!found.empty() && callbacks.found) callbacks.found(found);
      result.employments.insert(result.employments.end(), std::make_move_iterator(found.begin()),
                                std::make_move_iterator(found.end()));
      ++done;
      if (callbacks.progress) callbacks.progress(done, static_cast<int>(jobs.size()));
    }
  };
  int n = std::max(1, std::min<int>(threads, static_cast<int>(jobs.size())));
  std::vector<std::thread> pool;
  for (int t = 1; t < n; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();

  // Year, then company folder, then name in Hungarian order (the grid's),
  // then identifier and entry date.
  struct keyed {
    std::string name;
    size_t index;
  };
  std::vector<keyed> order;
  for (size_t i = 0; i < result.employments.size(); ++i) order.push_back({sortkey(result.employments[i].nev), i});
  std::stable_sort(order.begin(), order.end(), [&](const keyed& a, const keyed& b) {
    const auto &x = result.employments[a.index], &y = result.employments[b.index];
    if (x.year != y.year) return x.year < y.year;
    if (x.companyfolder != y.companyfolder) return casefold(x.companyfolder) < casefold(y.companyfolder);
    if (a.name != b.name) return a.name < b.name;
    if (x.azon != y.azon) return x.azon < y.azon;
    return x.bdatum < y.bdatum;
  });
  std::vector<foundemployment> sorted;
  sorted.reserve(order.size());
  for (const keyed& k : order) sorted.push_back(std::move(result.employments[k.index]));
  result.employments = std::move(sorted);
  std::stable_sort(result.skipped.begin(), result.skipped.end(),
                   [](const skippedfolder& a, const skippedfolder& b) { return a.folder < b.folder; });
  return result;
}

}  // namespace dosber
