/*
 * Holds built-in code tables with one label column per span of years, and copies one column into a
 * namevaluelist for the year being loaded. Each yearinfo names in its consts the column for
 * absences, staff groups, employment types, employment statuses and tax labels; a null label means
 * the code has no entry in that column and is left out. The absence, staff group, employment type
 * and status lists are emptied and refilled, while tax labels are added to the item names without
 * clearing them. The wage form list does not depend on the year.
 */
#include "archive/codetables.h"

#include <string>

#include "archive/cp852.h"

namespace dosber {
namespace {

// A null label pointer written short so the tables read as columns; each loader tests for it and
// skips the code in that column.
constexpr const char* _ = nullptr;  // no entry in that year

// A code and its label in each column of the table.
template <class Column>
struct coderow {
  // Kept as text, so "1" and "01" are distinct absence codes.
  const char* code;
  // A row with fewer labels than columns leaves the rest null, which reads as no entry.
  const char* label[static_cast<int>(Column::count)];
};
struct taxrow {
  // An int, turned into decimal text only when registered, e.g. 815 gives "815".
  int code;
  const char* label[static_cast<int>(taxlabelcolumn::count)];
};

//  code   1992-93       1994          1995-96       1997          1998          1999-2002     2003-05
constexpr coderow<absencecolumn> absences[] = {
    {"1", {"Fnsz ápol", "Fiz.n.szab", _, _, _, _, _}},
    {"2", {"Fnsz épit", "Üzemszünet", _, _, _, _, _}},
    {"3", {"Fnsz egyéb", "Igaz.-lan", _, _, _, _, _}},
    {"4", {"Sorkatona", "Sorkatona", _, _, _, _, _}},
    {"5", {"Táppénz", "Táppénz", _, _, _, _, _}},
    {"6", {"GYED", "GYED", _, _, _, _, _}},
    {"7", {"GYES", "GYES", _, _, _, _, _}},
    {"8", {"Igazolt nf", "Igazolt nf", _, _, _, _, _}},
    {"9", {"Betegszab.", "Betegszab.", _, _, _, _, _}},
    {"01", {_, _, _, "TB.min100%", "TB.min100%", _, _}},
    {"02", {_, _, "Üzemszünet", "TB.min.0%", "TB.min.0%", _, _}},
    {"03", {_, _, _, "Uj GYES", "Uj GYES", "GYES+dolg.", "GYES+dolg."}},
    {"04", {_, _, _, "Fiz.n.gyáp", "Fiz.n.gyáp", _, _}},
    {"05", {_, _, _, "Arch.mvisz", "Arch.mvisz", _, _}},
    {"06", {_, _, _, "Álkiv eü-s", "Álkiv eü-s", _, _}},
    {"07", {_, _, _, "Máshol eü.", "Máshol eü.", _, _}},
    {"08", {_, _, _, _, _, _, "Apa m.kedv"}},
    {"09", {_, _, "Betegszab.", "Betegszab.", "Betegszab.", "Betegszab.", "Betegszab."}},
    {"11", {_, _, "Táppénz", "Táppénz", "Táppénz", "Tápp.beteg", "Tápp.beteg"}},
    {"12", {_, _, "Ü.b. tpénz", "Ü.b. tpénz", "Ü.b. tpénz", "Ü.b. tpénz", "Ü.b. tpénz"}},
    {"13", {_, _, _, _, "Gy.áp.tp.", _, _}},
    {"14", {_, _, _, _, _, "Gy.áp.tp.", "Gy.áp.tp."}},
    {"21", {_, _, "Terh-gy.tp", "Terh-gy.tp", "Terh-gy.tp", "Terh-gy.tp", "Terh-gy.tp"}},
    {"22", {_, _, "GYED", "GYED", "GYED", "GYED", "GYED"}},
    {"23", {_, _, "GYES", "GYES", "GYES", "GYES", "GYES"}},
    {"31", {_, _, "Katona", "Katona", "Katona", "Katona", "Katona"}},
    {"41", {_, _, "Örizetben", "Örizetben", "Örizetben", "Örizetben", "Örizetben"}},
    {"42", {_, _, "Szab.veszt", "Szab.veszt", "Szab.veszt", "Szab.veszt", "Szab.veszt"}},
    {"46", {_, _, _, _, _, "Egy.nemdíj", "Egy.nemdíj"}},
    {"69", {_, _, _, _, _, "Fiz.n.gyáp", "Fiz.n.gyáp"}},
    {"71", {_, _, "Fiz.n.szab", "Fiz.n.szab", "Fiz.n.szab", "Fiz.n.szab", "Fiz.n.szab"}},
    {"72", {_, _, "Igazolt nf", "Igazolt nf", "Igazolt nf", "Igazolt nf", "Igazolt nf"}},
    {"73", {_, _, "Igaz.-lan", "Igaz.-lan", "Igaz.-lan", "Igaz.-lan", "Igaz.-lan"}},
};

//  code   1992-93       1994-95       1996          1997          1998          1999-2002     2003-05
constexpr coderow<staffgroupcolumn> staffgroups[] = {
    {"1", {"Fizikai", "Szellemi", "Szellemi", "Mv.szel-mi", "M.viszony", "M.viszony", "M.viszony"}},
    {"2", {"III. sztan", "Fizikai", "Fizikai", "Mv.fizikai", "Tagi jogv.", "Tagi jogv.", "Tagi jogv."}},
    {"3", {"Műszaki", "Tbér.sztan", "Tbér.sztan", "Szakm.tan.", "Egyéniváll", "Egyéniváll", "Egyéniváll"}},
    {"4", {"Igazgatási", "Öszt.sztan", "Öszt.sztan", "Tag,scstag", "Egy.nemön.", "Egy.nemön.", "Egy.nemön."}},
    {"5", {"Eü-kult", "Tag", "Tag", "Tag/másod", "Egy.önálló", "Önálló tev", "Önálló tev"}},
    {"6", {"Számviteli", "Kieg.tag", "Kieg.tag", "Áll.kivüli", "Állkiv mv.", "Állkiv mv.", "Állkiv mv."}},
    {"7", {"Szkmt.I-II", "Másod jogv", "Állkiv+fmv", "Ákiv/másod", "Külszolgmv", "Külszolgmv", "Külszolgmv"}},
    {"8", {"Állk.+főmv", "Áll.kívüli", "Állkiv-fmv", "nemTBkülf.", _, _, "Evás tag"}},
    {"9", {"Áll.kívüli", "Jár.mentes", "TB mentes", _, _, _, "Evás váll."}},
};

//  code   1992          1993          1994-95       1996          1997          1998          1999-2002     2003-05
constexpr coderow<employmenttypecolumn> employmenttypes[] = {
    {"1", {"Telj.mi.", "Telj.mi.", "Telj.mi.", "Telj.mi.", "Telj.mi.", "Föjogvisz.", "Főjogvisz.", "Főjogvisz."}},
    {"2", {"Rész.mi.", "Rész.mi.", "Rész.mi.", "Rész.mi.", "Rész.mi.", "Másodjogv.", "Másodjogv.", "Másh.36ómv"}},
    {"3", {"Nyugdíjas", "Nyugdíjas", "Nyugdíjas", "Nyugdíjas", "Nyugdíjas", "Nyugdíjas", "Nyugdíjas", "Nyugdíjas"}},
    {"4", {"Szün.diák", "Szün.diák", "Szün.diák", "Szün.diák", "Szün.diák", "Nem bizt.", "Nem biz-tt", "Nem biz-tt"}},
    {"5", {"Társv.tag", "Tag+mvj", "Mv.jellegü", "Tart.külf.", "Tart.külf.", _, _, "Másh.főáll"}},
    {"6", {"Kieg.tev.", "Kieg.tev.", _, _, "Seg.cstag.", _, _, _}},
    {"7", {"Nyugd.+nyj", "Nyugd.+nyj", _, _, "Öszt.dijas", _, _, _}},
    {"8", {_, "Külföldi", _, _, "Egyéb", _, _, _}},
    {"9", {_, "Tag-mvj", "Egyéb", "Egyéb", "Egyéb/nyug", _, _, _}},
};

//  code   1998               1999               2000-02            2003               2004               2005
constexpr coderow<employmentstatuscolumn> employmentstatuses[] = {
    // clang-format off
    {"115", {"Szöv.tag mvisz.", "Szöv.tag mvisz.", "Szöv.tag mvisz.", "Szöv.tag mvisz.", "Szöv.tag mvisz.", "Szöv.tag mvisz."}},
    {"120", {"Munkaviszony", "Munkaviszony", "Munkaviszony", "Munkaviszony", "Munkaviszony", "Munkaviszony"}},
    {"147", {"Bedolgozó", "Bedolgozó", "Bedolgozó", "Bedolgozó", "Bedolgozó", "Bedolgozó"}},
    {"171", {"Közalkalmazott", "Közalkalmazott", "Közalkalmazott", "Közalkalmazott", "Közalkalmazott", "Közalkalmazott"}},
    {"172", {"Köztisztviselö", "Köztisztviselö", "Köztisztviselö", "Köztisztviselö", "Köztisztviselö", "Köztisztviselö"}},
    {"173", {"Bírósági szolg.", "Bíróság,ügyészs", "Bíróság,ügyészs", "Bíróság,ügyészs", "Bíróság,ügyészs", "Bíróság,ügyészs"}},
    {"174", {"Ügyészs.szolg.", _, _, _, _, _}},
    {"190", {"Hivatásos szolg", "Hivatásos szolg", "Hivatásos szolg", "Hivatásos szolg", "Hivatásos szolg", "Hivatásos szolg"}},
    {"191", {"Egyházi személy", "Egyházi személy", "Egyházi személy", "Egyházi személy", "Egyházi személy", "Egyházi személy"}},
    {"200", {_, "Tag egyéb", "Tag egyéb", "Tag egyéb", "Tag egyéb", "Tag egyéb"}},
    {"227", {"KKT tagja", _, _, _, _, _}},
    {"228", {"BT tagja", _, _, _, _, _}},
    {"229", {"Közh.társ tagja", _, _, _, _, _}},
    {"230", {_, "Tag szem.közr.", "Tag szem.közr.", "Tag szem.közr.", "Tag szem.közr.", "Tag szem.közr."}},
    {"231", {"KFT tagja", _, _, _, _, _}},
    {"232", {"Szab.ügyv.társ.", _, _, _, _, _}},
    {"233", {"GMK tagja", _, _, _, _, _}},
    {"234", {_, _, _, _, "Tag társ.v.mell", "Tag társ.v.mell"}},
    {"235", {_, _, _, _, "Tag mv.mellett", "Tag mv.mellett"}},
    {"237", {_, _, _, _, "Tag tanulás mel", "Tag tanulás mel"}},
    {"239", {_, _, _, _, "Tag egyváll mel", "Tag egyváll mel"}},
    {"254", {"Ügyv.ir.tagja", _, _, _, _, _}},
    {"255", {"Szab.ügy.iroda", _, _, _, _, _}},
    {"256", {"Gjmü vezkép.tag", _, _, _, _, _}},
    {"257", {"Okt mk.tagja", _, _, _, _, _}},
    {"300", {"Egyéni vállalk.", "Egyéni vállalk.", "Egyéni vállalk.", "Egyéni vállalk.", "Egyéni vállalk.", "Egyéni vállalk."}},
    {"336", {_, _, _, _, "Egyváll tan.mel", "Egyváll tan.mel"}},
    {"338", {_, _, _, _, "Egyváll társv.m", "Egyváll társv.m"}},
    {"400", {_, "Egyéb nemönálló", "Egyéb nemönálló", "Egyéb nemönálló", "Egyéb nemönálló", "Egyéb nemönálló"}},
    {"418", {_, _, _, _, _, "Ösztöndíjas"}},
    {"423", {"Segítö cstag.", _, _, _, _, _}},
    {"424", {_, "Segítö cstag.", "Segítö cstag.", "Segítö cstag.", "Segítö cstag.", "Segítö cstag."}},
    {"446", {"Tanuló szerz.-s", "Tanuló szerz.-s", "Tanuló szerz.-s", "Tanuló szerz.-s", "Tanuló szerz.-s", "Tanuló szerz.-s"}},
    {"476", {"Tiszteletdíjas", "Tiszteletdíjas", "Tiszteletdíjas", "Tiszteletdíjas", "Tiszteletdíjas", "Tiszteletdíjas"}},
    {"477", {"Társ.megb.polgm", _, _, _, _, _}},
    {"516", {"Szöv.tag váll.j", "Szöv.tag váll.j", "Szöv.tag váll.j", "Szöv.tag váll.j", "Szöv.tag váll.j", "Szöv.tag váll.j"}},
    {"541", {"Megbízási jogv.", "Megbízási jogv.", "Megbízási jogv.", "Megbízási jogv.", "Megbízási jogv.", "Megbízási jogv."}},
    {"557", {"Váll.jel.jogv.", _, _, _, _, _}},
    {"565", {_, "Szerzői jogv.", "Szerzői jogv.", "Szerzői jogv.", "Szerzői jogv.", "Szerzői jogv."}},
    {"566", {"Szerzöi jogv.", _, _, _, _, _}},
    {"575", {_, "Váll.jel.jogv.", "Váll.jel.jogv.", "Váll.jel.jogv.", "Váll.jel.jogv.", "Váll.jel.jogv."}},
    {"620", {"Alkalm.mv,diák", "Szünidős diák", "Munkaviszony", "Munkaviszony", "Munkaviszony", "Munkaviszony"}},
    {"645", {"Bérezett szmtan", "Bérezett szmtan", "Bér.szmtan,diák", "Bér.szmtan,diák", "Bér.szmtan,diák", "Bér.szmtan,diák"}},
    {"647", {"Alkalmi bedolg.", _, _, _, _, _}},
    {"720", {"Tartós külszolg", "Tartós külszolg", "Tartós külszolg", "Tartós külszolg", "Tartós külszolg", "Tartós külszolg"}},
    {"830", {_, _, _, "Tag szem.közr.", "Tag szem.közr.", "Tag szem.közr."}},
    {"900", {_, _, _, "Egyéni vállalk.", "Egyéni vállalk.", "Egyéni vállalk."}},
    // clang-format on
};

// The 815 label of 1998-2003 holds a no-break space; the 809 label of 1996 a
// right double quotation mark where 1997 has "ö".
//   code  1992-94       1995          1996               1997             1998               1999-2003          2004-05
constexpr taxrow taxlabels[] = {
    {800, {"Szja+", "Szja+", "Szja+", "Szja+", "Bér SZJA+", "Bér SZJA+", "Bér SZJA+"}},
    {801, {"Nyjár+", "Nyjár+", "Nyjár+", "Nyjár+", "TB-s nyjár+", "TB-s nyjár+", "TB-s nyjár+"}},
    {802, {_, _, _, _, "Áthidaló előleg", "Áthidaló előleg", "Áthidaló előleg"}},
    {803, {_, _, _, _, "Nem bér SZJA+", "Nem bér SZJA+", "Nem bér SZJA+"}},
    {804, {_, "Szja%-os+", "Szja%-os+", "Szja%-os+", "Egyéb SZJA+", "Egyéb SZJA+", "Egyéb SZJA+"}},
    {805, {"Szdij+", "Szdij+", "Szdij+", "Szdij+", "Szdij+", "Szdij+", "Szdij+"}},
    {806, {"Forr.adó+", "Forr.adó+", "Forr.adó+", "Forr.adó+", "Forr.adó+", "Forr.adó+", "Forr.adó+"}},
    {807, {"Mváll.jár+", "Mváll.jár+", "Mváll.jár+", "Mváll.jár+", "Mváll.jár+", "Mváll.jár+", "Mváll.jár+"}},
    {808, {"Egbiztjár+", "Egbiztjár+", "Egbiztjár+", "Egbiztjár+", "Egbiztjár+", "Egbiztjár+", "Egbiztjár+"}},
    {809, {_, _, "Ny.ptár j\u201Dved", "Ny.ptár jöved", "Önk.nyp.tám", "Önk.nyp.tám", "Önk.nyp.tám"}},
    {810, {_, _, _, _, "Önk.nyp.tagdíj", "Önk.nyp.tagdíj", "Önk.nyp.tagdíj"}},
    {811, {_, _, _, _, "Mag.nyptár tám", "Mag.nyptár tám", "Mag.nyptár tám"}},
    {812, {_, _, _, _, "Mag.nyp.tagdij+", "Mag.nyp.tagdij+", "Mag.nyp.tagdij+"}},
    {813, {_, _, _, _, "Mag.nyp.kieg+", "Mag.nyp.kieg+", "Mag.nyp.kieg+"}},
    {814, {_, _, _, _, "TBJ-s ö.nyp.tám", "TBJ-s ö.nyp.tám", "TBJ-s ö.nyp.tám"}},
    {815, {_, _, _, _, "Nyj\u00A0r+egj.alap", "Nyj\u00A0r+egj.alap", "Eg+8.5% nyjalap"}},
    {816, {_, _, _, _, "7%-os nyj.alap", "8%-os nyj.alap", "8.5% nyj.alap"}},
    {817, {_, _, _, _, "Eg.jár alap", "Eg.jár alap", "Eg.jár alap"}},
    {818, {_, _, _, _, "TB+nyj+egj alap", "Min.TB kieg.", "Min.TB kieg."}},
    {819, {_, _, _, _, "1+6% ny+mp.alap", "2+6% ny+mp.alap", "0.5+8% nyjalap"}},
    {820, {_, _, _, _, _, "Eg+2+6% ny.alap", "Eg+0.5+8% alap"}},
    {822, {_, _, _, _, _, _, "Önk.egp.tagdij+"}},
    {900, {"Szja-", "Szja-", "Szja-", "Szja-", "Bér SZJA-", "Bér SZJA-", "Bér SZJA-"}},
    {901, {"Nyjár-", "Nyjár-", "Nyjár-", "Nyjár-", "TB-s nyjár-", "TB-s nyjár-", "TB-s nyjár-"}},
    {903, {_, _, _, _, "Nem bér SZJA-", "Nem bér SZJA-", "Nem bér SZJA-"}},
    {904, {_, "Szja%-os-", "Szja%-os-", "Szja%-os-", "Egyéb SZJA-", "Egyéb SZJA-", "Egyéb SZJA-"}},
    {905, {"Szdij-", "Szdij-", "Szdij-", "Szdij-", "Szdij-", "Szdij-", "Szdij-"}},
    {906, {"Forr.adó-", "Forr.adó-", "Forr.adó-", "Forr.adó-", "Forr.adó-", "Forr.adó-", "Forr.adó-"}},
    {907, {"Mváll.jár-", "Mváll.jár-", "Mváll.jár-", "Mváll.jár-", "Mváll.jár-", "Mváll.jár-", "Mváll.jár-"}},
    {908, {"Egbiztjár-", "Egbiztjár-", "Egbiztjár-", "Egbiztjár-", "Egbiztjár-", "Egbiztjár-", "Egbiztjár-"}},
    {909, {_, _, "Ny.ptár levon", "Ny.ptár levon", _, _, _}},
    {910, {_, _, _, _, "Önk.nyp.tagdij-", "Önk.nyp.tagdij-", "Önk.nyp.tagdij-"}},
    {912, {_, _, _, _, "Mag.nyp.tagdij-", "Mag.nyp.tagdij-", "Mag.nyp.tagdij-"}},
    {913, {_, _, _, _, "Mag.nyp.kieg-", "Mag.nyp.kieg-", "Mag.nyp.kieg-"}},
};

// Clears the list, then adds each code with its label in column c, in table order. With column 0
// of the absence table only "1" to "9" carry labels, so the list gets those nine entries.
template <class Column, size_t N>
void loadtable(const coderow<Column> (&rows)[N], Column c, namevaluelist& list) {
  list.clear();
  // The enum value indexes label directly, so the enumerators' order has to follow the column
  // order of the table.
  int column = static_cast<int>(c);
  for (const auto& r : rows) {
    const char* label = r.label[column];
    // A code empty after trimming is skipped as well; the code itself is added untrimmed.
    if (label == nullptr || trimcontrol(r.code).empty()) continue;
    list.add(r.code, trimcontrol(label));
  }
}

}  // namespace

// The absence, staff group and employment type lists differ only in their table and the column the
// year names.
void loadabsencecodes(const yearinfo& year, namevaluelist& list) { loadtable(absences, year.consts.absence, list); }
void loadstaffgroups(const yearinfo& year, namevaluelist& list) {
  loadtable(staffgroups, year.consts.staffgroup, list);
}
void loademploymenttypes(const yearinfo& year, namevaluelist& list) {
  loadtable(employmenttypes, year.consts.employmenttype, list);
}

// Code and label are joined, trimmed of control characters and split after three characters: "120"
// and "Munkaviszony" give key "120" and label "Munkaviszony".
void loademploymentstatuses(const yearinfo& year, namevaluelist& list) {
  list.clear();
  // A year with the none column gets an empty list; none is not used as an index.
  if (year.consts.employmentstatus == employmentstatuscolumn::none) return;
  int column = static_cast<int>(year.consts.employmentstatus);
  for (const auto& r : employmentstatuses) {
    if (r.label[column] == nullptr) continue;
    // Code and label are stored together as one text.
    std::string entry = std::string(r.code) + r.label[column];
    std::string_view t = trimcontrol(entry);
    // A joined text shorter than three characters after trimming is skipped.
    if (t.size() < 3) continue;
    list.add(t.substr(0, 3), t.substr(3));
  }
}

// Adds to the item names without clearing them, and with no none check, so the column is used as
// an index for every year; labels go in untrimmed, so the 815 no-break space stays.
void registertaxlabels(const yearinfo& year, namevaluelist& itemnames) {
  int column = static_cast<int>(year.consts.taxlabels);
  for (const auto& r : taxlabels) {
    if (r.label[column] == nullptr) continue;
    // The code becomes its decimal text, e.g. 909 gives "909".
    itemnames.add(std::to_string(r.code), r.label[column]);
  }
}

// Each entry is one "code=label" text passed to add as written, trailing spaces included; two
// carry code 1. Only the archivestate constructor fills this list, and clearlists leaves it alone.
void fillwageforms(namevaluelist& list) {
  // clang-format off
  for (const char* entry : {"1=Havibéres", "1=Havibéres ", "2=óra+teljb.", "3=órabéres  ", "4=Havi+teljb",
                            "5=Egyéb havi"})
    // clang-format on
    list.add(entry);
}

}  // namespace dosber
