// The wage card layout of fuzzed card data: the employee row, the company
// texts, the lists, the item rows and the absences, texts of any bytes and
// amounts of any 6-byte real, laid out and rendered to a PDF in memory; then
// the earnings summary and every card of the person made of the same data.
#include <cstdint>
#include <iterator>
#include <memory>

#include "archive/archivestate.h"
#include "archive/cardtables.h"
#include "fuzzinput.h"
#include "person/person.h"
#include "report/pdflist.h"
#include "report/personcards.h"
#include "report/summary.h"
#include "report/summaryreport.h"
#include "report/wagecard.h"
#include "table/employeetable.h"

using namespace dosber;
using namespace dosber::fuzzing;

namespace {

// Every text run lies on its page.
void checkbounds(tpdflist& card) {
  for (const pdfpage& p : card.pages()) {
    float width = p.orientation == 1 ? 297 : 210, height = p.orientation == 1 ? 210 : 297;
    for (const drawop& op : p.ops) {
      const textrun* t = std::get_if<textrun>(&op);
      if (!t) continue;
      float right = t->x + card.measure(t->text, t->font, t->size).width;
      if (t->x < 0 || right > width + 0.01f || t->y < 0 || t->y > height) __builtin_trap();
    }
  }
}

// ... and every page has its header entry.
void checkpages(tpdflist& card) {
  if (card.pageinfo.size() != card.pages().size()) __builtin_trap();
  checkbounds(card);
}

void checkrender(tpdflist& d) {
  std::string pdf = d.render();
  if (pdf.compare(0, 5, "%PDF-") != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fieldreader in(data, size);
  auto held = std::make_unique<archivestate>();
  archivestate& state = *held;
  state.hasyear = true;
  state.yeartext = in.text(8);
  state.companyname = in.text(2000);
  state.companytaxnumber = in.text(40);

  auto table = std::make_unique<memtable>(textunit::bytes, collation::hungarian);
  memtable& employees = *table;
  rebuildemployeetable(employees);
  std::vector<value> row;
  for (const employeefield& f : employeefields) {
    if (f.type == fieldtype::text)
      row.emplace_back(in.text(static_cast<size_t>(f.size) * 2));
    else if (f.type == fieldtype::integer)
      row.emplace_back(static_cast<int32_t>(in.number()));
    else
      row.emplace_back(in.amount());
  }
  employees.append(row);
  employees.first();
  std::string azon = employees.text("azon"), bdatum = employees.text("bdatum");

  // Fields are read one statement at a time: the order of function
  // arguments is unspecified, the seeds' order is not.
  auto pair = [&](namevaluelist& list, size_t namelength, size_t valuelength) {
    std::string name = in.text(namelength);
    list.add(name, in.text(valuelength));
  };
  for (int n = in.number() % 16; n > 0; --n) pair(state.staffgroups, 2, 30);
  for (int n = in.number() % 16; n > 0; --n) pair(state.employmenttypes, 2, 30);
  for (int n = in.number() % 64; n > 0; --n) pair(state.itemnames, 4, 40);
  for (int n = in.number() % 64; n > 0; --n) {
    std::string who = in.number() % 2 ? azon : in.text(12);
    std::string line = in.text(12);
    for (size_t length : {2, 2, 12}) line += ";" + in.text(length);
    state.employmentlines.add(who, line);
  }

  rebuildcardtables(state.absences, state.items);
  std::string starts[] = {bdatum, "", ""};
  starts[1] = in.text(12);
  starts[2] = in.text(12);
  for (int n = in.number() * 4; n > 0; --n) {
    std::vector<value> item{in.number() % 4 ? azon : in.text(12)};
    item.emplace_back(in.text(2));                                       // jogvkod1
    item.emplace_back(starts[in.number() % 3]);                          // jvkezd
    for (size_t length : {5, 2, 4}) item.emplace_back(in.text(length));  // evho, kodtip, kod
    item.emplace_back(in.amount());
    state.items.append(std::move(item));
  }
  for (int n = in.number(); n > 0; --n) {
    std::vector<value> absence{in.number() % 4 ? azon : in.text(12)};
    for (size_t length : {3, 20, 12, 12}) absence.emplace_back(in.text(length));  // kod, megnev, tol, ig
    state.absences.append(std::move(absence));
  }
  state.items.first();
  state.absences.first();

  std::unique_ptr<tpdflist> card = layoutwagecard(state, employees, static_cast<size_t>(employees.currentrow()));
  checkpages(*card);
  checkrender(*card);

  // The person's documents: one company-year of the same data, its
  // employment as the search would list it.
  personfile person;
  person.person = {azon,
                   employees.text("nev"),
                   employees.text("szulido"),
                   employees.text("szulhely"),
                   employees.text("anyanev"),
                   employees.text("lanynev")};
  personcompany c;
  c.year = 1992 + static_cast<int>(in.number() % 14);
  c.yearfolder = in.text(8);
  c.companyfolder = in.text(40);
  c.companyname = state.companyname;
  c.companytaxnumber = state.companytaxnumber;
  foundemployment found;
  found.bdatum = bdatum;
  found.kdatum = employees.text("kdatum");
  found.jogvnev1 = employees.text("jogvnev1");
  found.jogvnev2 = employees.text("jogvnev2");
  c.employments.push_back({found, employees.currentrow()});
  // A company-year that could not be loaded at all, or one of its files
  // that could not be read (the rest kept).
  static constexpr const char* files[] = {"karton.dat", "kikarton.dat", "kinap.dat", "mber.par", "kod.dat"};
  switch (in.number() % 5) {
    case 0: c.problems.push_back({"", in.text(400), in.text(400)}); break;
    case 1: c.problems.push_back({files[in.number() % std::size(files)], in.text(200), in.text(400)}); break;
    default: break;
  }
  if (c.problems.empty() || !c.problems.front().file.empty()) {
    c.state = std::move(held);
    c.employees = std::move(table);
  }
  person.companies.push_back(std::move(c));
  for (int n = in.number() % 4; n > 0; --n) person.skipped.push_back({in.text(60), in.text(300), in.text(200)});
  issuerblock issuer{in.text(200), in.text(100), in.text(20), in.text(100), in.text(60), in.text(60), in.text(100)};
  std::unique_ptr<tpdflist> summary = layoutsummary(summarize(person), issuer);
  checkpages(*summary);
  checkrender(*summary);
  personcardsresult cards = layoutpersoncards(person);
  if (!cards.document) __builtin_trap();
  checkbounds(*cards.document);
  checkrender(*cards.document);
  return 0;
}
