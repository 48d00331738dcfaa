/*
 * Saves files through a temporary file beside the target and clears away temporaries that dead
 * processes of this computer left behind. savefile first runs removestaletemporaries on the
 * target's folder. That function scans each folder at most once per process, using a set of folder
 * names guarded by a mutex. savefile then writes the bytes into a replacingfile, finishes it and
 * puts it in the target's place. Temporary names come from temporarypath and carry the computer
 * tag, the process id and an 8-hex-digit tag, which the cleanup parses back. A write fault for
 * tests, read once from the environment, can cap the bytes that all saves of the process may
 * write.
 */
#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>

#include "base/errors.h"
#include "base/paths.h"
#include "base/platform.h"

namespace dosber {
namespace {

// A fault of the disk that tests can bring about in a whole process:
// DOSBER_TEST_WRITE_FAULT=ENOSPC:N (or EACCES:N, EIO:N) makes every write
// fail once N bytes have been written by this process's saves.
struct writefault {
  // err 0 means no fault is set. after is the byte budget, and written counts the bytes granted so
  // far across every save of the process.
  int err = 0;
  size_t after = 0, written = 0;
  writefault() {
    const char* v = std::getenv("DOSBER_TEST_WRITE_FAULT");
    if (!v || !*v) return;
    std::string text(v);
    auto colon = text.find(':');
    std::string name = text.substr(0, colon);
    // An unknown name leaves err at 0, so the variable is ignored. A value without a colon leaves
    // after at 0, so the very first write fails.
    err = name == "ENOSPC" ? ENOSPC : name == "EACCES" ? EACCES : name == "EIO" ? EIO : 0;
    if (colon != std::string::npos) after = std::strtoull(text.c_str() + colon + 1, nullptr, 10);
  }
  // How many of n bytes may be written now; 0 with errno set when none.
  size_t allow(size_t n) {
    if (!err) return n;
    if (written >= after) {
      errno = err;
      return 0;
    }
    // Grants only what is left of the budget: with N=100 and 150 bytes to save, the first call
    // allows 100 and the next returns 0 with errno set.
    size_t k = std::min(n, after - written);
    written += k;
    return k;
  }
};

writefault& fault() {
  // Built on first use, so the environment is read once per process.
  static writefault f;
  return f;
}

// "<computer>" of a temporary file's name: the letters and digits of the
// computer's name (files on a shared folder name the computer whose
// process wrote them).
std::string computertag() {
  std::string out;
  for (char c : hostname())
    if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) && out.size() < 32)
      out.push_back(c);
  // At most 32 characters are kept. A name with no letters or digits becomes "x", so the computer
  // field is never empty.
  return out.empty() ? "x" : out;
}

constexpr std::string_view temporarymark = ".dosber-";

// The folders whose temporary files this process has looked at.
std::mutex cleanedlock;
std::set<std::string>& cleanedfolders() {
  static std::set<std::string> folders;
  return folders;
}

}  // namespace

std::string temporarypath(const std::string& target, unsigned long long tag) {
  // The computer's name is read once and cached.
  static const std::string computer = computertag();
  std::string folder = parentpath(target);
  char suffix[24];
  // Only the low 32 bits of tag are printed, as exactly 8 hex digits, the width
  // removestaletemporaries checks. E.g. target "d/pay.txt" with tag 0x1f in process 42 on computer
  // "host" gives "d/.pay.txt.dosber-host-42-0000001f".
  std::snprintf(suffix, sizeof suffix, "%08llx", tag & 0xffffffffULL);
  return joinpath(folder.empty() ? "." : folder, "." + lastcomponent(target) + std::string(temporarymark) + computer +
                                                     "-" + std::to_string(processid()) + "-" + suffix);
}

void removestaletemporaries(const std::string& folder) {
  {
    std::lock_guard<std::mutex> guard(cleanedlock);
    // The set insert decides, once per folder string per process, who scans. The lock is released
    // before the slow scan.
    if (!cleanedfolders().insert(folder).second) return;
  }
  namespace fs = std::filesystem;
  std::string mine = std::string(temporarymark) + computertag() + "-";
  std::error_code ec;
  for (fs::directory_iterator it(fspath(folder.empty() ? "." : folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = utf8path(it->path().filename());
    // rfind takes the last occurrence, so a target name that itself contains the marker still
    // parses from the real suffix.
    size_t at = name.rfind(mine);
    if (name.empty() || name[0] != '.' || at == std::string::npos) continue;
    // "<process>-<tag>" after the computer's name.
    std::string rest = name.substr(at + mine.size());
    size_t dash = rest.find('-');
    // Requires a non-empty process part and exactly 8 characters after the dash, as temporarypath
    // writes them.
    if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 8) continue;
    // A non-digit before the dash rejects the name, so atol sees only digits.
    if (rest.find_first_not_of("0123456789") < dash) continue;
    long pid = std::atol(rest.substr(0, dash).c_str());
    // Files of this process and of processes still running are kept. Removal errors are ignored.
    if (pid == processid() || processalive(pid)) continue;
    std::error_code removed;
    fs::remove(it->path(), removed);
  }
}

// Common errno values get a fixed message for the user; any other value falls back to strerror.
std::string systemreason(int err) {
  switch (err) {
    case ENOSPC: return "betelt a lemez";
#ifdef EDQUOT
    case EDQUOT: return "elfogyott a lemezkvóta";
#endif
    case EACCES:
    case EPERM: return "nincs hozzá jogosultság";
    case EROFS: return "a lemez csak olvasható";
    case ENOENT: return "a könyvtár nem létezik";
    case EISDIR: return "könyvtár áll a helyén";
    case ENOTDIR: return "az útvonal egy része nem könyvtár";
    case EIO: return "írási hiba (I/O)";
    default: return std::strerror(err);
  }
}

void savefile(const std::string& path, std::string_view bytes) {
  removestaletemporaries(parentpath(path));
  replacingfile file(path);
  // Every failure throws with the message, the system reason and the path. The replacingfile is
  // then destroyed without having replaced the target.
  auto fail = [&](const char* what, int err) {
    throw failure(std::string(what) + " (" + systemreason(err) + ")", path);
  };
  if (!file.created()) fail("A fájl nem hozható létre", file.error());
  size_t done = 0;
  while (done < bytes.size()) {
    // The test fault is asked before each write and may shorten it; 0 means the fault is reached
    // and errno holds its code.
    size_t allowed = fault().allow(bytes.size() - done);
    if (!allowed) fail("A fájl nem írható", errno);
    // A write may take fewer bytes than offered, so the loop advances by what was written until
    // all bytes are done.
    long long n = file.write(bytes.data() + done, allowed);
    if (n < 0) fail("A fájl nem írható", file.error());
    done += static_cast<size_t>(n);
  }
  // finish must succeed before replace, so the target is swapped only for a complete file on the
  // disk.
  if (!file.finish()) fail("A fájl nem írható", file.error());
  if (!file.replace()) fail("A fájl nem cserélhető le", file.error());
}

bool ensurefolder(const std::string& filename) {
  namespace fs = std::filesystem;
  std::string target = parentpath(filename);
  // A bare file name lies in the working folder, which is taken to exist.
  if (target.empty()) return true;
  auto exists = [](const std::string& p) {
    std::error_code ec;
    return fs::is_directory(fspath(p), ec);
  };
  if (exists(target)) return true;
  std::string current = target;
  // Walks up from the target until a folder can be made, then restarts at the target. For a/b/c
  // with only a present: a/b/c fails with ENOENT, a/b is made, then a/b/c is made and true
  // returned.
  while (!exists(current)) {
    int err = makefolder(current);
    if (err == 0) {
      if (current == target) return true;
      current = target;
    } else if (err == EEXIST) {
      return false;  // a file stands where a folder should be
    } else {
      std::string parent = parentpath(current);
      // Reaching the top of the path without making anything gives false.
      if (parent.empty() || parent == current) return false;
      current = parent;
    }
  }
  return false;
}

}  // namespace dosber
