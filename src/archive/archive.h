#pragma once
// The archive as the window and the command line use it: the folder tree,
// the company load of a chosen company and the card data of an employment.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archivestate.h"
#include "base/progress.h"

namespace dosber {
class memtable;

// The message for a folder that is no company folder (it holds no mber.par).
inline constexpr const char* not_a_company = "Nem megfelelő adatkönyvtár!";

// A sub-folder is a year folder when its lower-cased name occurs anywhere in
// "ber92;ber93;...;ber05"; an empty name never does.
bool isyearfoldername(std::string_view name);
std::vector<std::string> yearfolders(const std::string& datafolder);
// The data folder at start-up: the first argument when given, else the
// folder above the program's folder. Where that holds no year folder (an
// installed program: /usr above /usr/bin) and the stored folder of the
// settings file does, the stored folder.
std::string startfolder(const std::string& argument, const std::string& programfolder, const std::string& storedfolder);
// Sub-folders that hold mber.par.
std::vector<std::string> companyfolders(const std::string& yearfolder);

// What is wrong with a folder given as the data folder, a year folder or a
// company folder: it does not exist, it is a file, it holds no year folder
// (is none, holds no mber.par); nothing when it can be one.
std::optional<std::string> datafolderproblem(const std::string& folder);
std::optional<std::string> yearfolderproblem(const std::string& folder);
std::optional<std::string> companyfolderproblem(const std::string& folder);

// An identifier given by the user is 11 characters, as the archive holds it;
// the message for one that is not.
bool isidentifier(std::string_view azon);
std::string notidentifier(std::string_view azon);

// The year number: the last two characters of the year folder path as an
// integer. Throws a failure naming the folder when they are none.
int yearnumberof(const std::string& yearfolderpath);

// The company folder path of a company of a year folder, lower-cased as it
// is shown and stored, or nothing when the folder holds no mber.par.
std::optional<std::string> companypath(const std::string& yearfolderpath, const std::string& companyname);
// Empties the per-load lists and rebuilds the employee table empty.
void tablereset(archivestate& state, memtable& employees);

// The company load of a year folder and a company folder path in it, already
// checked (companypath), as the window chooses them: sets the company folder
// path and the year (an invalid year stops here, before the table reset),
// makes datafolder the folder two levels above the company folder, resets
// the table and runs the reader of the year. With azon (the earnings
// summary), only the employment records of that identifier become rows.
void loadcompanyinyear(archivestate& state, memtable& employees, const std::string& yearfolderpath,
                       const std::string& companyfolder, progress* bar, std::string* datafolder = nullptr,
                       std::string_view azon = {});

// The company load of a company folder path given whole (command line), its
// year folder the folder above it; false when the folder is no company folder.
bool loadcompany(archivestate& state, memtable& employees, const std::string& companyfolder, progress* bar = nullptr,
                 std::string_view azon = {});

// The card data of one person of the last company load: rebuilds the card
// tables and runs the card reader of its year for azon.
void loadcarddata(archivestate& state, std::string_view azon, progress* bar);

// What the wage card of one employment needs: the company's lists and the
// person's card data, and the person's rows of the company with the row of
// the employment.
struct employmentcard {
  archivestate state;
  memtable employees;
  size_t row = 0;
  employmentcard();
};

// The message for an identifier that has no employment record in a company.
std::string noemployee(std::string_view azon);
// The message for an entry date that no employment of the identifier has.
std::string noemployment(std::string_view azon, std::string_view entry);

// The card data of one employment, loaded on its own: the company folder
// given whole, the identifier, and the entry date (bdatum, YYYY.MM.DD) of the
// employment; an empty entry date takes the identifier's first employment in
// index order. Only the person's rows are read. Throws a failure with the
// messages above, not_a_company, or the reader's failure.
void loademploymentcard(employmentcard& card, const std::string& companyfolder, std::string_view azon,
                        std::string_view entry, progress* bar = nullptr);

}  // namespace dosber
