// dosber-cli: the operations of the window for batch work and tests.
// Exit status: 0 success, 1 archive or output error, 2 usage error, 3 the
// document was written but its register entry could not be (or, for
// register and verify, the register could not be read), 4 the document was
// written but part of the person's records could not be read (3 wins).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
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
#include "base/personids.h"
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
#include "report/verifydocument.h"
#include "report/wagecard.h"
#include "table/employeetable.h"

using namespace dosber;

namespace {

void toerr(const std::string& message) { std::cerr << message << "\n"; }

// A company folder given whole; false, with the message, when it is none.
bool loadcompanyortell(archivestate& state, memtable& table, const std::string& folder) {
  if (auto problem = companyfolderproblem(folder)) return toerr(*problem), false;
  if (loadcompany(state, table, folder)) return true;
  toerr(not_a_company);
  return false;
}

// The exit status of a document written from what could be read of the
// person's records: 4, with the line that says so.
int partlywritten() {
  toerr(partlyread);
  return 4;
}

// The person's file: every employment of azon in the archive, with progress
// on a terminal. False, with the message, when the person has none; the
// folders that could not be read are told then, or where tellskipped.
bool gather(personfile& person, const std::string& datafolder, const std::string& azon, progressmeter& meter,
            bool tellskipped) {
  if (auto problem = datafolderproblem(datafolder)) return meter.message(*problem), false;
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
  if (auto problem = companyfolderproblem(folder)) return toerr(*problem), 1;
  employmentcard card;
  loademploymentcard(card, folder, azon, {});
  writecarddatajson(std::cout, card.state);
  return 0;
}

int card(const std::string& folder, const std::string& azon, const std::string& entry, const std::string& output,
         const documentsigner* signer) {
  if (auto problem = companyfolderproblem(folder)) return toerr(*problem), 1;
  employmentcard data;
  // The entry date as the archive holds it (1995.03.01) when it is written
  // another way; as given when it is no calendar day.
  loademploymentcard(data, folder, azon, readdate(entry).value_or(entry));
  std::string path = output.empty() ? cardpdfpath() : output;
  registersession reg;
  issueoutcome issued = issuedocument(
      reg, [&data](const std::string&) { return layoutwagecard(data); }, path,
      cardfacts(data.state, data.employees, data.row), signer, [](tpdflist& d) { d.onmessage = toerr; });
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
  if (auto problem = datafolderproblem(datafolder)) return toerr(*problem), 1;
  searchresult r = findemployments(datafolder, q);
  if (json)
    writefoundjson(std::cout, r);
  else
    writefoundtext(std::cout, r);
  if (!json)
    for (const auto& s : r.skipped) toerr("Kihagyva: " + s.folder + ": " + s.message);
  // As grep: no match is told, after the output, and is no success.
  std::cout.flush();
  if (r.employments.empty()) return toerr("Nincs találat."), 1;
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

// "N karton kész, M hiba": on a terminal, and wherever something failed.
void bulksummary(progressmeter& meter, int done, int failed) {
  if (failed || isterminal(stdstream::err))
    meter.message(std::to_string(done) + " karton kész, " + std::to_string(failed) + " hiba");
}

// Every card of the company from one pass over its card files. A card that
// fails is told and the others are still written.
int cards(const std::string& folder, const std::string& outdir, const documentsigner* signer) {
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
  int done = 0, failed = 0, unreadable = 0;  // failed: not written; unreadable: its records could not be read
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
      signwhensaved(*document, signer, reserved.serial, facts);
      tpdflist* written = document.get();
      document->onsaved = [&batch, reserved, facts, path, written](std::string_view bytes) {
        batch.written(facts, path, bytes, written->pagecount(), reserved);
      };
      writer.save(std::move(document), path);
    } catch (const std::exception& e) {
      message(azon + " " + bdatum + ": " + describe(e));
      std::lock_guard<std::mutex> guard(said);
      ++unreadable;
      meter.step();
    }
  }
  writer.finish();
  batch.finish();
  int unentered = batch.unentered();
  if (unentered) {
    meter.message(batch.lastfailure());
    meter.message(std::to_string(unentered) + " karton nincs a nyilvántartásban");
  }
  bulksummary(meter, done, failed + unreadable);
  return failed || (unreadable && !done) ? 1 : unentered ? 3 : unreadable ? partlywritten() : 0;
}

// What a person's document is asked for: the person, and the identifiers
// that the clerk gives and the archive does not hold.
struct personrequest {
  std::string datafolder, azon, taj, adoazon, output;
};

// The person's file with the clerk's identifiers; false, with the message,
// when the person has none.
bool gatherrequest(personfile& person, const personrequest& req, progressmeter& meter, bool tellskipped) {
  if (!gather(person, req.datafolder, req.azon, meter, tellskipped)) return false;
  person.person.taj = req.taj;
  person.person.adoazon = req.adoazon;
  return true;
}

int personcards(const personrequest& req, const documentsigner* signer) {
  progressmeter meter(0);
  personfile person;
  if (!gatherrequest(person, req, meter, true)) return 1;
  registersession reg;
  personcardsresult r;
  auto layout = [&](const std::string& serial) {
    r = layoutpersoncards(person, serial);
    for (size_t i = person.skipped.size(); i < r.skipped.size(); ++i)
      meter.message("A karton nem készült el: " + r.skipped[i].folder + ": " + r.skipped[i].message);
    return std::move(r.document);
  };
  issueoutcome issued;
  try {
    issued =
        issuedocument(reg, layout, req.output, {kind_personcards, req.azon, person.person.nev, 0, {}}, signer,
                      [&meter](tpdflist& d) { d.onmessage = [&meter](const std::string& m) { meter.message(m); }; });
  } catch (const std::exception& e) {
    meter.message(describe(e));
  }
  if (!issued.saved) {
    bulksummary(meter, 0, r.cards + r.failed);
    return 1;
  }
  std::cout << req.output << "\n";
  bulksummary(meter, r.cards, r.failed);
  if (int status = registered(issued)) return status;
  return person.partial() ? partlywritten() : 0;
}

// The issuer: the settings file's, each text replaced by its option where
// one is given.
issuerblock issuerof(const issuerdetails& options, const std::vector<const CLI::Option*>& given) {
  settings st = readsettings(settingspath(), programfolder());
  issuerblock b = st.issuer;
  std::string issuerdetails::*const texts[] = {
      &issuerdetails::organisation, &issuerdetails::seat,  &issuerdetails::taxnumber, &issuerdetails::name,
      &issuerdetails::position,     &issuerdetails::place, &issuerdetails::purpose};
  for (size_t i = 0; i < given.size() && i < std::size(texts); ++i)
    if (given[i]->count()) b.*texts[i] = options.*texts[i];
  return b;
}

// What could not be read, whole, for the clerk: the document gives it in
// Hungarian words only.
void tellproblems(const earningssummary& s) {
  std::set<std::string> told;
  for (const summaryentry& e : s.entries)
    if (!e.problems.empty() && told.insert(companyyear(e)).second)
      for (const fileproblem& p : e.problems) toerr(companyyear(e) + ": " + p.detail);
  for (const skippedfolder& k : s.skipped) toerr("Kihagyva: " + k.folder + ": " + k.message);
}

int summary(const personrequest& req, bool json, const issuerblock& issuer, const documentsigner* signer) {
  progressmeter meter(0);
  personfile person;
  // The summary lists the folders it could not read itself.
  if (!gatherrequest(person, req, meter, false)) return 1;
  earningssummary s = summarize(person);
  tellproblems(s);
  if (json) {
    writesummaryjson(std::cout, s, issuer);
  } else if (!req.output.empty()) {
    registersession reg;
    std::string signedby = signer ? signer->key.name() : std::string();
    issueoutcome issued = issuedocument(
        reg, [&](const std::string& serial) { return layoutsummary(s, issuer, serial, signedby); }, req.output,
        {kind_summary, req.azon, s.person.nev, 0, {}}, signer, [](tpdflist& d) { d.onmessage = toerr; });
    if (!issued.saved) return 1;
    std::cout << req.output << "\n";
    if (int status = registered(issued)) return status;
  } else {
    writesummarytext(std::cout, s, issuer);
  }
  return s.partial() ? partlywritten() : 0;
}

// The register's entries, newest first.
int listregister(const registerquery& query, bool json, bool csv) {
  registerquery q = query;
  if (!q.since.empty()) {
    std::optional<std::string> date = readdate(q.since);
    if (!date) {
      toerr("A dátum nem értelmezhető: \"" + q.since +
            "\" (például 2026.03.15., 2026.3.15., 2026-03-15 vagy 20260315)");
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

// 0 with its entry when the file's bytes are in the register and the entry
// is as it was made; 1 when not, or when the file cannot be read; 3 when
// the register cannot be read, its entry of the file was changed, or it is
// older than the document.
int verify(const std::string& file) {
  verification v = verifydocument(file, registerlocation());
  std::cout << v.text;
  if (!v.problem.empty()) toerr(v.problem);
  return v.status;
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
  std::string taj, adoazon, verified, sign;
  issuerdetails issuer;
  bool json = false, csv = false, exactaccents = false;
  registerquery registerq;
  CLI::App *years = nullptr, *companies = nullptr, *employees = nullptr, *carddata = nullptr, *card = nullptr,
           *find = nullptr, *cards = nullptr, *personcards = nullptr, *summary = nullptr, *listregister = nullptr,
           *verify = nullptr, *registersetup = nullptr, *registercheck = nullptr, *acceptrestore = nullptr,
           *registerwhere = nullptr;
  CLI::Option* filteroption = nullptr;
  // The issuer's options in the order of issuerof.
  std::vector<const CLI::Option*> issueroptions;
};

constexpr const char* azonhelp = "A személy azonosítója az archívumban (11 karakter)";

// The identifiers a pension office asks for, which the archive does not hold.
void addpersonids(CLI::App* command, commandline& c) {
  command->add_option("--taj", c.taj, "A személy TAJ száma (a dokumentumra kerül)")->type_name("TAJ");
  command->add_option("--adoazon", c.adoazon, "A személy adóazonosító jele (a dokumentumra kerül)")
      ->type_name("ADÓAZONOSÍTÓ");
}

// The certificate that signs the documents a command issues.
CLI::Option* addsign(CLI::App* command, commandline& c) {
  return command
      ->add_option("--sign", c.sign,
                   "Aláírás ezzel a PKCS#12-tanúsítvánnyal (.p12, .pfx; jelszava a DOSBER_SIGN_PASSWORD\n"
                   "változóból vagy bekérve); alapértelmezés: a beállítások „aláíró tanúsítvány” kulcsa")
      ->type_name("FÁJL");
}

void definesummary(CLI::App& app, commandline& c) {
  c.summary = app.add_subcommand("summary", "Egy személy kereseti összesítője az egész archívumból");
  c.summary->add_option("DATA_FOLDER", c.datafolder, "Az adatkönyvtár (benne ber92 … ber05)")->required();
  c.summary->add_option("--azon", c.azon, azonhelp)->required()->type_name("AZON");
  auto* summaryjson = c.summary->add_flag("--json", c.json, "JSON formában");
  auto* summaryoutput =
      c.summary->add_option("--output", c.output, "PDF-fájlba")->excludes(summaryjson)->type_name("FÁJL");
  addpersonids(c.summary, c);
  addsign(c.summary, c)->needs(summaryoutput);
  struct issueroption {
    const char* name;
    std::string issuerdetails::*text;
    const char* help;
  };
  const issueroption options[] = {
      {"--organisation", &issuerdetails::organisation, "Az archívumot őrző szervezet neve"},
      {"--organisation-seat", &issuerdetails::seat, "A szervezet székhelye"},
      {"--organisation-tax-number", &issuerdetails::taxnumber, "A szervezet adószáma"},
      {"--issuer", &issuerdetails::name, "A kiállító neve"},
      {"--issuer-position", &issuerdetails::position, "A kiállító beosztása"},
      {"--place", &issuerdetails::place, "A kiállítás helye"},
      {"--purpose", &issuerdetails::purpose, "A kiállítás célja (például: nyugellátás megállapításához)"},
  };
  for (const issueroption& o : options)
    c.issueroptions.push_back(c.summary->add_option(o.name, c.issuer.*o.text, o.help)->type_name("SZÖVEG"));
}

void definecommands(CLI::App& app, commandline& c) {
  c.years = app.add_subcommand("years", "Az adatkönyvtár évkönyvtárai");
  c.years->add_option("DATA_FOLDER", c.datafolder, "Az adatkönyvtár")->required();

  c.companies = app.add_subcommand("companies", "Egy évkönyvtár cégkönyvtárai");
  c.companies->add_option("YEAR_FOLDER", c.yearfolder, "Az évkönyvtár (ber92 … ber05)")->required();

  c.employees = app.add_subcommand("employees", "Egy cég jogviszonyai");
  c.employees->add_option("COMPANY_FOLDER", c.companyfolder, "A cégkönyvtár (benne mber.par)")->required();
  auto* jsonflag = c.employees->add_flag("--json", c.json, "JSON tömb, soronként egy objektum");
  auto* csvflag = c.employees->add_flag("--csv", c.csv, "CSV, fejléccel");
  jsonflag->excludes(csvflag);
  c.filteroption =
      c.employees->add_option("--filter", c.filter, "Csak a SZÖVEG-et tartalmazó nevek")->type_name("SZÖVEG");

  c.carddata = app.add_subcommand("card-data", "Egy személy kartonjának adattáblái (JSON)");
  c.carddata->add_option("COMPANY_FOLDER", c.companyfolder, "A cégkönyvtár (benne mber.par)")->required();
  c.carddata->add_option("--azon", c.azon, azonhelp)->required()->type_name("AZON");
  c.carddata->add_flag("--json", c.json, "JSON formában (az egyetlen forma)");

  c.card = app.add_subcommand("card", "Egy jogviszony kartonja PDF-ben (PDF-olvasó nélkül)");
  c.card->add_option("COMPANY_FOLDER", c.companyfolder, "A cégkönyvtár (benne mber.par)")->required();
  c.card->add_option("--azon", c.azon, azonhelp)->required()->type_name("AZON");
  c.card->add_option("--entry", c.entry, "A jogviszony kezdete (ÉÉÉÉ.HH.NN.)")->type_name("DÁTUM");
  c.card->add_option("--output", c.output, "A PDF-fájl (alapértelmezés: a karton szokott helye)")->type_name("FÁJL");
  addsign(c.card, c);

  c.find = app.add_subcommand("find", "Egy személy minden jogviszonya az egész archívumban");
  c.find->add_option("DATA_FOLDER", c.datafolder, "Az adatkönyvtár (benne ber92 … ber05)")->required();
  c.find->add_option("--name", c.name, "A név része (kis- és nagybetű, ékezet nem számít)")
      ->required()
      ->type_name("SZÖVEG");
  c.find->add_option("--born", c.born, "Születési idő: ÉÉÉÉ.HH.NN., ÉÉÉÉ.H.N., ÉÉÉÉ-HH-NN vagy ÉÉÉÉHHNN")
      ->type_name("DÁTUM");
  c.find->add_option("--azon", c.azon, azonhelp)->type_name("AZON");
  c.find->add_flag("--exact-accents", c.exactaccents, "A név ékezetei is egyezzenek (a kis- és nagybetű nem számít)");
  c.find->add_flag("--json", c.json, "JSON formában");

  c.cards = app.add_subcommand("cards", "Egy cég minden jogviszonyának kartonja, mindegyik külön fájlban");
  c.cards->add_option("COMPANY_FOLDER", c.companyfolder, "A cégkönyvtár (benne mber.par)")->required();
  c.cards->add_option("--output-dir", c.outdir, "A PDF-fájlok könyvtára")->required()->type_name("KÖNYVTÁR");
  addsign(c.cards, c);

  c.personcards = app.add_subcommand("person-cards", "Egy személy minden kartonja az archívumból, egy PDF-ben");
  c.personcards->add_option("DATA_FOLDER", c.datafolder, "Az adatkönyvtár (benne ber92 … ber05)")->required();
  c.personcards->add_option("--azon", c.azon, azonhelp)->required()->type_name("AZON");
  c.personcards->add_option("--output", c.output, "A PDF-fájl")->required()->type_name("FÁJL");
  addpersonids(c.personcards, c);
  addsign(c.personcards, c);

  definesummary(app, c);

  c.listregister = app.add_subcommand("register", "A kiadott dokumentumok, a legújabb elöl");
  c.listregister->add_option("--azon", c.registerq.azon, azonhelp)->type_name("AZON");
  c.listregister->add_option("--name", c.registerq.name, "A név része (kis- és nagybetű, ékezet nem számít)")
      ->type_name("SZÖVEG");
  c.listregister->add_option("--since", c.registerq.since, "Ezen a napon (ÉÉÉÉ.HH.NN.) vagy később kiadottak")
      ->type_name("DÁTUM");
  auto* registerjson = c.listregister->add_flag(
      "--json", c.json, "JSON tömb, bejegyzésenként egy objektum (szkripteknek: angol kulcsok, ISO 8601 időpontok)");
  c.listregister->add_flag("--csv", c.csv, "CSV, fejléccel, ahogy az ablak exportálja")->excludes(registerjson);
  c.listregister->require_subcommand(0, 1);
  c.registersetup = c.listregister->add_subcommand(
      "setup", "A nyilvántartás sémája, szerepköre és függvényei (PostgreSQL: az adatbázis tulajdonosaként)");
  c.registercheck = c.listregister->add_subcommand("check", "A nyilvántartás láncának és számlálóinak ellenőrzése");
  c.acceptrestore = c.listregister->add_subcommand(
      "accept-restore", "A kiadás folytatása a gép utolsó bejegyzésénél régebbi beágyazott nyilvántartásból");
  c.registerwhere = c.listregister->add_subcommand("where", "Melyik nyilvántartást használja a program, és miért");

  c.verify = app.add_subcommand("verify", "Kiadott dokumentum-e a fájl, változatlanul");
  c.verify->add_option("FILE", c.verified, "A vizsgált fájl")->required();
}

// The help's lines of an option, its texts aligned by characters: the
// Hungarian letters take two bytes and one column.
class helpformatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool positional) const override {
    std::string name = "  " + make_option_name(opt, positional) + make_option_opts(opt);
    size_t width = 0;
    for (char ch : name) width += continuationbyte(ch) ? 0 : 1;
    std::string indent(column_width_, ' ');
    std::string out = name + (width < column_width_ ? std::string(column_width_ - width, ' ') : "\n" + indent);
    for (char ch : make_option_desc(opt)) out += ch == '\n' ? "\n" + indent : std::string(1, ch);
    return out + "\n";
  }
};

// The command line's own texts in Hungarian, like the program's.
void hungarianhelp(CLI::App& app) {
  auto f = std::make_shared<helpformatter>();
  app.formatter(f);
  for (const auto& [label, text] :
       {std::pair{"Usage", "Használat"}, std::pair{"OPTIONS", "KAPCSOLÓK"}, std::pair{"SUBCOMMAND", "PARANCS"},
        std::pair{"SUBCOMMANDS", "PARANCSOK"}, std::pair{"Positionals", "Argumentumok"},
        std::pair{"REQUIRED", "KÖTELEZŐ"}, std::pair{"Excludes", "Kizárja"}, std::pair{"Needs", "Igényli"},
        std::pair{"Env", "Környezeti változó"}})
    f->label(label, text);
  f->column_width(34);
  app.option_defaults()->group("Kapcsolók");
  app.set_help_flag("-h,--help", "Ez a súgó");
  app.footer(
      "Kilépési kód:\n"
      "  0  siker\n"
      "  1  archívum- vagy kimeneti hiba (az üzenet a szabványos hibakimeneten); find: nincs találat\n"
      "  2  hibás parancssor\n"
      "  3  a dokumentum elkészült, de a nyilvántartásba nem került be\n"
      "     (register, verify: a nyilvántartás nem olvasható)\n"
      "  4  a dokumentum elkészült, de a személy adatainak egy része nem olvasható\n"
      "     (ha a 3 is áll, a 3)\n"
      "\n"
      "Egy parancs súgója: dosber-cli PARANCS --help\n"
      "Az útmutató („Első lépések”): " +
      guidepath());
}

// The words of an argument list: unknown options ("-" first), surplus
// arguments, or both.
std::string unexpected(const std::vector<std::string>& args) {
  size_t options = static_cast<size_t>(
      std::count_if(args.begin(), args.end(), [](const std::string& a) { return a.rfind('-', 0) == 0; }));
  std::string list;
  for (const std::string& a : args) list += (list.empty() ? "" : " ") + a;
  if (options == args.size()) return (options > 1 ? "Ismeretlen kapcsolók: " : "Ismeretlen kapcsoló: ") + list;
  if (options == 0) return (args.size() > 1 ? "Fölösleges argumentumok: " : "Fölösleges argumentum: ") + list;
  return "Ismeretlen kapcsolók vagy fölösleges argumentumok: " + list;
}

// A command line that could not be read, in Hungarian naming what is wrong
// (the names read from CLI11's English texts); CLI11's own text in brackets
// where its form is not known. unread: the arguments no command took, in
// the order given.
std::string parseerrortext(const CLI::ParseError& e, const std::vector<std::string>& unread) {
  std::string text = e.what();
  auto between = [&](std::string_view after, std::string_view before) -> std::optional<std::string> {
    size_t start = after.empty() ? 0 : text.find(after);
    if (start == std::string::npos) return std::nullopt;
    start += after.size();
    size_t end = before.empty() ? text.size() : text.find(before, start);
    if (end == std::string::npos || end == start) return std::nullopt;
    return text.substr(start, end - start);
  };
  auto option = [](const std::optional<std::string>& name) { return name && name->rfind('-', 0) == 0; };
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    if (!unread.empty()) return unexpected(unread);
  } else if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    if (text == "A subcommand is required")
      return unread.empty()                 ? "Hiányzik a parancs"
             : unread[0].rfind('-', 0) == 0 ? "Ismeretlen kapcsoló: " + unread[0]
                                            : "Ismeretlen parancs: " + unread[0];
    if (auto name = between("", " is required"); name && name->find(' ') == std::string::npos)
      return (option(name) ? "Hiányzó kapcsoló: " : "Hiányzó argumentum: ") + *name;
    return "Hiányzik egy kötelező argumentum vagy kapcsoló (" + text + ")";
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    auto name = between("", ": ");
    if (auto type = between(" required ", " missing"); option(name) && type)
      return "Hiányzik a " + *name + " kapcsoló értéke (" + *type + ")";
    return "Hiányzik egy kapcsoló értéke, vagy túl sok van (" + text + ")";
  } else if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
    auto first = between("", " excludes "), second = between(" excludes ", "");
    if (option(first) && option(second)) return "A " + *first + " és a " + *second + " kapcsoló együtt nem adható meg";
    return "Ezek a kapcsolók együtt nem adhatók meg (" + text + ")";
  } else if (dynamic_cast<const CLI::RequiresError*>(&e)) {
    return "Egy kapcsoló egy másikat is kíván (" + text + ")";
  } else if (dynamic_cast<const CLI::ConversionError*>(&e) || dynamic_cast<const CLI::ValidationError*>(&e)) {
    return "Hibás érték (" + text + ")";
  }
  return "Hibás parancssor (" + text + ")";
}

// The office's certificate for the documents of this run: the one given,
// else the settings file's; none where neither names one. Its password
// from DOSBER_SIGN_PASSWORD, else asked on the terminal (not shown). False,
// with the message and status 1, when it cannot be used: nothing is issued.
bool loadsigner(const std::string& given, const std::string& place, std::optional<documentsigner>& signer,
                int& status) {
  settings st = readsettings(settingspath(), programfolder());
  std::string file = given.empty() ? st.signingcertificate : given;
  if (file.empty()) return true;
  std::string password = environment("DOSBER_SIGN_PASSWORD");
  if (password.empty()) readsecret("Az aláíró tanúsítvány jelszava (" + file + "): ", password);
  try {
    signer = documentsigner{signingkey::load(file, password), place.empty() ? st.issuer.place : place};
  } catch (const std::exception& e) {
    toerr(describe(e));
    status = 1;
    return false;
  }
  return true;
}

// The usage errors the parser cannot see: an identifier that is none, a
// TAJ number or tax identifier whose check digit is wrong. 2 with the
// message, else 0.
int checkarguments(commandline& c) {
  bool azon = *c.carddata || *c.card || *c.personcards || *c.summary || (*c.find && !c.azon.empty());
  if (azon && !isidentifier(c.azon)) return toerr(notidentifier(c.azon)), 2;
  if (!c.taj.empty()) {
    std::optional<std::string> taj = tajnumber(c.taj);
    if (!taj) return toerr(nottajnumber(c.taj)), 2;
    c.taj = *taj;
  }
  if (!c.adoazon.empty()) {
    std::optional<std::string> id = taxidentifier(c.adoazon);
    if (!id) return toerr(nottaxidentifier(c.adoazon)), 2;
    c.adoazon = *id;
  }
  // A document is written to a file, not into a folder.
  if (!c.output.empty() && isfolder(c.output)) return toerr("A megadott kimenet egy könyvtár: " + c.output), 1;
  return 0;
}

// The command given, after the command line was read.
int runcommand(commandline& c) {
  if (int status = checkarguments(c)) return status;
  // A line of the settings file that is left out may change where the
  // documents are entered: it is told, whatever the command.
  for (const std::string& problem : settingsproblems(settingspath())) toerr(problem);
  personrequest person{c.datafolder, c.azon, c.taj, c.adoazon, c.output};
  std::optional<documentsigner> signer;
  int status = 0;
  if (*c.years) {
    if (auto problem = datafolderproblem(c.datafolder)) return toerr(*problem), 1;
    for (const auto& n : yearfolders(c.datafolder)) std::cout << n << "\n";
  } else if (*c.companies) {
    if (auto problem = yearfolderproblem(c.yearfolder)) return toerr(*problem), 1;
    for (const auto& n : companyfolders(c.yearfolder)) std::cout << n << "\n";
  } else if (*c.employees) {
    return employees(c.companyfolder, c.json, c.csv, c.filteroption->count() > 0 ? &c.filter : nullptr);
  } else if (*c.carddata) {
    return carddata(c.companyfolder, c.azon);
  } else if (*c.card) {
    if (!loadsigner(c.sign, {}, signer, status)) return status;
    return card(c.companyfolder, c.azon, c.entry, c.output, signer ? &*signer : nullptr);
  } else if (*c.find) {
    return find(c.datafolder, searchquery{c.name, c.born, c.azon, c.exactaccents}, c.json);
  } else if (*c.cards) {
    if (!loadsigner(c.sign, {}, signer, status)) return status;
    return cards(c.companyfolder, c.outdir, signer ? &*signer : nullptr);
  } else if (*c.personcards) {
    if (!loadsigner(c.sign, {}, signer, status)) return status;
    return personcards(person, signer ? &*signer : nullptr);
  } else if (*c.summary) {
    issuerblock issuer = issuerof(c.issuer, c.issueroptions);
    if (!c.output.empty() && !loadsigner(c.sign, issuer.place, signer, status)) return status;
    return summary(person, c.json, issuer, signer ? &*signer : nullptr);
  } else if (*c.listregister) {
    if (*c.registersetup) return setupcommand();
    if (*c.registercheck) return checkcommand();
    if (*c.acceptrestore) return acceptrestorecommand();
    if (*c.registerwhere) return std::cout << registerplacetext(findregister()), 0;
    return listregister(c.registerq, c.json, c.csv);
  } else if (*c.verify) {
    return verify(c.verified);
  }
  return 0;
}

// Reads the command line and runs its command: the exit status.
// The commands, and the commands of a command (register setup …), under
// Hungarian group names.
void hungariangroups(CLI::App& parent) {
  for (CLI::App* command : parent.get_subcommands({})) {
    command->group("Parancsok");
    command->get_help_ptr()->group("Kapcsolók");
    for (CLI::Option* o : command->get_options([](const CLI::Option* o) { return o->get_positional(); }))
      o->type_name("");
    hungariangroups(*command);
  }
}

int run(int argc, char** argv) {
  CLI::App app{"dosber-cli: 1992-2005 közti bérek lekérdezése (DOS)"};
  // Options begin with "-" everywhere; "/" begins a path.
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  hungarianhelp(app);
  app.set_version_flag("--version", versionline, "A változat kiírása");
  commandline c;
  definecommands(app, c);
  hungariangroups(app);

  try {
    std::vector<std::string> args = arguments(argc, argv);
    std::vector<const char*> argp;
    argp.reserve(args.size());
    for (const auto& a : args) argp.push_back(a.c_str());
    app.parse(static_cast<int>(argp.size()), argp.data());
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // the help and the version
    toerr(parseerrortext(e, app.remaining(true)) + "\nA súgó: dosber-cli --help");
    return 2;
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
