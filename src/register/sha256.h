#pragma once
// SHA-256 of a document's bytes, as the register holds it: 64 lower-case
// hexadecimal digits.
#include <string>
#include <string_view>

namespace dosber {

std::string sha256hex(std::string_view bytes);
// Of a file's bytes; throws a failure naming the file when it cannot be read.
std::string sha256file(const std::string& path);

}  // namespace dosber
