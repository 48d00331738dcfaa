// Writes the sample archive: fourteen years, a few companies each, with
// Hungarian names, several employments of one person, archived employments
// from 1999, auxiliary files in the company folder or only in the year
// folder, and some upper-case file names.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/yearlayouts.h"
#include "base/paths.h"
#include "testing/archivewriter.h"
#include "testing/firm.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// Twenty-five entries; personof picks from them with "% 25", so adding or removing a name means
// changing those moduli too.
const char* surnames[] = {"Kovács", "Szabó",  "Tóth",  "Nagy",    "Horváth", "Varga",   "Kiss",     "Molnár", "Németh",
                          "Farkas", "Balogh", "Papp",  "Takács",  "Juhász",  "Lakatos", "Mészáros", "Oláh",   "Simon",
                          "Rácz",   "Fekete", "Szűcs", "Ábrahám", "Öveges",  "Ürögi",   "Szekovics"};
// Sixteen entries, matched by the "% 16" in personof.
const char* givennames[] = {"Anna",   "Ágnes", "Éva",   "Zsuzsanna", "Erzsébet", "Ildikó", "Gábor", "László",
                            "István", "Ödön",  "Győző", "Árpád",     "Tünde",    "Ernő",   "Júlia", "Lőrinc"};
// Eight entries, matched by the "% 8" in personof.
const char* places[] = {"Budapest", "Győr", "Pécs", "Debrecen", "Szeged", "Miskolc", "Kecskemét", "Székesfehérvár"};

struct company {
  const char* folder;
  const char* name;
  const char* taxnumber;
  int people;
  bool ownauxfiles;  // mrend, jarkod, levkod in the company folder
  bool uppercase;    // upper-case file names
};

// The order matters: main numbers the companies from 0 in this order, and that number feeds
// personof, so reordering changes every generated person. The third company has a tax number made
// only of spaces.
const company companies[] = {
    {"kalibra", "Kalibra Kereskedelmi Bt.", "12345678213", 24, true, false},
    {"Epito", "Építő és Szerelő Kft.", "87654321142", 16, false, true},
    {"arpad", "Árpád Mezőgazdasági Szövetkezet", "   ", 10, true, false},
};

// Zero-pads to at least two digits, e.g. 7 gives "07", while 123 stays "123".
std::string twodigits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Each byte goes through unsigned char before toupper, so the bytes of accented UTF-8 letters
// never reach toupper as negative values.
std::string fileof(const company& c, const char* name) {
  if (!c.uppercase) return name;
  std::string up = name;
  for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return up;
}

// Year-wide files: the work schedules and pay codes of companies that have
// none of their own, and the wage parameters.
void writeyearfiles(const yearinfo& year, const std::string& yearfolder) {
  // These files sit in the year folder and serve every company that has no file of its own.
  writeworkschedules(joinpath(yearfolder, schedulefilename(year)), year,
                     {{'A', "Általános"}, {'B', "Két műszak"}, {'C', "Három műsz."}});
  writeearningcodes(joinpath(yearfolder, "jarkod.dat"), year,
                    {{"101", "Alapbér"}, {"102", "Túlóra"}, {"110", "Prémium"}, {"120", "Jutalom"}});
  writedeductioncodes(joinpath(yearfolder, "levkod.dat"), {{"201", "Letiltás"}, {"210", "Szakszervezet"}});
  std::vector<allowance> allowances = {
      {"Családi", true}, {"Adójóváír.", false}, {"Nyugdíjas", false}, {"Fogyatékos", true}, {"Egyéb kedv.", false}};
  writewageparameters(joinpath(yearfolder, wageparameterfilename(year)), year, allowances);
}

// The company's parameters and codes, and its own auxiliary files where it has them.
void writecompanyfiles(const yearinfo& year, const company& c, const std::string& folder) {
  writecompanyparameters(folder, c.name, c.taxnumber);
  // The 'A' codes 0012-0014 and 'B' codes 0034-0037 are exactly the values personof gives for
  // orgunit ("00" + 12 + p%3) and job ("00" + 34 + p%4); for example, p=5 gets "0014" and "0035".
  writegeneralcodes(joinpath(folder, fileof(c, "kod.dat")), year,
                    {{'A', "0012", "Központ"},
                     {'A', "0013", "Üzem"},
                     {'A', "0014", "Értékesítés"},
                     {'B', "0034", "Könyvelő"},
                     {'B', "0035", "Gépkezelő"},
                     {'B', "0036", "Bérszámfejtő"},
                     {'B', "0037", "Raktáros"}});
  if (c.ownauxfiles) {
    writeworkschedules(joinpath(folder, fileof(c, schedulefilename(year).c_str())), year,
                       {{'A', "Egy műszak"}, {'B', "Két műszak"}, {'D', "Rész.mun."}});
    writeearningcodes(joinpath(folder, fileof(c, "jarkod.dat")), year,
                      {{"101", "Havi alapbér"}, {"105", "Műszakpótlék"}, {"130", "Étkezési hj."}});
  }
}

// Person p of the company numbered ci (from 0).
employee personof(const yearinfo& year, int ci, int p) {
  // yeartext holds four digits, since main takes yeartext+2 for the two-digit folder name.
  int fullyear = std::stoi(year.yeartext);
  employee e;
  // For example, ci=1 and p=3 give (21+5)%25 = 1, "Szabó", and given name (9+1)%16 = 10, "Győző".
  int who = (p * 7 + ci * 5) % 25;
  e.nev = std::string(surnames[who]) + " " + givennames[(p * 3 + ci) % 16];
  int by = 40 + (p * 13 + ci) % 45, bm = 1 + p % 12, bd = 1 + (p * 5) % 28;
  char sex = p % 2 ? '2' : '1';
  // Sex digit, birth yymmdd, 10+p, then ci*10+p%10. For ci=0 and p=0 this is
  // "1"+"40"+"01"+"01"+"10"+"00" = "14001011000".
  e.azon = std::string(1, sex) + twodigits(by) + twodigits(bm) + twodigits(bd) + twodigits(10 + p) +
           twodigits(ci * 10 + p % 10);
  // The identifier is held at exactly 11 characters, padding with '0' or cutting if a part ran
  // long.
  e.azon.resize(11, '0');
  e.birthdate = "19" + twodigits(by) + twodigits(bm) + twodigits(bd);
  e.birthplace = places[(p + ci) % 8];
  e.mothername = std::string(surnames[(who + 3) % 25]) + " " + givennames[(p + 5) % 16];
  if (p % 2) e.maidenname = std::string(surnames[(who + 1) % 25]) + " " + givennames[(p * 3 + ci) % 16];
  e.orgunit = "00" + std::to_string(12 + p % 3);
  e.job = "00" + std::to_string(34 + p % 4);
  e.staffgroup = static_cast<char>('1' + p % 3);
  // Every fifth person (p%5==4) gets '3'; the rest alternate between '1' and '2'.
  e.employmenttype = static_cast<char>('1' + (p % 5 == 4 ? 2 : p % 2));
  e.status = p % 4 == 3 ? "41" : "20";
  e.wageform = static_cast<char>('1' + p % 5);
  // For example, in 1995 with p=2 this is 15*2500 + 3500 = 41000.
  e.monthlywage = (fullyear - 1980) * 2500.0 + p * 1750;
  e.hourlywage = p % 5 == 2 ? (fullyear - 1980) * 14.25 + p : 0;
  e.dailyhours = p % 6 == 5 ? 4 : 8;
  // This gives 174 hours for 8-hour days and 87 for 4-hour days.
  e.monthlyhours = e.dailyhours * 21.75;
  e.schedule = "ABD"[p % 3];
  // Layouts with an 8-wide field get "3611" plus p plus "00"; others get a 4-digit code, 3600+p.
  e.feor = year.dt->feor.width == 8 ? "3611" + twodigits(p) + "00" : std::to_string(3600 + p);
  // The entry date goes back p%9 years, e.g. 1995 with p=10 gives "19941101".
  e.entry = std::to_string(fullyear - p % 9) + twodigits(1 + p % 12) + "01";
  // Leavers exit on the 30th of a month from June to November, and all of these months have a
  // 30th. Others get eight spaces, a blank date.
  e.exit = p % 5 == 1 ? std::string(year.yeartext) + twodigits(6 + p % 6) + "30" : "        ";
  // Set only where the year's layout has the field.
  if (year.dt->mnypkezd.exists() && p % 3 == 0) e.mnypstart = "19980101";
  e.byte8f = (p % 4 == 1);
  if (year.dt->eho.exists())
    for (int m = 0; m < 12; ++m) e.eho[m] = p % 3 == 1 ? 0 : 1450 + 50 * m + p;
  return e;
}

// The employments of the company's people: current ones, and from 1999 some
// archived ones.
void employmentsof(const yearinfo& year, const company& c, int ci, std::vector<employee>& current,
                   std::vector<employee>& archived) {
  for (int p = 0; p < c.people; ++p) {
    employee e = personof(year, ci, p);
    // Only in years that read the archive do persons 6, 13 and 20 go to the archived list.
    bool toarchive = year.readsarchive && p % 7 == 6;
    (toarchive ? archived : current).push_back(e);
    // A second employment of the same person in the year.
    if (p % 6 == 0) {
      // Persons 0, 6, 12 and 18 get a second, half-wage employment from July 1.
      employee again = e;
      again.entry = std::string(year.yeartext) + "0701";
      again.staffgroup = '2';
      again.employmenttype = '2';
      again.monthlywage = e.monthlywage / 2;
      current.push_back(again);
      // e was already copied into a vector, so the new exit date reaches the stored copy only
      // through the next line, which writes it to the element just before `again`.
      e.exit = std::string(year.yeartext) + "0630";
      current[current.size() - 2].exit = e.exit;
    }
  }
}

// Wage card files: months 1-9 in karton.dat, 10-12 in kikarton.dat, and a
// correction of March in kikarton.dat that adds to the same rows.
void writecardfiles(const yearinfo& year, const company& c, const std::string& folder,
                    const std::vector<employee>& all) {
  std::vector<wagerecord> karton, kikarton;
  std::vector<absence> absences;
  // k numbers the employments from 1 across current and then archived, in the order main builds
  // `all`; monthwages and the choices below depend on it.
  int k = 0;
  for (const employee& e : all) {
    ++k;
    std::string yy(year.yeartext + 2);
    // Recognises the July employment added in employmentsof by its staff group and its "0701"
    // month and day.
    bool second = e.staffgroup == '2' && e.entry.substr(4) == "0701";
    // Any exit dated in this year ends the cards at June, whatever the exit month.
    int firstmonth = second ? 7 : 1, lastmonth = (!second && e.exit.substr(0, 4) == year.yeartext) ? 6 : 12;
    for (int m = firstmonth; m <= lastmonth; ++m) {
      (m <= 9 ? karton : kikarton).push_back(monthwages(year, e, m, k));
    }
    // Every fourth employment whose months include March gets a correction; July employments never
    // do.
    if (firstmonth <= 3 && 3 <= lastmonth && k % 4 == 0) {
      wagerecord fix(year, e.azon, yy + "03", e.staffgroup, e.entry, e.employmenttype);
      fix.item(13, 2000).item(1, 1);
      kikarton.push_back(fix);
    }
    if (k % 3 == 1) {
      // Layouts with a one-character absence code get "5" and "9", others "11" and "09".
      bool onechar = year.kinap.kod.width == 1;
      absences.push_back(
          {e.azon, onechar ? "5" : "11", std::string(year.yeartext) + "0210", std::string(year.yeartext) + "0216"});
      // Odd k here means k%6 == 1, i.e. employments 1, 7, 13 and so on, which get an August
      // absence as well.
      if (k % 2)
        absences.push_back(
            {e.azon, onechar ? "9" : "09", std::string(year.yeartext) + "0801", std::string(year.yeartext) + "0814"});
    }
  }
  writewages(joinpath(folder, fileof(c, "karton.dat")), year, karton);
  writewages(joinpath(folder, fileof(c, "kikarton.dat")), year, kikarton);
  writeabsences(joinpath(folder, fileof(c, "kinap.dat")), year, absences);
}

// dt.dat with an empty slot of the DOS program in its middle; arcdt.dat.
void writemasterfiles(const yearinfo& year, const company& c, const std::string& folder,
                      const std::vector<employee>& current, const std::vector<employee>& archived) {
  employee empty;
  record blank = employeerecord(year, empty);
  // Byte 4 of a record built from a default employee is zeroed.
  blank.data()[4] = 0;
  std::vector<record> records;
  // The extra slot is for the blank record.
  records.reserve(current.size() + 1);
  for (const auto& e : current) records.push_back(employeerecord(year, e));
  // With 29 current employments the blank goes to index 14.
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2), blank);
  writelist(joinpath(folder, fileof(c, "dt.dat")), year.dtsize, records);
  // arcdt.dat exists only for years that read the archive and have archived employments.
  if (!archived.empty()) writeemployees(joinpath(folder, fileof(c, "arcdt.dat")), year, archived);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    // A missing output folder ends the program with status 2, and nothing is written.
    return 2;
  }
  std::string root = argv[1];
  for (const yearinfo& year : years()) {
    // The year folder is "ber" plus the two-digit year, e.g. 1999 gives "ber99".
    std::string yearfolder = joinpath(root, "ber" + std::string(year.yeartext + 2));
    writeyearfiles(year, yearfolder);
    int ci = 0;
    for (const company& c : companies) {
      std::string folder = joinpath(yearfolder, c.folder);
      writecompanyfiles(year, c, folder);
      std::vector<employee> current, archived;
      employmentsof(year, c, ci, current, archived);
      std::vector<employee> all = current;
      // Archived employments come after current ones, which fixes the k numbering in
      // writecardfiles.
      all.insert(all.end(), archived.begin(), archived.end());
      writecardfiles(year, c, folder, all);
      writemasterfiles(year, c, folder, current, archived);
      // ci stays equal to the company's index in companies.
      ++ci;
    }
  }
  std::printf("sample archive written to %s\n", root.c_str());
  return 0;
}
