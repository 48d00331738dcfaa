/*
 * Builds archive files byte by byte for tests. A record places cp852 text, raw bytes,
 * little-endian 16-bit integers and 6-byte reals at offsets taken from the year's layout tables.
 * The write functions turn lists of employees, codes, wages and absences into such records and
 * hand them to writelist, which goes through listwriter. listwriter puts a header record of 'H'
 * bytes first, then each record padded with spaces or cut to the record size, and buffers about a
 * megabyte between writes. The offset-taking helpers ignore a negative offset, so one struct can
 * be written into any year's layout.
 */
#include "testing/archivewriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "archive/cp852.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"

namespace dosber::testing {

// Each UTF-8 sequence is measured by its lead byte: below 0x80 it takes one byte, below 0xE0 two,
// below 0xF0 three, otherwise four. ASCII is copied as it is. Any other letter is found by trying
// every byte from 0x80 to 0xFF until rawtext decodes that byte to the same sequence. The first
// match wins, and a letter with no match becomes '?'. This costs up to 128 rawtext calls per
// non-ASCII letter.
std::string tocp852(std::string_view utf8, bool byte8f) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string_view ch = utf8.substr(i, n);
    i += n;
    if (n == 1) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // The byte8f case is handled before the search, because the search never yields 0x8F.
    if (byte8f && ch == "Á") {
      out.push_back(static_cast<char>(0x8F));
      continue;
    }
    char found = '?';
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (b == 0x8F) continue;  // reads as "Á", not as its own letter
      if (rawtext(std::string(1, static_cast<char>(b))) == ch) {
        found = static_cast<char>(b);
        break;
      }
    }
    out.push_back(found);
  }
  return out;
}

// Byte 0 holds the biased exponent and bytes 1 to 5 hold the 39-bit fraction, low byte first. The
// sign goes in the top bit of byte 5, which the fraction leaves free. Zero is stored as six zero
// bytes.
void putreal48(unsigned char* p, double v) {
  std::memset(p, 0, 6);
  if (v == 0) return;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  // Round the 52-bit fraction to 39 bits.
  uint64_t f39 = (fraction + (uint64_t(1) << 12)) >> 13;
  // Rounding can carry into bit 39, as when all 39 kept bits are ones. The value is then the next
  // power of two, so the fraction becomes 0 and the exponent grows by one.
  if (f39 >> 39) {
    f39 = 0;
    ++exponent;
  }
  // Zero is the only value with a zero exponent byte, so e must land in 1 to 255. A double's zero
  // exponent (subnormals) gives e = -894 and throws. The all-ones exponent of infinity and NaN
  // gives 2047 - 894 = 1153 and also throws.
  int e = exponent - 894;
  if (e <= 0 || e > 255) throw std::range_error("value outside the 6-byte real range");
  p[0] = static_cast<unsigned char>(e);
  for (int i = 1; i <= 5; ++i) p[i] = static_cast<unsigned char>((f39 >> (8 * (i - 1))) & 0xFF);
  if (bits >> 63) p[5] |= 0x80;
}

// Bytes past the record's end are dropped without error, and a negative offset writes nothing.
record& record::raw(int offset, std::string_view data) {
  if (offset < 0) return *this;
  for (size_t i = 0; i < data.size() && offset + i < b_.size(); ++i)
    b_[offset + i] = static_cast<unsigned char>(data[i]);
  return *this;
}

// The text is converted before it is padded or cut, so width counts cp852 bytes. For example,
// "abc" in width 5 becomes "abc  ", and no earlier bytes of the field show through.
record& record::text(int offset, int width, std::string_view utf8, bool byte8f) {
  if (offset < 0) return *this;
  std::string b = tocp852(utf8, byte8f);
  b.resize(static_cast<size_t>(width), ' ');
  return raw(offset, b);
}

// Unlike raw, at() throws std::out_of_range for an offset past the end.
record& record::byte(int offset, unsigned char c) {
  if (offset >= 0) b_.at(offset) = c;
  return *this;
}

// Only the low 16 bits are stored, low byte first. There is no negative-offset check here; the
// recfield overload checks exists(), and at() throws if either byte falls outside the record.
record& record::int16(int offset, int v) {
  b_.at(offset) = static_cast<unsigned char>(v & 0xFF);
  b_.at(offset + 1) = static_cast<unsigned char>((v >> 8) & 0xFF);
  return *this;
}

record& record::real(int offset, double v) {
  // Asking at() for offset + 5 bounds-checks the last of the six bytes before any byte is written.
  if (offset >= 0) putreal48(&b_.at(offset + 5) - 5, v);
  return *this;
}

// Missing parent folders are created and the file is replaced. A failed open or write shows in the
// stream state and throws.
void writebytes(const std::string& path, const bytes& data) {
  std::filesystem::create_directories(fspath(path).parent_path());
  std::ofstream out(fspath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void writetext(const std::string& path, std::string_view text) { writebytes(path, bytes(text.begin(), text.end())); }

// Even a prebuilt list goes through listwriter, so the header record and padding match those of
// streamed files.
void writelist(const std::string& path, size_t recordsize, const std::vector<record>& records) {
  listwriter out(path, recordsize);
  for (const auto& r : records) out.add(r);
  out.close();
}

// The file is opened and truncated here, so a failure throws before any record is added. The
// header record is put into the buffer first, so it precedes every added record.
listwriter::listwriter(const std::string& path, size_t recordsize) : path_(path), recordsize_(recordsize) {
  std::filesystem::create_directories(fspath(path).parent_path());
  file_ = openfile(path, "wb");
  if (!file_) throw std::runtime_error("cannot write " + path);
  buffer_.assign(recordsize, 'H');
}

// The destructor only releases the handle; buffered records reach the file through close alone.
listwriter::~listwriter() {
  if (file_) std::fclose(file_);
}

// Once the buffer holds 1 MiB (1 << 20 bytes), it is written and emptied. Memory therefore stays
// near that size however many records are added.
void listwriter::add(const record& r) {
  const bytes& b = r.data();
  size_t n = std::min(b.size(), recordsize_);
  buffer_.insert(buffer_.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
  buffer_.resize(buffer_.size() + (recordsize_ - n), ' ');
  if (buffer_.size() >= (1 << 20)) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      throw std::runtime_error("cannot write " + path_);
    buffer_.clear();
  }
}

// The file is closed even when the last write failed, and only then does close throw. file_ is
// cleared before the throw, so a second close or the destructor does nothing.
void listwriter::close() {
  if (!file_) return;
  bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
  ok &= std::fclose(file_) == 0;
  file_ = nullptr;
  buffer_.clear();
  if (!ok) throw std::runtime_error("cannot write " + path_);
}

// A blank record of the year's dt size is filled field by field from the year's layout, and fields
// the layout lacks are skipped. Only the name, maiden name, mother's name and birthplace follow
// byte8f.
record employeerecord(const yearinfo& year, const employee& e) {
  const dtlayout& l = *year.dt;
  record r(year.dtsize);
  r.raw(l.azon, e.azon);
  r.text(l.nev, e.nev, e.byte8f);
  r.text(l.szerv, e.orgunit);
  r.text(l.munkakor, e.job);
  r.byte(l.jogvkod1, e.staffgroup).byte(l.jogvkod2, e.employmenttype);
  r.raw(l.alkmin, e.status);
  r.byte(l.berforma, e.wageform);
  r.real(l.haviber, e.monthlywage).real(l.oraber, e.hourlywage);
  r.real(l.ridon, e.dailyhours).real(l.ridoh, e.monthlyhours);
  r.byte(l.mrend, e.schedule);
  r.text(l.lanynev, e.maidenname, e.byte8f);
  r.text(l.anyanev, e.mothername, e.byte8f);
  r.date(l.szulido, e.birthdate);
  r.text(l.szulhely, e.birthplace, e.byte8f);
  r.text(l.feor, e.feor);
  r.date(l.bdatum, e.entry).date(l.kdatum, e.exit);
  r.date(l.mnypkezd, e.mnypstart).date(l.mnypbef, e.mnypend);
  // The layout gives the count of monthly values; e.eho has room for 12.
  for (int m = 0; m < l.eho.count; ++m) r.real(l.eho.at(m), e.eho[m]);
  return r;
}

void writeemployees(const std::string& path, const yearinfo& year, const std::vector<employee>& list) {
  std::vector<record> records;
  records.reserve(list.size());
  for (const auto& e : list) records.push_back(employeerecord(year, e));
  writelist(path, year.dtsize, records);
}

void writecompanyparameters(const std::string& folder, std::string_view name, std::string_view taxnumber) {
  // The parameter file is CRLF text. It has a fixed first line and numbered filler lines, the
  // company name on the fifth line with two spaces on each side, and the tax number on the
  // seventh.
  std::string text = "KALIBRA\r\n1\r\n2\r\n3\r\n  " + tocp852(name) + "  \r\n6\r\n" + tocp852(taxnumber) + "\r\n8\r\n";
  writetext(joinpath(folder, "mber.par"), text);
}

void writegeneralcodes(const std::string& path, const yearinfo& year, const std::vector<code>& codes) {
  std::vector<record> records;
  const kodlayout& l = year.kod;
  for (const auto& c : codes) {
    record r(l.recordsize);
    r.byte(l.kind, static_cast<unsigned char>(c.kind));
    r.text(l.code, c.code);
    r.text(l.name, c.name);
    records.push_back(r);
  }
  writelist(path, l.recordsize, records);
}

void writeworkschedules(const std::string& path, const yearinfo& year, const std::vector<schedule>& list) {
  std::vector<record> records;
  const mrendlayout& l = year.mrend;
  for (const auto& s : list) {
    record r(l.recordsize);
    r.byte(l.code, static_cast<unsigned char>(s.code));
    r.text(l.name, s.name);
    records.push_back(r);
  }
  writelist(path, l.recordsize, records);
}

namespace {
void writepaycodes(const std::string& path, const paycodelayout& l, const std::vector<payitem>& list) {
  std::vector<record> records;
  for (const auto& p : list) {
    record r(l.recordsize);
    r.raw(l.code, p.code);
    r.text(l.name, p.name);
    records.push_back(r);
  }
  writelist(path, l.recordsize, records);
}
}  // namespace

void writeearningcodes(const std::string& path, const yearinfo& year, const std::vector<payitem>& list) {
  writepaycodes(path, year.jarkod, list);
}

void writedeductioncodes(const std::string& path, const std::vector<payitem>& list) {
  writepaycodes(path, levkodlayout, list);
}

void writewageparameters(const std::string& path, const yearinfo& year, const std::vector<allowance>& list) {
  const berparlayout& bp = year.berpar;
  record r(bp.recordsize);
  // Allowances beyond the layout's count are ignored. The file is a single record with no header,
  // so writebytes is used instead of writelist.
  for (int i = 0; i < static_cast<int>(list.size()) && i < bp.allowances.count; ++i) {
    r.text(bp.allowances.field(i, bp.name), list[i].name);
    // The flag is stored as the letter 'J' or 'N'.
    r.byte(bp.allowances.field(i, bp.incomereducing), list[i].incomereducing ? 'J' : 'N');
  }
  writebytes(path, r.data());
}

wagerecord::wagerecord(const yearinfo& year, std::string_view azon, std::string_view evho, char jogvkod1,
                       std::string_view jvkezd, char employmenttype)
    : year_(year), r_(year.kartonsize, 0) {
  const wagelayout& l = wagelayoutof(year.wage);
  r_.raw(l.azon, azon);
  r_.raw(l.evho, evho);
  r_.byte(l.jogvkod1, static_cast<unsigned char>(jogvkod1));
  r_.byte(l.jogvkod2, static_cast<unsigned char>(employmenttype));
  r_.date(l.jvkezd, jvkezd);
  // Every free-entry code field starts as three spaces, so an unused slot holds a blank code
  // rather than zero bytes.
  for (int s = 0; s < l.freeentries.count; ++s) r_.raw(l.freeentries.field(s, l.paycode), "   ");
}

// The layout's parts are walked in order, counting only those of this item number, and the part-th
// one is written. For example, item(10, x, 1) writes the second part of item 10. A 16-bit field
// takes the value truncated toward zero. An item or part that the layout lacks throws
// std::invalid_argument.
wagerecord& wagerecord::item(int number, double value, int part) {
  const wagelayout& l = wagelayoutof(year_.wage);
  int seen = 0;
  for (const itempart& p : l.parts) {
    if (p.item != number) continue;
    if (seen++ != part) continue;
    if (p.field.kind == fieldkind::int16)
      r_.int16(p.field, static_cast<int>(value));
    else
      r_.real(p.field, value);
    return *this;
  }
  throw std::invalid_argument("no such item part in the layout");
}

// Clamping before the cast keeps every value inside the int16 range.
wagerecord& wagerecord::everyitem(double value) {
  for (const itempart& p : wagelayoutof(year_.wage).parts) {
    if (p.field.kind == fieldkind::int16)
      r_.int16(p.field, static_cast<int>(std::clamp(value, -32768.0, 32767.0)));
    else
      r_.real(p.field, value);
  }
  return *this;
}

wagerecord& wagerecord::allowance(int i, double amount) {
  // i counts from 1, so allowance(1, ...) writes the layout's allowance field 0.
  r_.real(wagelayoutof(year_.wage).allowances.at(i - 1), amount);
  return *this;
}

wagerecord& wagerecord::freeentry(int slot, std::string_view code, double amount) {
  const wagelayout& l = wagelayoutof(year_.wage);
  // Both the code and the amount of the slot are overwritten, and a code longer than its field is
  // cut to the field's width.
  r_.raw(l.freeentries.field(slot, l.paycode), code);
  r_.real(l.freeentries.field(slot, l.amount), amount);
  return *this;
}

void writewages(const std::string& path, const yearinfo& year, const std::vector<wagerecord>& list) {
  std::vector<record> records;
  records.reserve(list.size());
  // Each wage record was already built at kartonsize, so it goes into the list without further
  // padding.
  for (const auto& w : list) records.push_back(w.data());
  writelist(path, year.kartonsize, records);
}

void writeabsences(const std::string& path, const yearinfo& year, const std::vector<absence>& list) {
  const absencelayout& a = year.kinap;
  std::vector<record> records;
  for (const auto& x : list) {
    record r(a.recordsize);
    r.raw(a.azon, x.azon);
    r.raw(a.kod, x.code);
    r.date(a.tol, x.from).date(a.ig, x.to);
    records.push_back(r);
  }
  writelist(path, a.recordsize, records);
}

// yeartext + 2 skips the century, so a yeartext of "2005" gives mrend05.dat and ber05.par.
std::string schedulefilename(const yearinfo& year) { return std::string("mrend") + (year.yeartext + 2) + ".dat"; }
std::string wageparameterfilename(const yearinfo& year) { return std::string("ber") + (year.yeartext + 2) + ".par"; }

}  // namespace dosber::testing
