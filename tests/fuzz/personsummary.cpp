// A person's documents over a fuzzed company-year: each file read on its
// own, the earnings summary as document, JSON and text, and the person's
// cards laid out from what could be read.
#include <cstdint>
#include <sstream>

#include "archive/yearlayouts.h"
#include "base/paths.h"
#include "fuzzinput.h"
#include "person/person.h"
#include "report/pdflist.h"
#include "report/personcards.h"
#include "report/summary.h"
#include "report/summaryreport.h"
#include "testing/archivewriter.h"

using namespace dosber;
using namespace dosber::fuzzing;

// Tags: 0 mber.par, 1 dt.dat, 2 arcdt.dat, 3 kod.dat, 4 kinap.dat,
// 5 karton.dat, 6 kikarton.dat.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unpacked u = unpack(data, size, 7);
  const yearinfo& y = years()[u.year];
  std::string root = joinpath(scratch(), "archive");
  std::string folder = joinpath(joinpath(root, "ber" + std::string(y.yeartext + 2)), "ceg");
  reset(root);
  reset(folder);
  const char* names[] = {"mber.par", "dt.dat", "arcdt.dat", "kod.dat", "kinap.dat", "karton.dat", "kikarton.dat"};
  put(joinpath(folder, names[0]), "");
  for (const auto& [tag, bytes] : u.files) put(joinpath(folder, names[tag]), bytes);
  personfile person = gatherperson(root, "15607231234");
  person.person.taj = "123 456 788";
  earningssummary s = summarize(person);
  issuerblock issuer;
  issuer.organisation = "Példa Levéltár";
  issuer.name = "Kovácsné Szabó Erzsébet";
  std::ostringstream out;
  writesummaryjson(out, s, issuer);
  writesummarytext(out, s, issuer);
  (void)layoutsummary(s, issuer)->pagecount();
  personcardsresult cards = layoutpersoncards(person);
  if (cards.document) (void)cards.document->pagecount();
  return 0;
}
