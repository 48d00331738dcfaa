// Card reader: a 2005 karton.dat of about 100 MB (8,000 employees x 12
// months) and a kikarton.dat of 10 MB; the card tables of one employee,
// against one plain read of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/yearlayouts.h"
#include "base/paths.h"
#include "report/pdflist.h"
#include "report/signature.h"
#include "report/wagecard.h"
#include "table/employeetable.h"
#include "testing/archivewriter.h"
#include "testing/certificates.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// Builds an 11-character identifier: "1" followed by i zero-padded to ten digits, e.g. 4321 gives
// "10000004321". The same format is used for the employee records and for the wage records, so
// they match.
std::string azonof(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "1%010d", i);
  return b;
}

// This is the employee whose card is timed. 4321 lies within 0..7999, so karton.dat holds twelve
// records for them. It lies above 759, so kikarton.dat holds only their six second-employment
// records.
constexpr int person = 4321;

// Writes the records of employees 0 .. people-1, month by month; with
// second, also the second employment of one person.
void writewagefile(const std::string& path, const yearinfo& y, int people, int months, bool second = false) {
  std::ofstream out(path, std::ios::binary);
  // The file opens with one header the size of a wage record, filled with 'H' bytes, ahead of the
  // records.
  std::vector<char> header(y.kartonsize, 'H');
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  for (int p = 0; p < people; ++p) {
    for (int m = 1; m <= months; ++m) {
      char evho[8];
      // The period code is "05" plus the two-digit month, e.g. m=3 gives "0503".
      std::snprintf(evho, sizeof evho, "05%02d", m);
      wagerecord w(y, azonof(p), evho, '1', "20050101");
      // Every record carries the same items, allowance and free entries, so cards differ only in
      // identifier and month.
      w.item(1, 21).item(13, 250000).item(19, 2500).item(26, 40000).item(30, 20000).allowance(1, 1000);
      w.freeentry(0, "101", 200000).freeentry(1, "805", 100);
      const bytes& b = w.data().data();
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
  }
  // Only kikarton.dat is written with second set.
  if (!second) return;
  // Months 7 to 12, staff group '2' and entry 20050701 match the second employment record written
  // to dt.dat.
  for (int m = 7; m <= 12; ++m) {
    char evho[8];
    std::snprintf(evho, sizeof evho, "05%02d", m);
    wagerecord w(y, azonof(person), evho, '2', "20050701");
    w.item(1, 20).item(13, 90000).item(19, 900).item(26, 14000).item(30, 8000).freeentry(0, "101", 90000);
    const bytes& b = w.data().data();
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
}

// Builds root/ber05/ceg under a fresh temporary directory. The destructor removes the whole tree
// and ignores errors.
struct fixture {
  std::string root, folder;
  ~fixture() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dosber-bench-card-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer.
    root = ::mkdtemp(tmpl.data());
    const yearinfo& y = *yearfor(5);
    folder = joinpath(joinpath(root, "ber05"), "ceg");
    writecompanyparameters(folder, "Kalibra Bt.", "12345678213");
    employee e;
    e.azon = azonof(person);
    e.nev = "Kovács Anna";
    e.entry = "20050101";
    e.exit = "20050630";
    // This is the same person's second employment: a copy of e from 20050701 with an exit of eight
    // spaces and staff group '2'.
    employee again = e;
    again.entry = "20050701";
    again.exit = "        ";
    again.staffgroup = '2';
    writeemployees(joinpath(folder, "dt.dat"), y, {e, again});
    writeabsences(joinpath(folder, "kinap.dat"), y, {{e.azon, "11", "20050310", "20050315"}});
    // 8,000 people x 12 months gives 96,000 records.
    writewagefile(joinpath(folder, "karton.dat"), y, 8000, 12);
    // 760 x 12 + 6 gives 9,126 records.
    writewagefile(joinpath(folder, "kikarton.dat"), y, 760, 12, true);
    std::fprintf(stderr, "card fixture: %s\n", folder.c_str());
  }
};

// The static is built on the first call, so the files are written once, before the first timed
// loop runs.
const fixture& data() {
  static fixture f;
  return f;
}

// Loads the company once outside the loop, then times only the reading of the card tables for the
// first row's identifier.
void cardreader(benchmark::State& s) {
  archivestate state;
  memtable table = makeemployeetable();
  loadcompany(state, table, data().folder);
  table.first();
  for (auto _ : s) {
    loadcarddata(state, table.text("azon"), nullptr);
    benchmark::DoNotOptimize(state.items.rowcount());
  }
  // Reports the item rows left by the last iteration.
  s.counters["itemrows"] = static_cast<double>(state.items.rowcount());
}
BENCHMARK(cardreader)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void plainread(benchmark::State& s) {
  // The buffer is 1 MiB. The loop reads both card files through it and only counts the bytes, as a
  // floor for cardreader.
  std::vector<char> buffer(1 << 20);
  for (auto _ : s) {
    size_t total = 0;
    for (const char* name : {"karton.dat", "kikarton.dat"}) {
      int fd = ::open(joinpath(data().folder, name).c_str(), O_RDONLY);
      ssize_t n;
      while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<size_t>(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(plainread)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The wage card from the click to the saved file, no viewer; signed with
// the office's certificate (a 2048-bit RSA key) where signed is set.
void wagecardtofile(benchmark::State& s, bool signed_) {
  // The key is loaded only for the signed variant, once, outside the timed loop.
  std::optional<signingkey> key;
  if (signed_) {
    std::string p12 = joinpath(data().root, "iroda.p12");
    writetestcertificate(p12, testcertificate::valid, "jelszó");
    key = signingkey::load(p12, "jelszó");
  }
  archivestate state;
  memtable table = makeemployeetable();
  loadcompany(state, table, data().folder);
  table.first();
  std::string output = joinpath(data().root, "karton.pdf");
  for (auto _ : s) {
    loadcarddata(state, table.text("azon"), nullptr);
    std::unique_ptr<tpdflist> card = layoutwagecard(state, table, static_cast<size_t>(table.currentrow()));
    // The hook goes on each new card. It captures key by reference, which outlives the loop.
    if (key)
      card->beforesaving = [&key](const std::string& bytes) {
        return signpdf(bytes, *key, {signingreason("2026/000123"), "Szeged", 0});
      };
    card->savetofile(output);
    benchmark::DoNotOptimize(card->saved);
  }
}
BENCHMARK_CAPTURE(wagecardtofile, unsigned, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(wagecardtofile, signed, true)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
