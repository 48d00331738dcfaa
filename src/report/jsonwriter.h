#pragma once
// JSON written as it goes, in the indented form of two spaces a level, so
// that a whole company's rows never stand in memory as a document tree
// (RapidJSON's PrettyWriter). The caller gives a well-formed sequence (a key
// before each member's value).
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

namespace dosber {

class jsonwriter {
 public:
  explicit jsonwriter(std::ostream& out);
  ~jsonwriter();  // writes what is still buffered
  jsonwriter(const jsonwriter&) = delete;
  jsonwriter& operator=(const jsonwriter&) = delete;

  void beginarray();
  void endarray();
  void beginobject();
  void endobject();
  void key(std::string_view name);
  void string(std::string_view text);  // UTF-8; an ill-formed sequence is written as U+FFFD
  void number(double v);               // not finite: null, as JSON has no such numbers
  void integer(int64_t v);
  void boolean(bool v);
  void null();
  // A member whose value is a text.
  void member(std::string_view name, std::string_view text) {
    key(name);
    string(text);
  }
  // Writes the buffered text to the stream; also done now and then and at the end.
  void flush();

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace dosber
