#pragma once
// What the program asks of the operating system, in one place: a POSIX
// implementation (platform_posix.cpp) and a Windows one (platform_windows.cpp).
// Paths cross this boundary as UTF-8 text; on Windows they become wide
// strings only inside it. Failures come back as errno values (ENOENT,
// EACCES, ENOSPC, …) on every system, so that one table of reasons serves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dosber {

// --- paths -----------------------------------------------------------------------------

// A path of the standard library from UTF-8 text, and back.
std::filesystem::path fspath(std::string_view utf8);
std::string utf8path(const std::filesystem::path& path);

// The running program's own file.
std::string programfile();

// The name of the executable of a program called name ("pdfxcview" is
// "pdfxcview.exe" on Windows).
std::string executablename(std::string_view name);

// A variable of the environment as UTF-8; empty when it is not set.
std::string environment(const char* name);

// --- files -------------------------------------------------------------------------------

// An existing file opened for reading only; it is never written.
class readonlyfile {
 public:
  readonlyfile() = default;
  readonlyfile(const readonlyfile&) = delete;
  readonlyfile& operator=(const readonlyfile&) = delete;
  ~readonlyfile() { close(); }

  // False when the file cannot be opened or is no regular file.
  bool open(const std::string& path);
  void close();
  bool isopen() const;
  // The size when it was opened, and now.
  uint64_t size() const { return size_; }
  uint64_t currentsize() const;

  // Reads up to n bytes at offset: the count read (0 at the end of the
  // file), or -1 with errno set. Several threads may read one file at once.
  long long readat(void* into, size_t n, uint64_t offset) const;

  // Where a range of the file lies: in data, wholly in a hole of a sparse
  // file (reads as zero bytes), or past the end of a file that has shrunk.
  // Where the system cannot tell holes, every range is data.
  enum class span { data, hole, pastend };
  span spanof(uint64_t offset, uint64_t length) const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  uint64_t size_ = 0;
};

// A file opened with C's modes ("rb", "wb"); null with errno set.
std::FILE* openfile(const std::string& path, const char* mode);

// The hidden name of a temporary file beside target, tag making it unique:
// ".<name>.dosber-<computer>-<process>-<tag>", so that one a process left
// when it was killed can be told and removed (removestaletemporaries).
std::string temporarypath(const std::string& target, unsigned long long tag);
// This process's number, and whether a process of this computer runs.
long processid();
bool processalive(long pid);

// A new file written beside its target and then put in the target's place
// in one step, so that a failed write leaves the target as it was: written,
// synced to the disk, renamed, and the folder synced. The new file gets the
// permissions the user's umask gives. The temporary file is removed unless
// it has replaced the target.
class replacingfile {
 public:
  explicit replacingfile(const std::string& target);
  replacingfile(const replacingfile&) = delete;
  replacingfile& operator=(const replacingfile&) = delete;
  ~replacingfile();

  // The temporary file could be made; else error() says why.
  bool created() const;
  // Writes some of the bytes: the count written, or -1 (error() says why).
  long long write(const char* data, size_t n);
  // The bytes on the disk and the file closed.
  bool finish();
  // Puts the finished file in the target's place.
  bool replace();
  // The errno value of the last failure.
  int error() const { return error_; }

 private:
  std::string target_, temporary_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  int error_ = 0;
  bool made_ = false, replaced_ = false;
};

// Makes one folder: 0, or the errno value (EEXIST when anything stands
// there, ENOENT when its parent is missing).
int makefolder(const std::string& path);

// Whether the program may create files in the folder: 0, or the errno value.
int writableerror(const std::string& folder);

// What an error code that the system gave a library says (errno on POSIX,
// GetLastError()'s code on Windows): a full disk, refused access, or else.
enum class systemfault { full, denied, other };
systemfault faultof(int code);

// --- threads ----------------------------------------------------------------------------

// A pointer of each thread (null until set there), handed to destroy when
// its thread ends. Lives as long as the process. (Not C++'s thread_local:
// MinGW frees a thread's thread_local storage before running the
// destructors of its objects.)
class perthread {
 public:
  explicit perthread(void (*destroy)(void*));
  perthread(const perthread&) = delete;
  perthread& operator=(const perthread&) = delete;
  void* get() const;
  void set(void* value);

 private:
  uintptr_t key_;
};

// --- the process and its user ---------------------------------------------------------------

enum class stdstream { out, err };
// The stream is a terminal (a console window on Windows).
bool isterminal(stdstream s);

// Standard output and error take UTF-8 bytes as they are: no line-ending
// translation, and a console shows them as UTF-8 text. Run first in main.
void preparestdio();

// A line typed on the terminal without showing it (a password), after the
// prompt written to standard error; false when standard input is no
// terminal or ends.
bool readsecret(const std::string& prompt, std::string& secret);

// The command line's arguments as UTF-8 (on Windows from the wide command
// line, whatever the code page).
std::vector<std::string> arguments(int argc, char** argv);

// The name of the user running the program, and of the machine; empty when
// the system does not tell.
std::string username();
std::string hostname();

// The program runs as the administrator (root).
bool runsasroot();
// Makes an existing file readable and writable by its owner alone: mode 0600
// on POSIX, on Windows an access control list that grants this user alone,
// inheriting nothing. False when the system refused (another user's file).
bool owneronly(const std::string& path);
// Whether the file is the owner's alone in that sense (tests).
bool isowneronly(const std::string& path);
// Windows emulated on another system (Wine), which keeps no access control
// list of a file: it reports one made from the file's Unix mode (tests).
bool emulatedwindows();
// Gives the folder to the named user (POSIX): false when it cannot.
bool givefolder(const std::string& path, const std::string& user);

// --- time ---------------------------------------------------------------------------------

// A moment in local time, and how far that is ahead of UTC, in minutes.
struct localmoment {
  std::tm time;
  long utcoffset;
};
localmoment localtimeof(std::time_t when);

}  // namespace dosber
