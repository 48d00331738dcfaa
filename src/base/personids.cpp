#include "base/personids.h"

namespace dosber {
namespace {

// The digits of a text of digits, blanks and hyphens; nothing for any other.
std::optional<std::string> digitsof(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits += c;
    else if (c != ' ' && c != '-')
      return std::nullopt;
  }
  return digits;
}

}  // namespace

std::optional<std::string> tajnumber(std::string_view text) {
  std::optional<std::string> d = digitsof(text);
  if (!d || d->size() != 9) return std::nullopt;
  // The digits at odd places weigh 3, at even places 7.
  int sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += ((*d)[i] - '0') * (i % 2 == 0 ? 3 : 7);
  if (sum % 10 != (*d)[8] - '0') return std::nullopt;
  return d->substr(0, 3) + " " + d->substr(3, 3) + " " + d->substr(6, 3);
}

std::optional<std::string> taxidentifier(std::string_view text) {
  std::optional<std::string> d = digitsof(text);
  if (!d || d->size() != 10 || (*d)[0] != '8') return std::nullopt;
  // Each of the first nine digits weighs its place; the sum modulo 11.
  int sum = 0;
  for (size_t i = 0; i < 9; ++i) sum += ((*d)[i] - '0') * static_cast<int>(i + 1);
  if (sum % 11 != (*d)[9] - '0') return std::nullopt;
  return d;
}

std::string nottajnumber(std::string_view text) {
  return "Hibás TAJ szám: \"" + std::string(text) + "\" (kilenc számjegy, az utolsó az ellenőrző szám)";
}

std::string nottaxidentifier(std::string_view text) {
  return "Hibás adóazonosító jel: \"" + std::string(text) + "\" (tíz számjegy, az első 8, az utolsó az ellenőrző szám)";
}

}  // namespace dosber
