#pragma once
// Rows as JSON, CSV and plain text: the employee table, the card tables and
// the results of the whole-archive search.
#include <ostream>

#include "archive/archivestate.h"
#include "archive/search.h"
#include "table/table.h"

namespace dosber {

// The rows that pass the filter, in index order, as a JSON array: one object
// a row, keys the field names in field order; texts as strings, numbers as
// numbers.
void writejson(std::ostream& out, const memtable& table);
// What the header line of a CSV names: the fields (what scripts read), or
// the columns as the window shows them, in Hungarian (what a clerk reads).
enum class csvheader { fieldnames, captions };
// The same rows as CSV: a header line, separator ";", decimal comma, UTF-8
// with a byte order mark, CR LF line ends. Texts are trimmed of blanks and
// control characters and an empty date is an empty cell, so that
// spreadsheets read numbers and dates as such.
void writecsv(std::ostream& out, const memtable& table, csvheader header = csvheader::fieldnames);
// The Hungarian name of a field of the employee table: the grid's title or
// the detail panel's caption where it shows the field, else the wage card's
// label or a name in their manner; a field of another table keeps its name.
std::string fieldcaption(std::string_view field);
// The grid's columns (gridcolumns), tab-separated, a line a row.
void writegridtext(std::ostream& out, const memtable& employees);

// {"absences": [...], "items": [...]}: the card tables as JSON.
void writecarddatajson(std::ostream& out, const archivestate& state);

// {"employments": [...], "skipped": [...]}.
void writefoundjson(std::ostream& out, const searchresult& result);
// The "skipped" member of a JSON document: the folders a walk could not read.
class jsonwriter;
void writeskippedjson(jsonwriter& w, const std::vector<skippedfolder>& skipped);

// A CSV cell: quoted where it holds the separator, a quote or a line end.
void csvcell(std::string& out, std::string_view s);

// A tab-separated line an employment.
void writefoundtext(std::ostream& out, const searchresult& result);

}  // namespace dosber
