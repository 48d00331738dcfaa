/*
 * Reads fixed-size records: open derives the whole-record count from the file size, walks read
 * ranges through readblock in blocks of about 256 KiB, and every real read goes through readexact,
 * which loops until all bytes are in and turns an error or an early end into an exception.
 * readsingle catches that exception to report a short file as absent.
 */
#include "archive/recordfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "base/paths.h"

namespace dosber {
namespace {
// Large enough to make system calls rare, small enough to stay in the cache.
constexpr size_t block_bytes = 256 << 10;
}  // namespace

bool recordfile::open(std::string_view path, size_t recordsize) {
  // Closes first so that a reopened object keeps no count from the previous file.
  close();
  auto real = resolvepath(path);
  // A record size of zero is refused, since the count divides by it.
  if (!real || recordsize == 0) return false;
  if (!file_.open(*real)) return false;
  path_ = *real;
  recordsize_ = recordsize;
  // Integer division drops a trailing partial record: 1000 bytes of 300-byte records count 3.
  count_ = static_cast<size_t>(file_.size() / recordsize);
  return true;
}

void recordfile::close() {
  file_.close();
  count_ = 0;
}

// readat may return fewer bytes than asked; the loop resumes at offset + done, and a return of
// zero means the file ended early.
void recordfile::readexact(unsigned char* into, size_t bytes, size_t offset) const {
  size_t done = 0;
  while (done < bytes) {
    long long n = file_.readat(into + done, bytes - done, offset + done);
    if (n < 0) throw unreadablefile(std::strerror(errno), path_);
    if (n == 0) throw readpastend(path_);
    done += static_cast<size_t>(n);
  }
}

void recordfile::skipheader() {
  if (count_ == 0) throw readpastend(path_);
  // Its bytes are overwritten, so the block no longer holds only zeros.
  block_.zero = false;
  block_.bytes.resize(recordsize_);
  readexact(block_.bytes.data(), recordsize_, 0);
}

// At least one record per block, even for records above 256 KiB; 1000-byte records give 262 per
// block.
size_t recordfile::blockrecords() const { return std::max<size_t>(1, block_bytes / std::max<size_t>(1, recordsize_)); }

size_t recordfile::readblock(size_t first, size_t last, block& b) const {
  size_t n = std::min(blockrecords(), last - first);
  size_t bytes = n * recordsize_, offset = first * recordsize_;
  // A block that lies wholly in a hole of a sparse file reads as zero bytes
  // without being copied from the kernel.
  auto span = file_.spanof(offset, bytes);
  if (span == readonlyfile::span::pastend) throw readpastend(path_);
  if (span == readonlyfile::span::hole) {
    // An existing zero buffer at least this large is kept as it is; only its first n records are
    // handed out.
    if (!b.zero || b.bytes.size() < bytes) {
      b.bytes.assign(bytes, 0);
      b.zero = true;
    }
    return n;
  }
  b.zero = false;
  b.bytes.resize(bytes);
  readexact(b.bytes.data(), bytes, offset);
  return n;
}

void recordfile::readrecord(size_t number, std::vector<unsigned char>& record) {
  record.resize(recordsize_);
  readexact(record.data(), recordsize_, number * recordsize_);
}

bool recordfile::readsingle(std::vector<unsigned char>& record) {
  // A count of zero means the file is shorter than one record.
  if (count_ == 0) return false;
  record.resize(recordsize_);
  try {
    readexact(record.data(), recordsize_, 0);
  } catch (const failure&) {
    return false;
  }
  return true;
}

}  // namespace dosber
