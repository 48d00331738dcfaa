#pragma once
// The settings file and the program's fixed locations. The settings file is
// a small INI text, section "exepar" with the stored data folder and the
// default-reader flag; other sections, keys and comments survive a rewrite
// byte for byte.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosber {

class inifile {
 public:
  // How the file's text is stored: UTF-8 with or without a byte order mark,
  // or the Windows code page 1250 (a text that is no well-formed UTF-8).
  enum class textform { utf8, utf8bom, cp1250 };

  // A missing or unreadable file reads as empty.
  void load(const std::string& path);
  void parse(std::string_view text);
  // The text in the form it was read in; a code page 1250 text that came
  // to hold a character the code page lacks is written as UTF-8 with a
  // byte order mark, so that nothing of it is lost.
  std::string text() const;
  textform form() const { return form_; }
  // The numbers (from 1) of the lines that are neither empty, a comment, a
  // section nor a key=value pair, or that hold bytes of no character.
  std::vector<int> unreadablelines() const;

  std::string value(std::string_view section, std::string_view key) const;
  bool has(std::string_view section, std::string_view key) const;
  void set(std::string_view section, std::string_view key, std::string_view value);

 private:
  // The line of key in section (and its value), or null.
  const std::string* find(std::string_view section, std::string_view key, std::string& value) const;
  std::vector<std::string> lines_;  // UTF-8 (code page 1250 text converted), each with its line ending
  std::string newline_ = "\n";
  textform form_ = textform::utf8;
};

// $DOSBER_ROOT where it is set; otherwise "c:\Kalibra Bt" on Windows and
// elsewhere $XDG_DATA_HOME/Kalibra Bt, else ~/.local/share/Kalibra Bt.
std::string rootfolder();
std::string settingspath();  // root + Params/Veltor/veltor.par
std::string cardpdfpath();   // root + temp/doskarton/doskarton.pdf
// Another file of the card output folder (the person's cards, the summary).
std::string cardoutputpath(const std::string& name);
std::string summarypdfpath();  // root + temp/doskarton/osszesito.pdf (the earnings summary)
// What the program ships (its fonts, its guide): name beside the program
// (the build tree, a Windows installation), else share/dosber/name above
// the program's folder (an installation on Linux), whichever exists is
// told by exists; where neither does, the first.
std::string shippedpath(std::string_view programfolder, std::string_view name, bool (*exists)(std::string_view));
// The clerk's guide "Első lépések": the shipped guide/elso-lepesek.html.
std::string guidepathof(std::string_view programfolder);
std::string guidepath();

// Who issues a person's documents: the organisation that keeps the archive,
// the clerk, the place, and what the document is for.
struct issuerdetails {
  std::string organisation, seat, taxnumber;
  std::string name, position;
  std::string place, purpose;
  bool empty() const {
    return organisation.empty() && seat.empty() && taxnumber.empty() && name.empty() && position.empty() &&
           place.empty() && purpose.empty();
  }
  bool operator==(const issuerdetails&) const = default;
};
// Where the window was when it last closed: its place and size (without the
// frame, in the toolkit's device-independent pixels) and whether it filled
// the screen.
struct windowplace {
  int left = 0, top = 0, width = 0, height = 0;
  bool maximized = false;
  bool operator==(const windowplace&) const = default;
};
// "120;80;1560;900;0"; nothing where the text is not five such numbers, or
// the size is none a window can have.
std::optional<windowplace> readwindowplace(std::string_view text);
std::string windowplacetext(const windowplace& place);

struct settings {
  std::string storedfolder;
  bool defaultreader = true;
  std::string savefolder = {};  // where the user last saved a copy of a card; written only when set
  bool preview = false;         // open every PDF in the program's own preview
  // Who issues the earnings summary, and whether the user has been asked
  // (empty texts: asked, and left empty). A file that names the issuer but
  // not the organisation was written before the organisation was asked for:
  // its texts stand, and the user is asked again.
  issuerdetails issuer = {};
  bool issuerasked = false;
  std::optional<windowplace> window = {};  // nothing until the window has closed once
  bool accentfreefilter = false;           // the name filter ignores accents
  // The office's PKCS#12 certificate that signs every document issued
  // ("aláíró tanúsítvány"); empty: documents are not signed. Read only.
  std::string signingcertificate = {};
  // What could not be read of the file, a message a line (not quoting it:
  // it may hold a password): written to standard error or shown.
  std::vector<std::string> problems = {};
};

// The messages for the lines of a settings file that cannot be read.
std::vector<std::string> settingsproblems(const std::string& path);

// Reads the two settings; missing values give the program folder and true.
settings readsettings(const std::string& path, const std::string& programfolder);
// Writes both into the file (creating its folder); throws on failure.
void writesettings(const std::string& path, const settings& s);

// "1..." is true, any other non-empty value false, empty gives fallback.
bool readflag(std::string_view value, bool fallback);

}  // namespace dosber
