#pragma once
// The names of the files written for the user: the characters a file name
// cannot hold, and what an employment's wage card is called. The window and
// the command line name their files by these.
#include <string>
#include <string_view>

namespace dosber {

// What a space becomes in a file name: kept where a person reads the name
// (the window's save dialog), "_" where a batch of files is taken up by
// other programs (the cards of a company in one folder).
enum class spaces { keep, underscore };

// A text as a file name: control characters and / \ : * ? " < > | become
// "_", and spaces where asked; every other byte (UTF-8 letters) stays.
std::string safefilename(std::string_view text, spaces rule);

// The name the window proposes for an employment's card:
// "<név> <év> <belépés>.pdf", as "Kovács Anna 1995 1992.01.01.pdf".
std::string cardsavename(std::string_view nev, std::string_view yeartext, std::string_view bdatum);

// An employment's card among a company's cards in one folder, without the
// extension: "<azon>_<belépés>", as "14907072808_2005.07.01".
std::string cardbatchname(std::string_view azon, std::string_view bdatum);

}  // namespace dosber
