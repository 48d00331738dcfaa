#pragma once
// The identifiers of a person that the archive does not hold and a clerk
// types in for a document: the TAJ number and the tax identifier. Each is
// checked by its check digit, so that a mistyped number is not printed.
#include <optional>
#include <string>
#include <string_view>

namespace dosber {

// The TAJ number (nine digits, the last the check digit) in its printed form
// "123 456 789"; blanks and hyphens between the digits are allowed. Nothing
// when the text is no TAJ number.
std::optional<std::string> tajnumber(std::string_view text);
// The tax identifier (ten digits beginning with 8, the last the check
// digit) as ten digits. Nothing when the text is no tax identifier.
std::optional<std::string> taxidentifier(std::string_view text);

// The messages for texts that are none.
std::string nottajnumber(std::string_view text);
std::string nottaxidentifier(std::string_view text);

}  // namespace dosber
