#pragma once
// What a document carries of its register entry in its PDF keywords: its
// serial, and the chain's head (the hash of an entry made before the
// document's own). A document whose head the register does not hold was
// issued after the state the register is in: the register has gone back.
#include <string>
#include <string_view>

namespace dosber {

struct documentstamp {
  std::string serial;  // "2026/000123"; empty where the file has none
  std::string head;    // 64 hex digits; empty where the file has none
};

// "Iktatószám: 2026/000123; Lánc: <64 hex digits>" (the serial alone
// without a head).
std::string stampkeywords(const documentstamp& stamp);

// The stamp of a PDF file's bytes: from the last /Keywords entry of the
// file (a later update of the file comes last), a literal or hexadecimal
// string, UTF-16 or single bytes. Empty members where it has none; never
// fails on bytes that are no PDF.
documentstamp readstamp(std::string_view pdf);

// The text string that follows a key (as "/Reason") in a PDF dictionary's
// text, as UTF-8: a literal or hexadecimal string, UTF-16 or single bytes;
// empty where the key or its string is missing.
std::string pdftextafter(std::string_view dictionary, std::string_view key);

// The stamp of keywords as text.
documentstamp stampofkeywords(std::string_view keywords);

}  // namespace dosber
