#pragma once
// register check: the chain and the counters walked, and every place where
// the register is not as its entries were made.
#include <string>
#include <vector>

#include "register/documentregister.h"
#include "register/documentstamp.h"

namespace dosber {

struct chainreport {
  long long entries = 0;
  std::string head;                   // the last entry's hash
  std::vector<std::string> findings;  // one Hungarian sentence a finding; empty when the register is whole
  bool whole() const { return findings.empty(); }
};

// Every entry whose hash does not cover its fields (changed), entries
// missing from the chain's places (removed), an entry that does not follow
// the one before it (inserted, or the one before removed), a head that is
// not the last entry, a serial given twice, a counter behind its year's
// highest serial, and (embedded) this computer's last entry gone.
chainreport checkchain(documentregister& reg);

// The entry is as it was made: its hash covers its fields, and the entry
// before it in the chain is the one its prevhash names. (An entry of a
// register without a chain holds.)
bool entryholds(documentregister& reg, const registerentry& e);

// The register is older than the document that carries stamp: it does not
// hold the chain's head the document names, or its year's counter has not
// reached the document's serial.
bool registerbehind(documentregister& reg, const documentstamp& stamp);

}  // namespace dosber
