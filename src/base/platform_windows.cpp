// The platform on Windows: the Win32 API with wide-character paths.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: the other system headers build on it.
#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "base/memory.h"
#include "base/paths.h"
#include "base/platform.h"

namespace dosber {
namespace {

// Two calls: the first returns the needed length, the second fills the string. A failed conversion
// returns 0 and so gives an empty string.
std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// The same two-call pattern from wide text to UTF-8.
std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// The errno value of a system error, for the one table of reasons.
int errnoof(DWORD error) {
  // Codes not listed give EIO, so every failure maps to some errno value.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return ENAMETOOLONG;
    default: return EIO;
  }
}

// Must run right after the failing call, before another API call can change the thread's last
// error.
int lasterrno() { return errnoof(GetLastError()); }

// The classes keep their handles as void*; this turns them back.
HANDLE handleof(void* h) { return static_cast<HANDLE>(h); }

// At most this many bytes go to one ReadFile or WriteFile call.
constexpr size_t max_call_bytes = size_t(1) << 30;

}  // namespace

// Paths are held as wide strings converted from UTF-8, so names outside the ANSI code page are
// kept.
std::filesystem::path fspath(std::string_view utf8) { return std::filesystem::path(widen(utf8)); }

std::string utf8path(const std::filesystem::path& path) { return narrow(path.native()); }

// A result equal to the buffer size means the name was cut, so the buffer doubles. Example: a
// 300-character path gives 260 in a 260 buffer, then 300 in a 520 buffer.
std::string programfile() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return narrow(name);
    }
    name.resize(name.size() * 2);
  }
}

// Appends the Windows executable suffix to the bare name.
std::string executablename(std::string_view name) { return std::string(name) + ".exe"; }

// The first call returns the size including the terminator and the second the length without it.
// An unset variable returns 0 and gives an empty string.
std::string environment(const char* name) {
  std::wstring key = widen(name);
  DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(key.c_str(), value.data(), n);
  value.resize(n);
  return narrow(value);
}

// --- files -----------------------------------------------------------------------------------

bool readonlyfile::open(const std::string& path) {
  // Closing first means a failed open leaves the object closed. Directories are refused from their
  // attributes before any open is tried.
  close();
  std::wstring wide = widen(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes) ||
      (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Others may read, write or remove the file meanwhile, as they may on POSIX.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Devices (NUL, CON) are no files.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return false;
  }
  handle_ = h;
  size_ = static_cast<uint64_t>(size.QuadPart);
  return true;
}

// A null handle_ marks a closed file; open stores only handles that are valid.
void readonlyfile::close() {
  if (handle_) CloseHandle(handleof(handle_));
  handle_ = nullptr;
  size_ = 0;
}

bool readonlyfile::isopen() const { return handle_ != nullptr; }

// Returns 0 when the size cannot be read, which looks the same as an empty file.
uint64_t readonlyfile::currentsize() const {
  LARGE_INTEGER size;
  return GetFileSizeEx(handleof(handle_), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

long long readonlyfile::readat(void* into, size_t n, uint64_t offset) const {
  // A read at an offset given with the call: threads reading one handle at
  // once do not disturb each other.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // The count is capped at max_call_bytes because the DWORD would otherwise wrap, so one call
  // reads at most 1 GiB and callers loop. ERROR_HANDLE_EOF is end of file and returns 0.
  if (!ReadFile(handleof(handle_), into, static_cast<DWORD>(std::min(n, max_call_bytes)), &got, &at)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = errnoof(error);
    return -1;
  }
  return got;
}

// Holes are not looked up here: every range is reported as data, so callers read it all.
readonlyfile::span readonlyfile::spanof(uint64_t, uint64_t) const { return span::data; }

// The mode is widened as well, since _wfopen takes both strings wide.
std::FILE* openfile(const std::string& path, const char* mode) {
  return _wfopen(widen(path).c_str(), widen(mode).c_str());
}

// Share mode 0 keeps any other opener out while the temporary is written. CREATE_NEW fails on an
// existing name, and only that error leads to another name. The counter moves on each try, so
// names differ even within one tick.
replacingfile::replacingfile(const std::string& target) : target_(target) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long mix = GetTickCount64() * 2654435761u ^ (counter++ << 20);
    temporary_ = temporarypath(target, mix);
    HANDLE h =
        CreateFileW(widen(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = h;
      made_ = true;
      return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  // Reached only when no file was made; after 100 names that all existed, it is EEXIST.
  error_ = lasterrno();
}

// Until replace succeeds, the temporary is deleted, so a failed or abandoned write leaves the
// target unchanged.
replacingfile::~replacingfile() {
  if (handle_) CloseHandle(handleof(handle_));
  if (made_ && !replaced_) DeleteFileW(widen(temporary_).c_str());
}

bool replacingfile::created() const { return made_; }

// One WriteFile of at most 1 GiB. A short count is returned as it is, and callers loop.
long long replacingfile::write(const char* data, size_t n) {
  DWORD done = 0;
  if (!WriteFile(handleof(handle_), data, static_cast<DWORD>(std::min(n, max_call_bytes)), &done, nullptr)) {
    error_ = lasterrno();
    return -1;
  }
  return done;
}

// Flushes before the handle is closed, so the data is on the disk before replace. handle_ is
// cleared before CloseHandle, so the destructor never closes it again, even when the close fails.
bool replacingfile::finish() {
  HANDLE h = handleof(handle_);
  if (!FlushFileBuffers(h)) {
    error_ = lasterrno();
    return false;
  }
  handle_ = nullptr;
  if (!CloseHandle(h)) {
    error_ = lasterrno();
    return false;
  }
  return true;
}

// Overwrites an existing target. Write-through makes the call return only once the move is on the
// disk, so no separate folder flush follows here.
bool replacingfile::replace() {
  if (!MoveFileExW(widen(temporary_).c_str(), widen(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error_ = lasterrno();
    return false;
  }
  replaced_ = true;
  return true;
}

long processid() { return static_cast<long>(GetCurrentProcessId()); }

// Opening fails for a pid no longer in use. Access denied means the process exists under another
// account. An open process counts as alive only while its exit code is STILL_ACTIVE.
bool processalive(long pid) {
  if (pid <= 0) return false;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but another user's
  DWORD code = 0;
  bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
}

// The Win32 error is turned into errno, so a folder that already exists gives EEXIST.
int makefolder(const std::string& path) { return CreateDirectoryW(widen(path).c_str(), nullptr) ? 0 : lasterrno(); }

// A missing folder gives the mapped error, such as ENOENT. A path that is a file gives ENOTDIR.
int writableerror(const std::string& folder) {
  std::string where = folder.empty() ? "." : folder;
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(widen(where).c_str(), GetFileExInfoStandard, &attributes)) return lasterrno();
  if (!(attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
  // Whether a file may be made there is told by making one: the folder's
  // access rules decide, not its read-only attribute.
  std::string probe = joinpath(where, ".dosber-" + std::to_string(GetCurrentProcessId()) + ".tmp");
  // The probe is named with the process id, for example ending in -4242.tmp for pid 4242.
  // Delete-on-close removes it as soon as the handle is closed.
  HANDLE h = CreateFileW(widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A probe of that name already in the folder is counted as writable.
    return error == ERROR_FILE_EXISTS ? 0 : errnoof(error);
  }
  CloseHandle(h);
  return 0;
}

// Takes Win32 error numbers, not the errno values that errnoof produces.
systemfault faultof(int code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return systemfault::full;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return systemfault::denied;
    default: return systemfault::other;
  }
}

// --- threads ----------------------------------------------------------------------------

// Fiber-local storage: its callback runs when a thread ends, as a thread's
// destructor should.
perthread::perthread(void (*destroy)(void*)) : key_(FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(destroy))) {
  // key_ holds the FLS index. Running out of indexes is reported as ENOMEM.
  if (key_ == FLS_OUT_OF_INDEXES) throw std::system_error(ENOMEM, std::generic_category());
}

void* perthread::get() const { return FlsGetValue(static_cast<DWORD>(key_)); }

void perthread::set(void* value) { FlsSetValue(static_cast<DWORD>(key_), value); }

// --- the process and its user ---------------------------------------------------------------

bool readsecret(const std::string& prompt, std::string& secret) {
  // Needs console input. GetConsoleMode fails for a pipe or file, and that returns false before
  // any prompt is shown.
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) return false;
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  // Line input hands over whole lines, processed input keeps Ctrl+C working, and echo is off so
  // the typed text stays hidden.
  SetConsoleMode(in, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::wstring line;
  wchar_t buffer[256];
  DWORD n = 0;
  bool ended = false;
  // Reads up to 256 characters at a time until a newline. CR is dropped, and characters after the
  // newline in the same read are discarded.
  while (!ended && ReadConsoleW(in, buffer, 256, &n, nullptr) && n > 0) {
    for (DWORD i = 0; i < n && !ended; ++i) {
      if (buffer[i] == L'\n')
        ended = true;
      else if (buffer[i] != L'\r')
        line.push_back(buffer[i]);
    }
  }
  SetConsoleMode(in, mode);
  // A newline is printed because, with echo off, Enter did not move the cursor.
  std::fputs("\n", stderr);
  secret = narrow(line);
  // True for any line ended by Enter, even an empty one. False only when reading stopped before
  // any character.
  return ended || !line.empty();
}

// True only for a console; output redirected to a file or pipe gives false.
bool isterminal(stdstream s) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(s == stdstream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), &mode) != 0;
}

namespace {
// The console as the program found it, given back when it ends.
UINT consolecodepage = 0;
// Index 0 is stdout and index 1 is stderr. The set flags mark the modes that were changed, and
// only those are restored.
DWORD consolemode[2] = {};
bool consolemodeset[2] = {};

// Registered with atexit, so it runs at normal process exit and gives back the code page and the
// modes saved by preparestdio.
void restoreconsole() {
  if (consolecodepage) SetConsoleOutputCP(consolecodepage);
  for (int i = 0; i < 2; ++i)
    if (consolemodeset[i]) SetConsoleMode(GetStdHandle(i == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), consolemode[i]);
}
}  // namespace

// Binary mode stops the C runtime from turning each \n into \r\n. An output code page of 0 means
// there is no console, and the code page is then left alone. Call this only once: a second call
// would save UTF-8 as the original and register the restore twice.
void preparestdio() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  consolecodepage = GetConsoleOutputCP();
  if (consolecodepage) SetConsoleOutputCP(CP_UTF8);
  // The progress line is redrawn with the terminal's escape sequences.
  for (int i = 0; i < 2; ++i) {
    HANDLE h = GetStdHandle(i == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (GetConsoleMode(h, &consolemode[i]))
      consolemodeset[i] = SetConsoleMode(h, consolemode[i] | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  std::atexit(restoreconsole);
}

// When parsing works, argv is ignored and the wide command line is rebuilt as UTF-8, so arguments
// outside the ANSI code page survive. The narrow argv is used only when parsing fails.
std::vector<std::string> arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(narrow(wide[i]));
  LocalFree(wide);
  return args;
}

// 257 holds the longest user name plus its terminator. On success n counts the terminator, hence n
// - 1.
std::string username() {
  wchar_t name[257];
  DWORD n = 257;
  if (!GetUserNameW(name, &n) || n == 0) return {};
  return narrow(std::wstring_view(name, n - 1));
}

// The DNS host name comes first, with n excluding the terminator on success. The NetBIOS name is
// the fallback, and an empty string is returned when both fail.
std::string hostname() {
  wchar_t name[256];
  DWORD n = 256;
  if (GetComputerNameExW(ComputerNameDnsHostname, name, &n) && n > 0) return narrow(std::wstring_view(name, n));
  n = 256;
  if (GetComputerNameW(name, &n)) return narrow(std::wstring_view(name, n));
  return {};
}

// No check for elevated rights is made here.
bool runsasroot() { return false; }

namespace {

// The SID of the user this process runs as, in buffer.
PSID processuser(std::vector<unsigned char>& buffer) {
  // The first GetTokenInformation call fails and reports the needed size. The returned SID points
  // into buffer, so it stays valid only while buffer lives and is not changed.
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer.assign(size, 0);
  bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  return ok ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

}  // namespace

// Builds a list with one entry that grants everything to the process user. SetEntriesInAclW
// allocates the list, and it is freed with LocalFree after being applied.
bool owneronly(const std::string& path) {
  std::vector<unsigned char> user;
  PSID sid = processuser(user);
  if (!sid) return false;
  EXPLICIT_ACCESS_W access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_USER;
  access.Trustee.ptstrName = static_cast<LPWSTR>(sid);
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS) return false;
  std::wstring name = widen(path);
  // Protected: the folder's entries (Users, Everyone) are not inherited.
  DWORD status = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, acl, nullptr);
  LocalFree(acl);
  return status == ERROR_SUCCESS;
}

bool isowneronly(const std::string& path) {
  std::vector<unsigned char> user;
  PSID sid = processuser(user);
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring name = widen(path);
  if (!sid || GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  // Every entry of the list grants this user; none anyone else.
  bool alone = acl != nullptr && acl->AceCount > 0;
  // An inherited entry for another group makes the result false. So does a file with no list at
  // all, or an empty list. The descriptor owns acl and is freed after the loop.
  for (WORD i = 0; alone && i < acl->AceCount; ++i) {
    void* entry = nullptr;
    alone = GetAce(acl, i, &entry) && static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart, sid);
  }
  LocalFree(descriptor);
  return alone;
}

// True when ntdll exports the named symbol.
bool emulatedwindows() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Ownership is never changed on this platform, and false is returned.
bool givefolder(const std::string&, const std::string&) { return false; }

localmoment localtimeof(std::time_t when) {
  localmoment m{};
  localtime_s(&m.time, &when);
  // The local time read as if it were UTC, less the moment itself.
  std::tm copy = m.time;
  // Example: at UTC+1, 13:00 local time at 12:00 UTC, read as UTC, is 3600 s later than when,
  // giving 60 minutes.
  m.utcoffset = static_cast<long>((_mkgmtime(&copy) - when) / 60);
  return m;
}

// Heap tuning is done only for glibc on Linux; here it does nothing.
void usehugepageheap() {}

}  // namespace dosber
#endif
