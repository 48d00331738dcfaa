#pragma once
// A file of a company-year that could not be read, told twice: in a few
// Hungarian words for a document ("a bérkarton (karton.dat) rövidebb a
// vártnál") and whole, with the file and the original text, for the clerk's
// screen and the JSON forms.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace dosber {

struct fileproblem {
  std::string file;    // the file's name, lower-cased ("karton.dat"); empty where no file is named
  std::string text;    // for a document: what the file holds and what is wrong with it
  std::string detail;  // as describe() tells it, the file named from the data folder
};

// "a bérkarton" for karton.dat: what an archive file holds, as a document names it.
std::string filerole(std::string_view filename);

// The problem of a failure; the file is named from datafolder in the detail.
fileproblem problemof(const std::exception& e, std::string_view datafolder);

// The problems' texts joined for one line ("…; …").
std::string problemtexts(const std::vector<fileproblem>& problems);
std::string problemdetails(const std::vector<fileproblem>& problems);

}  // namespace dosber
