#pragma once
// What the program asks of the operating system beyond the standard
// library: the one room of its system calls.
#include <string>

namespace dosber {

// The name of the user running the program ("" when none can be found).
std::string username();
// The name of the computer ("" when none can be found).
std::string hostname();

}  // namespace dosber
