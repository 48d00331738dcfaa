/*
 * Shows the about window: the program's title and version, a short licence note, and a read-only
 * box holding the licence texts read from the built-in Qt resources. One close button dismisses
 * it.
 */
#include "app/aboutdialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/version.h"

namespace dosber {
namespace {

// A licence text built into the program: the same file the package ships.
QString resourcetext(const QString& name) {
  // An unreadable resource yields an empty string, so that text's part of the box stays blank.
  QFile f(":/licences/" + name);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

aboutdialog::aboutdialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Névjegy");
  setObjectName("aboutdialog");
  title = new QLabel("<b>dosber</b> – 1992-2005 közti bérek lekérdezése (DOS)", this);
  version = new QLabel(QString("Változat: ") + programversion, this);
  version->setObjectName("version");
  // The sentence about built-in libraries joins the literal through string concatenation, and only
  // when DOSBER_LIBRARIES_BUILT_IN is defined.
  auto* summary = new QLabel(
      "A program az MIT-licenc alatt használható és terjeszthető. A vele szállított DejaVu Sans és "
      "DejaVu Sans Condensed betűkészletek (az ablak és a PDF-ek betűi) a Bitstream Vera-licenc alatt "
      "állnak; a DejaVu változtatásai közkincsek."
#ifdef DOSBER_LIBRARIES_BUILT_IN
      " A programba épített programkönyvtárak (Qt, cairo, FreeType, ICU és a többi) licencei a program "
      "könyvtárának licences alkönyvtárában olvashatók."
#endif
      ,
      this);
  summary->setWordWrap(true);
  licences = new QPlainTextEdit(this);
  licences->setObjectName("licences");
  licences->setReadOnly(true);
  // The text is left unwrapped, so the line layout of the licence files shows as written.
  licences->setLineWrapMode(QPlainTextEdit::NoWrap);
  licences->setPlainText(resourcetext("LICENSE") + "\n\n" + resourcetext("packaging/dejavu-license.txt"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText("Bezárás");
  // The close button has the reject role, so it and the Escape key both close the dialog through
  // reject.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(version);
  layout->addWidget(summary);
  // A stretch of 1 gives the licence box all extra height when the dialog is resized.
  layout->addWidget(licences, 1);
  layout->addWidget(buttons);
  resize(640, 480);
}

}  // namespace dosber
