// The platform on POSIX systems (Linux and the like).
#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include "base/memory.h"
#include "base/paths.h"
#include "base/platform.h"

namespace dosber {

std::filesystem::path fspath(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string utf8path(const std::filesystem::path& path) { return path.string(); }

std::string programfile() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string executablename(std::string_view name) { return std::string(name); }

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// --- files -----------------------------------------------------------------------------------

bool readonlyfile::open(const std::string& path) {
  close();
  // Without waiting: a FIFO would keep open() waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Only regular files are accepted. Directories, FIFOs and devices are closed again with errno
  // set to EINVAL. The nonblocking flag stays on the descriptor but does not change reads of a
  // regular file.
  struct stat st;
  // Closing first means a failed open leaves the object closed and never still holding the earlier
  // file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  fd_ = fd;
  // size_ is the size at the moment of opening; currentsize asks again, for a file that grows or
  // shrinks while it is read.
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

void readonlyfile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool readonlyfile::isopen() const { return fd_ >= 0; }

// Also returns 0 when fstat fails, which reads the same as an empty file.
uint64_t readonlyfile::currentsize() const {
  struct stat st;
  return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// pread leaves the descriptor's position alone, so the lseek in spanof never moves where reads
// happen. It is retried only on EINTR. The result is the byte count (0 at end of file, possibly
// fewer than n) or -1 with errno set.
long long readonlyfile::readat(void* into, size_t n, uint64_t offset) const {
  for (;;) {
    ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Classifies the range from offset to offset+length; SEEK_DATA gives the first data at or after
// offset. Example: offset 4096 and length 4096 with the next data at 16384 give hole, while data
// at 6000 gives data.
readonlyfile::span readonlyfile::spanof(uint64_t offset, uint64_t length) const {
  off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
  if (data >= 0) return static_cast<uint64_t>(data) >= offset + length ? span::hole : span::data;
  if (errno == ENXIO) {
    // No data after the offset: a trailing hole, or a file that has shrunk.
    struct stat st;
    if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) < offset + length) return span::pastend;
    return span::hole;
  }
  // Any other error, such as a file system that cannot look up holes, is answered with data, so
  // the range is simply read.
  return span::data;
}

std::FILE* openfile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// The counter is shared by every instance in the process, so two temporaries made within the same
// second still get different tags.
replacingfile::replacingfile(const std::string& target) : target_(target) {
  static std::atomic<unsigned> counter{0};
  // O_EXCL makes creation fail rather than reuse an existing file. Only EEXIST leads to another
  // name, for up to 100 tries; after that error_ holds EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long tag = static_cast<unsigned long long>(::time(nullptr)) * 2654435761u ^ (counter++ << 16) ^
                             static_cast<unsigned long long>(attempt);
    temporary_ = temporarypath(target, tag);
    // 0666 less the umask, as any new file of the user.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  made_ = fd_ >= 0;
  if (!made_) error_ = errno;
}

// Until replace succeeds, the temporary is unlinked, so an abandoned or failed write leaves the
// target as it was.
replacingfile::~replacingfile() {
  if (fd_ >= 0) ::close(fd_);
  if (made_ && !replaced_) ::unlink(temporary_.c_str());
}

bool replacingfile::created() const { return made_; }

// One write call, repeated only on EINTR. It may report fewer than n bytes, so callers loop until
// everything is written.
long long replacingfile::write(const char* data, size_t n) {
  for (;;) {
    ssize_t done = ::write(fd_, data, n);
    if (done >= 0) return done;
    if (errno != EINTR) {
      error_ = errno;
      return -1;
    }
  }
}

// Must come before replace, so that the data is on the disk before the rename makes it visible.
// fd_ is cleared before close, so the destructor never closes it a second time, even when close
// fails.
bool replacingfile::finish() {
  if (::fsync(fd_) != 0) {
    error_ = errno;
    return false;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

// The rename puts the new file in the target's place in one step, with the temporary made beside
// the target. A failed folder sync is not reported: by then the replacement has already happened.
bool replacingfile::replace() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  replaced_ = true;
  // The rename itself on the disk: the folder's entry synced.
  std::string folder = parentpath(target_);
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

long processid() { return static_cast<long>(::getpid()); }

// Signal 0 only checks that the process exists. EPERM means it exists under another user. Pids of
// 0 and below are refused because kill would address process groups.
bool processalive(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Mode 0777 less the umask; a folder that already exists gives EEXIST.
int makefolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

// access checks the real user and group ids, not the effective ones; an empty folder means the
// working directory.
int writableerror(const std::string& folder) {
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0 ? 0 : errno;
}

systemfault faultof(int code) {
  if (code == ENOSPC || code == EDQUOT) return systemfault::full;
  if (code == EACCES || code == EPERM || code == EROFS) return systemfault::denied;
  return systemfault::other;
}

// --- threads ----------------------------------------------------------------------------

static_assert(sizeof(pthread_key_t) <= sizeof(uintptr_t));

// The static_assert above lets the key be kept in a uintptr_t. destroy runs at thread exit for
// each thread whose value is not null; a failed key creation throws.
perthread::perthread(void (*destroy)(void*)) : key_(0) {
  pthread_key_t key;
  if (int err = pthread_key_create(&key, destroy)) throw std::system_error(err, std::generic_category());
  key_ = static_cast<uintptr_t>(key);
}

void* perthread::get() const { return pthread_getspecific(static_cast<pthread_key_t>(key_)); }

void perthread::set(void* value) { pthread_setspecific(static_cast<pthread_key_t>(key_), value); }

// --- the process and its user ---------------------------------------------------------------

bool isterminal(stdstream s) { return ::isatty(s == stdstream::out ? STDOUT_FILENO : STDERR_FILENO) == 1; }

void preparestdio() {}

// Works only when stdin is a terminal. Echo is turned off, but ECHONL still echoes the typed
// newline so later output starts on a fresh line. TCSAFLUSH drops input typed before the prompt.
bool readsecret(const std::string& prompt, std::string& secret) {
  if (::isatty(STDIN_FILENO) != 1) return false;
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  termios before{};
  bool quiet = ::tcgetattr(STDIN_FILENO, &before) == 0;
  if (quiet) {
    termios silent = before;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    quiet = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
  }
  secret.clear();
  int c = 0;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') secret.push_back(static_cast<char>(c));
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  // A line ended by CR LF, as from a pasted text, loses its CR.
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  // True for any line ended by Enter, even an empty one. False only when input ended before any
  // character, as with Ctrl-D on an empty line.
  return c != EOF || !secret.empty();
}

std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// The effective user from the password database comes first; USER, then LOGNAME, are used only
// when that lookup fails.
std::string username() {
  std::vector<char> buffer(16384);
  struct passwd pw, *found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  std::string name = environment("USER");
  return name.empty() ? environment("LOGNAME") : name;
}

std::string hostname() {
  char name[256] = {};
  // One byte below the buffer size is passed and the array is zeroed, so even a truncated name
  // ends in a zero.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool runsasroot() { return ::geteuid() == 0; }

bool owneronly(const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }

// Exactly read and write for the owner: 0644 and 0400 both give false.
bool isowneronly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600;
}

bool emulatedwindows() { return false; }

// Gives the folder to the user's id and primary group; false for a user the database does not
// know.
bool givefolder(const std::string& path, const std::string& user) {
  std::vector<char> buffer(16384);
  struct passwd pw, *found = nullptr;
  if (::getpwnam_r(user.c_str(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  return ::chown(path.c_str(), found->pw_uid, found->pw_gid) == 0;
}

localmoment localtimeof(std::time_t when) {
  localmoment m{};
  localtime_r(&when, &m.time);
  // tm_gmtoff is in seconds east of UTC, so 7200 becomes 120 minutes.
  m.utcoffset = m.time.tm_gmtoff / 60;
  return m;
}

void usehugepageheap() {
#if defined(__linux__) && defined(__GLIBC__)
  constexpr size_t huge = size_t(2) << 20;
  // Blocks up to 32 MiB from the heap, the heap grown 192 MiB at a time (only
  // what is touched becomes memory) and never trimmed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 192 << 20);
  auto* before = static_cast<char*>(sbrk(0));
  // volatile keeps the allocation from being dropped. The 1 MiB request grows the heap by the top
  // pad, and freeing it keeps those pages because trimming is off.
  void* volatile grow = std::malloc(1 << 20);
  std::free(grow);
  auto* after = static_cast<char*>(sbrk(0));
  // sbrk fails with the address -1.
  if (reinterpret_cast<intptr_t>(before) == -1 || reinterpret_cast<intptr_t>(after) == -1) return;
  // From the first huge page boundary of the heap. Under a sanitizer's
  // allocator the heap does not move: nothing to mark.
  size_t misaligned = reinterpret_cast<uintptr_t>(before) % huge;
  // Example: a heap start 0.5 MiB past a 2 MiB boundary gives misaligned 0.5 MiB and a start 1.5
  // MiB further on; an aligned start is used as it is.
  char* start = misaligned ? before + (huge - misaligned) : before;
  if (start < after) madvise(start, static_cast<size_t>(after - start), MADV_HUGEPAGE);
#endif
}

}  // namespace dosber
#endif
