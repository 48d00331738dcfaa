/*
 * Builds and takes apart path texts and maps paths onto the disk without regard to letter case.
 * joinpath, parentpath and lastcomponent look only at separators and never touch the disk.
 * namedpath uses the library's lexical normalising and falls back to an absolute path. resolvepath
 * splits a path into its root and components and walks them from the root: it keeps each component
 * that exists as written and otherwise picks among the case-folded matches in the folder's
 * listing. isfile, isfolder and subfolders go through resolvepath, so they accept a path in any
 * letter case.
 */
#include "base/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/platform.h"
#include "base/text.h"

namespace dosber {
namespace fs = std::filesystem;

std::string joinpath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // No separator is added after an empty folder or one already ending in a separator: ("", "x")
  // gives "x" and ("a/", "x") gives "a/x".
  if (!out.empty() && !isseparator(out.back())) out.push_back(pathsep);
  out.append(name);
  return out;
}

namespace {
// The position of the last separator, or npos.
size_t lastseparator(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;)
    if (isseparator(path[i])) return i;
  return std::string_view::npos;
}
}  // namespace

std::string parentpath(std::string_view path) {
  while (path.size() > 1 && isseparator(path.back())) path.remove_suffix(1);
  auto p = lastseparator(path);
  if (p == std::string_view::npos) return {};
  if (p == 0) return std::string(1, path[0]);
  return std::string(path.substr(0, p));
}

std::string lastcomponent(std::string_view path) {
  while (path.size() > 1 && isseparator(path.back())) path.remove_suffix(1);
  auto p = lastseparator(path);
  // "a/b/" gives "b"; a path with no separator is its own last component.
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string namedpath(std::string_view path) {
  auto trimmed = [](std::string s) {
    while (s.size() > 1 && isseparator(s.back())) s.pop_back();
    return s;
  };
  // An empty text, "." or ".." is no name.
  auto isname = [](const std::string& c) { return !c.empty() && c != "." && c != ".."; };
  std::string normal = trimmed(utf8path(fspath(path).lexically_normal()));
  // "co/data/../x" normalises to "co/x" and stays relative, while "." stays "." and is made
  // absolute.
  if (isname(lastcomponent(normal)) && isname(lastcomponent(parentpath(normal)))) return normal;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(fspath(path), ec);
  // If absolute fails, the normalised form is returned as it is.
  if (ec) return normal;
  return trimmed(utf8path(absolute.lexically_normal()));
}

namespace {

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fspath(p), ec);
}

// The root of a path: "/" on POSIX; on Windows "C:\\", "C:", "\\" or
// "\\\\server\\share\\" as the path begins; "" for a relative path.
std::string rootof(std::string_view path) {
  if (path.empty()) return {};
  if constexpr (pathsep == '\\') {
    bool drive = path.size() >= 2 && path[1] == ':' &&
                 ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    // A drive keeps its separator when it has one: "C:\a" gives "C:\" and "C:a" gives "C:".
    if (drive) return std::string(path.substr(0, path.size() > 2 && isseparator(path[2]) ? 3 : 2));
    if (path.size() >= 2 && isseparator(path[0]) && isseparator(path[1])) {
      // A network share: the server and the share name belong to the root.
      size_t end = 2;
      // Takes two components, each with its trailing separator, so "\\server\share\x" gives
      // "\\server\share\".
      for (int part = 0; part < 2 && end < path.size(); ++part) {
        while (end < path.size() && !isseparator(path[end])) ++end;
        if (end < path.size()) ++end;
      }
      return std::string(path.substr(0, end));
    }
  }
  // On POSIX, and for a Windows path starting with one separator, the root is that separator.
  return isseparator(path[0]) ? std::string(1, path[0]) : std::string();
}

// Splits a path into its root and its components.
std::vector<std::string> components(std::string_view path, std::string& root) {
  std::vector<std::string> parts;
  root = rootof(path);
  size_t i = root.size();
  // The "<=" lets the last component be taken, and empty components from doubled separators are
  // skipped.
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && !isseparator(path[j])) ++j;
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::string> resolvepath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string exact(path);
  // An exact match is tried before any listing, so the exact spelling is preferred.
  if (exists(exact)) return exact;
  std::string root;
  auto parts = components(path, root);
  std::string current = root;
  for (const auto& part : parts) {
    std::string candidate = current.empty() ? part : joinpath(current, part);
    // "." and ".." are kept by name, and a component that exists as written is kept without
    // reading the folder.
    if (part == "." || part == ".." || exists(candidate)) {
      current = candidate;
      continue;
    }
    std::string folded = casefold(part);
    std::vector<std::string> matches;
    std::error_code ec;
    fs::directory_iterator it(fspath(current.empty() ? "." : current), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::string name = utf8path(it->path().filename());
      // casefold is applied to both sides, so names that differ only in letter case match.
      if (casefold(name) == folded) matches.push_back(name);
    }
    // One component without a match makes the whole path unresolvable.
    if (matches.empty()) return std::nullopt;
    // Several names may differ only in case; sorting makes the choice the same on every run.
    std::sort(matches.begin(), matches.end());
    current = current.empty() ? matches.front() : joinpath(current, matches.front());
  }
  return current;
}

bool isfile(std::string_view path) {
  auto real = resolvepath(path);
  if (!real) return false;
  std::error_code ec;
  return fs::is_regular_file(fspath(*real), ec);
}

bool isfolder(std::string_view path) {
  auto real = resolvepath(path);
  if (!real) return false;
  std::error_code ec;
  return fs::is_directory(fspath(*real), ec);
}

std::vector<std::string> subfolders(std::string_view folder) {
  std::vector<std::string> names;
  auto real = resolvepath(folder);
  if (!real) return names;
  std::error_code ec;
  fs::directory_iterator it(fspath(*real), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    // Each entry has its own error code, so an entry whose type cannot be read is skipped without
    // ending the listing.
    if (it->is_directory(ec2)) names.push_back(utf8path(it->path().filename()));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    auto fa = casefold(a), fb = casefold(b);
    // Case-folded order comes first and byte order breaks ties, so "A" and "a" get a fixed order.
    return fa != fb ? fa < fb : a < b;
  });
  return names;
}

std::string programfolder() {
  // Asked for every text measured (the font folder lies beside the program);
  // the program does not move while it runs.
  static const std::string folder = [] {
    std::string exe = programfile();
    std::error_code ec;
    // Without a known program file, the working folder is used instead.
    if (exe.empty()) return utf8path(fs::current_path(ec));
    return utf8path(fspath(exe).parent_path());
  }();
  return folder;
}

}  // namespace dosber
