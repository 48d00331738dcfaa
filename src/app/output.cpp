// The documents the window writes: the card of the grid's row ("Karton",
// "Mentés…" and a copy from the preview), the rows as CSV, every card and
// the earnings summary of a person. Each is issued with its serial and
// entered in the register, then shown in a viewer or the preview.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardPaths>

#include <ctime>
#include <fstream>
#include <sstream>
#include <tuple>

#include "app/background.h"
#include "app/desktop.h"
#include "app/mainwindow.h"
#ifdef DOSBER_PREVIEW
#include "app/preview.h"
#endif
#include "archive/archive.h"
#include "archive/archivestate.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/text.h"
#include "person/person.h"
#include "register/documentregister.h"
#include "report/export.h"
#include "report/filenames.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "report/personcards.h"
#include "report/summary.h"
#include "report/summaryreport.h"
#include "report/verifydocument.h"
#include "report/wagecard.h"

namespace dosber {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

std::unique_ptr<tpdflist> TForm1::layoutcurrentcard() {
  // The loaded company's lists, the person's card data, the row shown.
  size_t row = static_cast<size_t>(employees_.currentrow());
  loadcarddata(state_, employees_.textat(row, employees_.fieldindex("azon")), &progress_);
  progress_.setposition(0);
  return layoutwagecard(state_, employees_, row, &progress_);
}

std::string TForm1::cardfilename() const {
  return cardsavename(employees_.text("nev"), state_.yeartext, employees_.text("bdatum"));
}

void TForm1::savecardas() {
  if (!currentrowready()) return;
  std::string path = choosesavepath(this, cardfilename(), "A karton mentése", "PDF (*.pdf)");
  if (path.empty()) return;
  guarded([&] {
    size_t row = static_cast<size_t>(employees_.currentrow());
    std::unique_ptr<tpdflist> card = layoutcurrentcard();
    if (issuedocument(*card, path, this, cardlayout(row), cardfacts(row))) notesaved(path);
  });
  progress_.setposition(0);
}

void TForm1::exportrows() {
  if (!employees_.active()) {
    desk_.warning(this, no_company);
    return;
  }
  std::string proposed = state_.yeartext + " " + lastcomponent(state_.companyfolder) + ".csv";
  std::string path = choosesavepath(this, proposed, "Exportálás CSV-fájlba", "CSV (*.csv)");
  if (path.empty()) return;
  guarded([&] {
    // The columns named as the window names them; dosber-cli keeps the field names.
    std::ostringstream out;
    writecsv(out, employees_, csvheader::captions);
    if (!ensurefolder(path)) throw failure("A fájl könyvtára nem hozható létre", path);
    savefile(path, out.str());
    notesaved(path);
  });
}

registersession& TForm1::documentregister() {
  if (!register_) register_ = std::make_unique<registersession>();
  return *register_;
}

documentfacts TForm1::cardfacts(size_t row) const { return dosber::cardfacts(state_, employees_, row); }

std::function<std::unique_ptr<tpdflist>(const std::string&)> TForm1::cardlayout(size_t row) const {
  std::string folder = state_.companyfolder, azon = employees_.textat(row, employees_.fieldindex("azon")),
              bdatum = employees_.textat(row, employees_.fieldindex("bdatum"));
  return [folder, azon, bdatum](const std::string&) {
    employmentcard card;
    loademploymentcard(card, folder, azon, bdatum);
    return layoutwagecard(card);
  };
}

bool TForm1::signerfor(QWidget* owner, const documentsigner*& signer) {
  signer = nullptr;
  if (signingcertificate_.empty()) return true;
  // A certificate that ran out during the session is loaded again, which tells so.
  if (signer_ && std::time(nullptr) > signer_->key.notafter()) signer_.reset();
  if (!signer_) {
    QString password;
    if (!desk_.askpassword(owner, q(signingcertificate_), password)) return false;
    try {
      signer_ = documentsigner{signingkey::load(signingcertificate_, s(password)), issuer_.place};
    } catch (const std::exception& e) {
      desk_.warning(owner, q(describe(e)) + "\nA dokumentum nem készült el.");
      return false;
    }
  }
  signer_->location = issuer_.place;
  signer = &*signer_;
  return true;
}

bool TForm1::issuedocument(tpdflist& document, const std::string& path, QWidget* owner,
                           const std::function<std::unique_ptr<tpdflist>(const std::string&)>& layout,
                           const documentfacts& facts, const issueoutcome* reserved) {
  if (!owner) owner = this;
  const documentsigner* signer = nullptr;
  if (!signerfor(owner, signer)) return false;
  document.onmessage = [this, owner](const std::string& m) { desk_.warning(owner, q(m)); };
  issueoutcome issued = issue(document, path, facts, documentregister(), reserved, signer);
  if (!issued.saved) return false;
  issued_[path] = {layout, std::make_shared<documentfacts>(facts)};
  if (!issued.entered)
    desk_.warning(owner, "A dokumentum elkészült, de a nyilvántartásba nem került be.\n" + q(issued.message));
  return true;
}

bool TForm1::writeoutput(tpdflist& document, const std::string& path, const std::string& proposedname, QWidget* owner,
                         const std::function<std::unique_ptr<tpdflist>(const std::string&)>& layout,
                         const documentfacts& facts, const issueoutcome* reserved) {
  if (!owner) owner = this;
  document.onshow = [this](const std::string& file, bool defaultviewer) {
    return desk_.openpdf(q(file), defaultviewer);
  };
  if (!issuedocument(document, path, owner, layout, facts, reserved)) return false;
  noteoutput(path);
  if (PreviewAction->isChecked() && showpreview(path, proposedname)) return true;
  if (document.showfile(CheckBox1->isChecked())) return true;
  // No viewer could be started: the program's own preview, and the path in
  // the status line; a message only where even the preview cannot show it.
  if (showpreview(path, proposedname)) {
    StatusCard->setparts("A PDF-olvasó nem indult el, az előnézet mutatja: ", q(path));
    return true;
  }
  QString text = "A fájl elkészült, de a PDF-olvasó nem indítható el.\nA fájl: " + q(path);
  if (desk_.offer(owner, text, "Könyvtár megnyitása")) desk_.openfolder(q(parentpath(path)));
  return true;
}

previewwindow* TForm1::showpreview([[maybe_unused]] const std::string& path,
                                   [[maybe_unused]] const std::string& proposedname) {
#ifndef DOSBER_PREVIEW
  // No preview in this build: the file opens in a PDF application or the user is told.
  return nullptr;
#else
  auto* preview = findChild<previewwindow*>();
  if (!preview) {
    previewwindow::owneractions actions;
    actions.saveas = [this](QWidget* parent, const QString& file, const QString& proposed) {
      savecopy(s(file), s(proposed), parent);
    };
    actions.openexternal = [this](const QString& file) {
      if (!desk_.openpdf(file, CheckBox1->isChecked()))
        desk_.warning(findChild<previewwindow*>(), "A PDF-olvasó nem indítható el.\nA fájl: " + file);
    };
    preview = new previewwindow(this, desk_, actions);
  }
  if (!preview->open(q(path), q(proposedname))) return nullptr;
  // A preview the user minimised earlier comes back with the new file.
  preview->setWindowState(preview->windowState() & ~Qt::WindowMinimized);
  preview->show();
  preview->raise();
  preview->activateWindow();
  return preview;
#endif
}

void TForm1::noteoutput(const std::string& path) {
  lastcard_ = path;
  updatestatus();
}

void TForm1::notesaved(const std::string& path) {
  savefolder_ = parentpath(path);
  noteoutput(path);
}

std::string TForm1::choosesavepath(QWidget* parent, const std::string& proposedname, const QString& title,
                                   const QString& filter) {
  std::string folder = savefolder_;
  if (folder.empty()) {
    folder = s(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!isfolder(folder)) folder = s(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
  }
  QString chosen =
      desk_.savefilename(parent, title, q(joinpath(folder, safefilename(proposedname, spaces::keep))), filter);
  // The window that asked stays in front, not the one the desktop puts there
  // when the dialog closes.
  parent->window()->raise();
  parent->window()->activateWindow();
  if (chosen.isEmpty()) return {};
  // The extension of the proposed name is added when the user left it out.
  std::string extension = proposedname.substr(std::min(proposedname.size(), proposedname.rfind('.')));
  if (!extension.empty() && !chosen.endsWith(q(extension), Qt::CaseInsensitive)) chosen += q(extension);
  return s(chosen);
}

void TForm1::savecopy(const std::string& from, const std::string& proposedname, QWidget* parent) {
  if (!parent) parent = this;
  std::string path = choosesavepath(parent, proposedname, "Mentés", "PDF (*.pdf)");
  if (path.empty() || path == from) return;
  guarded(
      [&] {
        // A document the window issued is issued again, with a serial of its
        // own; any other file is copied.
        if (auto it = issued_.find(from); it != issued_.end() && it->second.layout) {
          issuedfile made = it->second;
          reserveddocument again = reserveandlayout(documentregister(), made.layout);
          if (!issuedocument(*again.document, path, parent, made.layout, *made.facts, &again.reserved)) return;
        } else {
          std::ifstream in(fspath(from), std::ios::binary);
          std::string bytes((std::istreambuf_iterator<char>(in)), {});
          if (!in.good() && !in.eof()) throw failure("A fájl nem olvasható", from);
          if (!ensurefolder(path)) throw failure("A fájl könyvtára nem hozható létre", path);
          savefile(path, bytes);
        }
        notesaved(path);
      },
      parent);
}

// A person's document laid out on the worker thread: the person's file is
// gathered, a serial reserved and the document made there.
struct persondocument {
  bool found = false;
  std::string nev;
  std::function<std::unique_ptr<tpdflist>(const std::string& serial)> layout;  // the document with a serial
  issueoutcome reserved;
  std::unique_ptr<tpdflist> document;
  int cards = 0;
  std::vector<skippedfolder> unread;  // folders and company-years that could not be read, with the reason
};

namespace {

// What could not be read of the person's records: the folders, and each
// file of a company-year, with the whole message.
std::vector<skippedfolder> unreadof(const personfile& p) {
  std::vector<skippedfolder> out = p.skipped;
  for (const personcompany& c : p.companies)
    for (const fileproblem& f : c.problems) out.push_back({joinpath(c.yearfolder, c.companyfolder), f.detail, f.text});
  return out;
}

// The message of a document written from what could be read.
QString partlyreadtext(const std::vector<skippedfolder>& unread) {
  QString text = partlyread;
  for (const skippedfolder& k : unread) text += "\n" + q(k.folder) + ": " + q(k.message);
  return text;
}

}  // namespace

// The same walk for both documents; layout(person, document) sets the
// document's layout for a person who was found, which then makes it with
// its serial.
bool TForm1::persondocuments(const std::string& azon, QWidget* parent, const QString& label,
                             const std::function<void(std::shared_ptr<const personfile>, persondocument&)>& layout,
                             const std::function<void(persondocument&)>& done) {
  std::string folder = datafolder_;
  QWidget* owner = parent ? parent : this;
  // A wrong data folder is told as such, not as a person without records.
  if (auto problem = datafolderproblem(folder)) {
    desk_.warning(owner, q(*problem));
    return false;
  }
  std::pair<std::string, std::string> ids;
  if (auto it = personids_.find(azon); it != personids_.end()) ids = it->second;
  return guarded(
      [&] {
        registersession& reg = documentregister();
        std::function<persondocument(const workcallbacks&)> work = [&](const workcallbacks& cb) {
          persondocument d;
          auto p = std::make_shared<personfile>(gatherperson(folder, azon, cb));
          if (p->cancelled) return d;
          p->person.taj = ids.first;
          p->person.adoazon = ids.second;
          d.found = p->found();
          d.nev = p->person.nev;
          d.unread = unreadof(*p);
          if (!d.found) return d;
          layout(p, d);
          reserveddocument made = reserveandlayout(reg, d.layout);
          d.reserved = std::move(made.reserved);
          d.document = std::move(made.document);
          return d;
        };
        std::optional<persondocument> r = runinbackground(owner, label, work);
        if (!r) return;  // cancelled
        if (!r->found) {
          desk_.warning(owner, "Ennek a személynek nincs jogviszonya az archívumban: " + q(azon));
          return;
        }
        done(*r);
      },
      owner);
}

void TForm1::personcards(const std::string& azon, QWidget* parent) {
  if (azon.empty()) return;
  QWidget* owner = parent ? parent : this;
  persondocuments(
      azon, parent, "A személy kartonjai készülnek…",
      [](const std::shared_ptr<const personfile>& p, persondocument& d) {
        for (const personcompany& c : p->companies) d.cards += c.readable() ? 1 : 0;
        d.layout = [p](const std::string& serial) { return layoutpersoncards(*p, serial).document; };
      },
      [&](persondocument& d) {
        if (writeoutput(*d.document, cardoutputpath("osszes_karton.pdf"), d.nev + " összes karton.pdf", owner, d.layout,
                        {kind_personcards, azon, d.nev, 0, {}}, &d.reserved) &&
            !d.unread.empty())
          desk_.warning(owner, partlyreadtext(d.unread));
      });
}

void TForm1::personsummary(const std::string& azon, QWidget* parent) {
  if (azon.empty()) return;
  QWidget* owner = parent ? parent : this;
  // Who issues it is asked once and remembered in the settings file; the
  // person's identifiers with it.
  if (!issuerasked_ && !datafolderproblem(datafolder_)) askissuer(owner, azon, {});
  issuerblock issuer = issuer_;
  // The summary names its signer: the certificate is opened before it is laid out.
  const documentsigner* signer = nullptr;
  if (!signerfor(owner, signer)) return;
  std::string signedby = signer ? signer->key.name() : std::string();
  persondocuments(
      azon, parent, "A kereseti összesítő készül…",
      [issuer, signedby](const std::shared_ptr<const personfile>& p, persondocument& d) {
        auto s = std::make_shared<earningssummary>(summarize(*p));
        d.layout = [s, issuer, signedby](const std::string& serial) {
          return layoutsummary(*s, issuer, serial, signedby);
        };
      },
      [&](persondocument& d) {
        if (writeoutput(*d.document, summarypdfpath(), d.nev + " kereseti összesítő.pdf", owner, d.layout,
                        {kind_summary, azon, d.nev, 0, {}}, &d.reserved) &&
            !d.unread.empty())
          desk_.warning(owner, partlyreadtext(d.unread));
      });
}

bool TForm1::askissuer(QWidget* parent, const std::string& azon, const std::string& nev) {
  issuerform form;
  form.issuer = issuer_;
  if (!azon.empty()) {
    form.forperson = true;
    std::string name(trimcontrol(nev));
    form.person = q(name.empty() ? azon : name + " (" + azon + ")");
    if (auto it = personids_.find(azon); it != personids_.end()) std::tie(form.taj, form.adoazon) = it->second;
  }
  bool answered = desk_.askissuer(parent ? parent : this, form);
  // A dialog closed without an answer the first time counts as asked: the
  // summary then has no issuer's block, until the user fills it in.
  issuerasked_ = true;
  if (!answered) return false;
  issuer_ = form.issuer;
  if (!azon.empty()) personids_[azon] = {form.taj, form.adoazon};
  return true;
}

void TForm1::askissuer(QWidget* parent) {
  // The identifiers are of the grid's person, when a row is chosen.
  bool row = employees_.active() && !employees_.empty();
  askissuer(parent, row ? employees_.text("azon") : std::string(), row ? employees_.text("nev") : std::string());
}

namespace {
// The one local file a drag carries, or nothing.
QString droppedfile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile()) return {};
  return data->urls().first().toLocalFile();
}
}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedfile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  QString file = droppedfile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  checkdocument(file);
}

void TForm1::checkdocument(const QString& file) {
  QString chosen = file;
  if (chosen.isEmpty()) {
    std::string start = savefolder_.empty() ? parentpath(cardpdfpath()) : savefolder_;
    chosen = desk_.openfilename(this, "Dokumentum ellenőrzése", q(start), "PDF-fájlok (*.pdf);;Minden fájl (*)");
    if (chosen.isEmpty()) return;
  }
  verification v = verifydocument(s(chosen), registerlocation());
  QString where = v.where.empty() ? QString() : "\n\nA keresett nyilvántartás: " + q(v.where);
  if (v.status == 0) {
    desk_.info(this, "A fájl kiadott dokumentum, változatlan.\n\n" + q(v.text).trimmed() + where);
  } else if (!v.problem.empty()) {
    desk_.warning(this, q(v.problem) + where);
  } else {
    desk_.warning(this, q(v.text).trimmed() +
                            "\nPapíron visszaérkezett kartont név szerint a „Kiadott dokumentumok…” "
                            "listában keressen." +
                            where);
  }
}

}  // namespace dosber
