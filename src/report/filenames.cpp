/*
 * Turns texts into file names by replacing bytes a file name cannot hold. cardsavename keeps
 * spaces for the save dialog, while cardbatchname turns them into underscores.
 */
#include "report/filenames.h"

namespace dosber {

std::string safefilename(std::string_view text, spaces rule) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos ||
        (c == ' ' && rule == spaces::underscore))
      c = '_';
  return out;
}

std::string cardsavename(std::string_view nev, std::string_view yeartext, std::string_view bdatum) {
  std::string name;
  // The dots in a date such as 2005.07.01 stay, since '.' is not among the replaced characters.
  name.append(nev).append(" ").append(yeartext).append(" ").append(bdatum).append(".pdf");
  return safefilename(name, spaces::keep);
}

std::string cardbatchname(std::string_view azon, std::string_view bdatum) {
  std::string name;
  name.append(azon).append("_").append(bdatum);
  return safefilename(name, spaces::underscore);
}

}  // namespace dosber
