/*
 * Implements the desktop services for the window: message boxes, file and folder choosers, opening
 * a PDF or a folder, and two modal dialogs. The message boxes and dialogs take their title from
 * the parent's top-level window through titleof. A PDF opens either in the viewer shipped beside
 * the program or in the system's default application; on Linux, the default is used only after
 * xdg-mime reports one. The issuer dialog edits an issuerform in place and checks the person's
 * identifiers before it closes. The password dialog hands back the typed text.
 */
#include "app/desktop.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <optional>
#include <vector>

#include "base/paths.h"
#include "base/personids.h"
#include "base/platform.h"

namespace dosber {
namespace {
// With no parent, the title is an empty string; otherwise it is the title of the parent's
// top-level window, not of the parent widget itself.
QString titleof(QWidget* parent) { return parent ? parent->window()->windowTitle() : QString(); }
}  // namespace

void systemdesktop::info(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, titleof(parent), text);
}

void systemdesktop::warning(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, titleof(parent), text);
}

void systemdesktop::error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, titleof(parent), text);
}

bool systemdesktop::offer(QWidget* parent, const QString& text, const QString& action) {
  QMessageBox box(QMessageBox::Warning, titleof(parent), text, QMessageBox::NoButton, parent);
  QPushButton* take = box.addButton(action, QMessageBox::ActionRole);
  box.addButton(QMessageBox::Close);
  box.exec();
  // True only for the added action button; the Close button, Escape or closing the box all give
  // false.
  return box.clickedButton() == take;
}

QString systemdesktop::choosefolder(QWidget* parent, const QString& title, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, title, start);
}

QString systemdesktop::savefilename(QWidget* parent, const QString& title, const QString& proposed,
                                    const QString& filter) {
  return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

QString systemdesktop::openfilename(QWidget* parent, const QString& title, const QString& start,
                                    const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, start, filter);
}

// Windows and macOS are taken to always have a PDF application; elsewhere the answer comes from
// xdg-mime.
bool haspdfapplication() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  // The desktop opens files through xdg-open; it names the application it
  // would use, and nothing when there is none.
  QString mime = QStandardPaths::findExecutable("xdg-mime");
  if (mime.isEmpty()) return false;
  QProcess query;
  query.start(mime, {"query", "default", "application/pdf"});
  // A query that runs longer than 3000 ms or exits non-zero counts as no application.
  if (!query.waitForFinished(3000) || query.exitCode() != 0) return false;
  return !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

bool systemdesktop::openpdf(const QString& file, bool defaultviewer) {
  // Unless the default viewer is asked for, the bundled viewer in the pdfreader folder beside the
  // program is tried first; if it is not executable or fails to start, the system route below is
  // used.
  if (!defaultviewer) {
    QString viewer =
        QString::fromStdString(joinpath(joinpath(programfolder(), "pdfreader"), executablename("pdfxcview")));
    if (QFileInfo(viewer).isExecutable() && QProcess::startDetached(viewer, {file})) return true;
  }
  // The system route is taken only when haspdfapplication finds an application.
  return haspdfapplication() && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool systemdesktop::openfolder(const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

namespace {

// A line of the issuer's dialog: wide enough for a long name whole
// ("Kovácsné Szabó Erzsébet"), with the name a screen reader reads.
QLineEdit* issuerfield(const std::string& text, const QString& name) {
  auto* edit = new QLineEdit(QString::fromStdString(text));
  edit->setAccessibleName(name);
  int wide = edit->fontMetrics().horizontalAdvance("Kovácsné Szabó Erzsébet, főlevéltáros");
  // The width is the sample text's advance plus two average character widths plus 12 pixels, so a
  // name of that length shows whole.
  edit->setMinimumWidth(wide + 2 * edit->fontMetrics().averageCharWidth() + 12);
  return edit;
}

std::string textof(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

}  // namespace

bool systemdesktop::askissuer(QWidget* parent, issuerform& form) {
  QDialog dialog(parent);
  dialog.setWindowTitle("A kiállító adatai");
  auto* layout = new QFormLayout(&dialog);
  auto* note = new QLabel(
      "A kereseti összesítő végén a kiállító adatai állnak: az archívumot őrző szervezet, a kiállító, "
      "a kiállítás helye és célja. Üresen hagyva a záró blokk elmarad.");
  note->setWordWrap(true);
  layout->addRow(note);
  issuerdetails& i = form.issuer;
  struct field {
    std::string issuerdetails::*text;
    const char* label;
    const char* name;
  };
  // Pointers to members let one loop build the edits and, after acceptance, write them back in the
  // same order: edits[k] belongs to fields[k].
  static constexpr field fields[] = {
      {&issuerdetails::organisation, "A &szervezet neve:", "Az archívumot őrző szervezet neve"},
      {&issuerdetails::seat, "Szé&khelye:", "A szervezet székhelye"},
      {&issuerdetails::taxnumber, "A szervezet a&dószáma:", "A szervezet adószáma"},
      {&issuerdetails::name, "A kiállító &neve:", "A kiállító neve"},
      {&issuerdetails::position, "&Beosztása:", "A kiállító beosztása"},
      {&issuerdetails::place, "A kiállítás &helye:", "A kiállítás helye"},
      {&issuerdetails::purpose, "A kiállítás &célja:", "A kiállítás célja"},
  };
  std::vector<QLineEdit*> edits;
  for (const field& f : fields) {
    edits.push_back(issuerfield(i.*f.text, f.name));
    layout->addRow(f.label, edits.back());
  }
  // The placeholder goes on the last edit, which holds the purpose.
  edits.back()->setPlaceholderText("például: nyugellátás megállapításához");
  // Both stay null when the form is not for a person; the check loop and the write-back skip null
  // edits.
  QLineEdit *taj = nullptr, *adoazon = nullptr;
  if (form.forperson) {
    auto* who = new QLabel("Ehhez a dokumentumhoz (az archívum nem tartalmazza): " + form.person);
    who->setWordWrap(true);
    layout->addRow(who);
    taj = issuerfield(form.taj, "A személy TAJ száma");
    adoazon = issuerfield(form.adoazon, "A személy adóazonosító jele");
    layout->addRow("&TAJ szám:", taj);
    layout->addRow("&Adóazonosító jel:", adoazon);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("Rendben");
  buttons->button(QDialogButtonBox::Cancel)->setText("Mégse");
  // A mistyped identifier is told, and the dialog stays open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    struct check {
      QLineEdit* edit;
      std::optional<std::string> (*valid)(std::string_view);
      std::string (*message)(std::string_view);
    };
    for (const check& c : {check{taj, tajnumber, nottajnumber}, check{adoazon, taxidentifier, nottaxidentifier}}) {
      // An empty identifier passes. A non-empty one fails when its validator returns nothing; the
      // TAJ number is checked before the tax identifier.
      if (!c.edit || textof(c.edit).empty() || c.valid(textof(c.edit))) continue;
      QMessageBox::warning(&dialog, dialog.windowTitle(), QString::fromStdString(c.message(textof(c.edit))));
      c.edit->setFocus();
      // Returning without accept keeps the dialog open, with focus on the edit that failed.
      return;
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  // On cancel, the form is left exactly as it came in.
  if (dialog.exec() != QDialog::Accepted) return false;
  // The issuer fields are stored trimmed.
  for (size_t k = 0; k < edits.size(); ++k) i.*fields[k].text = textof(edits[k]);
  // The stored value is what the validator returns for the trimmed text, or empty when it returns
  // nothing.
  if (taj) form.taj = tajnumber(textof(taj)).value_or("");
  if (adoazon) form.adoazon = taxidentifier(textof(adoazon)).value_or("");
  return true;
}

bool systemdesktop::askpassword(QWidget* parent, const QString& certificate, QString& password) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Aláírás");
  auto* layout = new QFormLayout(&dialog);
  auto* note = new QLabel(
      "A kiadott dokumentumokat a program az iroda tanúsítványával elektronikusan aláírja. "
      "A tanúsítvány jelszavát a program bezárásáig megjegyzi, sehova nem írja le.\nTanúsítvány: " +
      certificate);
  note->setWordWrap(true);
  note->setMinimumWidth(420);
  layout->addRow(note);
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  edit->setAccessibleName("A tanúsítvány jelszava");
  layout->addRow("A tanúsítvány &jelszava:", edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("Rendben");
  buttons->button(QDialogButtonBox::Cancel)->setText("Mégse");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  // The password is written only when the dialog is accepted; on cancel the caller's string is
  // left as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  password = edit->text();
  return true;
}

}  // namespace dosber
