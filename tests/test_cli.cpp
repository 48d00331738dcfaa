#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "base/platform.h"
#include "base/settings.h"
#include "base/version.h"
#include "cli/progressline.h"
#include "fixtures.h"

using namespace dosber::testing;

namespace {

using result = commandresult;

result run(const std::string& args, const std::string& root = scratchroot()) {
  // The root folder of settings and cards is always a test folder.
  return capture("DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 " + std::string(DOSBER_CLI) + " " + args);
}

std::string q(const std::string& s) { return "'" + s + "'"; }

// The root of settings and cards in a run with DOSBER_ROOT at the test's
// folder: that folder, except on Windows, where the root is fixed.
std::string rootunder([[maybe_unused]] const tempfolder& t) {
#ifdef _WIN32
  return dosber::rootfolder();
#else
  return t.path();
#endif
}

}  // namespace

TEST(cli, versionLine) {
  result r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(dosber::versionline) + "\n");
  EXPECT_EQ(r.out.rfind("dosber ", 0), 0u);
}

TEST(cli, yearsAndCompaniesOfTheSample) {
  result r = run(std::string("years ") + DOSBER_SAMPLE);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "ber00\nber01\nber02\nber03\nber04\nber05\nber92\nber93\nber94\nber95\nber96\nber97\nber98\nber99\n");
  r = run(std::string("companies ") + DOSBER_SAMPLE + "/ber92");
  EXPECT_EQ(r.out, "arpad\nEpito\nkalibra\n");
}

TEST(cli, employeesAsJsonForEverySampleCompany) {
  for (const char* year : {"ber92", "ber98", "ber99", "ber05"}) {
    for (const char* company : {"kalibra", "Epito", "arpad"}) {
      result r = run("employees --json " + std::string(DOSBER_SAMPLE) + "/" + year + "/" + company);
      ASSERT_EQ(r.status, 0) << r.out;
      auto rows = nlohmann::ordered_json::parse(r.out);
      ASSERT_GT(rows.size(), 5u) << year << company;
      EXPECT_EQ(rows[0].size(), 44u);
      EXPECT_TRUE(rows[0]["nyjtavnap"].is_number_integer());
      EXPECT_TRUE(rows[0]["haviber"].is_number());
      EXPECT_TRUE(rows[0]["nev"].is_string());
      auto it = rows[0].begin();
      EXPECT_EQ(it.key(), "azon");
    }
  }
}

TEST(cli, csvAndFilter) {
  std::string folder = std::string(DOSBER_SAMPLE) + "/ber95/kalibra";
  result r = run("employees --csv " + folder);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(r.out.substr(3, 14), "azon;nev;szuli");
  EXPECT_NE(r.out.find(";8;"), std::string::npos);  // ridon 8 in the general number form
  result all = run("employees --json " + folder);
  result some = run("employees --json --filter KOV " + folder);
  auto a = nlohmann::json::parse(all.out), s = nlohmann::json::parse(some.out);
  EXPECT_LT(s.size(), a.size());
  for (auto& row : s) EXPECT_NE(dosber::casefold(row["nev"].get<std::string>()).find("kov"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(run("employees --json --filter '   ' " + folder).out).size(), 0u);
}

TEST(cli, csvCellsAreWhatASpreadsheetReads) {
  // Every text cell is the table's text without its padding blanks, an
  // empty date an empty cell; JSON keeps the table's values as they are.
  auto cells = [](const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
        out.back() += line[i++];
      else if (c == '"')
        quoted = !quoted;
      else if (c == ';' && !quoted)
        out.emplace_back();
      else
        out.back() += c;
    }
    return out;
  };
  int blankdates = 0, padded = 0;
  for (const char* company : {"ber92/kalibra", "ber98/kalibra", "ber99/Epito", "ber05/kalibra"}) {
    std::string folder = std::string(DOSBER_SAMPLE) + "/" + company;
    result csv = run("employees --csv " + folder);
    auto rows = nlohmann::ordered_json::parse(run("employees --json " + folder).out);
    ASSERT_EQ(csv.status, 0);
    std::vector<std::string> lines;
    for (size_t at = 3; at < csv.out.size();) {
      size_t end = csv.out.find("\r\n", at);
      lines.push_back(csv.out.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), rows.size() + 1) << company;
    for (size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::string> line = cells(lines[r + 1]);
      ASSERT_EQ(line.size(), 44u);
      size_t f = 0;
      for (auto& [key, value] : rows[r].items()) {
        const std::string& cell = line[f++];
        EXPECT_EQ(cell, dosber::trimmed(cell)) << company << " " << key;
        if (!value.is_string()) continue;
        std::string text = value.get<std::string>();
        if (text == "    .  .  ") {
          ++blankdates;
          EXPECT_EQ(cell, "") << company << " " << key;
        } else {
          padded += text != dosber::trimmed(text);
          EXPECT_EQ(cell, dosber::trimmed(text)) << company << " " << key;
        }
      }
    }
  }
  EXPECT_GT(blankdates, 0);
  EXPECT_GT(padded, 0);  // "órabéres  " of the wage form list
}

TEST(cli, relativeCompanyFolders) {
  // A company named from inside the archive: the year comes from the real
  // parent folder, not from "." or "..".
  std::string abs = run("employees " + std::string(DOSBER_SAMPLE) + "/ber98/kalibra").out;
  ASSERT_FALSE(abs.empty());
  for (auto [from, rel] :
       std::initializer_list<std::pair<const char*, const char*>>{{"/ber98/kalibra", "."},
                                                                  {"/ber98/kalibra", "./"},
                                                                  {"/ber98/kalibra", "../kalibra"},
                                                                  {"/ber98/kalibra", "../../ber98/kalibra/."},
                                                                  {"/ber98", "kalibra"},
                                                                  {"", "ber98/kalibra"}}) {
    result r = capture("cd '" + std::string(DOSBER_SAMPLE) + from + "' && DOSBER_ROOT='" + scratchroot() + "' " +
                       std::string(DOSBER_CLI) + " employees " + rel);
    EXPECT_EQ(r.status, 0) << rel << ": " << r.out;
    EXPECT_EQ(r.out, abs) << rel;
  }
}

TEST(cli, errorsAndUsage) {
  tempfolder t;
  const dosber::yearinfo& y = *dosber::yearfor(97);
  std::string c = makecompany(t.path(), y);
  writebytes(dosber::joinpath(c, "dt.dat"), bytes(100, 'x'));
  result r = run("employees " + q(c));
  EXPECT_EQ(r.status, 1);
  // A Hungarian sentence, the file, and the original text after it. (On
  // Windows the file is named as the lower-cased company folder finds it:
  // that system ignores letter case.)
#ifdef _WIN32
  std::string file = dosber::lowercase(dosber::joinpath(c, "dt.dat"));
#else
  std::string file = dosber::joinpath(c, "dt.dat");
#endif
  EXPECT_EQ(r.out, "A fájl rövidebb a vártnál: " + file + " (Read past end of file)\n");
  r = run("employees " + q(t.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("employees").status, 2);
  EXPECT_EQ(run("employees --json --csv x").status, 2);
  EXPECT_EQ(run("nosuch").status, 2);
  // A folder that is not there is said, as the window says it.
  r = run("years " + q(t / "missing"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Az adatkönyvtár nem létezik: " + t / "missing" + "\n");
  r = run("companies " + q(t / "ber97x"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Az évkönyvtár nem létezik: " + t / "ber97x" + "\n");
  EXPECT_EQ(run("years " + q(t.path())).out, "ber97\n");
}

// A wrong question gets no wrong answer: a data, year or company folder
// that does not exist, a file given as one, a folder that is none of them
// is told as such by every command that takes one, with exit status 1.
TEST(cli, wrongFoldersForEveryCommand) {
  tempfolder t;
  writetext(t / "file.txt", "x");
  std::filesystem::create_directories(dosber::fspath(t / "empty/Documents"));
  std::string missing = t / "nincs", file = t / "file.txt", empty = t / "empty";
  std::string azon = " --azon 16101052202";
  struct testcase {
    std::string args, message;
  };
  std::vector<testcase> cases;
  for (std::string command : {"years ", "find ", "summary ", "person-cards "}) {
    std::string more = command == "find " ? " --name farkas" : command == "years " ? "" : azon;
    if (command == "person-cards ") more += " --output " + t / "p.pdf";
    cases.push_back({command + q(missing) + more, "Az adatkönyvtár nem létezik: " + missing});
    cases.push_back({command + q(file) + more, "Nem könyvtár: " + file});
    cases.push_back({command + q(empty) + more, "Az adatkönyvtárban nincs évkönyvtár (ber92 … ber05): " + empty});
    cases.push_back({command + q(std::string(DOSBER_SAMPLE) + "/ber98") + more,
                     "Az adatkönyvtárban nincs évkönyvtár (ber92 … ber05): " + std::string(DOSBER_SAMPLE) + "/ber98"});
  }
  cases.push_back({"companies " + q(missing), "Az évkönyvtár nem létezik: " + missing});
  cases.push_back({"companies " + q(file), "Nem könyvtár: " + file});
  cases.push_back({"companies " + q(empty), "Nem évkönyvtár (ber92 … ber05): " + empty});
  for (std::string command : {"employees ", "card-data ", "card ", "cards "}) {
    std::string more = command == "employees " ? "" : command == "cards " ? " --output-dir " + t / "out" : azon;
    cases.push_back({command + q(missing) + more, "A cégkönyvtár nem létezik: " + missing});
    cases.push_back({command + q(file) + more, "Nem könyvtár: " + file});
    cases.push_back({command + q(std::string(DOSBER_SAMPLE)) + more,
                     "Nem megfelelő adatkönyvtár! Nincs benne mber.par: " + std::string(DOSBER_SAMPLE)});
  }
  for (const testcase& c : cases) {
    result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, c.message + "\n") << c.args;
  }
  EXPECT_FALSE(std::filesystem::exists(dosber::fspath(t / "p.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dosber::fspath(t / "out")));
}

// Questions that cannot be asked: an identifier that is none, a TAJ number
// or tax identifier whose check digit is wrong (status 2), a document to be
// written into a folder, a file to verify that is not there, a date that
// is none (status 1, 2); find without a match says so and ends with 1.
TEST(cli, questionsThatCannotBeAsked) {
  tempfolder t;
  std::string sample = DOSBER_SAMPLE, folder = sample + "/ber98/kalibra";
  struct testcase {
    std::string args;
    int status;
    std::string message;
  };
  const testcase cases[] = {
      {"summary " + sample + " --azon 1610105220", 2, "Nem azonosító (az azonosító 11 karakter): \"1610105220\""},
      {"person-cards " + sample + " --azon 161010522021 --output " + t / "p.pdf", 2,
       "Nem azonosító (az azonosító 11 karakter): \"161010522021\""},
      {"card " + folder + " --azon 1", 2, "Nem azonosító (az azonosító 11 karakter): \"1\""},
      {"card-data " + folder + " --azon ''", 2, "Nem azonosító (az azonosító 11 karakter): \"\""},
      {"find " + sample + " --name farkas --azon 123", 2, "Nem azonosító (az azonosító 11 karakter): \"123\""},
      {"summary " + sample + " --azon 16101052202 --taj 123456789", 2,
       "Hibás TAJ szám: \"123456789\" (kilenc számjegy, az utolsó az ellenőrző szám)"},
      {"summary " + sample + " --azon 16101052202 --adoazon 8123456789", 2,
       "Hibás adóazonosító jel: \"8123456789\" (tíz számjegy, az első 8, az utolsó az ellenőrző szám)"},
      {"summary " + sample + " --azon 16101052202 --output " + t.path(), 1,
       "A megadott kimenet egy könyvtár: " + t.path()},
      {"person-cards " + sample + " --azon 16101052202 --output " + t.path(), 1,
       "A megadott kimenet egy könyvtár: " + t.path()},
      {"card " + folder + " --azon 16101052202 --output " + t.path(), 1,
       "A megadott kimenet egy könyvtár: " + t.path()},
      {"verify " + t / "nincs.pdf", 1, "A fájl nem létezik: " + t / "nincs.pdf"},
      {"register --since 2026.02.31", 2,
       "A dátum nem értelmezhető: \"2026.02.31\" (például 2026.03.15., 2026.3.15., 2026-03-15 vagy 20260315)"},
      {"register --since tegnap", 2,
       "A dátum nem értelmezhető: \"tegnap\" (például 2026.03.15., 2026.3.15., 2026-03-15 vagy 20260315)"},
      {"find " + sample + " --name zzzzzz", 1, "Nincs találat."},
      {"find " + sample + " --name farkas --born 1961.02.29", 2,
       "A születési idő nem értelmezhető: \"1961.02.29\" (például 1961.01.05., 1961.1.5., 1961-01-05 vagy 19610105)"},
  };
  for (const testcase& c : cases) {
    result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, c.message + "\n") << c.args;
  }
  // A TAJ number and tax identifier with right check digits, as printed.
  result ok = run("summary " + sample + " --azon 16101052202 --taj 123-456-788 --adoazon 8000000008");
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("\nTAJ szám: 123 456 788\nAdóazonosító jel: 8000000008\n"), std::string::npos) << ok.out;
  // No match as JSON: the empty document still on standard output.
  result none = run("find " + sample + " --name zzzzzz --json");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "{\n  \"employments\": [],\n  \"skipped\": []\n}\nNincs találat.\n");
}

// The help of the program and of each command is in Hungarian, and so are
// the messages of a command line that cannot be read.
TEST(cli, helpInHungarian) {
  result main = run("--help");
  EXPECT_EQ(main.status, 0);
  for (const char* text : {"Használat:", "Parancsok:", "Ez a súgó", "Kilépési kód:", "4  a dokumentum elkészült"})
    EXPECT_NE(main.out.find(text), std::string::npos) << text << "\n" << main.out;
  for (const char* command :
       {"years", "companies", "employees", "card-data", "card", "find", "cards", "person-cards", "summary", "register",
        "register setup", "register check", "register accept-restore", "register where", "verify"}) {
    result r = run(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0) << command;
    for (const char* english :
         {"Usage", "Options", "Subcommands", "Positionals", "REQUIRED", "Print this help", "TEXT"})
      EXPECT_EQ(r.out.find(english), std::string::npos) << command << ": " << english << "\n" << r.out;
    EXPECT_NE(r.out.find("Kapcsolók:"), std::string::npos) << command << "\n" << r.out;
  }
  // A command line that cannot be read: what is wrong, naming it.
  std::string sample = DOSBER_SAMPLE;
  const std::pair<std::string, std::string> errors[] = {
      {"", "Hiányzik a parancs"},
      {"frobnicate", "Ismeretlen parancs: frobnicate"},
      {"--foo", "Ismeretlen kapcsoló: --foo"},
      {"years " + sample + " --foo", "Ismeretlen kapcsoló: --foo"},
      {"years " + sample + " --foo --bar", "Ismeretlen kapcsolók: --foo --bar"},
      {"years a b", "Fölösleges argumentum: b"},
      {"years a --foo b", "Ismeretlen kapcsolók vagy fölösleges argumentumok: --foo b"},
      {"register check extra", "Fölösleges argumentum: extra"},
      {"years", "Hiányzó argumentum: DATA_FOLDER"},
      {"summary " + sample, "Hiányzó kapcsoló: --azon"},
      {"find " + sample + " --name", "Hiányzik a --name kapcsoló értéke (SZÖVEG)"},
      {"register --since", "Hiányzik a --since kapcsoló értéke (DÁTUM)"},
      {"employees --json --csv x", "A --json és a --csv kapcsoló együtt nem adható meg"},
      {"register --csv --json", "A --json és a --csv kapcsoló együtt nem adható meg"},
  };
  for (const auto& [args, message] : errors) {
    result r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, message + "\nA súgó: dosber-cli --help\n") << args;
  }
}

// The cards of a company where one person's records cannot be read: the
// other cards are written, the person is named with the reason, and the
// status says that part could not be read (4); none written at all is 1.
TEST(cli, cardsOfACompanyWithAnUnreadablePerson) {
  testarchive a;
  const dosber::yearinfo& y = *dosber::yearfor(3);
  employee kiss, toth;
  kiss.azon = "15607231234";
  toth.azon = "26001011111";
  toth.nev = "Tóth Éva";
  wagerecord bad(y, toth.azon, "0301", '1', "19920101");
  bad.item(1, 20).freeentry(0, "1x3", 100);
  wagerecord good(y, kiss.azon, "0301", '1', "19920101");
  good.item(1, 20);
  std::string folder = a.company(3, "ceg", {kiss, toth}, {good, bad});
  tempfolder out;
  result r = run("cards " + q(folder) + " --output-dir " + q(out / "k"));
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("26001011111 1992.01.01: Hibás szám az archívumban"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 karton kész, 1 hiba"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dosber::fspath(out / "k/15607231234_1992.01.01.pdf")));
  // Every card unreadable: nothing written, status 1.
  writebytes(dosber::joinpath(folder, "karton.dat"), bytes(10, 'x'));
  r = run("cards " + q(folder) + " --output-dir " + q(out / "n"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("0 karton kész, 2 hiba"), std::string::npos) << r.out;
}

TEST(cli, cardDataOfSampleEmployees) {
  for (const char* year : {"ber93", "ber96", "ber98", "ber03", "ber05"}) {
    std::string folder = std::string(DOSBER_SAMPLE) + "/" + year + "/kalibra";
    auto rows = nlohmann::ordered_json::parse(run("employees --json " + folder).out);
    std::string azon = rows[0]["azon"];
    result r = run("card-data " + folder + " --azon " + azon + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    auto card = nlohmann::ordered_json::parse(r.out);
    ASSERT_TRUE(card["items"].is_array());
    ASSERT_GT(card["items"].size(), 20u) << year;
    auto item = card["items"][0];
    EXPECT_EQ(item.begin().key(), "azon");
    EXPECT_EQ(item.size(), 7u);
    EXPECT_EQ(item["azon"], azon);
    EXPECT_TRUE(item["ft"].is_number());
    EXPECT_TRUE(card["absences"].is_array());
  }
  EXPECT_EQ(run(std::string("card-data ") + DOSBER_SAMPLE + "/ber98/kalibra --azon 00000000000").status, 1);
  EXPECT_EQ(run(std::string("card-data ") + DOSBER_SAMPLE + "/ber98/kalibra").status, 2);
}

TEST(cli, cardOfSampleEmployees) {
  DOSBER_NEEDS_PDFTOOLS();
  tempfolder t;
  std::string folder = std::string(DOSBER_SAMPLE) + "/ber99/kalibra";
  auto rows = nlohmann::ordered_json::parse(run("employees --json " + folder).out);
  // A person with two employments: the second one by its entry date.
  std::string azon, entry;
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i]["azon"] == rows[i - 1]["azon"]) {
      azon = rows[i]["azon"];
      entry = rows[i]["bdatum"];
      break;
    }
  ASSERT_FALSE(azon.empty());
  std::string out = t / "card.pdf";
  // The card is entered in the register under the root: a test folder.
  result r = run("card " + folder + " --azon " + azon + " --entry " + entry + " --output " + out, t / "root");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text = capture("pdftotext -layout " + out + " -").out;
  EXPECT_NE(text.find("További jogviszonyai"), std::string::npos);
  EXPECT_NE(text.find("Jogviszony kezdete: " + entry), std::string::npos);
  EXPECT_EQ(run("card " + folder + " --azon " + azon + " --entry 1900.01.01 --output " + out, t / "root").status, 1);
  // The entry date with its closing point, or with hyphens, names the same employment.
  for (const std::string& form : {entry + ".", entry.substr(0, 4) + "-" + entry.substr(5, 2) + "-" + entry.substr(8)}) {
    r = run("card " + folder + " --azon " + azon + " --entry " + form + " --output " + out, t / "root");
    ASSERT_EQ(r.status, 0) << form << r.out;
    EXPECT_NE(capture("pdftotext -layout " + out + " -").out.find("Jogviszony kezdete: " + entry), std::string::npos)
        << form;
  }
  // Without --output the card goes to the fixed path below the root.
  r = run("card " + folder + " --azon " + azon, t.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dosber::fspath(rootunder(t) + "/temp/doskarton/doskarton.pdf")));
}

TEST(cli, findAcrossTheSampleArchive) {
  result r = run(std::string("find ") + DOSBER_SAMPLE + " --name 'farkas erzsébet' --json");
  ASSERT_EQ(r.status, 0) << r.out;
  auto out = nlohmann::ordered_json::parse(r.out);
  auto& rows = out["employments"];
  ASSERT_GE(rows.size(), 14u);
  auto keys = std::vector<std::string>{};
  for (auto it = rows[0].begin(); it != rows[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"year", "year_folder", "company_folder", "company_name", "azon", "nev",
                                            "szulido", "bdatum", "kdatum", "jogvnev1", "jogvnev2", "archived"}));
  EXPECT_EQ(rows[0]["year"], 1992);  // a number, as in the summary
  EXPECT_EQ(rows[rows.size() - 1]["year"], 2005);
  EXPECT_TRUE(out["skipped"].empty());
  std::string born = rows[0]["szulido"];
  auto narrowed = nlohmann::ordered_json::parse(
      run(std::string("find ") + DOSBER_SAMPLE + " --name farkas --born " + born + " --json").out);
  EXPECT_EQ(narrowed["employments"].size(), rows.size());
  EXPECT_EQ(run(std::string("find ") + DOSBER_SAMPLE).status, 2);
}

TEST(cli, findForgivesAccentsAndDateForms) {
  // No match: the empty document, then "Nincs találat." and status 1.
  auto count = [](const std::string& args) {
    result r = run(std::string("find ") + DOSBER_SAMPLE + " " + args + " --json");
    size_t end = r.out.rfind("}\n") + 2;
    size_t n = nlohmann::ordered_json::parse(r.out.substr(0, end))["employments"].size();
    EXPECT_EQ(r.status, n ? 0 : 1) << args << "\n" << r.out;
    EXPECT_EQ(r.out.substr(end), n ? "" : "Nincs találat.\n") << args;
    return n;
  };
  size_t all = count("--name 'Farkas Erzsébet'");
  ASSERT_GE(all, 14u);
  for (const char* name : {"'farkas erzsebet'", "'FARKAS ERZSÉBET'", "'FARKAS ERZSEBET'"})
    EXPECT_EQ(count(std::string("--name ") + name), all) << name;
  // With accents kept, only the letter case is forgiven.
  EXPECT_EQ(count("--name 'farkas erzsebet' --exact-accents"), 0u);
  EXPECT_EQ(count("--name 'FARKAS ERZSÉBET' --exact-accents"), all);
  // Öveges and Ürögi fold to plain o and u; ő and ű too.
  EXPECT_GT(count("--name oveges"), 0u);
  EXPECT_EQ(count("--name oveges"), count("--name Öveges"));
  EXPECT_EQ(count("--name 'gyozo'"), count("--name 'győző'"));

  result first = run(std::string("find ") + DOSBER_SAMPLE + " --name 'farkas erzsébet' --json");
  std::string born = nlohmann::ordered_json::parse(first.out)["employments"][0]["szulido"];  // YYYY.MM.DD
  std::string y = born.substr(0, 4), m = born.substr(5, 2), d = born.substr(8, 2);
  auto unpadded = [](const std::string& two) { return two[0] == '0' ? two.substr(1) : two; };
  for (const std::string& form :
       {born, born + ".", y + "-" + m + "-" + d, y + "." + unpadded(m) + "." + unpadded(d), y + m + d})
    EXPECT_EQ(count("--name farkas --born " + form), all) << form;
  for (const char* bad : {"1961.13.05", "61.01.05", "1961/01/05", "tegnap", "1961.01.05..", "1961-01-05."}) {
    result r = run(std::string("find ") + DOSBER_SAMPLE + " --name farkas --born " + bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.out.find("A születési idő nem értelmezhető"), std::string::npos) << bad;
  }
}

// A company folder named on the disk in the DOS code page rather than
// UTF-8: the JSON stays readable, U+FFFD in place of each byte that is not
// UTF-8, in the search's results and the summary's employments alike.
TEST(cli, jsonOfAFolderNameThatIsNotUtf8) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names are Unicode";
#endif
  tempfolder t;
  copysample(t / "adat");
  const std::string named = "\xc9pit\xf5", shown = "\xEF\xBF\xBDpit\xEF\xBF\xBD";
  std::filesystem::rename(t / "adat/ber02/Epito", t / ("adat/ber02/" + named));
  result r = run("find " + q(t / "adat") + " --name a --json");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string azon;
  auto found = nlohmann::ordered_json::parse(r.out);
  for (auto& e : found["employments"])
    if (e["company_folder"] == shown) azon = e["azon"];
  ASSERT_FALSE(azon.empty()) << r.out;
  r = run("summary " + q(t / "adat") + " --azon " + azon + " --json");
  ASSERT_EQ(r.status, 0) << r.out;
  size_t listed = 0;
  auto summary = nlohmann::ordered_json::parse(r.out);
  for (auto& e : summary["employments"]) listed += e["company_folder"] == shown;
  EXPECT_GT(listed, 0u) << r.out;
}

TEST(cli, cardsOfACompanyAndOfAPerson) {
  DOSBER_NEEDS_PDFTOOLS();
  tempfolder t;
  std::string folder = std::string(DOSBER_SAMPLE) + "/ber02/arpad";
  result r = run("cards " + folder + " --output-dir " + t / "cards");
  ASSERT_EQ(r.status, 0) << r.out;
  auto rows = nlohmann::ordered_json::parse(run("employees --json " + folder).out);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(t / "cards")) files += e.path().extension() == ".pdf";
  EXPECT_EQ(files, static_cast<int>(rows.size()));
  std::string first = rows[0]["azon"].get<std::string>() + "_" + rows[0]["bdatum"].get<std::string>() + ".pdf";
  EXPECT_TRUE(std::filesystem::exists(t / ("cards/" + first)));

  std::string azon = rows[0]["azon"];
  r = run(std::string("person-cards ") + DOSBER_SAMPLE + " --azon " + azon + " --output " + t / "person.pdf");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text = capture("pdftotext -layout " + t / "person.pdf" + " -").out;
  // Every year's card in year order, each numbered on its own.
  size_t at = 0;
  for (const char* year : {"1992", "1995", "1999", "2005"}) {
    size_t found = text.find(std::string("adatai - ") + year, at);
    ASSERT_NE(found, std::string::npos) << year;
    at = found;
  }
  size_t firstpages = 0;
  for (size_t i = text.find("1/"); i != std::string::npos; i = text.find("1/", i + 1))
    if (text.compare(i + 3, 6, ".oldal") == 0 || text.compare(i + 4, 6, ".oldal") == 0) ++firstpages;
  EXPECT_GE(firstpages, 14u);
}

TEST(cli, bulkCardsAreTheCardsOneByOne) {
  DOSBER_NEEDS_PDFTOOLS();
  tempfolder t;
  std::string folder = std::string(DOSBER_SAMPLE) + "/ber99/kalibra";
  result r = run("cards " + folder + " --output-dir " + t / "cards");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("karton/s"), std::string::npos);  // no progress when standard error is no terminal
  auto rows = nlohmann::ordered_json::parse(run("employees --json " + folder).out);
  // Employments whose identifier and entry date name them alone, among them
  // both employments of a person with two.
  std::map<std::string, int> named;
  for (auto& row : rows) ++named[row["azon"].get<std::string>() + "_" + row["bdatum"].get<std::string>()];
  int compared = 0;
  for (auto& row : rows) {
    std::string azon = row["azon"], entry = row["bdatum"];
    if (named[azon + "_" + entry] != 1 || compared == 6) continue;
    std::string single = t / ("single" + std::to_string(compared) + ".pdf");
    ASSERT_EQ(
        run("card " + folder + " --azon " + azon + " --entry " + entry + " --output " + single, t / "root").status, 0);
    std::string bulk = t / ("cards/" + azon + "_" + entry + ".pdf");
    std::string one = capture("pdftotext -layout " + single + " -").out;
    EXPECT_GT(one.size(), 500u);
    EXPECT_EQ(one, capture("pdftotext -layout " + bulk + " -").out) << azon << " " << entry;
    ++compared;
  }
  EXPECT_EQ(compared, 6);
}

TEST(cli, progressLine) {
  struct row {
    int done, total;
    double seconds;
    const char* line;
  };
  const row rows[] = {
      {0, 20000, 0, "0/20000 karton, 0,0 karton/s"},
      {1500, 20000, 10, "1500/20000 karton, 150,0 karton/s, hátralévő idő: 2:03"},
      {7, 9, 2, "7/9 karton, 3,5 karton/s, hátralévő idő: 0:01"},
      {20000, 20000, 125, "20000/20000 karton, 160,0 karton/s"},
  };
  for (const row& r : rows) EXPECT_EQ(dosber::progressline(r.done, r.total, r.seconds), r.line);
}
