/*
 * Writes tables and search results to streams as JSON, CSV or tab-separated text. The JSON writers
 * go through jsonwriter: rowsjson walks the visible rows of an active table in filter order, and
 * rowjson makes one object of each row. CSV and grid text build their lines in a textout buffer
 * instead, which hands its text to the stream once it holds 64 KiB and again when it is destroyed.
 * writecsv names its header columns through fieldcaption and quotes every cell through csvcell,
 * and writefoundjson leaves its second member to writeskippedjson.
 */
#include "report/export.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "base/text.h"
#include "report/jsonwriter.h"
#include "table/employeetable.h"

namespace dosber {
namespace {

// Output gathered in a buffer and written in large pieces.
class textout {
 public:
  explicit textout(std::ostream& out) : out_(out) {}
  // Whatever is still buffered reaches the stream here, so the last lines, or a header written
  // before an early return, are not lost when the textout goes out of scope.
  ~textout() { flush(); }
  std::string& text() { return buffer_; }
  void endline(std::string_view end) {
    buffer_.append(end);
    // The size is checked only after a line end, so each piece handed to the stream ends on a line
    // boundary; the limit is 65536 bytes.
    if (buffer_.size() >= (1 << 16)) flush();
  }
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  std::ostream& out_;
  std::string buffer_;
};

// A row's texts and numbers are all fetched before any is written, so that
// their loads from memory overlap.
void rowjson(jsonwriter& w, const memtable& t, size_t row, std::vector<std::string_view>& texts,
             std::vector<double>& numbers) {
  // texts and numbers are indexed by field number and must hold fieldcount slots; integer and
  // boolean fields leave their slots untouched and are read through getat in the second loop.
  for (int f = 0; f < t.fieldcount(); ++f) {
    if (t.field(f).type == fieldtype::text)
      texts[f] = t.textview(row, f);
    else if (t.field(f).type == fieldtype::floating)
      numbers[f] = t.numberat(row, f);
  }
  w.beginobject();
  for (int f = 0; f < t.fieldcount(); ++f) {
    w.key(t.field(f).name);
    switch (t.field(f).type) {
      case fieldtype::text: w.string(texts[f]); break;
      case fieldtype::integer: w.integer(std::get<int32_t>(t.getat(row, f))); break;
      case fieldtype::floating: w.number(numbers[f]); break;
      case fieldtype::boolean: w.boolean(std::get<bool>(t.getat(row, f))); break;
    }
  }
  w.endobject();
}

void rowsjson(jsonwriter& w, const memtable& t) {
  // Allocated once per table and reused for every row, so rowjson does no allocation of its own.
  std::vector<std::string_view> texts(t.fieldcount());
  std::vector<double> numbers(t.fieldcount());
  w.beginarray();
  // An inactive table still gives an empty array, since beginarray and endarray run either way.
  if (t.active())
    for (size_t i = 0, n = t.visiblecount(); i < n; ++i) {
      // i is the position among the visible rows; rowat maps it to the stored row that rowjson
      // reads.
      t.prefetch(i);
      rowjson(w, t, t.rowat(i), texts, numbers);
    }
  w.endarray();
}

// A date the archive left blank: what the date mask makes of eight blanks.
bool blankdate(std::string_view s) {
  // Only ten characters with '.' at positions 4 and 7 and blanks elsewhere pass: "    .  .  " is
  // blank, while "1992.01.01" fails at position 0.
  if (s.size() != 10) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != (i == 4 || i == 7 ? '.' : ' ')) return false;
  return true;
}
// The employee table's fields as the window and the wage card name them.
struct caption {
  const char* field;
  const char* text;
};
constexpr caption captions[] = {
    // clang-format off
    {"azon", "Azonosító"},               {"nev", "Név"},
    {"szulido", "Születési idő"},        {"szulhely", "Születés helye"},
    {"szerv", "Szervezet"},              {"munkakor", "Munkakör"},
    {"jogvkod1", "Állománycsoport kódja"}, {"jogvnev1", "Állománycsoport"},
    {"jogvkod2", "Fogl.tipus kódja"},    {"jogvnev2", "Fogl.tipus"},
    {"alkmin", "Alk.min kódja"},         {"alkminnev", "Alk.min"},
    {"berforma", "Bérforma"},            {"haviber", "Havibér"},
    {"oraber", "Órabér"},                {"ridon", "Napi óra"},
    {"ridoh", "Havi óra"},               {"mrend", "Munkarend"},
    {"lanynev", "Lánynév"},              {"anyanev", "Anyja neve"},
    {"feor", "FEOR"},                    {"bdatum", "Belépett"},
    {"kdatum", "Kilépett"},              {"taj", "TAJ szám"},
    {"adoazon", "Adóazonosító"},         {"mnypkezd", "Mnyp. kezdete"},
    {"mnypbef", "Mnyp. vége"},           {"maxnyjalap", "Max. nyj. alap"},
    {"lenyjalap", "Le. nyj. alap"},      {"ignyjalap", "Ig. nyj. alap"},
    {"nyjtavnap", "Nyj. táv. nap"},      {"eho1", "EHO január"},
    {"eho2", "EHO február"},             {"eho3", "EHO március"},
    {"eho4", "EHO április"},             {"eho5", "EHO május"},
    {"eho6", "EHO június"},              {"eho7", "EHO július"},
    {"eho8", "EHO augusztus"},           {"eho9", "EHO szeptember"},
    {"eho10", "EHO október"},            {"eho11", "EHO november"},
    {"eho12", "EHO december"},           {"archiv", "Arcivált"},
    // clang-format on
};
// Ties the number of captions to the number of employee fields, so adding a field without a
// caption fails to compile; it checks the count only, not the names.
static_assert(std::size(captions) == employeefields.size());

}  // namespace

// A linear search of captions; any field not listed, such as one from another table, comes back
// unchanged.
std::string fieldcaption(std::string_view field) {
  for (const caption& c : captions)
    if (field == c.field) return c.text;
  return std::string(field);
}

void csvcell(std::string& out, std::string_view s) {
  // A cell without ';', '"', CR or LF is copied as it is, without quotes.
  if (std::none_of(s.begin(), s.end(), [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; })) {
    out.append(s);
    return;
  }
  out.push_back('"');
  for (char c : s) {
    // Each quote is doubled inside the quoted cell: a"b becomes "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void writejson(std::ostream& out, const memtable& table) {
  jsonwriter w(out);
  rowsjson(w, table);
}

void writecsv(std::ostream& out, const memtable& table, csvheader header) {
  textout o(out);
  std::string& s = o.text();
  // The three byte-order-mark bytes go into the buffer before the header, so they are the first
  // bytes the stream receives.
  s.append("\xEF\xBB\xBF");
  for (int f = 0; f < table.fieldcount(); ++f) {
    if (f) s.push_back(';');
    const std::string& name = table.field(f).name;
    s.append(header == csvheader::captions ? fieldcaption(name) : name);
  }
  o.endline("\r\n");
  // Even an inactive table gets its header line, which the textout destructor flushes.
  if (!table.active()) return;
  for (size_t i = 0, n = table.visiblecount(); i < n; ++i) {
    table.prefetch(i);
    size_t row = table.rowat(i);
    for (int f = 0; f < table.fieldcount(); ++f) {
      if (f) s.push_back(';');
      // A text's own characters are its value text, without the blanks that
      // fill the archive's fields (a spreadsheet would take "12  " or an
      // empty date "    .  .  " for text); other values through the one
      // conversion.
      if (table.field(f).type == fieldtype::text) {
        std::string_view text = table.textview(row, f);
        csvcell(s, blankdate(text) ? std::string_view() : trimcontrol(text));
      } else {
        csvcell(s, valuetext(table.getat(row, f), {}, igennem));
      }
    }
    o.endline("\r\n");
  }
}

void writegridtext(std::ostream& out, const memtable& t) {
  // An inactive table writes nothing at all, not even an empty line.
  if (!t.active()) return;
  std::vector<int> fields;
  // The column indexes are looked up once, not for every row; each column is then read as text
  // through textview.
  for (const gridcolumn& c : gridcolumns) fields.push_back(t.fieldindex(c.field));
  textout o(out);
  std::string& s = o.text();
  for (size_t i = 0, n = t.visiblecount(); i < n; ++i) {
    t.prefetch(i);
    size_t row = t.rowat(i);
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k) s.push_back('\t');
      // Texts are appended as they stand, with no trimming or quoting.
      s.append(t.textview(row, fields[k]));
    }
    o.endline("\n");
  }
}

// Both members are rowsjson arrays, so they hold only the rows that pass each table's filter.
void writecarddatajson(std::ostream& out, const archivestate& state) {
  jsonwriter w(out);
  w.beginobject();
  w.key("absences");
  rowsjson(w, state.absences);
  w.key("items");
  rowsjson(w, state.items);
  w.endobject();
}

void writefoundjson(std::ostream& out, const searchresult& r) {
  jsonwriter w(out);
  w.beginobject();
  w.key("employments");
  w.beginarray();
  for (const auto& e : r.employments) {
    w.beginobject();
    // The year as a number, as the summary gives it; the folder names it as a text.
    w.key("year");
    // atoi gives 0 for a year text that does not start with a number.
    w.integer(std::atoi(e.year.c_str()));
    w.member("year_folder", e.yearfolder);
    w.member("company_folder", e.companyfolder);
    w.member("company_name", e.companyname);
    w.member("azon", e.azon);
    w.member("nev", e.nev);
    w.member("szulido", e.szulido);
    w.member("bdatum", e.bdatum);
    w.member("kdatum", e.kdatum);
    w.member("jogvnev1", e.jogvnev1);
    w.member("jogvnev2", e.jogvnev2);
    w.key("archived");
    w.boolean(e.archived);
    w.endobject();
  }
  w.endarray();
  // Called after the employments array is closed but while the outer object is still open, because
  // writeskippedjson writes its own key.
  writeskippedjson(w, r.skipped);
  w.endobject();
}

// Writes a key and then an array, so the caller must have an object open; each skipped folder
// becomes an object with the members folder, message and reason.
void writeskippedjson(jsonwriter& w, const std::vector<skippedfolder>& skipped) {
  w.key("skipped");
  w.beginarray();
  for (const skippedfolder& s : skipped) {
    w.beginobject();
    w.key("folder");
    w.string(s.folder);
    w.key("message");
    w.string(s.message);
    w.member("reason", s.text);
    w.endobject();
  }
  w.endarray();
}

void writefoundtext(std::ostream& out, const searchresult& r) {
  // Writes straight to the stream without a textout buffer. There are ten columns, and an eleventh
  // only for archived employments, so line lengths vary; yearfolder is not written.
  for (const auto& e : r.employments)
    out << e.year << "\t" << e.companyfolder << "\t" << e.companyname << "\t" << e.azon << "\t" << e.nev << "\t"
        << e.szulido << "\t" << e.bdatum << "\t" << e.kdatum << "\t" << e.jogvnev1 << "\t" << e.jogvnev2
        << (e.archived ? "\tarchivált" : "") << "\n";
}

}  // namespace dosber
