// dosber's own texts speak one office's Hungarian: every text written in the
// program's sources (captions, messages, tooltips, the command line's help,
// the documents' texts) is read from the sources and checked for the terms
// it uses; the original program's texts are kept as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform.h"

namespace {

struct literal {
  int line;
  std::string text;  // as written between the quotes, escapes as they stand
};

bool identifierchar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the quoted text that starts at from (just after the quote).
size_t quoteend(const std::string& s, size_t from, char quote) {
  size_t i = from;
  while (i < s.size() && s[i] != quote) i += s[i] == '\\' ? 2 : 1;
  return std::min(i, s.size());
}

// A raw string literal R"d(...)d" at at (the quote): its text and where it ends.
size_t rawliteral(const std::string& s, size_t at, std::string& text) {
  size_t open = s.find('(', at);
  if (open == std::string::npos) return s.size();
  std::string close = ")" + s.substr(at + 1, open - at - 1) + "\"";
  size_t end = s.find(close, open);
  if (end == std::string::npos) end = s.size();
  text = s.substr(open + 1, end - open - 1);
  return std::min(end + close.size(), s.size());
}

// The prefix of a string literal whose quote is at quote: "", "u8", "L",
// "R", "u8R" … (the letters right before it, when they are one of these).
std::string prefixof(const std::string& s, size_t quote) {
  size_t start = quote;
  while (start > 0 && identifierchar(s[start - 1])) --start;
  std::string prefix = s.substr(start, quote - start);
  for (const char* p : {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"})
    if (prefix == p) return prefix;
  return {};
}

int newlines(const std::string& s, size_t from, size_t to) {
  return static_cast<int>(std::count(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to), '\n'));
}

// The string literals of a C++ source, comments and character literals
// left out; pieces written one after another ("a" "b") are one text.
std::vector<literal> literalsof(const std::string& s) {
  std::vector<literal> out;
  int line = 1;
  size_t lastend = std::string::npos;  // where the last literal ended
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (s.compare(i, 2, "//") == 0) {
      i = std::min(s.find('\n', i), s.size());
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t end = std::min(s.find("*/", i + 2), s.size());
      line += newlines(s, i, end);
      i = std::min(end + 2, s.size());
    } else if (c == '\'' && !(i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9')) {  // not a digit separator
      i = quoteend(s, i + 1, '\'') + 1;
    } else if (c == '"') {
      std::string prefix = prefixof(s, i), text;
      bool raw = !prefix.empty() && prefix.back() == 'R';
      size_t end = raw ? rawliteral(s, i, text) : quoteend(s, i + 1, '"') + 1;
      if (!raw) text = s.substr(i + 1, end - i - 2);
      size_t start = i - prefix.size();
      bool joined = lastend != std::string::npos &&
                    std::all_of(s.begin() + static_cast<long>(lastend), s.begin() + static_cast<long>(start),
                                [](char b) { return b == ' ' || b == '\n' || b == '\t' || b == '\r'; });
      if (joined)
        out.back().text += text;
      else
        out.push_back({line, text});
      line += newlines(s, i, end);
      i = lastend = end;
    } else {
      if (c == '\n') ++line;
      ++i;
    }
  }
  return out;
}

// A term that a text of dosber's own does not use, and the one it uses.
struct rule {
  const char* pattern;  // ECMAScript
  const char* instead;
};
const rule rules[] = {
    {"[Kk]árty(a|á)|KÁRTY(A|Á)", "karton"},
    {"[Mm]app(a|á)|MAPP(A|Á)", "könyvtár (a fájlok könyvtára)"},
    {"\\.\\.\\.", "… (one character)"},
    {"\\b(CSV|PDF|SQLite|JSON) fájl", "CSV-fájl, PDF-fájl, SQLite-fájl, JSON-fájl"},
    // A date shown to the user ends in a point, before a time too: 2026.12.13.
    {"\\b\\d{4}\\.\\d{1,2}\\.\\d{1,2}(?![.\\d])", "2026.12.13. (with the closing point)"},
    {"ÉÉÉÉ\\.(HH|H)\\.(NN|N)(?![.N])", "ÉÉÉÉ.HH.NN. (with the closing point)"},
    {"%04d\\.%02d\\.%02d(?!\\.)|%Y\\.%m\\.%d(?!\\.)", "a date with the closing point"},
};

// Texts that keep a form above for a reason of their own: the archive's
// date form (the mask "####.##.##", no closing point), which the grid, the
// card and the search compare and show as the original program did.
struct allowed {
  const char* file;  // below src, with "/"
  const char* text;
};
const allowed allowlist[] = {
    {"base/format.cpp", "%04d.%02d.%02d"},       // readdate's result and the card's "Készült: " date
    {"report/summaryreport.cpp", "2005.12.31"},  // the width of an absence's day, an archive date
};

bool isallowed(const std::string& file, const std::string& text) {
  return std::any_of(std::begin(allowlist), std::end(allowlist),
                     [&](const allowed& a) { return file == a.file && text == a.text; });
}

// The original program's texts, odd spellings included, which dosber shows
// exactly as that program did.
const char* const originals[] = {
    "Az alapértelezett PDF-olvasó használata",
    "Arcivált",
    "Fogl.tipus",
    "Jaruékok,adók",
    "Nem létezik!",
    "Válassza ki a céget!",
    "Válassza ki az évet!",
    "Nem megfelelő adatkönyvtár!",
    "Nem adta meg az adatok helyét!",
    "Meg kell adni a fájlnevet!",
    "A fájl könyvtárának létrehozása sikertelen!",
    ")használják!",
    "Keresés (minta)",
    "1992-2005 közti bérek lekérdezése (DOS)",
    " jogviszony és fizetési adatai - ",
    "A foglalkoztatott személy adatai",
    "További jogviszonyai",
    "Jogviszony kezdete: ",
    "Készült: ",
    "Lánynév",
    "Alk.min",
    "Mnyp. kezdete",
    "Mag.nyp.tagdij+",
    "Fiz.ünnep nap",
};

struct sourcetext {
  std::string file;  // below src, with "/"
  literal text;
};

// Every literal of the program's sources below src; the archive writer of
// the tests (src/testing) speaks to no user.
std::vector<sourcetext> programtexts(const std::filesystem::path& src) {
  std::vector<sourcetext> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::string file = entry.path().lexically_relative(src).generic_string();
    if (file.rfind("testing/", 0) == 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    for (literal& l : literalsof(bytes.str())) out.push_back({file, std::move(l)});
  }
  return out;
}

// The sources as this build saw them; nothing where they cannot be reached
// (a Windows build run elsewhere).
std::filesystem::path sourcefolder() {
  std::filesystem::path src = dosber::fspath(DOSBER_SOURCE) / "src";
  std::error_code ec;
  return std::filesystem::is_directory(src, ec) ? src : std::filesystem::path();
}

}  // namespace

TEST(terms, literalsAreReadFromTheSource) {
  struct testcase {
    const char* source;
    std::vector<std::string> texts;
  };
  const testcase cases[] = {
      {"f(\"a\", \"b\");", {"a", "b"}},
      {"x = \"egy \"\n    \"kettő\";", {"egy kettő"}},
      {"// \"comment\"\n/* \"block\" */ y(\"kód\");", {"kód"}},
      {"c = '\"'; d = \"in\\\"side\"; e = '\\'';", {"in\\\"side"}},
      {"n = 1'000'000; s = \"után\";", {"után"}},
      {"q = R\"SQL(SELECT \"x\" -- ...\n)SQL\";", {"SELECT \"x\" -- ...\n"}},
      {"u = u8R\"(nyers)\"; v = LR\"-(a\"b)-\"; w = FOOR\"x\";", {"nyers", "a\"b", "x"}},
      {"a = \"egy\" R\"(kettő)\" u8\"három\";", {"egykettőhárom"}},
      {"url = \"http://gép/út\"; // \"no\"", {"http://gép/út"}},
  };
  for (const testcase& c : cases) {
    std::vector<std::string> texts;
    for (const literal& l : literalsof(c.source)) texts.push_back(l.text);
    EXPECT_EQ(texts, c.texts) << c.source;
  }
  std::vector<literal> lines = literalsof("a\n\"egy\"\n/*\n*/ \"kettő\\n\";\nR\"(x\ny)\" \"három\"");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[1].line, 4);
  EXPECT_EQ(lines[2].line, 5);
  EXPECT_EQ(lines[2].text, "x\nyhárom");
}

TEST(terms, theRulesCatchWhatTheyAreFor) {
  struct testcase {
    const char* text;
    bool caught;
  };
  const testcase cases[] = {
      {"A kártya mentése", true},
      {"Kártyák", true},
      {"KÁRTYA", true},
      {"karton, kartonja", false},
      {"mappába", true},
      {"a mappája", true},
      {"Mappa megnyitása", true},
      {"Keresés...", true},
      {"Keresés…", false},
      {"Exportálás CSV fájlba", true},
      {"Exportálás CSV-fájlba", false},
      {"A PDF fájl", true},
      {"SQLite-fájl, ", false},
      {"Kelt: 2026.12.13", true},
      {"2026.12.13 14:05", true},
      {"2026.3.5, vagy", true},
      {"2026.12.13. 14:05", false},
      {"(ÉÉÉÉ.HH.NN)", true},
      {"(ÉÉÉÉ.HH.NN.)", false},
      {"ÉÉÉÉ.H.N vagy", true},
      {"%04d.%02d.%02d", true},
      {"%04d.%02d.%02d. ", false},
      {"1992-2005 közti", false},
      {"2026-03-15 vagy 20260315", false},
      {"ber92 … ber05", false},
      {"%d/%d karton, %.1f karton/s", false},
  };
  for (const testcase& c : cases) {
    bool caught = std::any_of(std::begin(rules), std::end(rules),
                              [&](const rule& r) { return std::regex_search(c.text, std::regex(r.pattern)); });
    EXPECT_EQ(caught, c.caught) << c.text;
  }
}

TEST(terms, ownTextsUseOneTermForOneThing) {
  std::filesystem::path src = sourcefolder();
  if (src.empty()) GTEST_SKIP() << "the sources of this build cannot be reached from here: " << DOSBER_SOURCE;
  std::vector<sourcetext> texts = programtexts(src);
  // The scan reaches the window, the command line and the documents.
  for (const char* known : {"Kiadott dokumentumok…", "A kiadott dokumentumok, a legújabb elöl", "Kereseti összesítő"})
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const sourcetext& t) { return t.text.text == known; }))
        << known;
  for (const rule& r : rules) {
    std::regex pattern(r.pattern);
    for (const sourcetext& t : texts)
      if (std::regex_search(t.text.text, pattern) && !isallowed(t.file, t.text.text))
        ADD_FAILURE() << "src/" << t.file << ":" << t.text.line << ": \"" << t.text.text << "\" — " << r.instead;
  }
}

TEST(terms, theOriginalProgramsTextsStayAsTheyWere) {
  std::filesystem::path src = sourcefolder();
  if (src.empty()) GTEST_SKIP() << "the sources of this build cannot be reached from here: " << DOSBER_SOURCE;
  std::vector<sourcetext> texts = programtexts(src);
  for (const char* original : originals)
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const sourcetext& t) {
      return t.text.text.find(original) != std::string::npos;
    })) << original;
}

// The clerk's guide speaks as the program does.
TEST(terms, theGuideUsesTheSameTerms) {
  std::filesystem::path src = sourcefolder();
  if (src.empty()) GTEST_SKIP() << "the sources of this build cannot be reached from here: " << DOSBER_SOURCE;
  std::ifstream in(src.parent_path() / "packaging" / "guide" / "elso-lepesek.html", std::ios::binary);
  ASSERT_TRUE(in) << "the guide is missing";
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The text a reader sees: the page without its tags and style.
  std::string page = std::regex_replace(bytes.str(), std::regex("<style>[^]*?</style>|<[^>]*>"), " ");
  EXPECT_NE(page.find("Visszaérkezett dokumentum ellenőrzése"), std::string::npos);
  for (const rule& r : rules) {
    std::smatch found;
    if (std::regex_search(page, found, std::regex(r.pattern)))
      ADD_FAILURE() << "the guide: \"" << found.str() << "\" — " << r.instead;
  }
}
