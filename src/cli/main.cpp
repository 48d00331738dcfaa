// dosber-cli: the operations of the window for batch work and tests.
// Exit status: 0 success, 1 archive or output error, 2 usage error, 3 the
// document was written but its register entry could not be (or, for
// register and verify, the register could not be read).
#include <CLI/CLI.hpp>

#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "archive/cardindex.h"
#include "archive/search.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/memory.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/version.h"
#include "cli/progressline.h"
#include "person/person.h"
#include "register/chaincheck.h"
#include "register/documentregister.h"
#include "register/documentstamp.h"
#include "register/sha256.h"
#include "report/bulkwriter.h"
#include "report/export.h"
#include "report/filenames.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "report/personcards.h"
#include "report/registerexport.h"
#include "report/summaryreport.h"
#include "report/wagecard.h"
#include "table/employeetable.h"

using namespace dosber;

namespace {

void toerr(const std::string& message) { std::cerr << message << "\n"; }

// A company folder given whole; false, with the message, when it is none.
bool loadcompanyortell(archivestate& state, memtable& table, const std::string& folder) {
  if (loadcompany(state, table, folder)) return true;
  toerr(not_a_company);
  return false;
}

// The person's file: every employment of azon in the archive, with progress
// on a terminal. False, with the message, when the person has none; the
// folders that could not be read are told then, or where tellskipped.
bool gather(personfile& person, const std::string& datafolder, const std::string& azon, progressmeter& meter,
            bool tellskipped) {
  workcallbacks callbacks;
  callbacks.progress = [&meter](int done, int total) { meter.at(done, total); };
  person = gatherperson(datafolder, azon, callbacks);
  if (tellskipped || !person.found())
    for (const auto& s : person.skipped) meter.message("Kihagyva: " + s.folder + ": " + s.message);
  if (person.found()) return true;
  meter.message(noemployee(azon));
  return false;
}

// Exit status of a document written: 3, with the register's message, when
// its entry could not be made.
int registered(const issueoutcome& issued) {
  if (issued.entered) return 0;
  toerr(issued.message);
  return 3;
}

// The register's facts of the card of an employment of the table.
documentfacts cardfacts(const archivestate& state, const memtable& table, size_t row) {
  return {kind_card, table.textat(row, table.fieldindex("azon")), table.textat(row, table.fieldindex("nev")),
          std::atoi(state.yeartext.c_str()), lastcomponent(state.companyfolder)};
}

int employees(const std::string& folder, bool json, bool csv, const std::string* filter) {
  archivestate state;
  memtable table = makeemployeetable();
  if (!loadcompanyortell(state, table, folder)) return 1;
  if (filter) filterbyname(table, trimcontrol(*filter));
  if (json)
    writejson(std::cout, table);
  else if (csv)
    writecsv(std::cout, table);
  else
    writegridtext(std::cout, table);
  return 0;
}

int carddata(const std::string& folder, const std::string& azon) {
  employmentcard card;
  loademploymentcard(card, folder, azon, {});
  writecarddatajson(std::cout, card.state);
  return 0;
}

int card(const std::string& folder, const std::string& azon, const std::string& entry, const std::string& output) {
  employmentcard data;
  loademploymentcard(data, folder, azon, entry);
  std::string path = output.empty() ? cardpdfpath() : output;
  std::unique_ptr<tpdflist> document = layoutwagecard(data);
  document->onmessage = toerr;
  registersession reg;
  issueoutcome issued = issue(*document, path, cardfacts(data.state, data.employees, data.row), reg);
  if (!issued.saved) return 1;
  std::cout << path << "\n";
  return registered(issued);
}

int find(const std::string& datafolder, searchquery q, bool json) {
  if (!q.born.empty()) {
    std::optional<std::string> date = readdate(q.born);
    if (!date) {
      toerr(unreadabledate(q.born));
      return 2;
    }
    q.born = *date;
  }
  searchresult r = findemployments(datafolder, q);
  if (json) {
    writefoundjson(std::cout, r);
    return 0;
  }
  writefoundtext(std::cout, r);
  for (const auto& s : r.skipped) toerr("Kihagyva: " + s.folder + ": " + s.message);
  return 0;
}

// A bulk output folder that exists, or can be made, and takes files; false
// with the message otherwise.
bool outputfolder(const std::string& folder) {
  if (!ensurefolder(joinpath(folder, "x"))) {
    toerr("A kimeneti könyvtár nem hozható létre: " + folder);
    return false;
  }
  if (int err = writableerror(folder)) {
    toerr("A kimeneti könyvtárba nem lehet írni (" + systemreason(err) + "): " + folder);
    return false;
  }
  return true;
}

// "N kártya kész, M hiba": on a terminal, and wherever something failed.
void bulksummary(progressmeter& meter, int done, int failed) {
  if (failed || isterminal(stdstream::err))
    meter.message(std::to_string(done) + " kártya kész, " + std::to_string(failed) + " hiba");
}

// Every card of the company from one pass over its card files. A card that
// fails is told and the others are still written.
int cards(const std::string& folder, const std::string& outdir) {
  archivestate state;
  memtable table = makeemployeetable();
  if (!loadcompanyortell(state, table, folder)) return 1;
  if (!table.active()) return 0;
  if (!outputfolder(outdir)) return 1;
  cardindex index(state);
  size_t n = table.visiblecount();
  progressmeter meter(static_cast<int>(n));
  std::mutex said;  // the writing thread and this one both report
  auto message = [&](const std::string& m) {
    std::lock_guard<std::mutex> guard(said);
    meter.message(m);
  };
  int done = 0, failed = 0;
  // Each card's entry waits for a group of cards written, entered in one
  // transaction; a register that fails is asked again after a while, and
  // the cards are written all the same.
  registersession reg;
  issuebatch batch(reg);
  bulkwriter writer([&](const std::string& path, bool saved, const std::string& why) {
    std::lock_guard<std::mutex> guard(said);
    if (saved) {
      std::cout << path << "\n";
      ++done;
    } else {
      meter.message(why);
      ++failed;
    }
    meter.step();
  });
  // Two employments of one person that begin on the same day would get the
  // same name: the later ones are numbered.
  std::set<std::string> used;
  int azonfield = table.fieldindex("azon"), bdatumfield = table.fieldindex("bdatum");
  for (size_t i = 0; i < n; ++i) {
    size_t row = table.rowat(i);
    std::string azon = table.textat(row, azonfield), bdatum = table.textat(row, bdatumfield);
    std::string base = cardbatchname(azon, bdatum), name = base;
    for (int k = 2; !used.insert(name).second; ++k) name = base + "_" + std::to_string(k);
    try {
      index.load(state, azon);
      std::unique_ptr<tpdflist> document = layoutwagecard(state, table, row);
      issueoutcome reserved = batch.next();
      document->info.keywords = documentkeywords(reserved);
      std::string path = joinpath(outdir, name + ".pdf");
      documentfacts facts = cardfacts(state, table, row);
      tpdflist* written = document.get();
      document->onsaved = [&batch, reserved, facts, path, written](std::string_view bytes) {
        batch.written(facts, path, bytes, written->pagecount(), reserved);
      };
      writer.save(std::move(document), path);
    } catch (const std::exception& e) {
      message(azon + " " + bdatum + ": " + describe(e));
      std::lock_guard<std::mutex> guard(said);
      ++failed;
      meter.step();
    }
  }
  writer.finish();
  batch.finish();
  int unentered = batch.unentered();
  if (unentered) {
    meter.message(batch.lastfailure());
    meter.message(std::to_string(unentered) + " kártya nincs a nyilvántartásban");
  }
  bulksummary(meter, done, failed);
  return failed ? 1 : unentered ? 3 : 0;
}

int personcards(const std::string& datafolder, const std::string& azon, const std::string& output) {
  progressmeter meter(0);
  personfile person;
  if (!gather(person, datafolder, azon, meter, true)) return 1;
  registersession reg;
  issueoutcome reserved;
  reserveserial(reg, reserved);
  personcardsresult r = layoutpersoncards(person, reserved.serial);
  for (size_t i = person.skipped.size(); i < r.skipped.size(); ++i)
    meter.message("A karton nem készült el: " + r.skipped[i].folder + ": " + r.skipped[i].message);
  r.document->onmessage = [&meter](const std::string& m) { meter.message(m); };
  issueoutcome issued;
  try {
    issued = issue(*r.document, output, {kind_personcards, azon, person.person.nev, 0, {}}, reg, &reserved);
  } catch (const std::exception& e) {
    meter.message(describe(e));
  }
  if (!issued.saved) {
    bulksummary(meter, 0, r.cards + r.failed);
    return 1;
  }
  std::cout << output << "\n";
  bulksummary(meter, r.cards, r.failed);
  if (r.failed) {
    if (!issued.entered) meter.message(issued.message);
    return 1;
  }
  return registered(issued);
}

// The issuer's name and place: the options, else the settings file.
issuerblock issuerof(const std::string* name, const std::string* place) {
  settings st = readsettings(settingspath(), programfolder());
  issuerblock b;
  b.name = name ? *name : st.issuer.value_or("");
  b.place = place ? *place : st.issuerplace.value_or("");
  return b;
}

int summary(const std::string& datafolder, const std::string& azon, bool json, const std::string& output,
            const issuerblock& issuer) {
  progressmeter meter(0);
  personfile person;
  // The summary lists the folders it could not read itself.
  if (!gather(person, datafolder, azon, meter, false)) return 1;
  earningssummary s = summarize(person);
  if (json) {
    writesummaryjson(std::cout, s);
  } else if (!output.empty()) {
    registersession reg;
    issueoutcome reserved;
    reserveserial(reg, reserved);
    std::unique_ptr<tpdflist> document = layoutsummary(s, issuer, reserved.serial);
    document->onmessage = toerr;
    issueoutcome issued = issue(*document, output, {kind_summary, azon, s.nev, 0, {}}, reg, &reserved);
    if (!issued.saved) return 1;
    std::cout << output << "\n";
    return registered(issued);
  } else {
    writesummarytext(std::cout, s, issuer);
  }
  return 0;
}

// The register's entries, newest first.
int listregister(const registerquery& query, bool json, bool csv) {
  registerquery q = query;
  if (!q.since.empty()) {
    std::optional<std::string> date = readdate(q.since);
    if (!date) {
      toerr(unreadabledate(q.since));
      return 2;
    }
    q.since = *date;
  }
  std::vector<registerentry> entries;
  try {
    entries = openregisterforreading(registerlocation())->entries(q);
  } catch (const std::exception& e) {
    toerr(describe(e));
    return 3;
  }
  if (json)
    writeregisterjson(std::cout, entries);
  else if (csv)
    writeregistercsv(std::cout, entries);
  else
    writeregistertext(std::cout, entries);
  return 0;
}

// The bytes of a document to verify: false, with the message, when the
// file cannot be read or is no regular file (a FIFO, a folder).
bool readdocument(const std::string& file, std::string& bytes) {
  readonlyfile f;
  if (!f.open(file)) {
    toerr("A fájl nem olvasható (" + (errno == EINVAL ? std::string("nem szabályos fájl") : systemreason(errno)) +
          "): " + file);
    return false;
  }
  bytes.resize(f.size());
  size_t done = 0;
  while (done < bytes.size()) {
    long long n = f.readat(bytes.data() + done, bytes.size() - done, done);
    if (n <= 0) {
      toerr("A fájl nem olvasható (" + systemreason(n < 0 ? errno : EIO) + "): " + file);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// 0 with its entry when the file's bytes are in the register and the entry
// is as it was made; 1 when not, or when the file cannot be read; 3 when
// the register cannot be read, its entry of the file was changed, or it is
// older than the document.
int verify(const std::string& file) {
  std::string bytes;
  if (!readdocument(file, bytes)) return 1;
  try {
    std::unique_ptr<documentregister> reg = openregisterforreading(registerlocation());
    std::vector<registerentry> found = reg->findbysha256(sha256hex(bytes));
    for (const registerentry& e : found)
      if (!entryholds(*reg, e)) {
        toerr("A dokumentum bejegyzése megváltozott (" + e.serial +
              "): futtassa a 'dosber-cli register check' parancsot: " + reg->where());
        return 3;
      }
    if (found.empty()) {
      documentstamp stamp = readstamp(bytes);
      if (registerbehind(*reg, stamp)) {
        toerr("A nyilvántartás régebbi állapotban van, mint a dokumentum (" + stamp.serial + "): " + reg->where());
        return 3;
      }
      std::cout << "Nincs a nyilvántartásban, vagy megváltozott.\n";
      return 1;
    }
    for (size_t i = 0; i < found.size(); ++i) {
      if (i) std::cout << "\n";
      writeentrytext(std::cout, found[i]);
    }
  } catch (const std::exception& e) {
    toerr(describe(e));
    return 3;
  }
  return 0;
}

// register setup: the schema, role and functions of a PostgreSQL register
// (or the embedded file) made or brought up to date.
int setupcommand() {
  try {
    std::vector<std::string> notices;
    std::string where = setupregister(registerlocation(), notices);
    for (const std::string& n : notices) toerr("A kiszolgáló üzenete: " + n);
    std::cout << "A nyilvántartás elkészült: " << where << "\n";
  } catch (const std::exception& e) {
    toerr(describe(e));
    return 3;
  }
  return 0;
}

// register check: 0 when the chain and the counters are whole, 1 with each
// finding when not, 3 when the register cannot be read.
int checkcommand() {
  try {
    std::unique_ptr<documentregister> reg = openregisterforreading(registerlocation());
    chainreport r = checkchain(*reg);
    for (const std::string& f : r.findings) std::cout << f << "\n";
    if (r.whole()) {
      std::cout << "A nyilvántartás ép: " << r.entries << " bejegyzés, a lánc feje " << r.head << ": " << reg->where()
                << "\n";
      return 0;
    }
    std::cout << "A nyilvántartás nem ép: " << r.findings.size() << " eltérés, " << r.entries
              << " bejegyzés: " << reg->where() << "\n";
    return 1;
  } catch (const std::exception& e) {
    toerr(describe(e));
    return 3;
  }
}

// register accept-restore: an embedded register older than this
// computer's last entry (a restored backup, a deleted file) accepted as it
// is; the counter passes the serials given, and the acceptance is entered.
int acceptrestorecommand() {
  try {
    std::unique_ptr<documentregister> reg =
        openregister(registerlocation(), registeraccess::write, 5000, defaultanchors());
    if (!reg->embedded()) {
      toerr(
          "A 'register accept-restore' a beágyazott nyilvántartásé; egy PostgreSQL-nyilvántartás visszaállítása "
          "az adatbázis gazdájára tartozik: " +
          reg->where());
      return 2;
    }
    std::string why = reg->heldback();
    if (why.empty()) {
      std::cout << "A nyilvántartás nem régebbi az ezen a gépen utoljára bejegyzettnél, nincs mit elfogadni: "
                << reg->where() << "\n";
      return 0;
    }
    registerentry e = reg->acceptrestore();
    std::cout << "Elfogadva (" << why << "): " << reg->where() << "\n"
              << "Az elfogadás bejegyzése: " << e.serial << "\n";
  } catch (const std::exception& e) {
    toerr(describe(e));
    return 3;
  }
  return 0;
}

// What the command line names: the arguments and options of the commands
// (options of one name share one variable) and the commands themselves.
struct commandline {
  std::string datafolder, yearfolder, companyfolder, filter, azon, entry, output, name, born, outdir;
  std::string issuername, issuerplace, verified;
  bool json = false, csv = false, exactaccents = false;
  registerquery registerq;
  CLI::App *years = nullptr, *companies = nullptr, *employees = nullptr, *carddata = nullptr, *card = nullptr,
           *find = nullptr, *cards = nullptr, *personcards = nullptr, *summary = nullptr, *listregister = nullptr,
           *verify = nullptr, *registersetup = nullptr, *registercheck = nullptr, *acceptrestore = nullptr;
  CLI::Option *filteroption = nullptr, *issueroption = nullptr, *placeoption = nullptr;
};

void definecommands(CLI::App& app, commandline& c) {
  c.years = app.add_subcommand("years", "List the year folders of a data folder");
  c.years->add_option("DATA_FOLDER", c.datafolder)->required();

  c.companies = app.add_subcommand("companies", "List the company folders of a year folder");
  c.companies->add_option("YEAR_FOLDER", c.yearfolder)->required();

  c.employees = app.add_subcommand("employees", "List the employment records of a company");
  c.employees->add_option("COMPANY_FOLDER", c.companyfolder)->required();
  auto* jsonflag = c.employees->add_flag("--json", c.json, "JSON array, one object a row");
  auto* csvflag = c.employees->add_flag("--csv", c.csv, "CSV with a header line");
  jsonflag->excludes(csvflag);
  c.filteroption = c.employees->add_option("--filter", c.filter, "Only names containing TEXT");

  c.carddata = app.add_subcommand("card-data", "The card tables of one employee");
  c.carddata->add_option("COMPANY_FOLDER", c.companyfolder)->required();
  c.carddata->add_option("--azon", c.azon, "Identification number of the employee")->required();
  c.carddata->add_flag("--json", c.json, "JSON output (the only form)");

  c.card = app.add_subcommand("card", "The wage card of one employment as PDF (no viewer)");
  c.card->add_option("COMPANY_FOLDER", c.companyfolder)->required();
  c.card->add_option("--azon", c.azon, "Identification number of the employee")->required();
  c.card->add_option("--entry", c.entry, "Entry date YYYY.MM.DD of the employment");
  c.card->add_option("--output", c.output, "The PDF file (default: the fixed card path)");

  c.find = app.add_subcommand("find", "Every employment of a person in the whole archive");
  c.find->add_option("DATA_FOLDER", c.datafolder)->required();
  c.find->add_option("--name", c.name, "Part of the name (letter case and accents ignored)")->required();
  c.find->add_option("--born", c.born, "Birth date YYYY.MM.DD, YYYY-MM-DD, YYYY.M.D or YYYYMMDD");
  c.find->add_option("--azon", c.azon, "Identification number");
  c.find->add_flag("--exact-accents", c.exactaccents, "Accents of the name must match (letter case is ignored)");
  c.find->add_flag("--json", c.json, "JSON output");

  c.cards = app.add_subcommand("cards", "The wage card of every employment of a company, one file each");
  c.cards->add_option("COMPANY_FOLDER", c.companyfolder)->required();
  c.cards->add_option("--output-dir", c.outdir, "Folder of the PDF files")->required();

  c.personcards = app.add_subcommand("person-cards", "Every wage card of a person in the archive, in one PDF");
  c.personcards->add_option("DATA_FOLDER", c.datafolder)->required();
  c.personcards->add_option("--azon", c.azon, "Identification number")->required();
  c.personcards->add_option("--output", c.output, "The PDF file")->required();

  c.summary = app.add_subcommand("summary", "The earnings summary of a person across the whole archive");
  c.summary->add_option("DATA_FOLDER", c.datafolder)->required();
  c.summary->add_option("--azon", c.azon, "Identification number")->required();
  auto* summaryjson = c.summary->add_flag("--json", c.json, "JSON output");
  c.summary->add_option("--output", c.output, "The PDF file")->excludes(summaryjson);
  c.issueroption = c.summary->add_option("--issuer", c.issuername, "The issuer's name in the closing block");
  c.placeoption = c.summary->add_option("--place", c.issuerplace, "The place of issue in the closing block");

  c.listregister = app.add_subcommand("register", "The documents issued, newest first");
  c.listregister->add_option("--azon", c.registerq.azon, "Identification number");
  c.listregister->add_option("--name", c.registerq.name, "Part of the name (letter case and accents ignored)");
  c.listregister->add_option("--since", c.registerq.since, "Issued on this day YYYY.MM.DD or later");
  auto* registerjson = c.listregister->add_flag("--json", c.json, "JSON array, one object an entry");
  c.listregister->add_flag("--csv", c.csv, "CSV with a header line")->excludes(registerjson);
  c.listregister->require_subcommand(0, 1);
  c.registersetup = c.listregister->add_subcommand(
      "setup", "Create the register's schema, role and functions (PostgreSQL: as the database's owner)");
  c.registercheck = c.listregister->add_subcommand("check", "Walk the register's chain and counters");
  c.acceptrestore = c.listregister->add_subcommand(
      "accept-restore", "Go on issuing from an embedded register older than this computer's last entry");

  c.verify = app.add_subcommand("verify", "Whether a file is a document issued, unchanged");
  c.verify->add_option("FILE", c.verified)->required();
}

// The command given, after the command line was read.
int runcommand(const commandline& c) {
  if (*c.years) {
    if (!isfolder(c.datafolder)) return toerr("Az adatkönyvtár nem létezik: " + c.datafolder), 1;
    for (const auto& n : yearfolders(c.datafolder)) std::cout << n << "\n";
  } else if (*c.companies) {
    if (!isfolder(c.yearfolder)) return toerr("Az évkönyvtár nem létezik: " + c.yearfolder), 1;
    for (const auto& n : companyfolders(c.yearfolder)) std::cout << n << "\n";
  } else if (*c.employees) {
    return employees(c.companyfolder, c.json, c.csv, c.filteroption->count() > 0 ? &c.filter : nullptr);
  } else if (*c.carddata) {
    return carddata(c.companyfolder, c.azon);
  } else if (*c.card) {
    return card(c.companyfolder, c.azon, c.entry, c.output);
  } else if (*c.find) {
    return find(c.datafolder, searchquery{c.name, c.born, c.azon, c.exactaccents}, c.json);
  } else if (*c.cards) {
    return cards(c.companyfolder, c.outdir);
  } else if (*c.personcards) {
    return personcards(c.datafolder, c.azon, c.output);
  } else if (*c.summary) {
    const std::string* issuer = c.issueroption->count() ? &c.issuername : nullptr;
    const std::string* place = c.placeoption->count() ? &c.issuerplace : nullptr;
    return summary(c.datafolder, c.azon, c.json, c.output, issuerof(issuer, place));
  } else if (*c.listregister) {
    if (*c.registersetup) return setupcommand();
    if (*c.registercheck) return checkcommand();
    if (*c.acceptrestore) return acceptrestorecommand();
    return listregister(c.registerq, c.json, c.csv);
  } else if (*c.verify) {
    return verify(c.verified);
  }
  return 0;
}

// Reads the command line and runs its command: the exit status.
int run(int argc, char** argv) {
  CLI::App app{"dosber-cli: 1992-2005 közti bérek lekérdezése (DOS)"};
  // Options begin with "-" everywhere; "/" begins a path.
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.set_version_flag("--version", versionline, "Print the version and exit");
  commandline c;
  definecommands(app, c);

  try {
    std::vector<std::string> args = arguments(argc, argv);
    std::vector<const char*> argp;
    argp.reserve(args.size());
    for (const auto& a : args) argp.push_back(a.c_str());
    app.parse(static_cast<int>(argp.size()), argp.data());
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return e.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2);
  }
  return runcommand(c);
}

}  // namespace

int main(int argc, char** argv) {
  usehugepageheap();
  preparestdio();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    toerr(describe(e));
    return 1;
  }
}
