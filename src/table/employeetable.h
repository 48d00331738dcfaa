#pragma once
// The employee table: one row per employment record of one company and
// archive year, its fields in a fixed order, ordered by "nev;azon;bdatum"
// in Hungarian alphabetical order.
#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "table/table.h"

namespace dosber {

struct employeefield {
  const char* name;
  fieldtype type;
  int size;  // UTF-8 bytes for text fields
};

inline constexpr std::array<employeefield, 44> employeefields{{
    // clang-format off
    {"azon", fieldtype::text, 11},       {"nev", fieldtype::text, 40},
    {"szulido", fieldtype::text, 10},    {"szulhely", fieldtype::text, 40},
    {"szerv", fieldtype::text, 20},      {"munkakor", fieldtype::text, 30},
    {"jogvkod1", fieldtype::text, 1},    {"jogvnev1", fieldtype::text, 15},
    {"jogvkod2", fieldtype::text, 15},   {"jogvnev2", fieldtype::text, 15},
    {"alkmin", fieldtype::text, 3},      {"alkminnev", fieldtype::text, 20},
    {"berforma", fieldtype::text, 15},   {"haviber", fieldtype::floating, 0},
    {"oraber", fieldtype::floating, 0},  {"ridon", fieldtype::floating, 0},
    {"ridoh", fieldtype::floating, 0},   {"mrend", fieldtype::text, 15},
    {"lanynev", fieldtype::text, 40},    {"anyanev", fieldtype::text, 40},
    {"feor", fieldtype::text, 8},        {"bdatum", fieldtype::text, 10},
    {"kdatum", fieldtype::text, 10},     {"taj", fieldtype::text, 11},
    {"adoazon", fieldtype::text, 10},    {"mnypkezd", fieldtype::text, 10},
    {"mnypbef", fieldtype::text, 10},    {"maxnyjalap", fieldtype::floating, 0},
    {"lenyjalap", fieldtype::floating, 0}, {"ignyjalap", fieldtype::floating, 0},
    {"nyjtavnap", fieldtype::integer, 0}, {"eho1", fieldtype::floating, 0},
    {"eho2", fieldtype::floating, 0},    {"eho3", fieldtype::floating, 0},
    {"eho4", fieldtype::floating, 0},    {"eho5", fieldtype::floating, 0},
    {"eho6", fieldtype::floating, 0},    {"eho7", fieldtype::floating, 0},
    {"eho8", fieldtype::floating, 0},    {"eho9", fieldtype::floating, 0},
    {"eho10", fieldtype::floating, 0},   {"eho11", fieldtype::floating, 0},
    {"eho12", fieldtype::floating, 0},   {"archiv", fieldtype::text, 1},
    // clang-format on
}};

// How a column of the grid gives way where the grid is too narrow for all:
// never (dates), down to its title (labels), or first of all (the name).
enum class gridshrink { never, totitle, first };

// The grid's columns, in order: title and the employee table field shown.
// The window's grid and the command line's plain list of employees show
// these; a column added here is in both.
struct gridcolumn {
  const char* title;
  const char* field;
  gridshrink shrink;
};
inline constexpr gridcolumn gridcolumns[] = {
    {"Név", "nev", gridshrink::first},
    {"Születési idő", "szulido", gridshrink::never},
    {"Állománycsoport", "jogvnev1", gridshrink::totitle},
    {"Fogl.tipus", "jogvnev2", gridshrink::totitle},
    {"Belépett", "bdatum", gridshrink::never},
    {"Kilépett", "kdatum", gridshrink::never},
};
inline constexpr int gridcolumncount = static_cast<int>(std::size(gridcolumns));

// A table for employees: text sizes in UTF-8 bytes, Hungarian collation.
inline memtable makeemployeetable() { return memtable(textunit::bytes, collation::hungarian); }

// Drops the table's fields and rows and defines it anew, empty and open.
void rebuildemployeetable(memtable& table);

// The name filter: rows whose nev contains the pattern, letters compared
// after Unicode case folding (accents are not folded, unless ignoreaccents:
// then "nemeth" finds Németh, as the whole-archive search does). An empty
// pattern lets no row pass. A quote is an ordinary character.
void filterbyname(memtable& table, std::string_view pattern, bool ignoreaccents = false);

}  // namespace dosber
