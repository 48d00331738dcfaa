#pragma once
// A field of a fixed-size archive record as the layout tables give it: its
// offset, its width and its kind. Readers take a field's bytes or value
// through it and never repeat a width; the archive writer of the tests
// writes through the same fields.
#include <cstddef>
#include <string_view>

#include "archive/real48.h"

namespace dosber {

enum class fieldkind : unsigned char {
  text,    // a fixed number of bytes, all taken
  date,    // 8 characters YYYYMMDD
  code,    // one byte, read as a one-character text
  byte,    // one byte compared as it stands (a flag)
  int16,   // 16-bit signed integer, least significant byte first
  real48,  // 6-byte real
};

struct recfield {
  int offset = -1;  // -1: the layout has no such field
  int width = 0;    // bytes of one value
  fieldkind kind = fieldkind::text;
  int count = 1;  // values one right after the other (the EHO amounts of the months)

  constexpr bool exists() const { return offset >= 0; }
  // One past the field's last byte.
  constexpr int end() const { return offset + width * count; }
  // Value i (from 0) of the field; a field the layout lacks past the last.
  constexpr recfield at(int i) const {
    if (!exists() || i < 0 || i >= count) return {};
    return {offset + width * i, width, kind, 1};
  }

  // The bytes as stored.
  std::string_view raw(const unsigned char* record) const {
    return std::string_view(reinterpret_cast<const char*>(record) + offset, static_cast<size_t>(width));
  }
  unsigned char byte(const unsigned char* record) const { return record[offset]; }
  // A 16-bit integer or 6-byte real field as a number.
  double number(const unsigned char* record) const {
    return kind == fieldkind::int16 ? int16le(record + offset) : real48(record + offset);
  }
};

// A field with its name, for checks that walk a layout.
struct namedfield {
  const char* name;
  recfield field;
};

// Equal entries one after the other, each holding fields of its own whose
// offsets count from the entry's start: entry i (from 0) at offset + size * i.
struct entryrun {
  int offset = -1;
  int count = 0;
  int size = 0;

  constexpr int at(int i) const { return offset + size * i; }
  constexpr int end() const { return offset + size * count; }
  // The field f of entry i, at its offset in the record.
  constexpr recfield field(int i, recfield f) const {
    if (f.exists()) f.offset += at(i);
    return f;
  }
};

// The fields as the layout tables write them; the width follows from the kind
// but for text.
namespace layout {
constexpr recfield text(int offset, int width) { return {offset, width, fieldkind::text}; }
constexpr recfield date(int offset) { return {offset, 8, fieldkind::date}; }
constexpr recfield code(int offset) { return {offset, 1, fieldkind::code}; }
constexpr recfield byte(int offset) { return {offset, 1, fieldkind::byte}; }
constexpr recfield int16(int offset) { return {offset, 2, fieldkind::int16}; }
constexpr recfield real(int offset) { return {offset, 6, fieldkind::real48}; }
// count 6-byte reals one right after the other.
constexpr recfield reals(int offset, int count) { return {offset, 6, fieldkind::real48, count}; }
// A field the layout lacks.
inline constexpr recfield none{};
}  // namespace layout

}  // namespace dosber
