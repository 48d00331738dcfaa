// What the register adds to writing one wage card: the card laid out and
// saved without an entry, then issued into the embedded register (an SQLite
// file) and into a PostgreSQL database over a Unix socket; and the entry
// alone (a serial, the hash, the entry) in each. The PostgreSQL server is
// one of the benchmark's own, started as the tests start theirs, and syncs
// its writes as a real one does; where it cannot start, its benchmarks say
// why and are skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/yearlayouts.h"
#include "base/paths.h"
#include "register/documentregister.h"
#include "register/sha256.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "report/wagecard.h"
#include "table/employeetable.h"
#include "testing/archivewriter.h"
#include "testing/pgserver.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// A company of one employee with a year of wage records and an absence.
struct company {
  std::string root, folder;
  company() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dosber-bench-register-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    const yearinfo& y = *yearfor(99);
    folder = joinpath(joinpath(root, "ber99"), "ceg");
    writecompanyparameters(folder, "Kalibra Bt.", "12345678213");
    employee e;
    e.azon = "16101052202";
    e.nev = "Farkas Erzsébet";
    e.entry = "19990101";
    writeemployees(joinpath(folder, "dt.dat"), y, {e});
    std::vector<wagerecord> wages;
    for (int m = 1; m <= 12; ++m) {
      char evho[8];
      std::snprintf(evho, sizeof evho, "99%02d", m);
      wages.push_back(wagerecord(y, e.azon, evho).item(1, 21).item(13, 120000).item(19, 1200).item(26, 18000));
    }
    writewages(joinpath(folder, "karton.dat"), y, wages);
    writeabsences(joinpath(folder, "kinap.dat"), y, {{e.azon, "11", "19990310", "19990315"}});
  }
  ~company() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

const company& data() {
  static company c;
  return c;
}

// The server, or why there is none.
struct server {
  std::unique_ptr<pgserver> pg;
  std::string failure;
  server() {
    try {
      pg = std::make_unique<pgserver>(true);
      std::vector<std::string> notices;
      setupregister(pg->conninfo(), notices);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
};
server& postgres() {
  static server s;
  return s;
}

std::string location(benchmark::State& s, bool pg, const std::string& name) {
  if (!pg) return joinpath(data().root, name + ".sqlite");
  if (!postgres().pg) {
    s.SkipWithError(("no PostgreSQL server: " + postgres().failure).c_str());
    return {};
  }
  return postgres().pg->conninfo();
}

// The card's data loaded once; each iteration lays the card out and saves it.
struct loadedcard {
  archivestate state;
  memtable table = makeemployeetable();
  loadedcard() {
    loadcompany(state, table, data().folder);
    table.first();
    loadcarddata(state, table.text("azon"), nullptr);
  }
};

void cardwithoutentry(benchmark::State& s) {
  loadedcard c;
  std::string output = joinpath(data().root, "karton.pdf");
  for (auto _ : s) {
    std::unique_ptr<tpdflist> card = layoutwagecard(c.state, c.table, static_cast<size_t>(c.table.currentrow()));
    card->savetofile(output);
    benchmark::DoNotOptimize(card->saved);
  }
}
BENCHMARK(cardwithoutentry)
    ->Name("card/no register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void cardissued(benchmark::State& s, bool pg) {
  std::string where = location(s, pg, "card");
  if (where.empty()) return;
  loadedcard c;
  registersession reg(where, joinpath(data().root, "veltor.par"));
  documentfacts facts{kind_card, c.table.text("azon"), c.table.text("nev"), 1999, "ceg"};
  std::string output = joinpath(data().root, "karton.pdf");
  for (auto _ : s) {
    std::unique_ptr<tpdflist> card = layoutwagecard(c.state, c.table, static_cast<size_t>(c.table.currentrow()));
    issueoutcome o = issue(*card, output, facts, reg);
    if (!o.entered) s.SkipWithError(o.message.c_str());
  }
}
BENCHMARK_CAPTURE(cardissued, sqlite, false)
    ->Name("card/embedded register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(cardissued, postgres, true)
    ->Name("card/PostgreSQL register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The register's part alone: a serial, the hash of a card's bytes, the entry.
void entryonly(benchmark::State& s, bool pg) {
  std::string where = location(s, pg, "entry");
  if (where.empty()) return;
  loadedcard c;
  std::string bytes = layoutwagecard(c.state, c.table, static_cast<size_t>(c.table.currentrow()))->render();
  registersession reg(where, joinpath(data().root, "veltor.par"));
  documentfacts facts{kind_card, c.table.text("azon"), c.table.text("nev"), 1999, "ceg"};
  std::string output = joinpath(data().root, "karton.pdf");
  for (auto _ : s) {
    issueoutcome o;
    reserveserial(reg, o);
    enterissued(reg, facts, output, bytes, 3, o);
    if (!o.entered) s.SkipWithError(o.message.c_str());
  }
  s.counters["entries"] = static_cast<double>(reg.get().entries({}).size());
}
BENCHMARK_CAPTURE(entryonly, sqlite, false)
    ->Name("entry/embedded register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(entryonly, postgres, true)
    ->Name("entry/PostgreSQL register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The register's part of a bulk run (cards): serials a block at a time and
// entries a group at a time; an iteration is 256 documents' entries.
void entriesingroups(benchmark::State& s, bool pg) {
  std::string where = location(s, pg, "groups");
  if (where.empty()) return;
  registersession reg(where, joinpath(data().root, "veltor.par"));
  documentfacts facts{kind_card, "16101052202", "Farkas Erzsébet", 1999, "ceg"};
  std::string output = joinpath(data().root, "karton.pdf");
  int n = 0;
  for (auto _ : s) {
    issuebatch batch(reg);
    for (int i = 0; i < 256; ++i) {
      issueoutcome o = batch.next();
      batch.written(facts, output, "card " + std::to_string(++n), 3, o);
    }
    batch.finish();
    if (batch.unentered()) s.SkipWithError(batch.lastfailure().c_str());
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * 256);
}
BENCHMARK_CAPTURE(entriesingroups, sqlite, false)
    ->Name("256 entries in groups/embedded register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(entriesingroups, postgres, true)
    ->Name("256 entries in groups/PostgreSQL register")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
