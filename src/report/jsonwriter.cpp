#include "report/jsonwriter.h"

#include <rapidjson/prettywriter.h>
#include <unicode/utf8.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"

namespace dosber {
namespace {

// RapidJSON's output stream over a std::ostream: the text is gathered in a
// buffer and written in large pieces.
class bufferedstream {
 public:
  using Ch = char;
  explicit bufferedstream(std::ostream& out) : out_(out), buffer_(1 << 16) { empty(); }

  void Put(char c) {
    if (at_ == end_) Flush();
    *at_++ = c;
  }
  // Room for n characters put unchecked; a text longer than the buffer widens it.
  void reserve(size_t n) {
    if (static_cast<size_t>(end_ - at_) >= n) return;
    Flush();
    if (buffer_.size() < n) {
      buffer_.resize(n);
      empty();
    }
  }
  void putunchecked(char c) { *at_++ = c; }
  void appendunchecked(const char* from, const char* to) {
    std::memcpy(at_, from, static_cast<size_t>(to - from));
    at_ += to - from;
  }
  void Flush() {
    out_.write(buffer_.data(), at_ - buffer_.data());
    empty();
  }

 private:
  void empty() {
    at_ = buffer_.data();
    end_ = at_ + buffer_.size();
  }

  std::ostream& out_;
  std::vector<char> buffer_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace
}  // namespace dosber

// The writer reserves room before it writes a value and then puts its
// characters unchecked, as it does into its own string buffer.
namespace rapidjson {
template <>
inline void PutReserve(dosber::bufferedstream& stream, size_t count) {
  stream.reserve(count);
}
template <>
inline void PutUnsafe(dosber::bufferedstream& stream, char c) {
  stream.putunchecked(c);
}
// A text's run of characters that need no escape is copied in one piece (the
// room for the whole text is reserved); the writer escapes the character
// that ends the run.
template <>
inline bool Writer<dosber::bufferedstream>::ScanWriteUnescapedString(StringStream& is, size_t length) {
  const char* end = is.head_ + length;
  const char* run = is.src_;
  while (is.src_ != end && static_cast<unsigned char>(*is.src_) >= 0x20 && *is.src_ != '"' && *is.src_ != '\\')
    ++is.src_;
  os_->appendunchecked(run, is.src_);
  return is.src_ != end;
}
}  // namespace rapidjson

namespace dosber {
namespace {

// The writer copies the bytes of a text as they are; a text that is not
// well-formed UTF-8 (a folder or file name from the disk, say) would make the
// whole document unreadable, so it is written in its valid form.
bool wellformed(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    // Most of a text is ASCII: eight bytes at a time while none has its high bit set.
    if (uint64_t word; n - i >= 8 && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080u) == 0)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

struct jsonwriter::state {
  explicit state(std::ostream& out) : stream(out), writer(stream) { writer.SetIndent(' ', 2); }

  // A JSON text ends with a line end, as a text file does.
  void ended() {
    if (writer.IsComplete()) stream.Put('\n');
  }
  template <typename Write>
  void text(std::string_view s, Write write) {
    if (wellformed(s)) {
      write(s.data(), static_cast<rapidjson::SizeType>(s.size()));
    } else {
      std::string valid = validutf8(s);
      write(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    }
  }

  bufferedstream stream;
  rapidjson::PrettyWriter<bufferedstream> writer;
};

jsonwriter::jsonwriter(std::ostream& out) : state_(std::make_unique<state>(out)) {}

jsonwriter::~jsonwriter() { flush(); }

void jsonwriter::flush() { state_->stream.Flush(); }

void jsonwriter::beginarray() { state_->writer.StartArray(); }

void jsonwriter::endarray() {
  state_->writer.EndArray();
  state_->ended();
}

void jsonwriter::beginobject() { state_->writer.StartObject(); }

void jsonwriter::endobject() {
  state_->writer.EndObject();
  state_->ended();
}

void jsonwriter::key(std::string_view name) {
  state_->text(name, [this](const char* s, rapidjson::SizeType n) { state_->writer.Key(s, n); });
}

void jsonwriter::string(std::string_view text) {
  state_->text(text, [this](const char* s, rapidjson::SizeType n) { state_->writer.String(s, n); });
}

void jsonwriter::number(double v) {
  if (std::isfinite(v))
    state_->writer.Double(v);
  else
    state_->writer.Null();
}

void jsonwriter::integer(int64_t v) { state_->writer.Int64(v); }

void jsonwriter::boolean(bool v) { state_->writer.Bool(v); }

void jsonwriter::null() { state_->writer.Null(); }

}  // namespace dosber
