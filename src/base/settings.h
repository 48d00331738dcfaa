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
  // A missing or unreadable file reads as empty.
  void load(const std::string& path);
  void parse(std::string_view text);
  std::string text() const;

  std::string value(std::string_view section, std::string_view key) const;
  bool has(std::string_view section, std::string_view key) const;
  void set(std::string_view section, std::string_view key, std::string_view value);

 private:
  // The line of key in section (and its value), or null.
  const std::string* find(std::string_view section, std::string_view key, std::string& value) const;
  std::vector<std::string> lines_;
  std::string newline_ = "\n";
};

// $DOSBER_ROOT where it is set; otherwise "c:\Kalibra Bt" on Windows and
// elsewhere $XDG_DATA_HOME/Kalibra Bt, else ~/.local/share/Kalibra Bt.
std::string rootfolder();
std::string settingspath();  // root + Params/Veltor/veltor.par
std::string cardpdfpath();   // root + temp/doskarton/doskarton.pdf
// Another file of the card output folder (the person's cards, the summary).
std::string cardoutputpath(const std::string& name);
std::string summarypdfpath();  // root + temp/doskarton/osszesito.pdf (the earnings summary)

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
};

// Reads the two settings; missing values give the program folder and true.
settings readsettings(const std::string& path, const std::string& programfolder);
// Writes both into the file (creating its folder); throws on failure.
void writesettings(const std::string& path, const settings& s);

// "1..." is true, any other non-empty value false, empty gives fallback.
bool readflag(std::string_view value, bool fallback);

}  // namespace dosber
