/*
 * Lays out one employment's wage card. It writes the person block from the employee row and the
 * person's other employments. Then it prints one month grid table per card grid and the absence
 * table, and numbers the pages. One work table and column list serve every printtable call; each
 * fill clears and rebuilds them, so a table is printed before the next fill. The object owns the
 * page header record, so the header pointer is cleared before the document is returned.
 */
#include "report/wagecard.h"

#include <memory>
#include <vector>

#include "archive/cardtables.h"
#include "base/format.h"
#include "base/text.h"
#include "report/cardgrids.h"
#include "report/pdflist.h"

namespace dosber {
namespace {

// A row of the person block: its label, the employee field and the number mask, which is empty for
// most fields.
struct personrow {
  const char* label;
  const char* field;
  const char* mask;
};
constexpr personrow personrows[] = {
    {"Név", "nev", ""},
    {"Anyja neve", "anyanev", ""},
    {"Születés helye", "szulhely", ""},
    {"Születési idő", "szulido", ""},
    {"Lánynév", "lanynev", ""},
    {"TAJ szám", "taj", ""},
    {"Adóazonosító", "adoazon", ""},
    {"Állománycsoport", "jogvnev1", ""},
    {"Foglalkoztatás típusa", "jogvnev2", ""},
    {"Alkalmazási minőség", "alkminnev", ""},
    {"Belépett", "bdatum", ""},
    {"Kilépett", "kdatum", ""},
    {"Munkakör", "munkakor", ""},
    {"FEOR", "feor", ""},
    {"MNYP kezdete", "mnypkezd", ""},
    {"MNYP vége", "mnypbef", ""},
    {"Szervezet", "szerv", ""},
    {"Bérforma", "berforma", ""},
    {"Napi munkaideje", "ridon", ""},
    {"Havi munkaideje", "ridoh", ""},
    {"Munkarend", "mrend", ""},
    {"Havibér", "haviber", "##,###,###,###"},
    {"Órabér", "oraber", "###,###.##"},
};

constexpr const char* monthheaders[] = {"JAN", "FEB", "MÁR",   "ÁPR", "MÁJ", "JÚN",
                                        "JÚL", "AUG", "SZEPT", "OKT", "NOV", "DEC"};

class wagecard {
 public:
  wagecard(const archivestate& state, const memtable& employees, size_t row)
      : state_(state), employees_(employees), row_(row) {}

  std::unique_ptr<tpdflist> make(progress* bar) {
    std::string tax(trimcontrol(state_.companytaxnumber));
    // The tax number is formatted with its mask only when it is non-empty after trimming.
    info_ = listinfotype{state_.companyname, tax.empty() ? std::string() : formatmask("########-#-##", tax),
                         "Készült: " + today(), true};
    auto w = std::make_unique<tpdflist>();
    w->setheader(&info_);
    w->settitle(text("nev") + " jogviszony és fizetési adatai - " + state_.yeartext);
    w->info.title = cardtitle(text("nev"), state_.yeartext);
    w->info.author = state_.companyname.empty() ? std::string("dosber") : state_.companyname;
    w->info.subject = "Bérkarton: jogviszony és fizetési adatok, " + state_.yeartext;
    w->setnormalfont(ftip_dscn);
    w->setboldfont(ftip_dscb);
    w->setitalicfont(ftip_dsci);
    w->setfontsize(10, 0);

    w->pageheader();
    w->printtitle();
    w->newline(2);
    w->writebox("A foglalkoztatott személy adatai", 1, 0, 103, "");
    w->newline(1);
    for (const personrow& r : personrows) person(*w, r);
    otheremployments(*w);

    // The row callback draws a rule between item classes. The header callback writes the
    // employment line above each page's column header. Both are cleared before the absence table.
    w->setrowcallback([](tpdflist& p) { groupseparator(p); });
    w->setheadercallback([this](tpdflist& p) { employmentline(p); });
    for (const cardgrid& grid : cardgrids(state_)) {
      fillgrid(grid);
      w->printtable(&work_, &columns_, bar, 0, 0);
    }
    w->setrowcallback(nullptr);
    w->setheadercallback(nullptr);
    fillabsences();
    w->printtable(&work_, &columns_, nullptr, 10, 10);
    w->numberpages();
    // The page header record lives with the document.
    w->setheader(nullptr);
    return w;
  }

 private:
  std::string text(const char* field) const { return employees_.textat(row_, employees_.fieldindex(field)); }

  // The value is formatted by its type: doubles and int32 go through formatnumber with the row's
  // mask, and strings through formatmask. Any other type leaves the text empty. The label goes in
  // a 40-wide box, and the value in a 60-wide box from the current x.
  void person(tpdflist& w, const personrow& r) {
    int f = employees_.fieldindex(r.field);
    value v = employees_.getat(row_, f);
    std::string text;
    if (auto d = std::get_if<double>(&v))
      text = formatnumber(r.mask, true, *d);
    else if (auto i = std::get_if<int32_t>(&v))
      text = formatnumber(r.mask, true, *i);
    else if (auto s = std::get_if<std::string>(&v))
      text = formatmask(r.mask, *s);
    w.breakpage();
    w.writebox(r.label, 0, 0, 40, "");
    w.writebox(text, 0, w.x, 60, "");
    w.newline(1);
  }

  void otheremployments(tpdflist& w) {
    std::vector<std::string> lines = state_.employmentlines.values(text("azon"));
    // The block appears only with more than one employment line.
    if (lines.size() <= 1) return;
    w.newline(1);
    w.breakpage();
    w.writeat("További jogviszonyai", "", 0, false, 0);
    w.newline(1);
    std::string jogvkod1 = text("jogvkod1"), bdatum = text("bdatum");
    for (const std::string& line : lines) {
      std::string entry = formatmask("####.##.##", piece(line, ';', 1));
      std::string staffgroup = piece(line, ';', 2), type = piece(line, ';', 3);
      std::string exit = formatmask("####.##.##", piece(line, ';', 4));
      // The line of this employment is skipped. This needs bdatum to be stored in the same form
      // that formatmask gives the entry date.
      if (staffgroup == jogvkod1 && entry == bdatum) continue;
      w.newline(1);
      w.breakpage();
      w.writebox(state_.staffgroups.value(staffgroup), 0, w.x, 25, "");
      w.writebox(state_.employmenttypes.value(type), 0, w.x, 25, "");
      w.writebox(entry, 0, w.x, 21, "");
      w.writebox(exit, 0, w.x, 22, "");
    }
  }

  // The work table of one grid: each class and code once, with its twelve
  // months and their total.
  void fillgrid(const cardgrid& grid) {
    // Column entries are "field=header;style": megnev is headed by the year in italic, the months
    // by JAN to DEC, and the total by ÖSSZ in bold.
    columns_.clear();
    work_.clear();
    work_.addfield("kodtip", fieldtype::text, 1);
    work_.addfield("kod", fieldtype::text, 3);
    work_.addfield("megnev", fieldtype::text, 15);
    columns_.push_back("megnev=" + state_.yeartext + ";I");
    for (int m = 1; m <= 12; ++m) {
      work_.addfield("ho" + std::to_string(m), fieldtype::floating);
      columns_.push_back("ho" + std::to_string(m) + "=" + monthheaders[m - 1]);
    }
    work_.addfield("ossz", fieldtype::floating);
    columns_.push_back("ossz=ÖSSZ;B");
    work_.setindex("kodtip;kod");
    work_.create();
    work_.setmask("ossz", "###,###,###");
    // These are read by employmentline whenever a page of this grid starts.
    start_ = grid.jvkezd;
    staffgroup_ = grid.jogvkod1;
    for (const gridrow& r : grid.rows) {
      std::vector<value> values{r.kodtip, r.kod, r.megnev};
      for (double amount : r.months) values.emplace_back(amount);
      values.emplace_back(r.ossz);
      work_.append(std::move(values));
    }
  }

  // Holds only this person's rows (by azon), in visible order, all four values as text. When the
  // absence table is inactive, the table stays empty and printtable prints nothing. The table is
  // printed at a fixed size of 10.
  void fillabsences() {
    columns_.clear();
    work_.clear();
    addabsencefields(work_);
    columns_ = {"kod=Kód", "megnev=Megnevezés", "tol=Naptól", "ig=Napig"};
    work_.setindex("tol");
    work_.create();
    std::string azon = text("azon");
    const memtable& a = state_.absences;
    if (!a.active()) return;
    int azonf = a.fieldindex("azon");
    for (size_t p = 0, n = a.visiblecount(); p < n; ++p) {
      size_t row = a.rowat(p);
      if (a.textat(row, azonf) != azon) continue;
      std::vector<value> values;
      for (const char* f : {"kod", "megnev", "tol", "ig"}) values.emplace_back(a.textat(row, a.fieldindex(f)));
      work_.append(std::move(values));
    }
  }

  void employmentline(tpdflist& w) {
    w.newline(1);
    w.writeat("Jogviszony kezdete: " + start_, "I", 0, false, 0);
    w.writeat("Állománycsoport: " + state_.staffgroups.value(staffgroup_), "I", w.x + 5, false, 0);
  }

  // A rule between item classes. At the table's end the last row is still
  // the current one, so nothing is drawn after it.
  static void groupseparator(tpdflist& w) {
    // Compares the first character of the previous row's field 0 (kodtip) with the current row's;
    // a missing or empty value counts as '\0'. No rule is drawn before the first row.
    if (!w.lastrow || w.dataset->eof()) return;
    auto* previous = std::get_if<std::string>(&(*w.lastrow)[0]);
    std::string current = w.dataset->text("kodtip");
    char a = previous && !previous->empty() ? (*previous)[0] : '\0';
    char b = current.empty() ? '\0' : current[0];
    if (a != b) {
      w.y = w.y + w.linegap;
      w.hrule();
    }
  }

  const archivestate& state_;
  const memtable& employees_;
  size_t row_;
  memtable work_{textunit::chars};
  std::vector<std::string> columns_;
  listinfotype info_;
  std::string start_, staffgroup_;
};

}  // namespace

std::unique_ptr<tpdflist> layoutwagecard(const archivestate& state, const memtable& employees, size_t row,
                                         progress* bar) {
  wagecard card(state, employees, row);
  return card.make(bar);
}

std::unique_ptr<tpdflist> layoutwagecard(const employmentcard& card, progress* bar) {
  return layoutwagecard(card.state, card.employees, card.row, bar);
}

// The parts are joined with an en dash.
std::string cardtitle(const std::string& nev, const std::string& year) { return "Karton – " + nev + " – " + year; }

}  // namespace dosber
