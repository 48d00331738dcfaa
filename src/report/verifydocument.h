#pragma once
// Whether a file is a document issued, unchanged: the check of
// 'dosber-cli verify' and of the window's "Dokumentum ellenőrzése…".
#include <string>

namespace dosber {

struct verification {
  // 0: in the register as it was issued (a signed one: its signature told too); 1: not there (or changed), or the
  // file cannot be read; 3: the register cannot be read, its entry of the
  // file was changed, or it is older than the document.
  int status = 0;
  std::string text;     // the entries, or that the file is not there (standard output)
  std::string problem;  // why no answer could be given (standard error); empty when there is one
  std::string where;    // the register searched, as messages name it; empty when none was opened
};

verification verifydocument(const std::string& file, const std::string& location);

}  // namespace dosber
