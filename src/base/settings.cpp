/*
 * Reads, edits and writes back an INI-style settings file while keeping every line as it was read.
 * inifile keeps the text as a list of lines with their own endings and remembers whether the file
 * was UTF-8, UTF-8 with a BOM or code page 1250. Lookups walk the lines each time, comparing
 * section and key names with ASCII case folding, and set changes or inserts a single line.
 * readsettings and writesettings map the exepar section onto the settings struct: writing loads
 * the existing file first, so unknown keys and comments survive. Path helpers derive the settings
 * and output locations from a root folder that an environment variable can override.
 */
#include "base/settings.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"

namespace dosber {
namespace {

// Files above 1 MiB are not treated as settings files.
constexpr size_t max_settings_bytes = 1 << 20;
constexpr const char* savefolderkey = "mentési könyvtár";
constexpr const char* previewkey = "beépített előnézet";
constexpr const char* certificatekey = "aláíró tanúsítvány";
// The issuer's keys, each with its text.
struct issuerkey {
  const char* key;
  // A pointer to member, so one loop over issuerkeys can both read and write every issuer field.
  std::string issuerdetails::*text;
};
constexpr issuerkey issuerkeys[] = {
    {"kiállító szervezet", &issuerdetails::organisation},
    {"kiállító szervezet székhelye", &issuerdetails::seat},
    {"kiállító szervezet adószáma", &issuerdetails::taxnumber},
    {"kiállító", &issuerdetails::name},
    {"kiállító beosztása", &issuerdetails::position},
    {"kiállítás helye", &issuerdetails::place},
    {"kiállítás célja", &issuerdetails::purpose},
};
// Written whenever the user has been asked: its presence means asked.
constexpr const char* askedkey = "kiállító szervezet";
constexpr const char* windowkey = "ablak helye";
constexpr const char* accentskey = "ékezet nélküli szűrés";

// Code page 1250 from 0x80 on. The five bytes the code page leaves
// undefined are taken as the control characters of their number (as
// Windows does), so that they are written back as they were.
// clang-format off
constexpr char16_t cp1250high[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on
constexpr std::string_view bom = "\xEF\xBB\xBF";

// Bytes below 0x80 are copied. Every other byte is looked up at index byte - 0x80 and appended as
// UTF-8, so the result is always valid UTF-8.
std::string fromcp1250(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else
      appendutf8(out, cp1250high[b - 0x80]);
  }
  return out;
}

// The code page 1250 bytes of a UTF-8 text, or nothing where a character
// has none.
std::optional<std::string> tocp1250(std::string_view utf8) {
  // Each non-ASCII character is compared against the UTF-8 form of all 128 table entries, and a
  // match at index k gives byte 0x80 + k. One character with no match makes the whole result
  // nullopt.
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i++];
      continue;
    }
    size_t end = nextchar(utf8, i);
    std::string_view one = utf8.substr(i, end - i);
    bool found = false;
    for (int k = 0; k < 128 && !found; ++k) {
      std::string mine;
      appendutf8(mine, cp1250high[k]);
      if (mine == one) {
        out += static_cast<char>(0x80 + k);
        found = true;
      }
    }
    if (!found) return std::nullopt;
    i = end;
  }
  return out;
}

// Only A to Z are folded, so names differing in ASCII case match ("Exepar" and "exepar"), but
// accented capitals do not match their small forms.
std::string asciilower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The name is what lies between the '[' and the first ']', trimmed; text after ']' is ignored.
// "[exepar] ; x" gives exepar, and "[]" gives an empty name.
bool sectionline(std::string_view line, std::string& name) {
  std::string_view t = trimcontrol(line);
  if (t.size() < 2 || t.front() != '[') return false;
  auto close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = std::string(trimcontrol(t.substr(1, close - 1)));
  return true;
}

// The split is at the first '=', so a value may itself contain '='. "a = b=c" gives key a and
// value b=c. Lines starting with ';' or '#' are comments.
bool keyline(std::string_view line, std::string& key, std::string& value) {
  std::string_view t = trimcontrol(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  auto eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = std::string(trimcontrol(t.substr(0, eq)));
  value = std::string(trimcontrol(t.substr(eq + 1)));
  return true;
}

// Empty only for a last line with no newline.
std::string ending(std::string_view line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") return "\r\n";
  if (!line.empty() && line.back() == '\n') return "\n";
  return {};
}

}  // namespace

// An unopenable file leaves no lines, so it reads as empty and later writes create it.
void inifile::load(const std::string& path) {
  lines_.clear();
  std::ifstream in(fspath(path), std::ios::binary);
  if (!in) return;
  // One byte more than a settings file may hold: a larger file, or one that
  // is not text at all, is no settings file and reads as empty (it is not
  // half read and then written back cut).
  std::string text(max_settings_bytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > max_settings_bytes || text.find('\0') != std::string::npos) return;
  parse(text);
}

// A BOM is removed and remembered. Text that is not valid UTF-8 is read as code page 1250;
// converted must outlive text, which then points into it. Any CR LF in the file makes CR LF the
// ending for added lines. Splitting keeps each '\n' with its line, and a last line without one is
// kept too.
void inifile::parse(std::string_view text) {
  // Each line keeps its own line ending, so untouched lines are written back
  // exactly as they were read.
  lines_.clear();
  form_ = textform::utf8;
  std::string converted;
  if (text.substr(0, bom.size()) == bom) {
    form_ = textform::utf8bom;
    text.remove_prefix(bom.size());
  } else if (validutf8(text) != text) {
    form_ = textform::cp1250;
    converted = fromcp1250(text);
    text = converted;
  }
  newline_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    j = j == std::string_view::npos ? text.size() : j + 1;
    lines_.emplace_back(text.substr(i, j - i));
    i = j;
  }
}

// A code page 1250 file is written back in that code page. If some character has no byte there,
// the whole text is written as UTF-8 with a BOM instead, so nothing is lost, and the next parse
// reads it as UTF-8 with a BOM.
std::string inifile::text() const {
  std::string out;
  for (const auto& line : lines_) out += line;
  if (form_ == textform::cp1250) {
    if (std::optional<std::string> bytes = tocp1250(out)) return *bytes;
    return std::string(bom) + out;
  }
  return form_ == textform::utf8bom ? std::string(bom) + out : out;
}

// Line numbers count from 1. The C2 test finds the UTF-8 form of U+0080 to U+009F, which
// fromcp1250 produces from the undefined bytes.
std::vector<int> inifile::unreadablelines() const {
  std::vector<int> out;
  std::string name, key, value;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string& line = lines_[i];
    std::string_view t = trimcontrol(line);
    bool understood = t.empty() || t[0] == ';' || t[0] == '#' || sectionline(line, name) || keyline(line, key, value);
    // Ill-formed UTF-8, or a byte code page 1250 leaves undefined (read as
    // a control character of U+0080 to U+009F).
    bool garbled = validutf8(line) != line;
    for (size_t k = 0; k + 1 < line.size() && !garbled; ++k)
      garbled = static_cast<unsigned char>(line[k]) == 0xC2 && static_cast<unsigned char>(line[k + 1]) >= 0x80 &&
                static_cast<unsigned char>(line[k + 1]) <= 0x9F;
    if (!understood || garbled) out.push_back(static_cast<int>(i) + 1);
  }
  return out;
}

// Every section header switches the search on or off, so a section written twice is searched in
// both places. The first matching key wins. Returns that line, with value filled in, or nullptr.
const std::string* inifile::find(std::string_view section, std::string_view key, std::string& value) const {
  std::string current, k;
  bool in = false;
  for (const auto& line : lines_) {
    if (sectionline(line, current)) {
      in = asciilower(current) == asciilower(section);
    } else if (in && keyline(line, k, value) && asciilower(k) == asciilower(key)) {
      return &line;
    }
  }
  return nullptr;
}

// A missing key and an empty value both give an empty string; has tells the two apart.
std::string inifile::value(std::string_view section, std::string_view key) const {
  std::string v;
  return find(section, key, v) ? v : std::string();
}

bool inifile::has(std::string_view section, std::string_view key) const {
  std::string v;
  return find(section, key, v) != nullptr;
}

// The first matching key line is rewritten as key=value, keeping the key's spelling and line
// ending but not the spacing around '='. Otherwise the entry goes after the last non-blank line of
// the last matching section. Example: lines "[a]", "x=1", "", "[b]"; setting y in a inserts "y=2"
// before the blank line. A missing section is appended after a blank separator, and a last line
// without a newline first gets one.
void inifile::set(std::string_view section, std::string_view key, std::string_view value) {
  std::string current, k, v;
  bool in = false;
  long lastinsection = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (sectionline(lines_[i], current)) {
      in = asciilower(current) == asciilower(section);
      if (in) lastinsection = static_cast<long>(i);
    } else if (in) {
      if (keyline(lines_[i], k, v) && asciilower(k) == asciilower(key)) {
        lines_[i] = k + "=" + std::string(value) + ending(lines_[i]);
        return;
      }
      if (!trimcontrol(lines_[i]).empty()) lastinsection = static_cast<long>(i);
    }
  }
  std::string entry = std::string(key) + "=" + std::string(value) + newline_;
  if (lastinsection < 0) {
    if (!lines_.empty() && ending(lines_.back()).empty()) lines_.back() += newline_;
    if (!lines_.empty() && !trimcontrol(lines_.back()).empty()) lines_.push_back(newline_);
    lines_.push_back("[" + std::string(section) + "]" + newline_);
    lines_.push_back(entry);
  } else {
    if (ending(lines_[lastinsection]).empty()) lines_[lastinsection] += newline_;
    lines_.insert(lines_.begin() + lastinsection + 1, entry);
  }
}

// An environment variable overrides the default. On POSIX the default lies under XDG_DATA_HOME, or
// else under HOME/.local/share, with "." used when HOME is unset.
std::string rootfolder() {
  if (std::string r = environment("DOSBER_ROOT"); !r.empty()) return r;
#ifdef _WIN32
  return "c:\\Kalibra Bt";
#else
  if (std::string x = environment("XDG_DATA_HOME"); !x.empty()) return joinpath(x, "Kalibra Bt");
  std::string home = environment("HOME");
  return joinpath(joinpath(home.empty() ? "." : home, ".local/share"), "Kalibra Bt");
#endif
}

std::string settingspath() { return joinpath(joinpath(joinpath(rootfolder(), "Params"), "Veltor"), "veltor.par"); }

std::string cardoutputpath(const std::string& name) {
  return joinpath(joinpath(joinpath(rootfolder(), "temp"), "doskarton"), name);
}

std::string cardpdfpath() { return cardoutputpath("doskarton.pdf"); }

std::string summarypdfpath() { return cardoutputpath("osszesito.pdf"); }

// The file beside the program wins, then an installed share layout one folder up. When neither
// exists the beside path is still returned, so the caller has a path to report. The existence
// check is passed in as a function.
std::string shippedpath(std::string_view programfolder, std::string_view name, bool (*exists)(std::string_view)) {
  std::string beside = joinpath(programfolder, name);
  if (exists(beside)) return beside;
  std::string installed = joinpath(joinpath(joinpath(parentpath(programfolder), "share"), "dosber"), name);
  return exists(installed) ? installed : beside;
}

std::string guidepathof(std::string_view programfolder) {
  return shippedpath(programfolder, joinpath("guide", "elso-lepesek.html"), isfile);
}

std::string guidepath() { return guidepathof(programfolder()); }

// Only a leading '1' means true: "10" is true, while "0" and "yes" are false. An empty value gives
// the fallback.
bool readflag(std::string_view value, bool fallback) {
  if (value.empty()) return fallback;
  return value[0] == '1';
}

// Five ';'-separated integers, each with an optional '-' and at most 6 digits, so none can
// overflow int. The fifth part runs to the end of the text, so "10;20;800;600;1;2" fails on "1;2".
// "10;20;800;600;1" gives an 800 by 600 window that is maximized. Width and height must be
// positive.
std::optional<windowplace> readwindowplace(std::string_view text) {
  int numbers[5];
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    size_t end = i < 4 ? text.find(';', at) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view part = trimcontrol(text.substr(at, end - at));
    bool negative = !part.empty() && part[0] == '-';
    if (negative) part.remove_prefix(1);
    if (part.empty() || part.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    numbers[i] = negative ? -v : v;
    at = end + 1;
  }
  windowplace p{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4] == 1};
  if (p.width <= 0 || p.height <= 0 || (numbers[4] != 0 && numbers[4] != 1)) return std::nullopt;
  return p;
}

// Gives back the form readwindowplace accepts.
std::string windowplacetext(const windowplace& p) {
  return std::to_string(p.left) + ";" + std::to_string(p.top) + ";" + std::to_string(p.width) + ";" +
         std::to_string(p.height) + ";" + (p.maximized ? "1" : "0");
}

namespace {
std::vector<std::string> problemsof(const inifile& ini, const std::string& path) {
  std::vector<std::string> out;
  for (int line : ini.unreadablelines())
    out.push_back("A beállítások fájljának " + std::to_string(line) + ". sora nem értelmezhető, kimarad: " + path);
  return out;
}
}  // namespace

std::vector<std::string> settingsproblems(const std::string& path) {
  inifile ini;
  ini.load(path);
  return problemsof(ini, path);
}

// An empty stored folder falls back to the program folder. The reader flag defaults to true, and
// the preview and accent filter flags default to false. Issuer details count as asked once their
// organisation key is present, even with an empty value. Lines listed as problems are skipped by
// lookups when they do not parse.
settings readsettings(const std::string& path, const std::string& programfolder) {
  inifile ini;
  ini.load(path);
  settings s;
  s.problems = problemsof(ini, path);
  std::string folder = ini.value("exepar", "bér könyvtár");
  s.storedfolder = folder.empty() ? programfolder : folder;
  s.defaultreader = readflag(ini.value("exepar", "felhasználói pdf"), true);
  s.savefolder = ini.value("exepar", savefolderkey);
  s.preview = readflag(ini.value("exepar", previewkey), false);
  for (const issuerkey& k : issuerkeys) s.issuer.*k.text = ini.value("exepar", k.key);
  s.issuerasked = ini.has("exepar", askedkey);
  s.window = readwindowplace(ini.value("exepar", windowkey));
  s.accentfreefilter = readflag(ini.value("exepar", accentskey), false);
  s.signingcertificate = trimmed(ini.value("exepar", certificatekey));
  return s;
}

// Starts from the existing file, so other keys, comments and layout are kept. An empty save folder
// is not written, which leaves any stored value in place. Issuer keys are written only once asked,
// and the window place only when known. The folder is made before saving, and a failure throws.
void writesettings(const std::string& path, const settings& s) {
  inifile ini;
  ini.load(path);
  ini.set("exepar", "bér könyvtár", s.storedfolder);
  ini.set("exepar", "felhasználói pdf", s.defaultreader ? "1" : "0");
  if (!s.savefolder.empty()) ini.set("exepar", savefolderkey, s.savefolder);
  // Written once the user has turned the preview on, so that files of users
  // who never did hold just the two keys.
  if (s.preview || !ini.value("exepar", previewkey).empty()) ini.set("exepar", previewkey, s.preview ? "1" : "0");
  if (s.issuerasked)
    for (const issuerkey& k : issuerkeys) ini.set("exepar", k.key, s.issuer.*k.text);
  if (s.window) ini.set("exepar", windowkey, windowplacetext(*s.window));
  if (s.accentfreefilter || !ini.value("exepar", accentskey).empty())
    ini.set("exepar", accentskey, s.accentfreefilter ? "1" : "0");
  if (!ensurefolder(path)) throw failure("A beállítások könyvtára nem hozható létre: " + parentpath(path));
  savefile(path, ini.text());
}

}  // namespace dosber
