/*
 * Turns a read failure into a fileproblem. The file name comes from the path of a failure
 * exception, the document text names the file's role and what is wrong with it, and the detail is
 * describe()'s text. The two joiners then put several problems either on one line or one per line.
 */
#include "archive/fileproblem.h"

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"

namespace dosber {
namespace {

bool startswith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }
bool endswith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// What is wrong with the file, after its name.
std::string predicate(const std::exception& e) {
  // Only failure exceptions carry a lead; any other exception, or a lead other than the two
  // checked below, gets the general wording.
  auto* f = dynamic_cast<const failure*>(&e);
  if (!f) return "nem olvasható";
  if (f->lead() == lead_tooshort) return "rövidebb a vártnál";
  if (f->lead() == lead_badnumber) return "hibás számot tartalmaz";
  return "nem olvasható";
}

}  // namespace

std::string filerole(std::string_view filename) {
  std::string name = lowercase(filename);
  struct role {
    const char* file;  // a name, or its start where the year follows
    bool prefix;
    const char* text;
  };
  static constexpr role roles[] = {
      {"mber.par", false, "a cégadatfájl"},        {"dt.dat", false, "a törzsfájl"},
      {"arcdt.dat", false, "az archív törzsfájl"}, {"kod.dat", false, "a kódfájl"},
      {"mrend", true, "a munkarendfájl"},          {"jarkod.dat", false, "a járandóságkód-fájl"},
      {"levkod.dat", false, "a levonáskód-fájl"},  {"ber", true, "a bérparaméter-fájl"},
      {"kinap.dat", false, "a távollétfájl"},      {"karton.dat", false, "a bérkarton"},
      {"kikarton.dat", false, "a bérkarton"},
  };
  // The first matching role wins, and a name that matches none gets the general "a fájl". For
  // example, "MREND98.DAT" is lower-cased to "mrend98.dat", which starts with the prefix "mrend".
  for (const role& r : roles)
    if (r.prefix ? startswith(name, r.file) : name == r.file) return r.text;
  return "a fájl";
}

fileproblem problemof(const std::exception& e, std::string_view datafolder) {
  fileproblem p;
  auto* f = dynamic_cast<const failure*>(&e);
  std::string path = f ? f->path() : std::string();
  p.file = path.empty() ? std::string() : lowercase(lastcomponent(path));
  // A folder named as the failure's file (no company folder) is no file.
  if (!p.file.empty() && !endswith(p.file, ".dat") && !endswith(p.file, ".par")) p.file.clear();
  // When no file is named, a failure with an empty lead shows its own what() text; every other
  // case gets "az adatok" followed by the predicate.
  p.text = p.file.empty() ? (f && f->lead().empty() ? std::string(f->what()) : "az adatok " + predicate(e))
                          : filerole(p.file) + " (" + p.file + ") " + predicate(e);
  p.detail = describe(e, datafolder);
  return p;
}

std::string problemtexts(const std::vector<fileproblem>& problems) {
  std::string out;
  // An empty list gives empty text, because the separator is added only between entries.
  for (const fileproblem& p : problems) out += (out.empty() ? "" : "; ") + p.text;
  return out;
}

std::string problemdetails(const std::vector<fileproblem>& problems) {
  std::string out;
  for (const fileproblem& p : problems) out += (out.empty() ? "" : "\n") + p.detail;
  return out;
}

}  // namespace dosber
