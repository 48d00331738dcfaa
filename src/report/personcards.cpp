#include "report/personcards.h"

#include <algorithm>

#include "archive/fileproblem.h"
#include "base/errors.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "report/personblock.h"
#include "report/wagecard.h"

namespace dosber {
namespace {

// A card of the document, or why it could not be made: in Hungarian words
// for the document, and whole for the clerk.
struct cardpart {
  const personcompany* company;
  std::unique_ptr<tpdflist> card;
  std::string reason, detail;
  int firstpage = 0;  // from 1, in the whole document
};

std::string oneline(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string(", ") : std::string(1, c);
  return out;
}

std::string datetext(const std::string& d) {
  return std::any_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }) ? d : std::string();
}

// The card of the company-year: the one of its first employment, which
// prints the others too.
std::unique_ptr<tpdflist> cardof(const personcompany& c) {
  long row = -1;
  for (const personemployment& e : c.employments)
    if (e.row >= 0) {
      row = e.row;
      break;
    }
  if (row < 0) {
    const memtable& t = *c.employees;
    if (!t.active() || t.visiblecount() == 0) throw failure("Nincs ilyen azonosító");
    row = static_cast<long>(t.rowat(0));
  }
  return layoutwagecard(*c.state, *c.employees, static_cast<size_t>(row));
}

// The first page(s): the person, then a line per card with the page it
// starts on (pages counted from the first of the whole document).
class indexdocument {
 public:
  indexdocument(const personfile& p, const std::vector<cardpart>& parts, const std::string& serial)
      : p_(p), parts_(parts), serial_(serial) {}

  std::unique_ptr<tpdflist> make() {
    info_ =
        listinfotype{p_.person.nev, serial_.empty() ? std::string() : serialline(serial_), "Készült: " + today(), true};
    auto doc = std::make_unique<tpdflist>();
    w_ = doc.get();
    tpdflist& w = *doc;
    w.setheader(&info_);
    w.settitle(personcardstitle(p_.person.nev));
    w.setnormalfont(ftip_dscn);
    w.setboldfont(ftip_dscb);
    w.setitalicfont(ftip_dsci);
    w.setfontsize(10, 0);
    w.pageheader();
    w.printtitle();
    w.newline(2);
    writeperson();
    pitch_ = w.lineheight + w.linegap;
    room(3);
    w.writecell("Kartonok", false, 0, w.y, 0, "B");
    columnheader();
    for (const cardpart& part : parts_) writecardline(part);
    if (!p_.skipped.empty()) writeskipped();
    // Numbered on their own: the cards that follow keep their numbers.
    w.numberpages();
    w.setheader(nullptr);
    return doc;
  }

 private:
  // Year, company, the employments' entry and exit dates, the page.
  static constexpr float yearx = 0, companyx = 14, datex = 110, pagex = 170, pagewidth = 20;

  void writeperson() {
    writepersonblock(*w_, p_.person);
    w_->newline(1);
  }

  // A new page unless the lines fit on this one.
  void room(float lines) {
    tpdflist& w = *w_;
    if (w.y + pitch_ * lines <= w.usableheight) return;
    w.newpage();
    w.pageheader();
    w.printtitle();
    w.newline(1);
  }

  void columnheader() {
    tpdflist& w = *w_;
    w.y = w.y + pitch_;
    w.writecell("Év", false, yearx, w.y, 0, "B");
    w.writecell("Munkáltató", false, companyx, w.y, 0, "B");
    w.writecell("Belépett – kilépett", false, datex, w.y, 0, "B");
    w.writecell("Oldal", true, pagex, w.y, pagewidth, "B");
    w.y = w.y + w.linegap;
    w.hrule();
  }

  void writecardline(const cardpart& part) {
    tpdflist& w = *w_;
    const personcompany& c = *part.company;
    std::vector<std::string> company =
        w.wraptext(c.displayname(), w.normalfont, datex - companyx - 3, datex - companyx - 3, 3);
    std::vector<std::string> dates;
    for (const personemployment& e : c.employments) {
      std::string exit = datetext(e.found.kdatum);
      dates.push_back(datetext(e.found.bdatum) + " – " + exit);
    }
    std::vector<std::string> note;
    if (!part.card)
      note = w.wraptext("A karton nem készült el: " + oneline(part.reason), w.italicfont, w.usablewidth - companyx,
                        w.usablewidth - companyx, 20);
    float lines = static_cast<float>(std::max({company.size(), dates.size(), size_t(1)}) + note.size());
    if (w.y + pitch_ * lines > w.usableheight) {
      room(lines + 2);
      columnheader();
    }
    float top = w.y;
    w.writecell(std::to_string(c.year), false, yearx, top + pitch_, 0, "");
    for (size_t k = 0; k < company.size(); ++k)
      w.writecell(company[k], false, companyx, top + pitch_ * static_cast<float>(k + 1), datex - companyx - 3, "");
    for (size_t k = 0; k < dates.size(); ++k)
      w.writecell(dates[k], false, datex, top + pitch_ * static_cast<float>(k + 1), pagex - datex, "");
    if (part.card) w.writecell(std::to_string(part.firstpage), true, pagex, top + pitch_, pagewidth, "");
    size_t used = std::max({company.size(), dates.size(), size_t(1)});
    for (size_t k = 0; k < note.size(); ++k)
      w.writecell(note[k], false, companyx, top + pitch_ * static_cast<float>(used + k + 1), 0, "I");
    w.y = top + pitch_ * lines;
  }

  void writeskipped() {
    tpdflist& w = *w_;
    room(3);
    w.y = w.y + pitch_;
    w.y = w.y + pitch_;
    w.writecell("Kihagyott könyvtárak:", false, 0, w.y, 0, "B");
    for (const skippedfolder& k : p_.skipped)
      for (const std::string& line : w.wraptext(k.folder + ": " + (k.text.empty() ? "nem olvasható" : k.text),
                                                w.normalfont, w.usablewidth, w.usablewidth, 10)) {
        room(1);
        w.y = w.y + pitch_;
        w.writecell(line, false, 0, w.y, w.usablewidth, "");
      }
  }

  const personfile& p_;
  const std::vector<cardpart>& parts_;
  const std::string& serial_;
  listinfotype info_;
  tpdflist* w_ = nullptr;
  float pitch_ = 0;
};

}  // namespace

std::string personcardstitle(const std::string& nev) { return nev + " összes kartonja"; }

std::string personcardmark(const personcompany& c) { return std::to_string(c.year) + " – " + c.displayname(); }

personcardsresult layoutpersoncards(const personfile& person, const std::string& serial) {
  personcardsresult result;
  result.skipped = person.skipped;
  if (!person.found()) return result;
  std::vector<cardpart> parts;
  for (const personcompany& c : person.companies) {
    // A card has no place to say that part of it could not be read: only a
    // company-year read whole has one.
    cardpart part{&c, nullptr, problemtexts(c.problems), problemdetails(c.problems)};
    if (c.complete()) {
      try {
        part.card = cardof(c);
      } catch (const std::exception& e) {
        fileproblem p = problemof(e, {});
        part.reason = p.text;
        part.detail = p.detail;
      }
    }
    if (part.card) {
      ++result.cards;
    } else {
      ++result.failed;
      result.skipped.push_back({joinpath(c.yearfolder, c.companyfolder), part.detail, part.reason});
    }
    parts.push_back(std::move(part));
  }
  // The index's length decides where the cards start: laid out once to
  // count its pages, again with the pages where that count moves them.
  std::unique_ptr<tpdflist> index;
  for (int indexpages = 1, passes = 0;; ++passes) {
    int next = indexpages + 1;
    for (cardpart& part : parts)
      if (part.card) {
        part.firstpage = next;
        next += part.card->pagecount();
      }
    index = indexdocument(person, parts, serial).make();
    if (index->pagecount() == indexpages || passes == 2) break;
    indexpages = index->pagecount();
  }
  tpdflist& doc = *index;
  doc.info.title = personcardstitle(person.person.nev);
  doc.info.author = "dosber";
  doc.info.subject = "Összes karton, " + person.person.azon;
  if (!serial.empty()) doc.info.keywords = serialline(serial);
  doc.info.outline.push_back({"Kartonok", 0, 0});
  for (const cardpart& part : parts) {
    if (!part.card) continue;
    doc.info.outline.push_back({personcardmark(*part.company), part.firstpage - 1, 0});
    doc.appendpages(*part.card);
  }
  result.document = std::move(index);
  return result;
}

}  // namespace dosber
