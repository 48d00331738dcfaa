#pragma once
// Issuing a document for a person: its serial from the register, the serial
// in the document, the file written (always), then its entry in the
// register. A register that cannot be written never stops the document;
// the outcome says so, and the caller tells the user.
#include <string>
#include <string_view>

#include "register/documentregister.h"

namespace dosber {
class tpdflist;

// What the register is told of a document besides its file.
struct documentfacts {
  std::string kind;           // kind_card, kind_personcards or kind_summary
  std::string azon, nev;      // the person
  int year = 0;               // the archive year (1992 … 2005); 0 where none applies
  std::string companyfolder;  // the company's folder name; empty where none applies
};

struct issueoutcome {
  bool saved = false;    // the file was written
  bool entered = false;  // and its entry is in the register
  std::string serial;    // the serial in the document; empty when none could be reserved
  std::string message;   // why there is no entry, naming the register; empty otherwise
};

// "Iktatószám: 2026/000123": the line a document prints, and its keywords.
std::string serialline(const std::string& serial);

// Saves the document to path with its serial in its keywords and enters
// it. outcome.saved is the document's own saved flag (the writer told its
// messages through onmessage); without it nothing is entered. The serial is
// reserved here, unless reserved is the outcome of reserveserial for a
// document laid out with its serial already.
issueoutcome issue(tpdflist& document, const std::string& path, const documentfacts& facts, registersession& reg,
                   const issueoutcome* reserved = nullptr);

// The same flow in two halves, for writers that save the bytes themselves
// (a bulk writer's thread, a document rendered at once); the session may be
// shared by threads:
// the serial for the next document; empty, with outcome.message set, when
// the register cannot give one.
std::string reserveserial(registersession& reg, issueoutcome& outcome);
// The entry of a document written to path from bytes (outcome.saved is
// set); outcome.serial is the serial reserved before. Sets outcome.entered,
// or outcome.message when the entry failed.
void enterissued(registersession& reg, const documentfacts& facts, const std::string& path, std::string_view bytes,
                 int pages, issueoutcome& outcome);

}  // namespace dosber
