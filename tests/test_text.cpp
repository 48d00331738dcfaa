#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include "base/text.h"

using namespace dosber;

namespace {
std::string icufold(const std::string& s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
  u.foldCase();
  std::string out;
  u.toUTF8String(out);
  return out;
}
}  // namespace

TEST(casefold, everyLatinLetterAsIcuFoldsIt) {
  for (char32_t c = 1; c < 0x250; ++c) {
    std::string s = "x";
    appendutf8(s, c);
    s += "Y";
    EXPECT_EQ(casefold(s), icufold(s)) << "U+" << std::hex << static_cast<int>(c);
  }
}

TEST(casefold, names) {
  struct row {
    const char* text;
    const char* folded;
  };
  const row rows[] = {
      {"KOVÁCS Ödön", "kovács ödön"},
      {"Szűcs ŐRS", "szűcs őrs"},
      {"Straße", "strasse"},  // folds to two letters: through ICU
      {"ΣΟΦΙΑ Ангела", "σοφια ангела"},
      {"", ""},
  };
  for (const row& r : rows) EXPECT_EQ(casefold(r.text), r.folded) << r.text;
}

// A character is a well-formed code point or one ill-formed sequence, so a
// prefix cut at a boundary validates to a prefix of the whole valid text.
TEST(characters, illFormedSequencesAreCharactersOfTheirOwn) {
  struct row {
    std::string text;
    std::vector<size_t> ends;
  };
  const row rows[] = {
      {"aő", {1, 3}},
      {"\xC5\x90\x80\x80", {2, 3, 4}},  // stray continuation bytes after "Ő"
      {"\xC5"
       "A",
       {1, 2}},                     // a lead byte without its continuation
      {"\xE0\x80\x80", {1, 2, 3}},  // overlong: every byte on its own
      {"\xF0\x90\x80\x80\x80", {4, 5}},
      {"\x80\x80\x80\x80\x80", {1, 2, 3, 4, 5}},
      {"\xE2\x82", {2}},  // a truncated sequence is one character
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    std::vector<size_t> ends;
    for (size_t i = 0; i < r.text.size();) ends.push_back(i = nextchar(r.text, i));
    EXPECT_EQ(ends, r.ends);
    std::string whole = validutf8(r.text);
    size_t start = 0;
    for (size_t end : r.ends) {
      for (size_t at = start; at < end; ++at) EXPECT_EQ(charboundary(r.text, at), start) << at;
      EXPECT_EQ(whole.rfind(validutf8(r.text.substr(0, end)), 0), 0u) << end;
      start = end;
    }
  }
}
