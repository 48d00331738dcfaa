#pragma once
// What the tests need of the system: a temporary folder for one test,
// removed afterwards; shell commands run with their output; the peak memory
// of the process. A Windows build's tests run under Wine, where commands
// are started directly (a small reading of the shell's words: VAR=value
// prefixes, quotes, "cd DIR &&", "> FILE", "2>&1") and the PDF checking
// tools of this machine cannot be started.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
// windows.h first: psapi.h builds on it.
#include <windows.h>

#include <psapi.h>

#include <cstdlib>
#include <map>
#include <vector>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

namespace dosber::testing {

#ifdef _WIN32
namespace detail {

inline std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// One argument of a Windows command line, as CommandLineToArgvW reads it back.
inline std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

struct word {
  std::string text;
  bool quoted = false;
  size_t quotedfrom = std::string::npos;  // where in text the first quoted part begins
};

// The words of a command as the shell splits them: blanks separate, quotes
// group and are removed. A backslash is an ordinary character (Windows paths).
inline std::vector<word> words(const std::string& command) {
  std::vector<word> out;
  word current;
  bool inword = false;
  char quote = 0;
  for (char c : command) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        current.text.push_back(c);
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      if (!current.quoted) current.quotedfrom = current.text.size();
      current.quoted = inword = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inword) out.push_back(current);
      current = word{};
      inword = false;
    } else {
      current.text.push_back(c);
      inword = true;
    }
  }
  if (inword) out.push_back(current);
  return out;
}

// NAME=value, the name unquoted.
inline bool isassignment(const word& w) {
  auto eq = w.text.find('=');
  return eq != std::string::npos && eq > 0 && eq <= w.quotedfrom &&
         w.text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == eq;
}

}  // namespace detail
#endif

// A relative path written with "/" in the system's own form.
inline std::string systempath(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

class tempfolder {
 public:
  tempfolder() {
#ifdef _WIN32
    static unsigned counter = 0;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      std::filesystem::path p = base / ("dosber-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                        std::to_string(GetTickCount64() % 100000) + "-" + std::to_string(counter++));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) {
        path_ = detail::narrow(p.wstring());
        break;
      }
    }
#else
    std::string tmpl = (std::filesystem::temp_directory_path() / "dosber-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
#endif
  }
  ~tempfolder() {
    std::error_code ec;
    std::filesystem::permissions(here(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(here(), ec);
  }
  const std::string& path() const { return path_; }
  // A path below the folder, given with "/" between its names.
  std::string operator/(const std::string& name) const { return systempath(path_ + "/" + name); }

 private:
  std::filesystem::path here() const {
#ifdef _WIN32
    return std::filesystem::path(detail::widen(path_));
#else
    return path_;
#endif
  }
  std::string path_;
};

// A root folder of settings, cards and register for the tests of one
// process that need none of their own: nothing is written outside a test
// folder.
inline const std::string& scratchroot() {
  static tempfolder root;
  return root.path();
}

// Runs a shell command: its exit status and what it printed (both streams).
struct commandresult {
  int status;
  std::string out;
};

#ifdef _WIN32
inline commandresult capture(const std::string& command) {
  using namespace detail;
  std::vector<word> all = words(command);
  commandresult result{0, {}};
  std::wstring folder;  // of a "cd DIR &&"
  size_t i = 0;
  while (i < all.size()) {
    size_t end = i;
    while (end < all.size() && !(all[end].text == "&&" && !all[end].quoted)) ++end;
    std::map<std::wstring, std::wstring> assignments;
    std::vector<std::string> args;
    std::string output, erroroutput;  // "> FILE", "2> FILE"
    for (size_t k = i; k < end; ++k) {
      const word& w = all[k];
      if (!w.quoted && w.text == "2>&1") continue;  // both streams go to one place anyway
      if (!w.quoted && w.text == ">" && k + 1 < end) {
        output = all[++k].text;
        continue;
      }
      if (!w.quoted && w.text == "2>" && k + 1 < end) {
        erroroutput = all[++k].text;
        continue;
      }
      if (args.empty() && isassignment(w)) {
        auto eq = w.text.find('=');
        assignments[widen(w.text.substr(0, eq))] = widen(w.text.substr(eq + 1));
        continue;
      }
      args.push_back(w.text);
    }
    i = end + 1;
    if (args.empty()) continue;
    if (args[0] == "cd") {
      folder = args.size() > 1 ? widen(args[1]) : L"";
      continue;
    }
    std::wstring program = widen(args[0]);
    bool runnable = program.size() > 4 && _wcsicmp(program.c_str() + program.size() - 4, L".exe") == 0;
    if (!runnable) {
      // pdftotext, qpdf and the like exist on the build machine only.
      result.out += args[0] + ": cannot be started here\n";
      return {127, result.out};
    }
    std::wstring line;
    for (const auto& a : args) line += (line.empty() ? L"" : L" ") + quoted(widen(a));
    // The environment of this process with the command's assignments.
    std::map<std::wstring, std::wstring> environment;
    if (wchar_t* block = GetEnvironmentStringsW()) {
      for (wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring entry(p);
        auto eq = entry.find(L'=', 1);
        if (eq != std::wstring::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
      }
      FreeEnvironmentStringsW(block);
    }
    for (auto& [k, v] : assignments) environment[k] = v;
    std::wstring block;
    for (auto& [k, v] : environment) block += k + L"=" + v + L'\0';
    block += L'\0';

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readend = nullptr, writeend = nullptr;
    CreatePipe(&readend, &writeend, &inherit, 0);
    SetHandleInformation(readend, HANDLE_FLAG_INHERIT, 0);
    auto fileof = [&](const std::string& name) -> HANDLE {
      if (name.empty()) return nullptr;
      return CreateFileW(name == "/dev/null" ? L"NUL" : widen(name).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE sink = fileof(output), errorsink = fileof(erroroutput);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input;
    si.hStdOutput = sink ? sink : writeend;
    si.hStdError = errorsink ? errorsink : si.hStdOutput;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                  block.data(), folder.empty() ? nullptr : folder.c_str(), &si, &pi);
    CloseHandle(writeend);
    if (sink) CloseHandle(sink);
    if (errorsink) CloseHandle(errorsink);
    CloseHandle(input);
    if (!started) {
      CloseHandle(readend);
      result.out += args[0] + ": cannot be started\n";
      return {127, result.out};
    }
    char buf[4096];
    DWORD n;
    while (ReadFile(readend, buf, sizeof buf, &n, nullptr) && n > 0) result.out.append(buf, n);
    CloseHandle(readend);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    result.status = static_cast<int>(code);
    if (code != 0) return result;
  }
  return result;
}
#else
inline commandresult capture(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = p ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
#endif

// pdftotext, pdffonts, pdfinfo and qpdf check the PDF files; they run on
// the build machine, not under Wine.
inline bool pdftools() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}
#define DOSBER_NEEDS_PDFTOOLS() \
  if (!dosber::testing::pdftools()) GTEST_SKIP() << "pdftotext and qpdf run on the build machine only"

// A command whose error output goes to the file errors, its standard output
// kept apart: "(COMMAND 2> 'errors')" where a shell runs it.
inline std::string erroroutputto(const std::string& command, const std::string& errors) {
#ifdef _WIN32
  return command + " 2> '" + errors + "'";
#else
  return "(" + command + " 2> '" + errors + "')";
#endif
}

// A PostgreSQL server of the tests' own starts on the build machine, not
// under Wine.
inline bool postgresserver() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}
#define DOSBER_NEEDS_POSTGRES() \
  if (!dosber::testing::postgresserver()) GTEST_SKIP() << "the PostgreSQL server runs on the build machine only"

// File permissions keep this process out: not for root, and not on Windows,
// where they are only the read-only attribute.
inline bool permissionsbind() {
#ifdef _WIN32
  return false;
#else
  return geteuid() != 0;
#endif
}

// The most memory the process has held, in KiB.
inline long peakmemorykb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return static_cast<long>(c.PeakWorkingSetSize / 1024);
#else
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
#endif
}

}  // namespace dosber::testing

#ifdef _WIN32
// The POSIX calls of the tests that change the environment.
inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif
