#include "report/summaryreport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "report/export.h"
#include "report/issue.h"
#include "report/jsonwriter.h"
#include "report/pdflist.h"
#include "report/personblock.h"
#include "table/value.h"

namespace dosber {
namespace {

constexpr const char* amountmask = "###,###,###";  // the card's ÖSSZ column
constexpr const char* totallabel = "Összesen";
constexpr const char* grandtotallabel = "Mindösszesen";
constexpr const char* nowagerecordstext = "nincs béradat";
constexpr const char* unreadabletext = "nem olvasható";
// The text form's lines stay within this many characters.
constexpr size_t textwidth = 160;

// JSON keeps the card's two decimals: the number nearest to the rounded
// decimal, so that 2.8 is written as 2.8.
double rounded(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", roundeven(v, 2));
  double r = std::strtod(text, nullptr);
  return r == 0 ? 0.0 : r;  // no negative zero
}

// The total row of a year: where it has several rows and some figure.
bool showtotal(const summaryyear& y) {
  return y.entries > 1 &&
         std::any_of(y.sums.printed.begin(), y.sums.printed.end(), [](const auto& v) { return v.has_value(); });
}

// A line without the blanks at its end.
std::string rtrimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
// A figure as a row prints it; empty where the card has no such row.
std::string amounttext(const std::optional<double>& v) {
  return v ? valuetext(value(printedamount(*v)), amountmask) : std::string();
}
// A sum of printed figures (whole forints already).
std::string sumtext(const std::optional<double>& v) { return v ? valuetext(value(*v), amountmask) : std::string(); }

// A date the archive left blank ("    .  .  ") shows as nothing.
std::string datetext(const std::string& d) {
  return std::any_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }) ? d : std::string();
}

std::string companytext(const std::string& name, const std::string& folder) {
  std::string n(trimcontrol(name));
  return n.empty() ? folder : n;
}
std::string companytext(const summaryentry& e) { return companytext(e.companyname, e.companyfolder); }

std::string oneline(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string(", ") : std::string(1, c);
  return out;
}

// The mark of a row without figures.
std::string statustext(const summaryentry& e) {
  switch (e.status) {
    case entrystatus::nowagerecords: return nowagerecordstext;
    case entrystatus::unreadable: return unreadabletext;
    case entrystatus::ok: break;
  }
  return {};
}

std::vector<std::string> skippedlines(const earningssummary& s) {
  std::vector<std::string> out;
  for (const skippedfolder& k : s.skipped) out.push_back(k.folder + ": " + oneline(k.message));
  return out;
}

persondata personof(const earningssummary& s) { return {s.azon, s.nev, s.szulido, s.szulhely, s.anyanev, s.lanynev}; }

// Column headers broken at their last blank.
std::vector<std::string> twolines(std::string_view label) {
  std::string s(label);
  size_t blank = s.rfind(' ');
  if (blank == std::string::npos) return {s};
  return {s.substr(0, blank), s.substr(blank + 1)};
}

std::string issuedate() { return today() + "."; }

// --- the document ---------------------------------------------------------

// A column of the document's tables: its header lines and width in mm.
struct pdfcolumn {
  std::vector<std::string> header;
  float width = 0;
  bool right = false;
};

// A row: the lines of each cell, or from the column `spanfrom` on one text
// over the rest of the row (the mark of a row without figures).
struct pdfrow {
  std::vector<std::vector<std::string>> cells;
  std::string style;  // "B": a total
  std::vector<std::string> span;
  size_t spanfrom = 0;
  size_t lines() const {
    size_t n = std::max<size_t>(1, span.size());
    for (const auto& c : cells) n = std::max(n, c.size());
    return n;
  }
};

// A year's rows, kept on one page.
struct pdfblock {
  int year = 0;
  std::vector<pdfrow> rows;
};

class summarydocument {
 public:
  summarydocument(const earningssummary& s, const issuerblock& issuer, const std::string& serial)
      : s_(s), issuer_(issuer), serial_(serial) {}

  std::unique_ptr<tpdflist> make() {
    info_ = listinfotype{s_.nev, serial_.empty() ? std::string() : serialline(serial_), "Készült: " + today(), true};
    w_ = std::make_unique<tpdflist>();
    tpdflist& w = *w_;
    w.setheader(&info_);
    w.settitle(summarytitle(s_.nev));
    w.info.title = summarytitle(s_.nev);
    w.info.author = "dosber";
    w.info.subject = "Kereseti összesítő, " + s_.azon;
    if (!serial_.empty()) w.info.keywords = serialline(serial_);
    w.setnormalfont(ftip_dscn);
    w.setboldfont(ftip_dscb);
    w.setitalicfont(ftip_dsci);
    choosesize();

    w.pageheader();
    w.printtitle();
    headerbottom_ = w.y;
    person();
    table();
    absences();
    skipped();
    issuer();
    w.numberpages();
    // The page header record lives with the document.
    w.setheader(nullptr);
    return std::move(w_);
  }

 private:
  float width(std::string_view text, int type) { return w_->measure(text, type, w_->fontsize).width; }
  float pitch() const { return w_->lineheight + w_->linegap; }
  bool fits(float height) const { return w_->y + height <= w_->usableheight; }

  // The main table's columns at the current size; false when even their
  // smallest widths are wider than the page.
  bool layoutcolumns() {
    tpdflist& w = *w_;
    int normal = w.normalfont, bold = w.boldfont;
    gap_ = width("0", normal);
    cols_.clear();
    auto widest = [&](const std::vector<std::string>& header, float at_least) {
      float x = at_least;
      for (const std::string& h : header) x = std::max(x, width(h, normal));
      return x;
    };
    float year = std::max(width("2005", bold), widest({"Év"}, 0));
    float date = std::max(width("2005.12.31", normal), width("2005.12.31–", normal));
    float company = width(grandtotallabel, bold), group = 0;
    for (const summaryentry& e : s_.entries) {
      company = std::max({company, width(companytext(e), normal), width(e.adoszam, normal)});
      group = std::max({group, width(e.allomanycsoport, normal), width(e.jogvnev2, normal)});
    }
    cols_.push_back({{"Év"}, year, false});
    cols_.push_back({{"Munkáltató", "adószáma"}, 0, false});
    cols_.push_back({{"Belépett", "Kilépett"}, widest({"Belépett", "Kilépett"}, date), false});
    cols_.push_back({{"Időszak", "az évben"}, widest({"Időszak", "az évben"}, date), false});
    cols_.push_back({{"Állománycsoport", "fogl. típusa"}, 0, false});
    for (size_t k = 0; k < summarylabels.size(); ++k) {
      float x = widest(twolines(summarylabels[k]), 0);
      auto measureall = [&](const std::optional<double>& v, const std::string& t, int type) {
        if (v) x = std::max(x, width(t, type));
      };
      for (const summaryentry& e : s_.entries) measureall(e.items[k], amounttext(e.items[k]), normal);
      for (const summaryyear& y : s_.years) measureall(y.sums.printed[k], sumtext(y.sums.printed[k]), bold);
      measureall(s_.total.printed[k], sumtext(s_.total.printed[k]), bold);
      cols_.push_back({twolines(summarylabels[k]), x, true});
    }
    // The company and the staff group give way: they wrap within their
    // columns, down to these widths.
    float companymin = std::max(width(grandtotallabel, bold), 28.0f), groupmin = 18;
    company = std::max({company, widest(cols_[1].header, 0), companymin});
    group = std::max({group, widest(cols_[4].header, 0), groupmin});
    float fixed = gap_ * static_cast<float>(cols_.size() - 1);
    for (const pdfcolumn& c : cols_) fixed += c.width;
    float room = w.usablewidth - fixed;
    if (room < companymin + groupmin) {
      cols_[1].width = std::max(companymin, room * 0.6f);
      cols_[4].width = std::max(groupmin, room * 0.4f);
      return false;
    }
    // What is left goes to both up to their widest texts, the company first.
    cols_[4].width = std::min(group, std::max(groupmin, room - company));
    cols_[1].width = std::min(company, room - cols_[4].width);
    return true;
  }

  // Portrait where the figures fit at 9 to 7 points, else landscape.
  void choosesize() {
    tpdflist& w = *w_;
    for (int o : {0, 1})
      for (int size : {9, 8, 7}) {
        w.orientation = o;
        w.setfontsize(size, o);
        if (layoutcolumns()) return;
      }
  }

  // Framed cells like the wage card's person rows, in its size.
  void person() {
    tpdflist& w = *w_;
    int size = w.fontsize;
    float lineheight = w.lineheight, linegap = w.linegap;
    w.setfontsize(10, w.orientation);
    w.newline(2);
    writepersonblock(w, personof(s_));
    w.fontsize = size;
    w.lineheight = lineheight;
    w.linegap = linegap;
    w.setfont(w.normalfont, size);
  }

  void columnheader(const std::vector<pdfcolumn>& cols) {
    tpdflist& w = *w_;
    float top = w.y;
    w.y = w.y + w.linegap + 0.25f * w.lineheight;
    w.doublerule();
    size_t lines = 1;
    for (const pdfcolumn& c : cols) lines = std::max(lines, c.header.size());
    for (size_t k = 0; k < lines; ++k) {
      w.y = w.y + pitch();
      float x = 0;
      for (const pdfcolumn& c : cols) {
        if (k < c.header.size()) w.writecell(c.header[k], c.right, x, w.y, c.width, "");
        x += c.width + gap_;
      }
    }
    w.y = w.y + w.linegap + 0.25f * w.lineheight;
    w.doublerule();
    headerheight_ = w.y - top;
  }

  // A new page with its header and title (and a table's column header).
  void newpage(const std::vector<pdfcolumn>* cols) {
    tpdflist& w = *w_;
    w.newpage();
    w.setorientation(w.orientation);
    w.pageheader();
    w.printtitle();
    if (cols) columnheader(*cols);
  }

  void drawrow(const std::vector<pdfcolumn>& cols, const pdfrow& r) {
    tpdflist& w = *w_;
    float top = w.y;
    float x = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
      if (!r.span.empty() && i == r.spanfrom) {
        for (size_t k = 0; k < r.span.size(); ++k)
          w.writecell(r.span[k], false, x, top + pitch() * static_cast<float>(k + 1), w.usablewidth - x, "I");
        break;
      }
      if (i < r.cells.size())
        for (size_t k = 0; k < r.cells[i].size(); ++k)
          w.writecell(r.cells[i][k], cols[i].right, x, top + pitch() * static_cast<float>(k + 1), cols[i].width,
                      r.style);
      x += cols[i].width + gap_;
    }
    w.y = top + pitch() * static_cast<float>(r.lines());
  }

  float spanwidth(size_t from) const {
    float x = 0;
    for (size_t i = 0; i < from; ++i) x += cols_[i].width + gap_;
    return w_->usablewidth - x;
  }

  std::vector<std::string> wrap(const std::string& text, int type, float room, size_t most) {
    if (trimcontrol(text).empty()) return {};
    return w_->wraptext(text, type, room, room, most);
  }

  pdfrow entryrow(const summaryentry& e) {
    tpdflist& w = *w_;
    pdfrow r;
    r.cells.resize(cols_.size());
    r.cells[0] = {std::to_string(e.year)};
    r.cells[1] = wrap(companytext(e), w.normalfont, cols_[1].width, 4);
    if (!e.adoszam.empty()) r.cells[1].push_back(e.adoszam);
    r.cells[2] = {datetext(e.bdatum.empty() ? e.jvkezd : e.bdatum), datetext(e.kdatum)};
    if (!e.periodfrom.empty()) r.cells[3] = {e.periodfrom + "–", e.periodto};
    r.cells[4] = wrap(e.allomanycsoport.empty() ? e.jogvnev1 : e.allomanycsoport, w.normalfont, cols_[4].width, 2);
    for (const std::string& line : wrap(e.jogvnev2, w.normalfont, cols_[4].width, 2)) r.cells[4].push_back(line);
    if (e.status != entrystatus::ok) {
      r.spanfrom = 5;
      std::string mark = statustext(e);
      if (e.status == entrystatus::unreadable && !e.reason.empty()) mark += ": " + oneline(e.reason);
      r.span = wrap(mark, w.italicfont, spanwidth(5), 6);
      return r;
    }
    for (size_t k = 0; k < summarylabels.size(); ++k) r.cells[5 + k] = {amounttext(e.items[k])};
    return r;
  }

  pdfrow totalrow(const std::string& year, const char* label, const summaryitems& printed) {
    pdfrow r;
    r.style = "B";
    r.cells.resize(cols_.size());
    if (!year.empty()) r.cells[0] = {year};
    r.cells[1] = {label};
    for (size_t k = 0; k < summarylabels.size(); ++k) r.cells[5 + k] = {sumtext(printed[k])};
    return r;
  }

  float height(const pdfblock& b) const {
    size_t lines = 0;
    for (const pdfrow& r : b.rows) lines += r.lines();
    return pitch() * static_cast<float>(lines) + w_->linegap;
  }

  void table() {
    tpdflist& w = *w_;
    columnheader(cols_);
    size_t next = 0;
    for (const summaryyear& y : s_.years) {
      pdfblock b{y.year, {}};
      for (; next < s_.entries.size() && s_.entries[next].year == y.year; ++next)
        b.rows.push_back(entryrow(s_.entries[next]));
      if (showtotal(y)) b.rows.push_back(totalrow(std::to_string(y.year), totallabel, y.sums.printed));
      // A year's rows and its total stand on one page, where a page holds them.
      float room = w.usableheight - headerbottom_ - headerheight_;
      if (!fits(height(b)) && height(b) <= room) newpage(&cols_);
      w.info.outline.push_back({std::to_string(y.year), w.page, w.y});
      for (const pdfrow& r : b.rows) {
        if (!fits(pitch() * static_cast<float>(r.lines()))) newpage(&cols_);
        drawrow(cols_, r);
      }
      w.y = w.y + w.linegap;
      w.hrule();
    }
    pdfrow grand = totalrow("", grandtotallabel, s_.total.printed);
    if (!fits(pitch() * static_cast<float>(grand.lines()) + w.linegap)) newpage(&cols_);
    w.y = w.y + 0.5f;
    w.hrule();
    drawrow(cols_, grand);
  }

  // A section's heading, on a new page where it and a few lines would not fit.
  void heading(const char* text, int lines) {
    tpdflist& w = *w_;
    if (!fits(pitch() * static_cast<float>(lines + 2))) newpage(nullptr);
    w.y = w.y + pitch();
    w.info.outline.push_back({text, w.page, w.y - w.lineheight});
    w.y = w.y + pitch();
    w.writecell(text, false, 0, w.y, 0, "B");
  }

  void absences() {
    if (s_.absences.empty()) return;
    tpdflist& w = *w_;
    heading("Távollétek", 4);
    std::vector<pdfcolumn> cols;
    float company = 0, name = width("Megnevezés", w.normalfont), code = width("Kód", w.normalfont);
    for (const summaryabsence& a : s_.absences) {
      company = std::max(company, width(a.companyname, w.normalfont));
      name = std::max(name, width(a.megnev, w.normalfont));
      code = std::max(code, width(a.kod, w.normalfont));
    }
    float date = std::max(width("2005.12.31", w.normalfont), width("Naptól", w.normalfont));
    cols.push_back(cols_[0]);
    cols.push_back({{"Munkáltató"}, std::min(std::max(company, width("Munkáltató", w.normalfont)), 60.0f), false});
    cols.push_back({{"Kód"}, code, false});
    cols.push_back({{"Megnevezés"}, std::min(name, 60.0f), false});
    cols.push_back({{"Naptól"}, date, false});
    cols.push_back({{"Napig"}, date, false});
    cols[0].header = {"Év"};
    columnheader(cols);
    int year = 0;
    for (const summaryabsence& a : s_.absences) {
      pdfrow r;
      r.cells = {{year == a.year ? std::string() : std::to_string(a.year)},
                 wrap(a.companyname, w.normalfont, cols[1].width, 3),
                 {a.kod},
                 wrap(a.megnev, w.normalfont, cols[3].width, 3),
                 {a.tol},
                 {a.ig}};
      if (!fits(pitch() * static_cast<float>(r.lines()))) {
        newpage(&cols);
        r.cells[0] = {std::to_string(a.year)};
      }
      year = a.year;
      drawrow(cols, r);
    }
  }

  void skipped() {
    std::vector<std::string> lines = skippedlines(s_);
    if (lines.empty()) return;
    tpdflist& w = *w_;
    heading("Kihagyott könyvtárak:", 1);
    for (const std::string& line : lines)
      for (const std::string& piece : w.wraptext(line, w.normalfont, w.usablewidth, w.usablewidth, 20)) {
        if (!fits(pitch())) newpage(nullptr);
        w.y = w.y + pitch();
        w.writecell(piece, false, 0, w.y, w.usablewidth, "");
      }
  }

  // "Kelt", the line for the signature with "P.H." beside it and the name
  // under it, together on one page.
  void issuer() {
    if (issuer_.empty()) return;
    tpdflist& w = *w_;
    if (!fits(pitch() * 8)) newpage(nullptr);
    w.y = w.y + pitch() * 2;
    std::string kelt = "Kelt: " + (issuer_.place.empty() ? std::string() : issuer_.place + ", ") + issuedate();
    w.writecell(kelt, false, 0, w.y, w.usablewidth, "");
    float line = std::min(70.0f, w.usablewidth / 2), at = w.usablewidth - line;
    w.y = w.y + pitch() * 4;
    w.rulepart(at, line);
    w.writecell("P.H.", false, at - width("P.H.", w.normalfont) - 15, w.y, 0, "");
    w.y = w.y + pitch();
    std::string who = "Kiállította: " + issuer_.name;
    w.writecell(who, false, at + std::max(0.0f, (line - width(who, w.normalfont)) / 2), w.y, line, "");
  }

  const earningssummary& s_;
  const issuerblock& issuer_;
  const std::string& serial_;
  std::unique_ptr<tpdflist> w_;
  listinfotype info_;
  std::vector<pdfcolumn> cols_;
  float gap_ = 0;
  float headerbottom_ = 0;  // below the page header and title
  float headerheight_ = 0;  // of a table's column header
};

// --- JSON -----------------------------------------------------------------

void itemsjson(jsonwriter& w, const summaryitems& items) {
  w.beginobject();
  for (size_t k = 0; k < items.size(); ++k) {
    w.key(summarylabels[k]);
    if (items[k])
      w.number(rounded(*items[k]));
    else
      w.null();
  }
  w.endobject();
}

const char* statusname(entrystatus s) {
  switch (s) {
    case entrystatus::nowagerecords: return "no_wage_records";
    case entrystatus::unreadable: return "unreadable";
    case entrystatus::ok: break;
  }
  return "ok";
}

// --- the text form ----------------------------------------------------------

// Characters, not bytes: the width of a text in a column.
size_t charcount(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !continuationbyte(c); }));
}

// A text shortened to n characters, its end given way to "…".
std::string shortened(const std::string& s, size_t n) {
  if (charcount(s) <= n) return s;
  if (n == 0) return {};
  return std::string(trimcontrol(firstchars(s, n - 1))) + "…";
}

// The columns in front of the amounts: each its caption and its cell of an
// entry, together, so that a column cannot lose either. A total row has the
// year in the first and its label in the second (the company's).
struct textcolumn {
  using celltext = std::string (*)(const summaryentry&);
  // Both, or it does not compile.
  constexpr textcolumn(const char* c, celltext f) : caption(c), cell(f) {}
  const char* caption;
  celltext cell;
};
constexpr textcolumn textcolumns[] = {
    {"Év", [](const summaryentry& e) { return std::to_string(e.year); }},
    {"Cég", [](const summaryentry& e) { return companytext(e); }},
    {"Jogviszony kezdete", [](const summaryentry& e) { return datetext(e.bdatum.empty() ? e.jvkezd : e.bdatum); }},
    {"Kilépett", [](const summaryentry& e) { return datetext(e.kdatum); }},
    {"Állománycsoport",
     [](const summaryentry& e) { return e.allomanycsoport.empty() ? e.jogvnev1 : e.allomanycsoport; }},
};
constexpr size_t companycolumn = 1;
using textcells = std::array<std::string, std::size(textcolumns)>;

textcells entrytexts(const summaryentry& e) {
  textcells out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = textcolumns[i].cell(e);
  return out;
}

textcells totaltexts(const std::string& year, const char* label) {
  textcells out;
  out[0] = year;
  out[companycolumn] = label;
  return out;
}

// A line of the table: one per entry, a total per year of several entries,
// the grand total.
struct textline {
  textcells texts;
  std::vector<std::string> amounts;  // a cell a label, or one mark
  std::string details;               // the entry's second line
};

std::vector<textline> textlines(const earningssummary& s) {
  std::vector<textline> out;
  size_t next = 0;
  auto amounts = [](const summaryitems& items, bool printed) {
    std::vector<std::string> cells;
    for (const auto& v : items) cells.push_back(printed ? sumtext(v) : amounttext(v));
    return cells;
  };
  for (const summaryyear& y : s.years) {
    for (; next < s.entries.size() && s.entries[next].year == y.year; ++next) {
      const summaryentry& e = s.entries[next];
      textline l{entrytexts(e),
                 e.status == entrystatus::ok ? amounts(e.items, false) : std::vector<std::string>{statustext(e)},
                 {}};
      std::vector<std::string> details;
      if (!e.adoszam.empty()) details.push_back("Adószám: " + e.adoszam);
      if (!e.jogvnev2.empty()) details.push_back("Foglalkoztatás típusa: " + e.jogvnev2);
      if (!e.periodfrom.empty()) details.push_back("Az évben: " + e.periodfrom + "–" + e.periodto);
      if (e.status == entrystatus::unreadable && !e.reason.empty()) details.push_back("Ok: " + oneline(e.reason));
      for (size_t i = 0; i < details.size(); ++i) l.details += (i ? "; " : "") + details[i];
      out.push_back(std::move(l));
    }
    if (showtotal(y))
      out.push_back({totaltexts(std::to_string(y.year), totallabel), amounts(y.sums.printed, true), {}});
  }
  if (!s.years.empty()) out.push_back({totaltexts("", grandtotallabel), amounts(s.total.printed, true), {}});
  return out;
}

// Words of a text in lines of at most `room` characters.
std::vector<std::string> textwrap(const std::string& text, size_t room) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    while (charcount(word) > room) {
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      std::string head(firstchars(word, room));
      lines.push_back(head);
      word = word.substr(head.size());
    }
    if (!line.empty() && charcount(line) + 1 + charcount(word) > room) lines.push_back(std::move(line)), line.clear();
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::string summarytitle(const std::string& nev) { return nev + " kereseti összesítője"; }

std::unique_ptr<tpdflist> layoutsummary(const earningssummary& summary, const issuerblock& issuer,
                                        const std::string& serial) {
  summarydocument d(summary, issuer, serial);
  return d.make();
}

void writesummaryjson(std::ostream& out, const earningssummary& s) {
  jsonwriter w(out);
  w.beginobject();
  w.member("azon", s.azon);
  w.member("nev", s.nev);
  w.member("szulido", s.szulido);
  w.member("szulhely", s.szulhely);
  w.member("anyanev", s.anyanev);
  w.member("lanynev", s.lanynev);
  w.key("employments");
  w.beginarray();
  for (const summaryentry& e : s.entries) {
    w.beginobject();
    w.key("year");
    w.integer(e.year);
    w.member("year_folder", e.yearfolder);
    w.member("company_folder", e.companyfolder);
    w.member("company_name", e.companyname);
    w.member("adoszam", e.adoszam);
    w.member("jvkezd", e.jvkezd);
    w.member("allomanycsoport", e.allomanycsoport);
    w.member("bdatum", e.bdatum);
    w.member("kdatum", e.kdatum);
    w.member("jogvnev1", e.jogvnev1);
    w.member("jogvnev2", e.jogvnev2);
    w.member("period_from", e.periodfrom);
    w.member("period_to", e.periodto);
    w.member("status", statusname(e.status));
    w.member("reason", e.reason);
    w.key("items");
    itemsjson(w, e.items);
    w.endobject();
  }
  w.endarray();
  w.key("years");
  w.beginarray();
  for (const summaryyear& y : s.years) {
    w.beginobject();
    w.key("year");
    w.integer(y.year);
    w.key("items");
    itemsjson(w, y.sums.exact);
    w.endobject();
  }
  w.endarray();
  w.key("total");
  itemsjson(w, s.total.exact);
  w.key("absences");
  w.beginarray();
  for (size_t i = 0; i < s.absences.size();) {
    int year = s.absences[i].year;
    w.beginobject();
    w.key("year");
    w.integer(year);
    w.key("periods");
    w.beginarray();
    for (; i < s.absences.size() && s.absences[i].year == year; ++i) {
      const summaryabsence& a = s.absences[i];
      w.beginobject();
      w.member("company_folder", a.companyfolder);
      w.member("kod", a.kod);
      w.member("megnev", a.megnev);
      w.member("tol", a.tol);
      w.member("ig", a.ig);
      w.endobject();
    }
    w.endarray();
    w.endobject();
  }
  w.endarray();
  writeskippedjson(w, s.skipped);
  w.endobject();
}

void writesummarytext(std::ostream& out, const earningssummary& s, const issuerblock& issuer) {
  for (const auto& [label, value] : personlines(personof(s))) out << label << ": " << value << "\n";
  std::vector<std::string> headers;
  for (const textcolumn& c : textcolumns) headers.push_back(c.caption);
  headers.insert(headers.end(), summarylabels.begin(), summarylabels.end());
  std::vector<textline> lines = textlines(s);
  const size_t texts = std::size(textcolumns);
  std::vector<size_t> widths;
  widths.reserve(headers.size());
  for (const std::string& h : headers) widths.push_back(charcount(h));
  for (const textline& l : lines) {
    for (size_t i = 0; i < texts; ++i) widths[i] = std::max(widths[i], charcount(l.texts[i]));
    if (l.amounts.size() == summarylabels.size())
      for (size_t k = 0; k < l.amounts.size(); ++k)
        widths[texts + k] = std::max(widths[texts + k], charcount(l.amounts[k]));
  }
  // The company's column gives way so that a line stays within the width.
  size_t others = 2 * (widths.size() - 1);
  for (size_t i = 0; i < widths.size(); ++i)
    if (i != companycolumn) others += widths[i];
  widths[companycolumn] = std::max(charcount(headers[companycolumn]),
                                   std::min(widths[companycolumn], textwidth > others ? textwidth - others : 0));
  auto cell = [&](const std::string& text, size_t i) {
    std::string t = shortened(text, widths[i]);
    std::string pad(widths[i] - charcount(t), ' ');
    return i < texts ? t + pad : pad + t;
  };
  auto print = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) line += (i ? "  " : "") + cell(cells[i], i);
    out << rtrimmed(line) << "\n";
  };
  out << "\n";
  if (lines.empty()) {
    out << "Nincs kereseti adat.\n";
  } else {
    print(headers);
    for (const textline& l : lines) {
      std::vector<std::string> cells(l.texts.begin(), l.texts.end());
      if (l.amounts.size() == summarylabels.size()) {
        cells.insert(cells.end(), l.amounts.begin(), l.amounts.end());
        print(cells);
      } else {
        std::string line;
        for (size_t i = 0; i < texts; ++i) line += cell(cells[i], i) + "  ";
        for (const std::string& mark : l.amounts) line += mark;
        out << rtrimmed(line) << "\n";
      }
      if (!l.details.empty())
        for (const std::string& d : textwrap(l.details, textwidth - 6)) out << "      " << d << "\n";
    }
  }
  if (!s.absences.empty()) {
    out << "\nTávollétek:\n";
    for (const summaryabsence& a : s.absences) {
      std::string line = std::to_string(a.year) + "  " + shortened(a.companyname, 40) + "  " + a.kod + " " + a.megnev +
                         "  " + a.tol + "–" + a.ig;
      out << shortened(line, textwidth) << "\n";
    }
  }
  std::vector<std::string> skipped = skippedlines(s);
  if (!skipped.empty()) {
    out << "\nKihagyott könyvtárak:\n";
    for (const std::string& line : skipped)
      for (const std::string& piece : textwrap(line, textwidth)) out << piece << "\n";
  }
  if (!issuer.empty()) {
    out << "\nKelt: " << (issuer.place.empty() ? std::string() : issuer.place + ", ") << issuedate() << "\n";
    out << "Kiállította: " << issuer.name << "\n";
  }
}

}  // namespace dosber
