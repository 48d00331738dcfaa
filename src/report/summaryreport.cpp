/*
 * Writes an earnings summary in three forms: a paged document through tpdflist, a JSON object
 * through jsonwriter, and plain text whose lines stay within textwidth characters. All three read
 * the same column list from summarycolumns(), so entries, year totals and the grand total have the
 * same cells in each form. The document class measures every cell first and picks an orientation
 * and font size the table fits in. It then draws the person block, the table year by year,
 * absences, skipped folders and the issuer's block in that order, keeping the issuer's block on
 * the same page as the element before it. Entries must be grouped by year in the order of the
 * summary's years, because the writers walk entries and years with one shared cursor.
 */
#include "report/summaryreport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "report/export.h"
#include "report/issue.h"
#include "report/jsonwriter.h"
#include "report/pdflist.h"
#include "report/personblock.h"
#include "report/summarycolumns.h"
#include "table/value.h"

namespace dosber {
namespace {

// The text form's lines stay within this many characters.
constexpr size_t textwidth = 160;
// Passed as the line limit to wraptext in wrap(); the skipped-folder lines use their own limit of
// 20.
constexpr int manylines = 200;  // a text that wraps is printed whole

// JSON keeps the card's two decimals: the number nearest to the rounded
// decimal, so that 2.8 is written as 2.8.
double rounded(double v) {
  // The value is rounded with roundeven, printed with two decimals and read back, so the double is
  // the one nearest that text. For example, 2.799999 becomes "2.80" and then 2.8.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", roundeven(v, 2));
  double r = std::strtod(text, nullptr);
  // A value such as -0.004 prints as "-0.00", which strtod reads as negative zero; that compares
  // equal to 0, so 0.0 is returned in its place.
  return r == 0 ? 0.0 : r;  // no negative zero
}

// The total row of a year: where it has several rows.
bool showtotal(const summaryyear& y) { return y.entries > 1; }

// A line without the blanks at its end.
std::string rtrimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// What a document says of a folder that could not be read: Hungarian words only.
std::vector<std::string> skippedlines(const earningssummary& s) {
  std::vector<std::string> out;
  // One line per skipped folder, as "folder: text"; a folder with no reason text gets the generic
  // phrase.
  for (const skippedfolder& k : s.skipped) out.push_back(k.folder + ": " + (k.text.empty() ? "nem olvasható" : k.text));
  return out;
}

// One line per company whose absences could not be read, with the reason. The document and the
// text form both print these lines under the absence list.
std::vector<std::string> absencegaplines(const earningssummary& s) {
  std::vector<std::string> out;
  for (const auto& [company, why] : s.absencegaps) out.push_back(company + " távollétei nem olvashatók: " + why);
  return out;
}

// today() with a full stop appended, as the Kelt line prints it.
std::string issuedate() { return today() + "."; }

// For example, 12 gives "12 nap".
std::string daystext(int days) { return std::to_string(days) + " nap"; }

}  // namespace

// An empty block yields an empty issuerlines, with no statements, no Kelt and no signer. Otherwise
// the Kelt line and the name line are always filled, and the other lines only where their fields
// are set.
issuerlines issuertexts(const issuerblock& b, const std::string& signedby) {
  issuerlines l;
  if (b.empty()) return l;
  if (!b.organisation.empty())
    l.statements.push_back("Az adatok a(z) " + b.organisation +
                           " által őrzött, 1992–2005. évi bérnyilvántartásból származnak.");
  if (!b.purpose.empty()) l.statements.push_back("A kiállítás célja: " + b.purpose);
  // The organisation line joins the organisation, the seat and the tax number with ", ", skipping
  // empty parts. With only a seat "X", the line is "Kiállító szervezet: X" with no leading comma.
  std::string organisation = b.organisation;
  // The tax number part stays empty when there is no tax number, so its prefix is never printed on
  // its own.
  for (const std::string& part : {b.seat, b.taxnumber.empty() ? std::string() : "adószám: " + b.taxnumber})
    if (!part.empty()) organisation += (organisation.empty() ? "" : ", ") + part;
  if (!organisation.empty()) l.statements.push_back("Kiállító szervezet: " + organisation);
  // The place and its comma appear only when a place is given.
  l.kelt = "Kelt: " + (b.place.empty() ? std::string() : b.place + ", ") + issuedate();
  l.signer.push_back("Kiállította: " + b.name);
  if (!b.position.empty()) l.signer.push_back(b.position);
  // An electronic signature names its signer on a line of its own below these.
  if (!signedby.empty()) l.signer.push_back("Elektronikusan aláírta: " + signedby);
  return l;
}

namespace {

// --- the document ---------------------------------------------------------

// A column of the document's tables: its header lines and width in mm.
struct pdfcolumn {
  std::vector<std::string> header;
  float width = 0;
  bool right = false;
};

// A row: the lines of each cell; from the column `spanfrom` on, one text over
// the rest of the row (the mark of a row without figures); notes under it
// from the column `notefrom`.
struct pdfrow {
  std::vector<std::vector<std::string>> cells;
  std::string style;  // "B": a total
  std::vector<std::string> span;
  size_t spanfrom = 0;
  std::vector<std::string> notes;
  size_t notefrom = 0;
  // A row's cell height: at least one line, or the mark's lines, or the tallest cell, whichever is
  // most.
  size_t celllines() const {
    size_t n = std::max<size_t>(1, span.size());
    for (const auto& c : cells) n = std::max(n, c.size());
    return n;
  }
  // Notes go below every cell, so their lines add to the cell height.
  size_t lines() const { return celllines() + notes.size(); }
};

// A year's rows, kept on one page.
struct pdfblock {
  int year = 0;
  std::vector<pdfrow> rows;
};

// The place of the first column whose flag is set.
template <class F>
size_t columnwhere(F&& flag) {
  // Scans the columns in print order. When no column has the flag it returns 0, so callers fall
  // back to the first column.
  for (size_t i = 0; i < summarycolumns().size(); ++i)
    if (flag(summarycolumns()[i])) return i;
  return 0;
}
// The column of a total's label, and the first of the card's figures (where
// the mark of a row without figures begins).
size_t labelcolumn() {
  return columnwhere([](const summarycolumn& c) { return c.labelstotals; });
}
size_t firstcardcolumn() {
  return columnwhere([](const summarycolumn& c) { return c.cardfigure >= 0; });
}

// Used once by layoutsummary. The constructor computes every entry's cells, and make() runs the
// sections in page order and hands the finished writer to the caller. The summary and the serial
// are held by reference, so they must outlive make().
class summarydocument {
 public:
  summarydocument(const earningssummary& s, const issuerblock& issuer, const std::string& serial,
                  const std::string& signedby)
      : s_(s), issuer_(issuertexts(issuer, signedby)), hasissuer_(!issuer.empty()), serial_(serial) {
    // Computed once and indexed like s.entries; both the width measuring and entryrow read them.
    for (const summaryentry& e : s.entries) cells_.push_back(entrycells(e));
  }

  std::unique_ptr<tpdflist> make() {
    const std::string& nev = s_.person.nev;
    // The page header record is a member, so the pointer given to setheader stays valid while
    // pages are made. Without a serial its serial line is empty.
    info_ = listinfotype{nev, serial_.empty() ? std::string() : serialline(serial_), "Készült: " + today(), true};
    w_ = std::make_unique<tpdflist>();
    tpdflist& w = *w_;
    w.setheader(&info_);
    w.settitle(summarytitle(nev));
    // The same title is printed on the page and stored in the document's metadata.
    w.info.title = summarytitle(nev);
    w.info.author = "dosber";
    w.info.subject = "Kereseti összesítő, " + s_.person.azon;
    if (!serial_.empty()) w.info.keywords = serialline(serial_);
    w.setnormalfont(ftip_dscn);
    w.setboldfont(ftip_dscb);
    w.setitalicfont(ftip_dsci);
    // The orientation and font size must be settled before the first page header is drawn and
    // before any text is measured for the table.
    choosesize();

    w.pageheader();
    w.printtitle();
    // table() subtracts this and the column header's height from the usable height to learn how
    // much a fresh page holds.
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
  // Measures at the current font size, so every width depends on the size that choosesize left.
  float width(std::string_view text, int type) { return w_->measure(text, type, w_->fontsize).width; }
  float pitch() const { return w_->lineheight + w_->linegap; }
  // True when a block of this height still ends within the page's usable height below the current
  // y.
  bool fits(float height) const { return w_->y + height <= w_->usableheight; }

  // The widest text of a figure column: its entries' figures and its totals.
  float widestfigure(size_t i) {
    const summarycolumn& c = summarycolumns()[i];
    float x = widesttext(i);
    if (c.total) {
      // Totals are printed bold, so they are measured in the bold font.
      for (const summaryyear& y : s_.years) x = std::max(x, width(c.total(y.sums), w_->boldfont));
      x = std::max(x, width(c.total(s_.total), w_->boldfont));
    }
    // A total row's year is bold in this column, so a bold four-digit year sets a lower bound.
    if (c.holdsyear) x = std::max(x, width("2005", w_->boldfont));
    return x;
  }
  // Only entries' cells, in the normal font. A wrapping column asks for this much room but may get
  // less.
  float widesttext(size_t i) {
    float x = 0;
    for (const auto& cells : cells_)
      for (const std::string& t : cells[i]) x = std::max(x, width(t, w_->normalfont));
    return x;
  }

  // The main table's columns at the current size: each at least its caption
  // wide, the figures and dates as wide as their widest text, and the room
  // left to the texts that wrap, the employer first. False when even that
  // is wider than the page.
  bool layoutcolumns() {
    tpdflist& w = *w_;
    // One digit's width separates neighbouring columns.
    gap_ = width("0", w.normalfont);
    cols_.clear();
    std::vector<float> want;
    float used = 0;
    for (size_t i = 0; i < summarycolumns().size(); ++i) {
      const summarycolumn& c = summarycolumns()[i];
      pdfcolumn col{captionlines(c), 0, c.figure};
      for (const std::string& h : col.header) col.width = std::max(col.width, width(h, w.normalfont));
      float widest = c.wraps ? widesttext(i) : widestfigure(i);
      // The totals' label column is at least as wide as the bold grand-total label and at least 28
      // mm.
      if (c.labelstotals) col.width = std::max({col.width, width(grandtotallabel, w.boldfont), 28.0f});
      // Columns that do not wrap get their full widest text now; wrapping columns start at their
      // caption width and may grow below.
      if (!c.wraps) col.width = std::max(col.width, widest);
      want.push_back(std::max(col.width, widest));
      // A gap comes before every column except the first.
      used += col.width + (i ? gap_ : 0);
      cols_.push_back(col);
    }
    if (used > w.usablewidth) return false;
    float room = w.usablewidth - used;
    // Spare room goes out in column order, so an earlier wrapping column gets its full want first.
    // With 30 mm spare and extra wants of 40 and 20, the first gets 30 and the second nothing.
    for (size_t i = 0; i < cols_.size(); ++i) {
      float more = std::min(room, want[i] - cols_[i].width);
      cols_[i].width += more;
      room -= more;
    }
    return true;
  }

  // Portrait where the figures fit at 9 to 7 points, else landscape.
  void choosesize() {
    // Tries sizes 9, 8 and 7 in orientation 0, then the same in orientation 1, and stops at the
    // first layout that fits. If none fits, the last try stays in force, with the cols_ that its
    // pass filled.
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
    // The person block is drawn at 10 points. Afterwards the saved size, line height and gap are
    // put back directly, and the font is reset to the table's size.
    tpdflist& w = *w_;
    int size = w.fontsize;
    float lineheight = w.lineheight, linegap = w.linegap;
    w.setfontsize(10, w.orientation);
    w.newline(2);
    writepersonblock(w, s_.person);
    w.fontsize = size;
    w.lineheight = lineheight;
    w.linegap = linegap;
    w.setfont(w.normalfont, size);
  }

  // Draws the captions between two double rules, with as many lines as the tallest caption and
  // each caption aligned like its figures. It records its own height in headerheight_. Any call
  // overwrites that value, including the absence table's header; table() reads it only after its
  // own call.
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

  // The left edge of column `from`: the widths and gaps of the columns before it. An index past
  // the end gives the whole row's width.
  float columnx(const std::vector<pdfcolumn>& cols, size_t from) const {
    float x = 0;
    for (size_t i = 0; i < from && i < cols.size(); ++i) x += cols[i].width + gap_;
    return x;
  }

  // Line k of the row is placed k+1 pitches below the y at entry. At the span's column, the mark's
  // lines run in italic to the page's right edge and the loop stops, so cells from that column on
  // are not drawn. Notes follow all cell lines, starting at notefrom.
  void drawrow(const std::vector<pdfcolumn>& cols, const pdfrow& r) {
    tpdflist& w = *w_;
    float top = w.y;
    auto at = [&](size_t k) { return top + pitch() * static_cast<float>(k + 1); };
    for (size_t i = 0; i < cols.size(); ++i) {
      float x = columnx(cols, i);
      if (!r.span.empty() && i == r.spanfrom) {
        for (size_t k = 0; k < r.span.size(); ++k) w.writecell(r.span[k], false, x, at(k), w.usablewidth - x, "I");
        break;
      }
      if (i < r.cells.size())
        for (size_t k = 0; k < r.cells[i].size(); ++k)
          w.writecell(r.cells[i][k], cols[i].right, x, at(k), cols[i].width, r.style);
    }
    float x = columnx(cols, r.notefrom);
    for (size_t k = 0; k < r.notes.size(); ++k)
      w.writecell(r.notes[k], false, x, at(r.celllines() + k), w.usablewidth - x, "I");
    // y moves down by the row's full line count, including lines of columns that were skipped for
    // the span.
    w.y = top + pitch() * static_cast<float>(r.lines());
  }

  std::vector<std::string> wrap(const std::string& text, int type, float room) {
    // Text that is empty after trimcontrol gives no lines, so an empty mark or note adds no
    // height.
    if (trimcontrol(text).empty()) return {};
    return w_->wraptext(text, type, room, room, manylines);
  }

  // The lines of a cell: a text that wraps in as many lines as it needs.
  std::vector<std::string> celllines(const std::vector<std::string>& lines, size_t i, int type) {
    // Columns that do not wrap keep their lines as they are. In a wrapping column, each line is
    // broken to fit the column's width.
    if (!summarycolumns()[i].wraps) return lines;
    std::vector<std::string> out;
    for (const std::string& line : lines)
      for (std::string& piece : wrap(line, type, cols_[i].width)) out.push_back(std::move(piece));
    return out;
  }

  // A row without figures gets its mark from the first card column to the row's end. Notes about
  // what else could not be read start at the label column.
  pdfrow entryrow(size_t n) {
    tpdflist& w = *w_;
    const summaryentry& e = s_.entries[n];
    pdfrow r;
    for (size_t i = 0; i < cells_[n].size(); ++i) r.cells.push_back(celllines(cells_[n][i], i, w.normalfont));
    if (std::string mark = entrymark(e); !mark.empty()) {
      r.spanfrom = firstcardcolumn();
      r.span = wrap(mark, w.italicfont, w.usablewidth - columnx(cols_, firstcardcolumn()));
    }
    r.notefrom = labelcolumn();
    r.notes = wrap(entrynote(e), w.italicfont, w.usablewidth - columnx(cols_, labelcolumn()));
    return r;
  }

  // A bold row built from totalcells. Its note names what the sum leaves out; the note is empty
  // when nothing is missing.
  pdfrow totalrow(const std::string& year, const char* label, const summarysums& sums,
                  const std::vector<std::string>& missing) {
    tpdflist& w = *w_;
    pdfrow r;
    r.style = "B";
    std::vector<std::vector<std::string>> cells = totalcells(year, label, sums);
    for (size_t i = 0; i < cells.size(); ++i) r.cells.push_back(celllines(cells[i], i, w.boldfont));
    r.notefrom = labelcolumn();
    r.notes = wrap(missingnote(missing), w.italicfont, w.usablewidth - columnx(cols_, labelcolumn()));
    return r;
  }

  float height(const pdfblock& b) const {
    size_t lines = 0;
    for (const pdfrow& r : b.rows) lines += r.lines();
    // The extra linegap matches the one that table() adds after each year's rows.
    return pitch() * static_cast<float>(lines) + w_->linegap;
  }

  // The issuer's block goes with the document's last element: room for both,
  // or both on the next page.
  float tailof(bool last) { return last && hasissuer_ ? issuerheight() : 0; }

  void table() {
    tpdflist& w = *w_;
    columnheader(cols_);
    size_t next = 0;
    for (const summaryyear& y : s_.years) {
      pdfblock b{y.year, {}};
      // The shared cursor takes the entries that follow, as long as they have this year. This is
      // why entries must come in the years' order.
      for (; next < s_.entries.size() && s_.entries[next].year == y.year; ++next) b.rows.push_back(entryrow(next));
      if (showtotal(y)) b.rows.push_back(totalrow(std::to_string(y.year), totallabel, y.sums, y.missing));
      // A year that fits on a page starts on a new one rather than breaking,
      // unless it would not fit on a fresh page either.
      float room = w.usableheight - headerbottom_ - headerheight_;
      if (!fits(height(b)) && height(b) <= room) newpage(&cols_);
      w.info.outline.push_back({std::to_string(y.year), w.page, w.y});
      for (const pdfrow& r : b.rows) {
        // A year that is taller than a page still breaks between rows, and each new page repeats
        // the column header.
        if (!fits(pitch() * static_cast<float>(r.lines()))) newpage(&cols_);
        drawrow(cols_, r);
      }
      w.y = w.y + w.linegap;
      w.hrule();
    }
    // The grand total is drawn even when there are no years.
    pdfrow grand = totalrow("", grandtotallabel, s_.total, s_.missing);
    // The grand total is the last element when no absences, absence gaps or skipped folders
    // follow. In that case it must also leave room for the issuer's block.
    bool last = s_.absences.empty() && s_.absencegaps.empty() && s_.skipped.empty();
    if (!fits(pitch() * static_cast<float>(grand.lines()) + w.linegap + tailof(last))) newpage(&cols_);
    w.y = w.y + 0.5f;
    w.hrule();
    drawrow(cols_, grand);
  }

  // A section's heading, on a new page where it and a few lines would not fit.
  void heading(const char* text, int lines) {
    tpdflist& w = *w_;
    // The heading needs room for itself and `lines` more lines, or it moves to a new page.
    if (!fits(pitch() * static_cast<float>(lines + 2))) newpage(nullptr);
    w.y = w.y + pitch();
    // The outline entry points one line height above the heading's text.
    w.info.outline.push_back({text, w.page, w.y - w.lineheight});
    w.y = w.y + pitch();
    w.writecell(text, false, 0, w.y, 0, "B");
  }

  // Each a little wider than its widest text: a short table reads better
  // with room between its columns.
  std::vector<pdfcolumn> absencecolumns() {
    std::vector<pdfcolumn> cols = absencewidths();
    // Every column except the last gets two extra gaps.
    for (size_t i = 0; i + 1 < cols.size(); ++i) cols[i].width += 2 * gap_;
    return cols;
  }
  std::vector<pdfcolumn> absencewidths() {
    tpdflist& w = *w_;
    auto widest = [&](const char* caption, auto&& text) {
      float x = width(caption, w.normalfont);
      for (const summaryabsence& a : s_.absences) x = std::max(x, width(text(a), w.normalfont));
      return x;
    };
    // Dates need the wider of a full sample date and the "Naptól" caption.
    float date = std::max(width("2005.12.31", w.normalfont), width("Naptól", w.normalfont));
    float days = width("Nap", w.normalfont);
    for (const absencetotal& t : s_.absencetotals) days = std::max(days, width(daystext(t.days), w.boldfont));
    for (const summaryabsence& a : s_.absences)
      if (a.days) days = std::max(days, width(daystext(*a.days), w.normalfont));
    // The employer and description columns are capped at 60 mm; absencerows wraps their texts to
    // these widths. The year column fits a bold four-digit year.
    return {{{"Év"}, std::max(width("Év", w.normalfont), width("2005", w.boldfont)), false},
            {{"Munkáltató"},
             std::min(std::max(widest("Munkáltató", [](const summaryabsence& a) { return a.companyname; }),
                               width(totallabel, w.boldfont)),
                      60.0f),
             false},
            {{"Kód"}, widest("Kód", [](const summaryabsence& a) { return a.kod; }), false},
            {{"Megnevezés"},
             std::min(widest("Megnevezés", [](const summaryabsence& a) { return a.megnev; }), 60.0f),
             false},
            {{"Naptól"}, date, false},
            {{"Napig"}, date, false},
            {{"Nap"}, days, true}};
  }

  // The rows of the absence list: a year's periods, then its days by kind;
  // each with its year, which a page's first row prints.
  std::vector<std::pair<int, pdfrow>> absencerows(const std::vector<pdfcolumn>& cols) {
    tpdflist& w = *w_;
    std::vector<std::pair<int, pdfrow>> rows;
    for (size_t i = 0; i < s_.absences.size();) {
      int year = s_.absences[i].year;
      // Consecutive periods with the same year form one group. Only the group's first row prints
      // the year.
      for (bool first = true; i < s_.absences.size() && s_.absences[i].year == year; ++i, first = false) {
        const summaryabsence& a = s_.absences[i];
        pdfrow r;
        r.cells = {{first ? std::to_string(year) : std::string()},
                   wrap(a.companyname, w.normalfont, cols[1].width),
                   {a.kod},
                   wrap(a.megnev, w.normalfont, cols[3].width),
                   {a.tol},
                   {a.ig},
                   {a.days ? daystext(*a.days) : std::string()}};
        rows.emplace_back(year, std::move(r));
      }
      // After a year's periods come its totals by kind, taken from the whole totals list by
      // matching year.
      for (const absencetotal& t : s_.absencetotals) {
        if (t.year != year) continue;
        pdfrow r;
        r.style = "B";
        r.cells = {{}, {totallabel}, {t.kod}, wrap(t.megnev, w.boldfont, cols[3].width), {}, {}, {daystext(t.days)}};
        rows.emplace_back(year, std::move(r));
      }
    }
    return rows;
  }

  void absences() {
    if (s_.absences.empty() && s_.absencegaps.empty()) return;
    tpdflist& w = *w_;
    heading("Távollétek", 4);
    std::vector<pdfcolumn> cols = absencecolumns();
    std::vector<std::pair<int, pdfrow>> rows = absencerows(cols);
    std::vector<std::string> gaps;
    for (const std::string& line : absencegaplines(s_))
      for (std::string& piece : wrap(line, w.italicfont, w.usablewidth)) gaps.push_back(std::move(piece));
    // The absence list is the last section when no skipped folders follow. Its last line then
    // needs room for the issuer's block too.
    bool lastsection = s_.skipped.empty();
    if (!rows.empty()) columnheader(cols);
    for (size_t i = 0; i < rows.size(); ++i) {
      auto& [year, r] = rows[i];
      // The issuer room is asked for with the last row only when no gap lines follow it.
      bool last = lastsection && gaps.empty() && i + 1 == rows.size();
      if (!fits(pitch() * static_cast<float>(r.lines()) + tailof(last))) {
        newpage(&cols);
        // A row that opens a new page gets its year back, so each page shows the year of its first
        // row.
        r.cells[0] = {std::to_string(year)};
      }
      drawrow(cols, r);
    }
    for (size_t i = 0; i < gaps.size(); ++i) {
      // Gap lines have no column header, so a page break here gives a page without one.
      if (!fits(pitch() + tailof(lastsection && i + 1 == gaps.size()))) newpage(nullptr);
      w.y = w.y + pitch();
      w.writecell(gaps[i], false, 0, w.y, w.usablewidth, "I");
    }
  }

  void skipped() {
    std::vector<std::string> lines = skippedlines(s_);
    if (lines.empty()) return;
    tpdflist& w = *w_;
    heading("Kihagyott könyvtárak:", 1);
    std::vector<std::string> pieces;
    for (const std::string& line : lines)
      for (std::string& piece : w.wraptext(line, w.normalfont, w.usablewidth, w.usablewidth, 20))
        pieces.push_back(std::move(piece));
    for (size_t i = 0; i < pieces.size(); ++i) {
      // Skipped folders are the last section before the issuer, so the final piece asks for the
      // issuer's room.
      if (!fits(pitch() + tailof(i + 1 == pieces.size()))) newpage(nullptr);
      w.y = w.y + pitch();
      w.writecell(pieces[i], false, 0, w.y, w.usablewidth, "");
    }
  }

  // The statements, "Kelt", the line for the signature with "P.H." beside
  // it and the signer's lines under it.
  std::vector<std::string> statementlines() {
    std::vector<std::string> out;
    for (const std::string& s : issuer_.statements)
      for (std::string& line : wrap(s, w_->normalfont, w_->usablewidth)) out.push_back(std::move(line));
    return out;
  }
  std::vector<std::string> signerlines(const std::string& text) {
    // Signer lines wrap to the signature line's width: half the page, at most 70 mm.
    return wrap(text, w_->normalfont, std::min(70.0f, w_->usablewidth / 2));
  }
  float issuerheight() {
    // The count follows issuer(): a leading blank line and the Kelt line (2), four lines down to
    // the signature rule (4), and each signer text with at least one line. Two statement lines and
    // two one-line signer texts give 2+2+4+2 = 10 pitches.
    size_t lines = statementlines().size() + 2 + 4;
    for (const std::string& text : issuer_.signer) lines += std::max<size_t>(1, signerlines(text).size());
    return pitch() * static_cast<float>(lines);
  }

  void issuer() {
    if (!hasissuer_) return;
    tpdflist& w = *w_;
    if (!fits(issuerheight())) newpage(nullptr);
    w.y = w.y + pitch();
    for (const std::string& line : statementlines()) {
      w.y = w.y + pitch();
      w.writecell(line, false, 0, w.y, w.usablewidth, "");
    }
    w.y = w.y + pitch();
    w.writecell(issuer_.kelt, false, 0, w.y, w.usablewidth, "");
    // The signature rule takes half the page, at most 70 mm, and ends at the right margin.
    float line = std::min(70.0f, w.usablewidth / 2), at = w.usablewidth - line;
    w.y = w.y + pitch() * 4;
    w.rulepart(at, line);
    // "P.H." ends 15 mm to the left of where the rule begins.
    w.writecell("P.H.", false, at - width("P.H.", w.normalfont) - 15, w.y, 0, "");
    for (const std::string& text : issuer_.signer) {
      w.y = w.y + pitch();
      std::vector<std::string> pieces = signerlines(text);
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k) w.y = w.y + pitch();
        // Each signer line is centred under the rule; a line wider than the rule starts at the
        // rule's left end.
        w.writecell(pieces[k], false, at + std::max(0.0f, (line - width(pieces[k], w.normalfont)) / 2), w.y, line, "");
      }
    }
  }

  const earningssummary& s_;
  issuerlines issuer_;
  bool hasissuer_;
  const std::string& serial_;
  std::unique_ptr<tpdflist> w_;
  listinfotype info_;
  std::vector<pdfcolumn> cols_;
  std::vector<std::vector<std::vector<std::string>>> cells_;  // of each entry, by column
  float gap_ = 0;
  float headerbottom_ = 0;  // below the page header and title
  float headerheight_ = 0;  // of a table's column header
};

// --- JSON -----------------------------------------------------------------

// The card rows of the columns, by the card's label, with the card's signs.
void itemsjson(jsonwriter& w, const summaryitems& items) {
  w.beginobject();
  for (const summarycolumn& c : summarycolumns()) {
    if (c.cardfigure < 0) continue;
    auto k = static_cast<size_t>(c.cardfigure);
    w.key(summarylabels[k]);
    if (items[k])
      w.number(rounded(*items[k]));
    else
      w.null();
  }
  w.endobject();
}

// Writes a key and its value, or null when there is none. Unlike itemsjson, it does not round.
void optionaljson(jsonwriter& w, const char* key, const std::optional<double>& v) {
  w.key(key);
  if (v)
    w.number(*v);
  else
    w.null();
}

const char* statusname(entrystatus s) {
  switch (s) {
    case entrystatus::nowagerecords: return "no_wage_records";
    case entrystatus::unreadable: return "unreadable";
    case entrystatus::ok: break;
  }
  return "ok";
}

// Writes members into an object that the caller has already opened.
void personjson(jsonwriter& w, const persondata& p) {
  w.member("azon", p.azon);
  w.member("nev", p.nev);
  w.member("szulido", p.szulido);
  w.member("szulhely", p.szulhely);
  w.member("anyanev", p.anyanev);
  w.member("lanynev", p.lanynev);
  w.member("taj", p.taj);
  w.member("adoazon", p.adoazon);
  w.key("mnyp");
  w.beginarray();
  for (const mnypmembership& m : p.mnyp) {
    w.beginobject();
    w.member("from", m.from);
    w.member("to", m.to);
    w.endobject();
  }
  w.endarray();
}

void entryjson(jsonwriter& w, const summaryentry& e) {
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
  for (const summarycolumn& c : summarycolumns())
    if (c.json) optionaljson(w, c.json, c.number(e));
  w.member("status", statusname(e.status));
  // The reason is an empty string when there are no problems.
  w.member("reason", e.problems.empty() ? std::string() : "nem olvasható: " + problemtexts(e.problems));
  w.member("detail", problemdetails(e.problems));
  w.key("items");
  // An entry whose status is not ok is written from a value-initialised summaryitems. Its figures
  // all test false, so every card key gets null.
  itemsjson(w, e.status == entrystatus::ok ? e.items : summaryitems{});
  w.endobject();
}

void stringsjson(jsonwriter& w, const char* key, const std::vector<std::string>& texts) {
  w.key(key);
  w.beginarray();
  for (const std::string& t : texts) w.string(t);
  w.endarray();
}

void yearsjson(jsonwriter& w, const earningssummary& s) {
  w.key("years");
  w.beginarray();
  for (const summaryyear& y : s.years) {
    w.beginobject();
    w.key("year");
    w.integer(y.year);
    // The optional whole number of calendar days becomes an optional double, or null.
    optionaljson(w, "calendar_days", y.sums.calendardays ? std::optional<double>(*y.sums.calendardays) : std::nullopt);
    w.key("items");
    itemsjson(w, y.sums.exact);
    stringsjson(w, "missing", y.missing);
    w.endobject();
  }
  w.endarray();
}

void absencesjson(jsonwriter& w, const earningssummary& s) {
  w.key("absences");
  w.beginarray();
  // Consecutive periods with the same year go into one object. That object's totals are taken from
  // the whole totals list by matching year.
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
      optionaljson(w, "days", a.days ? std::optional<double>(*a.days) : std::nullopt);
      w.endobject();
    }
    w.endarray();
    w.key("totals");
    w.beginarray();
    for (const absencetotal& t : s.absencetotals) {
      if (t.year != year) continue;
      w.beginobject();
      w.member("kod", t.kod);
      w.member("megnev", t.megnev);
      w.key("days");
      w.integer(t.days);
      w.endobject();
    }
    w.endarray();
    w.endobject();
  }
  w.endarray();
  w.key("absence_gaps");
  w.beginarray();
  for (const auto& [company, why] : s.absencegaps) {
    w.beginobject();
    w.member("company", company);
    w.member("reason", why);
    w.endobject();
  }
  w.endarray();
}

void issuerjson(jsonwriter& w, const issuerblock& b) {
  w.key("issuer");
  // An empty issuer block is written as a null member rather than being left out.
  if (b.empty()) {
    w.null();
    return;
  }
  w.beginobject();
  w.member("organisation", b.organisation);
  w.member("seat", b.seat);
  w.member("tax_number", b.taxnumber);
  w.member("name", b.name);
  w.member("position", b.position);
  w.member("place", b.place);
  w.member("purpose", b.purpose);
  w.member("date", today());
  w.endobject();
}

// --- the text form ----------------------------------------------------------

// Characters, not bytes: the width of a text in a column.
size_t charcount(std::string_view s) {
  // Counts each byte that continuationbyte does not flag, so a two-byte UTF-8 letter such as ő
  // counts once.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !continuationbyte(c); }));
}

// Words of a text in lines of at most `room` characters.
std::vector<std::string> textwrap(const std::string& text, size_t room) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  // A room of at least 1 makes each cut take at least one character, so the cutting loop ends.
  room = std::max<size_t>(room, 1);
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

// The table as text: the columns the text form gives on the line of an
// entry, in the document's order; the others go on its details line.
class texttable {
 public:
  texttable(std::ostream& out, const earningssummary& s) : out_(out), s_(s) {
    for (const summaryentry& e : s.entries) cells_.push_back(entrycells(e));
    // Only columns without the detail flag get a place on an entry's line.
    for (size_t i = 0; i < summarycolumns().size(); ++i)
      if (!summarycolumns()[i].detail) cols_.push_back(i);
    measure();
  }

  void write() {
    // Two caption lines; a column with a one-line caption leaves its second line blank.
    for (size_t k = 0; k < 2; ++k) {
      std::vector<std::vector<std::string>> captions;
      for (size_t i : cols_) {
        std::vector<std::string> lines = captionlines(summarycolumns()[i]);
        captions.push_back({k < lines.size() ? lines[k] : std::string()});
      }
      print(captions, {});
    }
    size_t next = 0;
    for (const summaryyear& y : s_.years) {
      for (; next < s_.entries.size() && s_.entries[next].year == y.year; ++next) entry(next);
      if (showtotal(y)) total(std::to_string(y.year), totallabel, y.sums, y.missing);
    }
    // The grand total is printed only when there is at least one year.
    if (!s_.years.empty()) total("", grandtotallabel, s_.total, s_.missing);
  }

 private:
  // The widths of the columns: each its widest caption line and text, the
  // employer what the others leave of the line.
  void measure() {
    // Columns take the widest caption line, entry cell or total cell. Each column other than the
    // employer's counts its width plus two separator spaces. The employer column gets what is left
    // of textwidth, capped by its own widest text, but never less than its first caption line.
    // When the others take 120, it gets at most 40.
    size_t employer = 0, others = 0;
    widths_.assign(cols_.size(), 0);
    for (size_t j = 0; j < cols_.size(); ++j) {
      const summarycolumn& c = summarycolumns()[cols_[j]];
      for (const std::string& h : captionlines(c)) widths_[j] = std::max(widths_[j], charcount(h));
      auto widen = [&](const std::vector<std::string>& lines) {
        for (const std::string& l : lines) widths_[j] = std::max(widths_[j], charcount(l));
      };
      for (const auto& cells : cells_) widen(cells[cols_[j]]);
      // Every year's total is measured with a four-character sample year and the year-total label.
      for (const summaryyear& y : s_.years) widen(totalcells("2005", totallabel, y.sums)[cols_[j]]);
      widen(totalcells("", grandtotallabel, s_.total)[cols_[j]]);
      if (c.labelstotals)
        employer = j;
      else
        others += widths_[j] + 2;
    }
    widths_[employer] = std::max(charcount(summarycolumns()[cols_[employer]].caption[0]),
                                 std::min(widths_[employer], textwidth > others ? textwidth - others : 0));
    // The first card column among the printed columns; the mark starts there. markat_ stays 0 when
    // there is none.
    for (size_t j = 0; j < cols_.size(); ++j)
      if (summarycolumns()[cols_[j]].cardfigure >= 0 && markat_ == 0) markat_ = j;
  }

  std::string pad(const std::string& text, size_t j) const {
    std::string gap(widths_[j] > charcount(text) ? widths_[j] - charcount(text) : 0, ' ');
    // Figures are padded on the left so they line up on the right; texts are padded on the right.
    return summarycolumns()[cols_[j]].figure ? gap + text : text + gap;
  }

  // The lines of a row: its cells side by side (a text that is too long goes
  // on in further lines of its column), from the mark's column on the mark.
  void print(const std::vector<std::vector<std::string>>& cells, const std::string& mark) {
    // Each cell's lines are wrapped to its column width, and the row takes as many lines as its
    // tallest cell or its mark.
    std::vector<std::vector<std::string>> lines(cells.size());
    size_t count = 1;
    for (size_t j = 0; j < cells.size(); ++j) {
      for (const std::string& l : cells[j])
        for (std::string& piece : textwrap(l, widths_[j])) lines[j].push_back(std::move(piece));
      count = std::max(count, lines[j].size());
    }
    size_t markwidth = textwidth;
    // The mark gets what is left of textwidth after the columns before it and their separators.
    // Columns of 4 and 30 before it leave 160 − 6 − 32 = 122.
    for (size_t j = 0; j < markat_; ++j) markwidth -= std::min(markwidth, widths_[j] + 2);
    std::vector<std::string> marks = mark.empty() ? std::vector<std::string>{} : textwrap(mark, markwidth);
    count = std::max(count, marks.size());
    for (size_t k = 0; k < count; ++k) {
      std::string line;
      for (size_t j = 0; j < cells.size(); ++j) {
        // From the mark's column on, the mark's line replaces the cells.
        if (!mark.empty() && j == markat_) {
          line += k < marks.size() ? marks[k] : std::string();
          break;
        }
        line += (j ? "  " : "") + pad(k < lines[j].size() ? lines[j][k] : std::string(), j);
      }
      out_ << rtrimmed(line) << "\n";
    }
  }

  void note(const std::string& text) {
    if (text.empty()) return;
    // Notes are indented six spaces, so they wrap to six characters less than textwidth.
    for (const std::string& d : textwrap(text, textwidth - 6)) out_ << "      " << d << "\n";
  }

  void entry(size_t n) {
    const summaryentry& e = s_.entries[n];
    const std::vector<std::vector<std::string>>& all = cells_[n];
    std::vector<std::vector<std::string>> cells;
    for (size_t i : cols_) cells.push_back(all[i]);
    print(cells, entrymark(e));
    std::string details;
    for (size_t i = 0; i < summarycolumns().size(); ++i) {
      const summarycolumn& c = summarycolumns()[i];
      // Detail columns go on the note line as "caption: text", joined with "; ". A cell's lines
      // are joined with no separator, and an empty cell is left out.
      if (!c.detail || all[i].empty()) continue;
      std::string text;
      for (const std::string& l : all[i]) text += l;
      details += (details.empty() ? "" : "; ") + captionline(c) + ": " + text;
    }
    if (std::string n = entrynote(e); !n.empty()) details += (details.empty() ? "" : "; ") + n;
    note(details);
  }

  void total(const std::string& year, const char* label, const summarysums& sums,
             const std::vector<std::string>& missing) {
    std::vector<std::vector<std::string>> all = totalcells(year, label, sums), cells;
    for (size_t i : cols_) cells.push_back(all[i]);
    print(cells, {});
    note(missingnote(missing));
  }

  std::ostream& out_;
  const earningssummary& s_;
  std::vector<std::vector<std::vector<std::string>>> cells_;  // of each entry, by column
  std::vector<size_t> cols_;                                  // the columns on the entry's line
  std::vector<size_t> widths_;                                // of those, in characters
  size_t markat_ = 0;                                         // the first card column among them
};

void writeperson(std::ostream& out, const persondata& p) {
  // A value that is empty after trimcontrol is replaced by the fillin text.
  for (const auto& [label, value] : personlines(p))
    out << label << ": " << (trimcontrol(value).empty() ? std::string(fillin) : value) << "\n";
}

void writeabsences(std::ostream& out, const earningssummary& s) {
  if (s.absences.empty() && s.absencegaps.empty()) return;
  out << "\nTávollétek:\n";
  for (size_t i = 0; i < s.absences.size();) {
    int year = s.absences[i].year;
    for (; i < s.absences.size() && s.absences[i].year == year; ++i) {
      const summaryabsence& a = s.absences[i];
      // One line per period: year, employer, code and name, the date range, and days where known.
      // Long lines are wrapped to textwidth.
      std::string line = std::to_string(a.year) + "  " + a.companyname + "  " + a.kod + " " + a.megnev + "  " + a.tol +
                         "–" + a.ig + (a.days ? "  " + daystext(*a.days) : std::string());
      for (const std::string& piece : textwrap(line, textwidth)) out << piece << "\n";
    }
    // A year's totals by kind are joined with "; " into one line after that year's periods.
    std::string totals;
    for (const absencetotal& t : s.absencetotals)
      if (t.year == year) totals += (totals.empty() ? "" : "; ") + t.megnev + " " + daystext(t.days);
    if (!totals.empty())
      for (const std::string& piece : textwrap(std::to_string(year) + "  " + totallabel + ": " + totals, textwidth))
        out << piece << "\n";
  }
  for (const std::string& line : absencegaplines(s))
    for (const std::string& piece : textwrap(line, textwidth)) out << piece << "\n";
}

void writeissuer(std::ostream& out, const issuerblock& issuer) {
  if (issuer.empty()) return;
  // Called without the signer argument, so the text form prints only what issuertexts gives by
  // default.
  issuerlines l = issuertexts(issuer);
  out << "\n";
  for (const std::string& s : l.statements)
    for (const std::string& piece : textwrap(s, textwidth)) out << piece << "\n";
  out << l.kelt << "\n";
  for (const std::string& s : l.signer) out << s << "\n";
}

}  // namespace

std::string summarytitle(const std::string& nev) { return nev + " kereseti összesítője"; }

// Builds the document in one pass. The caller owns the returned writer; the header record it
// pointed to has already been detached.
std::unique_ptr<tpdflist> layoutsummary(const earningssummary& summary, const issuerblock& issuer,
                                        const std::string& serial, const std::string& signedby) {
  summarydocument d(summary, issuer, serial, signedby);
  return d.make();
}

// One top-level object with these members in order: person, employments, years, total, missing,
// absences and absence gaps, skipped folders, issuer.
void writesummaryjson(std::ostream& out, const earningssummary& s, const issuerblock& issuer) {
  jsonwriter w(out);
  w.beginobject();
  personjson(w, s.person);
  w.key("employments");
  w.beginarray();
  for (const summaryentry& e : s.entries) entryjson(w, e);
  w.endarray();
  yearsjson(w, s);
  w.key("total");
  itemsjson(w, s.total.exact);
  stringsjson(w, "missing", s.missing);
  absencesjson(w, s);
  writeskippedjson(w, s.skipped);
  issuerjson(w, issuer);
  w.endobject();
}

void writesummarytext(std::ostream& out, const earningssummary& s, const issuerblock& issuer) {
  writeperson(out, s.person);
  out << "\n";
  // With no entries, a fixed sentence stands in place of the whole table, including its grand
  // total.
  if (s.entries.empty())
    out << "Nincs kereseti adat.\n";
  else
    texttable(out, s).write();
  writeabsences(out, s);
  std::vector<std::string> skipped = skippedlines(s);
  if (!skipped.empty()) {
    out << "\nKihagyott könyvtárak:\n";
    for (const std::string& line : skipped)
      for (const std::string& piece : textwrap(line, textwidth)) out << piece << "\n";
  }
  writeissuer(out, issuer);
}

}  // namespace dosber
