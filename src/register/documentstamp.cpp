/*
 * Puts a document's register stamp (its serial and the chain's head) into PDF keywords text, and
 * reads it back from a PDF's bytes. readstamp takes the file's last "/Keywords", pdftextafter
 * finds the string that follows it, literal or hexstring decodes its bytes, and textstring turns
 * them into UTF-8. stampofkeywords then takes the serial and the head from after their labels and
 * clears either one that does not have the right shape. No state is shared, and malformed bytes
 * give empty members.
 */
#include "register/documentstamp.h"

#include <cstdint>

namespace dosber {
namespace {

// stampkeywords writes these labels and stampofkeywords searches for them, so changing either one
// stops the stamps of documents already issued from being read.
constexpr std::string_view serial_label = "Iktatószám: ";
constexpr std::string_view head_label = "Lánc: ";

bool pdfspace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

int hexvalue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A literal string "(…)" from just after its "(": escapes and balanced
// parentheses as PDF has them.
std::string literal(std::string_view s, size_t i) {
  std::string out;
  // Only unescaped parentheses change depth: "(a(b)c)" yields "a(b)c", and the string ends only at
  // the ")" that brings depth back to zero.
  int depth = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      switch (n) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case '\r':
        case '\n': break;  // a line continued
        default:
          if (n >= '0' && n <= '7') {
            int v = n - '0';
            // An octal escape takes at most three digits: "\101" gives 65 ('A'). The & 0xff keeps
            // "\777" (511) to one byte, 255.
            for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
              v = v * 8 + (s[++i] - '0');
            out.push_back(static_cast<char>(v & 0xff));
          } else {
            out.push_back(n);
          }
      }
    } else if (c == '(') {
      ++depth;
      out.push_back(c);
    } else if (c == ')') {
      if (--depth == 0) return out;
      out.push_back(c);
    } else {
      out.push_back(c);
    }
    // An unterminated or overlong string returns what was read so far, cut off just past 4096
    // bytes.
    if (out.size() > 4096) break;  // keywords are short
  }
  return out;
}

// A hexadecimal string "<…>" from just after its "<".
std::string hexstring(std::string_view s, size_t i) {
  std::string out;
  int high = -1;
  for (; i < s.size() && s[i] != '>' && out.size() <= 4096; ++i) {
    int v = hexvalue(s[i]);
    // Any byte that is not a hex digit is skipped, not only white space.
    if (v < 0) continue;  // white space
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  // With an odd count of digits, the last one is padded with zero: "<414>" gives "A" and then
  // 0x40.
  if (high >= 0) out.push_back(static_cast<char>(high * 16));
  return out;
}

void appendutf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A PDF text string as UTF-8: UTF-16BE after its byte order mark, else
// single bytes (Latin-1 serves for the letters a stamp has).
std::string textstring(const std::string& bytes) {
  std::string out;
  // Bytes are read through unsigned char, so bytes above 0x7F are not sign-extended.
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      uint32_t c = byte(i) << 8 | byte(i + 1);
      // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600. An unpaired surrogate is encoded as it stands.
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
        uint32_t low = byte(i + 2) << 8 | byte(i + 3);
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      appendutf8(out, c);
    }
    return out;
  }
  // Each byte becomes the code point of the same value: 0xE9 becomes U+00E9, which is two UTF-8
  // bytes.
  for (size_t i = 0; i < bytes.size(); ++i) appendutf8(out, byte(i));
  return out;
}

// The run of characters after label that all pass want, at most max.
template <class Want>
std::string after(std::string_view text, std::string_view label, size_t max, Want want) {
  size_t at = text.find(label);
  if (at == std::string_view::npos) return {};
  size_t start = at + label.size(), end = start;
  while (end < text.size() && end - start < max && want(text[end])) ++end;
  return std::string(text.substr(start, end - start));
}

}  // namespace

std::string stampkeywords(const documentstamp& stamp) {
  // Without a serial the keywords are empty, even when a head is set.
  if (stamp.serial.empty()) return {};
  std::string out = std::string(serial_label) + stamp.serial;
  if (!stamp.head.empty()) out += "; " + std::string(head_label) + stamp.head;
  return out;
}

documentstamp stampofkeywords(std::string_view keywords) {
  documentstamp out;
  out.serial = after(keywords, serial_label, 24, [](char c) { return (c >= '0' && c <= '9') || c == '/'; });
  // "yyyy/" and at least six digits.
  if (out.serial.size() < 11 || out.serial[4] != '/' || out.serial.find('/', 5) != std::string::npos)
    out.serial.clear();
  // Only lower-case hex digits are taken, so an upper-case hash stops early and is then dropped,
  // because a head must be exactly 64 digits.
  out.head = after(keywords, head_label, 64, [](char c) { return hexvalue(c) >= 0 && !(c >= 'A' && c <= 'F'); });
  if (out.head.size() != 64) out.head.clear();
  return out;
}

std::string pdftextafter(std::string_view dictionary, std::string_view key) {
  // Each occurrence of key is tried in turn until one stands whole.
  for (size_t at = dictionary.find(key); at != std::string_view::npos; at = dictionary.find(key, at + 1)) {
    size_t i = at + key.size();
    // The key whole: a name that only begins with it ("/MediaBox" for "/M") is another.
    if (i < dictionary.size() && !pdfspace(dictionary[i]) && dictionary[i] != '(' && dictionary[i] != '<') continue;
    while (i < dictionary.size() && pdfspace(dictionary[i])) ++i;
    if (i >= dictionary.size()) return {};
    if (dictionary[i] == '(') return textstring(literal(dictionary, i + 1));
    // "<<" opens a dictionary, not a hex string, so a key whose value is a dictionary gives empty.
    if (dictionary[i] == '<' && (i + 1 >= dictionary.size() || dictionary[i + 1] != '<'))
      return textstring(hexstring(dictionary, i + 1));
    // Any other value (a name, a number, a reference) gives empty, and no later occurrence of the
    // key is tried.
    return {};
  }
  return {};
}

documentstamp readstamp(std::string_view pdf) {
  constexpr std::string_view key = "/Keywords";
  // rfind takes the last /Keywords. pdftextafter then searches only from there, so it finds that
  // same key first.
  size_t at = pdf.rfind(key);
  if (at == std::string_view::npos) return {};
  return stampofkeywords(pdftextafter(pdf.substr(at), key));
}

}  // namespace dosber
