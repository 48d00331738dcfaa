#pragma once
// The employee master file of a company folder: dt.dat and, in the years
// that keep one, arcdt.dat, whose records have the same layout. The company
// load and the whole-archive search walk it here; what they make of a record
// is their own.
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "archive/recordfile.h"
#include "archive/yearlayouts.h"
#include "base/paths.h"
#include "base/progress.h"

namespace dosber {

// Of a file of this many records and more, a walker that takes a later half
// (employeefile::walk) has that half walked on a second thread.
inline constexpr size_t parallelrecords = 8192;

class employeefile {
 public:
  employeefile(const std::string& companyfolder, const yearinfo& year) : folder_(companyfolder), year_(year) {}

  // Opens dt.dat; false when it cannot be opened (the file counts as absent).
  bool open() { return dt_.open(joinpath(folder_, "dt.dat"), year_.dtsize); }
  const dtlayout& layout() const { return *year_.dt; }

  // Walks the present records of dt.dat when open() opened it, then those of
  // arcdt.dat in the years that keep one, when it opens: each file behind its
  // header, in file order, w(record, archived). With bar, each file runs the
  // progress protocol: the maximum its whole records, the position the
  // records read so far, 0 once the file is done. A failing file ends the
  // walk with its failure; the bar keeps its position.
  //
  // The walker may also have
  //   begin(records)  before a file's first record, with its whole records;
  //   end()           after a file's last record;
  //   later(records)  for a file of parallelrecords and more: a walker (held
  //                   by a pointer) for the later half, which is walked on a
  //                   second thread; null walks the file on one thread;
  //   join(later)     once both halves are done, to take what the later half
  //                   made, in record order after the first half's; also when
  //                   the later half failed, then with what it made up to
  //                   its failure. When the first half fails, the later half
  //                   stops and is not joined;
  //   failed(e)       with the failure of a file: true goes on with the next
  //                   file, false ends the walk with it.
  template <class W>
  void walk(W&& w, progress* bar = nullptr) {
    if (dt_.isopen()) walkguarded(dt_, false, w, bar);
    if (!year_.readsarchive) return;
    recordfile arc;
    if (arc.open(joinpath(folder_, "arcdt.dat"), year_.dtsize)) walkguarded(arc, true, w, bar);
  }

 private:
  template <class W>
  static void walkguarded(recordfile& file, bool archived, W& w, progress* bar) {
    if constexpr (requires(const std::exception& e) { w.failed(e); }) {
      try {
        walkfile(file, archived, w, bar);
      } catch (const std::exception& e) {
        if (!w.failed(e)) throw;
      }
    } else {
      walkfile(file, archived, w, bar);
    }
  }

  template <class W>
  static void walkfile(recordfile& file, bool archived, W& w, progress* bar) {
    size_t count = file.count();
    startprogress(bar, static_cast<int>(count));
    file.skipheader();
    if constexpr (requires { w.begin(count); }) w.begin(count);
    bool halves = false;
    if constexpr (requires { w.later(count); }) halves = walkhalves(file, archived, w, bar);
    if (!halves) {
      file.walk([&](const unsigned char* r, size_t number) {
        if (bar) bar->setposition(static_cast<int>(number));
        if (present(r)) w(r, archived);
      });
    }
    if constexpr (requires { w.end(); }) w.end();
    file.close();
    if (bar) bar->setposition(0);
  }

  // Thrown in the later half when the first half failed.
  struct stopped {};

  // The later half of a large file on a second thread while this thread walks
  // the first; false when the file is to be walked on one thread.
  template <class W>
  static bool walkhalves(recordfile& file, bool archived, W& w, progress* bar) {
    size_t count = file.count();
    if (count < parallelrecords) return false;
    // The halves meet at a block boundary of a walk on one thread, so that a
    // failed read loses the same records either way.
    size_t per = file.blockrecords();
    size_t middle = 1 + (count - 1) / 2 / per * per;
    if (middle <= 1) return false;
    auto later = w.later(count - middle);
    if (!later) return false;

    std::exception_ptr failed;
    std::atomic<size_t> walked{0};
    std::atomic<bool> done{false}, stop{false};
    std::thread helper;
    try {
      helper = std::thread([&] {
        try {
          recordfile::block block;
          file.walk(middle, count, block, [&](const unsigned char* r, size_t number) {
            if (stop.load(std::memory_order_relaxed)) throw stopped{};
            walked.store(number + 1 - middle, std::memory_order_relaxed);
            if (present(r)) (*later)(r, archived);
          });
        } catch (...) {
          failed = std::current_exception();
        }
        done.store(true);
      });
    } catch (const std::system_error&) {
      return false;  // no second thread to be had: one walk does it all
    }

    recordfile::block block;
    try {
      file.walk(1, middle, block, [&](const unsigned char* r, size_t number) {
        if (bar) bar->setposition(static_cast<int>(number + walked.load(std::memory_order_relaxed)));
        if (present(r)) w(r, archived);
      });
    } catch (...) {
      // As a walk on one thread: what came after the failed record is not kept.
      stop.store(true);
      helper.join();
      throw;
    }
    // The bar goes on with the later half while it finishes.
    while (bar && !done.load()) {
      bar->setposition(static_cast<int>(middle - 1 + walked.load(std::memory_order_relaxed)));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    helper.join();
    if (bar) bar->setposition(static_cast<int>(middle - 1 + walked.load()));
    w.join(*later);
    if (failed) std::rethrow_exception(failed);
    return true;
  }

  std::string folder_;
  const yearinfo& year_;
  recordfile dt_;
};

}  // namespace dosber
