/*
 * Turns numbers and dates into the program's text forms and reads dates back. generalnumber gives
 * plain digits with the decimal comma. formatnumber builds on it: it rounds to the mask's decimals
 * with roundeven, formats the result generally, then lays the integer and fraction digits into the
 * mask on either side of the point. readdate reads several written forms into the fixed form
 * yyyy.mm.dd. daynumber parses only that fixed form into a day count, and daysfromto rests on it.
 * piece and piececount split texts by a separator, and formatmask fills "#" slots one character at
 * a time.
 */
#include "base/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/platform.h"
#include "base/text.h"

namespace dosber {

std::string generalnumber(double value) {
  // Zero and negative zero both give "0".
  if (value == 0) return "0";
  char buf[64];
  // A whole number of at most 15 digits is its digits (most wages, hours and days).
  if (std::fabs(value) < 1e15 && value == std::trunc(value))
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value)).ptr);
  // %.15G: 15 significant digits, trailing zeros dropped.
  std::string s(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr);
  // The exponent form: mantissa "E" exponent without "+" or leading zeros.
  auto e = s.find('e');
  std::string exponent;
  // Examples: 1e+20 becomes "1E20" and 1e-05 becomes "1E-5". The loop keeps at least one exponent
  // digit.
  if (e != std::string::npos) {
    exponent = s.substr(e + 1);
    s.erase(e);
    bool negative = !exponent.empty() && exponent[0] == '-';
    size_t i = (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) ? 1 : 0;
    while (i + 1 < exponent.size() && exponent[i] == '0') ++i;
    exponent = std::string("E") + (negative ? "-" : "") + exponent.substr(i);
  }
  // Only the mantissa carries a point, so 12.5 gives "12,5".
  for (char& c : s)
    if (c == '.') c = decimalseparator;
  return s + exponent;
}

std::string formatmask(std::string_view mask, std::string_view value) {
  if (mask.empty()) return std::string(value);
  // Value characters are Unicode characters, not bytes.
  std::vector<std::string_view> chars;
  // nextchar steps over a whole UTF-8 sequence, so an accented letter fills one "#" slot.
  for (size_t i = 0; i < value.size();) {
    size_t end = nextchar(value, i);
    chars.push_back(value.substr(i, end - i));
    i = end;
  }
  std::string out;
  size_t j = 0;
  // Value characters left after the last "#" are dropped. E.g. mask "##-##" with "123" gives
  // "12-3".
  for (char m : mask) {
    if (m != '#')
      out.push_back(m);
    else if (j < chars.size())
      out.append(chars[j++]);
  }
  // An empty result arises only when the mask is all "#" and the value is empty.
  return out.empty() ? std::string(value) : out;
}

double roundeven(double value, int decimals) {
  // value / 10^-d, rounded to the nearest integer (ties to even), times 10^-d.
  // The units are the nearest doubles to the powers of ten, whatever the
  // system's pow() makes of them (MinGW's is a few units off in the last place).
  static constexpr double units[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
  // pow is used for negative counts or more than 10 decimals. With decimals 0, nearbyint in the
  // default rounding mode sends 0.5 to 0, 1.5 to 2 and 2.5 to 2.
  double unit = decimals >= 0 && decimals < 11 ? units[decimals] : std::pow(10.0, -decimals);
  return std::nearbyint(value / unit) * unit;
}

std::string formatnumber(std::string_view mask, bool trimleft, double number) {
  if (mask.empty()) return generalnumber(number);
  size_t dot = mask.find('.');
  int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
  // Whole numbers skip rounding and keep every digit.
  if (number != std::trunc(number)) number = roundeven(number, decimals);
  std::string s = generalnumber(number);
  size_t comma = s.find(decimalseparator);
  std::string ipart = comma == std::string::npos ? s : s.substr(0, comma);
  // ipart keeps a leading minus as its first character.
  std::string fpart = comma == std::string::npos ? std::string() : s.substr(comma + 1);

  std::string m(mask);
  std::string result = m;
  // Positions are 1-based as in the mask: p is the first "." or length + 1.
  long p = dot == std::string_view::npos ? static_cast<long>(m.size()) + 1 : static_cast<long>(dot) + 1;
  long k = static_cast<long>(ipart.size());
  // Walks the mask's integer part right to left, filling "#" slots from the last digit of ipart.
  // With mask "###,###.##" and 1234.5, the integer slots become "  1.234". The "," takes the
  // thousands point because a digit remains to its left, and the spare leading "#" becomes a
  // blank.
  for (long pos = p - 1; pos >= 1; --pos) {
    char c = m[pos - 1];
    if (c == '#') {
      if (k > 0) {
        // Keeps a minus from standing beside a thousands point. -123 in "#,###" would read
        // "-.123", so the minus takes the separator's slot and its own slot blanks, giving "
        // -123".
        if (ipart[k - 1] == '-' && pos < static_cast<long>(result.size()) && result[pos] == thousandseparator) {
          result[pos] = '-';
          result[pos - 1] = ' ';
        } else {
          result[pos - 1] = ipart[k - 1];
        }
      } else {
        result[pos - 1] = pos == p - 1 ? '0' : ' ';
      }
      --k;
    } else if (c == ',') {
      // A "," shows the thousands point only while digits remain to its left; otherwise it becomes
      // a blank.
      result[pos - 1] = k > 0 ? thousandseparator : ' ';
    } else {
      // Any other mask character in the integer part becomes a blank.
      result[pos - 1] = ' ';
    }
  }
  // Digits that did not fit are put in front, and the mask is widened by as many "#", so the
  // positions after the point shift with them. E.g. 12345 in "###" gives "12345".
  if (k > 0) {
    result.insert(0, ipart.substr(0, static_cast<size_t>(k)));
    m.insert(0, static_cast<size_t>(k), '#');
    p += k;
  }
  if (dot != std::string_view::npos) {
    result[p - 1] = decimalseparator;
    size_t f = 0;
    // Fraction slots take the digits after the comma in order; a slot beyond them, or a non-"#"
    // slot, gets 0. So 1234.5 with ".##" ends in ",50", and the whole example gives "1.234,50"
    // once trimmed.
    for (size_t pos = static_cast<size_t>(p); pos < m.size(); ++pos)
      result[pos] = (m[pos] == '#' && f < fpart.size()) ? fpart[f++] : '0';
  }
  if (trimleft) {
    size_t b = result.find_first_not_of(' ');
    result = b == std::string::npos ? std::string() : result.substr(b);
  }
  return result;
}

std::string piece(std::string_view text, char separator, int n) {
  // n of 1 or less gives the first part; asking past the last part gives an empty text.
  for (int i = 1; i < n; ++i) {
    size_t p = text.find(separator);
    if (p == std::string_view::npos) return {};
    text.remove_prefix(p + 1);
  }
  size_t p = text.find(separator);
  return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

int piececount(std::string_view text, char separator) {
  // Counts separators plus one, so "a,,b" has 3 parts while an empty text has none.
  if (text.empty()) return 0;
  int n = 1;
  for (char c : text)
    if (c == separator) ++n;
  return n;
}

namespace {
int daysinmonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}
}  // namespace

std::optional<std::string> readdate(std::string_view text) {
  text = trimcontrol(text);
  int part[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  // Eight bare digits are read as YYYYMMDD.
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
    part[0] = std::stoi(std::string(text.substr(0, 4)));
    part[1] = std::stoi(std::string(text.substr(4, 2)));
    part[2] = std::stoi(std::string(text.substr(6, 2)));
  } else {
    // The closing point of the Hungarian form ("1961.01.05.") may follow the day.
    bool closed = text.size() > 1 && text.back() == '.' && text[text.size() - 2] != '.';
    if (closed) text.remove_suffix(1);
    int k = 0;
    char separator = 0;
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        // The year takes up to 4 digits, the month and the day up to 2 each.
        if (++digits[k] > (k == 0 ? 4u : 2u)) return std::nullopt;
        part[k] = part[k] * 10 + (c - '0');
      } else if ((c == '.' || c == '-') && k < 2 && (separator == 0 || c == separator) && digits[k] > 0) {
        separator = c;
        ++k;
      } else {
        return std::nullopt;
      }
    }
    // Needs three parts, a four-digit year and a non-empty day. The closing point is allowed only
    // in the dotted form, so "1961-01-05." fails, while "1961.1.5." yields 1961, 1 and 5.
    if (k != 2 || digits[0] != 4 || digits[2] == 0 || (closed && separator != '.')) return std::nullopt;
  }
  // The month is checked before daysinmonth indexes by it. "2023.02.29" fails, while "2024.02.29"
  // passes.
  if (part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > 31 || part[2] > daysinmonth(part[0], part[1]))
    return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", part[0], part[1], part[2]);
  return std::string(buf);
}

std::optional<long> daynumber(std::string_view date) {
  if (date.size() != 10 || date[4] != '.' || date[7] != '.') return std::nullopt;
  // Only the fixed zero-padded form that readdate writes is taken.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  auto number = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (date[i] - '0');
    return v;
  };
  int y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (m < 1 || m > 12 || d < 1 || d > daysinmonth(y, m)) return std::nullopt;
  // Days from the civil date (the proleptic Gregorian calendar).
  long yy = m <= 2 ? y - 1 : y;
  long era = (yy >= 0 ? yy : yy - 399) / 400;
  long yoe = yy - era * 400;
  long doy = (153L * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<long> daysfromto(std::string_view from, std::string_view to) {
  auto a = daynumber(from), b = daynumber(to);
  if (!a || !b) return std::nullopt;
  // Both ends count, so the same date twice gives 1.
  return *b - *a + 1;
}

std::string today() {
  // localtimeof gives the local date rather than the UTC one.
  std::tm tm = localtimeof(std::time(nullptr)).time;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

}  // namespace dosber
