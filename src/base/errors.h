#pragma once
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dosber {

// A failure that ends the user's action (a company load, a wage card): a file
// that is too short or cannot be read, a code that is not a number. The
// message is the failure's own text; the path names the file where one is
// concerned. A failure whose message is the platform's English text carries
// a Hungarian sentence (lead) that the user reads first.
class failure : public std::runtime_error {
 public:
  explicit failure(const std::string& message, std::string path = {}, std::string lead = {})
      : std::runtime_error(message), path_(std::move(path)), lead_(std::move(lead)) {}
  const std::string& path() const { return path_; }
  const std::string& lead() const { return lead_; }
  // The same failure naming a file.
  failure at(std::string path) const { return failure(what(), std::move(path), lead_); }

 private:
  std::string path_;
  std::string lead_;
};

inline constexpr const char* read_past_end = "Read past end of file";
// The Hungarian sentences of the failures below.
inline constexpr const char* lead_tooshort = "A fájl rövidebb a vártnál";
inline constexpr const char* lead_unreadable = "A fájl nem olvasható";
inline constexpr const char* lead_badnumber = "Hibás szám az archívumban";

// A record file shorter than the record that must be read.
inline failure readpastend(std::string path) { return failure(read_past_end, std::move(path), lead_tooshort); }
// A read the system refused; reason is its text.
inline failure unreadablefile(const std::string& reason, std::string path) {
  return failure("I/O error: " + reason, std::move(path), lead_unreadable);
}

// The invalid-integer failure of a text-to-number conversion; the message
// quotes the text.
inline failure invalid_integer(const std::string& text) {
  return failure("'" + text + "' is not a valid integer value", {}, lead_badnumber);
}

// The text shown for a failure. One with a lead: the sentence, the file and
// the original text in brackets ("A fájl rövidebb a vártnál: …/dt.dat (Read
// past end of file)"); one in Hungarian already: its message, and the file
// on a second line where one is concerned; any other: a sentence and the
// text in brackets. A file below the folder under is named from there
// ("ber01/alfa/karton.dat").
inline std::string describe(const std::exception& e, std::string_view under = {}) {
  auto* a = dynamic_cast<const failure*>(&e);
  if (!a) return std::string("Váratlan hiba történt (") + e.what() + ")";
  std::string_view path = a->path();
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  // Letter case and the kind of separator aside, as the paths were resolved.
  auto same = [&](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y) || (separator(x) && separator(y));
  };
  while (!under.empty() && separator(under.back())) under.remove_suffix(1);
  if (!under.empty() && path.size() > under.size() + 1 && separator(path[under.size()]) &&
      std::equal(under.begin(), under.end(), path.begin(), same))
    path.remove_prefix(under.size() + 1);
  if (!a->lead().empty())
    return a->lead() + (path.empty() ? std::string() : ": " + std::string(path)) + " (" + a->what() + ")";
  if (!path.empty()) return std::string(a->what()) + "\nFájl: " + std::string(path);
  return a->what();
}

}  // namespace dosber
