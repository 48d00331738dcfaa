// Seed corpora of the fuzz harnesses, written by the test archive writer.
#include <cstdio>
#include <filesystem>

#include "archive/yearlayouts.h"
#include "base/paths.h"
#include "fuzzinput.h"
#include "register/documentstamp.h"
#include "report/pdflist.h"
#include "report/signature.h"
#include "table/employeetable.h"
#include "testing/archivewriter.h"
#include "testing/certificates.h"

using namespace dosber;
using namespace dosber::testing;
using namespace dosber::fuzzing;

namespace {
// The corpus folder is made first, so a seed can go into a harness's folder that does not exist
// yet.
void seed(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir);
  put(joinpath(dir, name), bytes);
}

// Card data in the order the card layout harness reads it: one employment
// of a person with a second one in the list, months of items of several
// classes, absences. Wide gives the texts and amounts at their limits.
std::string cardseed(bool wide) {
  std::string w;
  // w has 300 characters, half of them Ő, which takes two bytes in UTF-8, so w is 450 bytes long.
  for (int i = 0; i < 300; ++i) w += i % 2 ? "Ő" : "W";
  double most = wide ? 999999999.99 : 0;
  fieldwriter f;
  // Fields must follow the order in which the card layout harness reads them; these three become
  // the year text, the company name and the tax number.
  f.text("1998").text(wide ? w : "Kalibra Bt.").text("12345678213");
  // One value per employee field, as the harness's row loop reads them: a number for integer
  // fields, an amount for floating ones, a text otherwise.
  for (const employeefield& e : employeefields) {
    std::string name = e.name;
    if (e.type == fieldtype::integer) {
      f.number(0);
    } else if (e.type == fieldtype::floating) {
      f.amount(wide ? -most : 1234.5);
    } else if (name == "azon") {
      f.text("15607231234");
    } else if (name == "bdatum" || name == "szulido") {
      f.text("1995.01.01");
    } else if (name == "jogvkod1" || name == "jogvkod2") {
      f.text("1");
    } else {
      f.text(wide ? w.substr(0, static_cast<size_t>(e.size)) : "Kovács Anna");
    }
  }
  // Each list is a count followed by name and value pairs: two staff groups, one employment type,
  // then two item names.
  f.number(2).text("1").text("M.viszony").text("2").text("Tagi jogv.");
  f.number(1).text("1").text("Főjogvisz.");
  f.number(2).text("101").text(wide ? w.substr(0, 15) : "Alapbér").text("201").text("Letiltás");
  // Two employment lines follow, each opening with 1, which is odd, so the harness takes the
  // employee's azon as the person instead of reading a text.
  f.number(2);
  f.number(1).text("19950101").text("1").text("1").text("        ");
  f.number(1).text("19980701").text("2").text("2").text("19981231");
  // These become starts[1] and starts[2], the start dates an item can pick besides the employee's
  // bdatum.
  f.text("1998.07.01").text("");
  // The harness multiplies this count by 4: 6 gives 24 items and 60 gives 240, matching the loop
  // below.
  f.number(wide ? 60 : 6);
  const char* classes[][2] = {{"1", "001"}, {"2", "010"}, {"3", "101"}, {"4", "201"}, {"5", "019"}, {"6", "013"}};
  for (int i = 0; i < (wide ? 240 : 24); ++i) {
    char evho[8];
    // evho is 98 followed by the month, 9801 to 9812, repeating every 12 items.
    std::snprintf(evho, sizeof evho, "98%02d", i % 12 + 1);
    // A leading 1 (1 % 4 is not 0) keeps the employee's azon; the start number 0 or 1 picks bdatum
    // or starts[1]; the class pair cycles through six kinds.
    f.number(1).text("1").number(i % 3 == 2 ? 1 : 0).text(evho).text(classes[i % 6][0]).text(classes[i % 6][1]);
    f.amount(wide ? (i % 2 ? most : -most) : 1000 + i);
  }
  // The absence count is read as is, not multiplied, so the loop writes the same number of
  // absences.
  f.number(wide ? 80 : 2);
  for (int i = 0; i < (wide ? 80 : 2); ++i)
    f.number(1).text("11").text("Táppénz").text("1998.03.10").text("1998.03.15");
  return f.out;
}
}  // namespace

int main(int argc, char** argv) {
  // The corpus root is the only argument; without it the program exits with 2.
  if (argc < 2) return 2;
  std::string out = argv[1];
  std::string tmp = joinpath(scratch(), "seeds");
  // Each archive harness gets one seed per year layout, named year<i>, with u.year set to that
  // index.
  for (size_t i = 0; i < years().size(); ++i) {
    const yearinfo& y = years()[i];
    reset(tmp);
    employee a, b;
    b.azon = "26001011111";
    b.nev = "Ábel Ágnes";
    b.byte8f = true;
    writeemployees(joinpath(tmp, "dt"), y, {a, b});
    writegeneralcodes(joinpath(tmp, "kod"), y, {{'A', "0012", "Központ"}, {'B', "0034", "Könyvelő"}});
    writeworkschedules(joinpath(tmp, "mrend"), y, {{'A', "Általános"}});
    writeearningcodes(joinpath(tmp, "jarkod"), y, {{"101", "Alapbér"}});
    writedeductioncodes(joinpath(tmp, "levkod"), {{"201", "Letiltás"}});
    writewageparameters(joinpath(tmp, "ber"), y, {{"Családi", true}, {"Egyéb"}});
    writecompanyparameters(tmp, "Kalibra Bt.", "12345678213");
    unpacked company;
    company.year = static_cast<int>(i);
    // dt is given both as dt.dat (tag 1) and arcdt.dat (tag 2); tag 5 is left out, so only the
    // company folder holds a schedule file.
    company.files = {{0, readfile(joinpath(tmp, "mber.par"))}, {1, readfile(joinpath(tmp, "dt"))},
                     {2, readfile(joinpath(tmp, "dt"))},       {3, readfile(joinpath(tmp, "kod"))},
                     {4, readfile(joinpath(tmp, "mrend"))},    {6, readfile(joinpath(tmp, "jarkod"))},
                     {7, readfile(joinpath(tmp, "levkod"))},   {8, readfile(joinpath(tmp, "ber"))}};
    seed(joinpath(out, "companyload"), "year" + std::to_string(i), pack(company));

    writeabsences(joinpath(tmp, "kinap"), y, {{a.azon, "11", "19950301", "19950315"}});
    writewages(joinpath(tmp, "karton"), y,
               {wagerecord(y, a.azon, "9501")
                    .item(1, 21)
                    .item(13, 1000)
                    .allowance(1, 50)
                    .freeentry(0, "805", 10)
                    .freeentry(1, "909", 5)});
    unpacked card;
    card.year = static_cast<int>(i);
    // The karton file doubles as kikarton.dat (tag 2), and the wage parameters go under tag 3.
    card.files = {{0, readfile(joinpath(tmp, "kinap"))},
                  {1, readfile(joinpath(tmp, "karton"))},
                  {2, readfile(joinpath(tmp, "karton"))},
                  {3, readfile(joinpath(tmp, "ber"))}};
    seed(joinpath(out, "cardload"), "year" + std::to_string(i), pack(card));

    unpacked person;
    person.year = static_cast<int>(i);
    // arcdt.dat (tag 2) is left out here; karton again doubles as kikarton.dat.
    person.files = {{0, readfile(joinpath(tmp, "mber.par"))}, {1, readfile(joinpath(tmp, "dt"))},
                    {3, readfile(joinpath(tmp, "kod"))},      {4, readfile(joinpath(tmp, "kinap"))},
                    {5, readfile(joinpath(tmp, "karton"))},   {6, readfile(joinpath(tmp, "karton"))}};
    seed(joinpath(out, "personsummary"), "year" + std::to_string(i), pack(person));
  }
  seed(joinpath(out, "cardlayout"), "plain", cardseed(false));
  seed(joinpath(out, "cardlayout"), "wide", cardseed(true));

  // An archive of three year folders, a company each, Kiss Anna in two.
  unpacked tree;
  // searchyear(6, slot) gives the layout index of each of the three year folders.
  tree.year = 6;
  for (int slot = 0; slot < 3; ++slot) {
    const yearinfo& y = years()[searchyear(tree.year, slot)];
    reset(tmp);
    employee a, b;
    b.azon = "26001011111";
    b.nev = slot == 1 ? "Kovács Béla" : "Kiss Anna";
    writeemployees(joinpath(tmp, "dt"), y, {a, b});
    writecompanyparameters(tmp, "Kalibra Bt.", "12345678213");
    // 9 * slot + 3 * slot is 12 * slot, so the slots start at tags 0, 12 and 24, with dt at +1 and
    // its archive copy at +2.
    int company = 9 * slot + 3 * slot;
    tree.files[company] = readfile(joinpath(tmp, "mber.par"));
    tree.files[company + 1] = readfile(joinpath(tmp, "dt"));
    // The archive copy is added only for layouts with readsarchive set.
    if (y.readsarchive) tree.files[company + 2] = readfile(joinpath(tmp, "dt"));
  }
  // Tag 36 carries three lines: a name line followed by two empty ones here, and an empty line, a
  // date and an azon in the born seed.
  tree.files[36] = "kiss\n\n";
  seed(joinpath(out, "search"), "name", pack(tree));
  tree.files[36] = "\n1956.07.23\n15607231234";
  seed(joinpath(out, "search"), "born", pack(tree));

  // tmp still holds the mber.par of the last slot, so this seed must be written before tmp is
  // reset for the certificate.
  seed(joinpath(out, "companyparameters"), "plain", readfile(joinpath(tmp, "mber.par")));
  // Lines end in CR, LF and CRLF in turn.
  seed(joinpath(out, "companyparameters"), "short", "1\r2\n3\r\n4");
  seed(joinpath(out, "settings"), "plain", "[exepar]\nbér könyvtár=d:\\arch\nfelhasználói pdf=0\n[más]\nx=y\n");
  seed(joinpath(out, "settings"), "crlf", "; megjegyzés\r\n[EXEPAR]\r\nfelhasználói pdf=1\r\n");
  {
    tpdflist stamped;
    // The serial has 11 characters with '/' at index 4 and the head has 64, the shape the
    // documentstamp harness checks.
    stamped.writeat("Iktatószám: 2026/000123", "", 0, false, 100);
    stamped.info.keywords = stampkeywords({"2026/000123", std::string(64, 'a')});
    seed(joinpath(out, "documentstamp"), "pdf", stamped.render());
  }
  // A bare dictionary whose keywords are a literal string with octal escapes, not a rendered PDF.
  seed(joinpath(out, "documentstamp"), "literal",
       "<< /Keywords (Iktat\\363sz\\341m: 2026/000001; L\\341nc: " + std::string(64, '0') + ") >>");
  {
    // A certificate of the tests' own, and a document it signed.
    reset(tmp);
    std::string p12 = joinpath(tmp, "cert.p12");
    // The same file seeds the certificate harness and, loaded with the same password, signs the
    // signedpdf seed.
    writetestcertificate(p12, testcertificate::valid, "titok");
    seed(joinpath(out, "certificate"), "p12", readfile(p12));
    tpdflist page;
    page.writeat("Aláírt dokumentum", "", 0, false, 100);
    seed(joinpath(out, "signedpdf"), "signed",
         signpdf(page.render(), signingkey::load(p12, "titok"),
                 {"Kiadott dokumentum, iktatószám 2026/000123", "Szeged", 0}));
  }
  // tmp is cleared, then the whole scratch folder is removed.
  reset(tmp);
  std::filesystem::remove_all(scratch());
  std::printf("seeds written to %s\n", out.c_str());
  return 0;
}
