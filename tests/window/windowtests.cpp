// The window driven on the offscreen platform.
#include <QHeaderView>
#include <QPrinter>
#include <QtTest>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "app/aboutdialog.h"
#include "app/desktop.h"
#include "app/elidedcells.h"
#include "app/guidewindow.h"
#include "app/layout.h"
#include "app/mainwindow.h"
#include "app/preview.h"
#include "app/registerdialog.h"
#include "app/searchdialog.h"
#include "archive/archive.h"
#include "archive/archivestate.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/version.h"
#include "fixtures.h"
#include "register/documentregister.h"
#include "register/sha256.h"
#include "report/pdflist.h"
#include "report/personcards.h"
#include "report/signature.h"
#include "table/employeetable.h"
#include "testing/certificates.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// The window's menu item of that text.
QAction* menuaction(const QMainWindow& w, const QString& text) {
  for (QAction* a : w.findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

// Records what the window tells and asks; dialogs answer with what the test
// put in place, and no viewer starts unless the test says it can.
class recorder : public desktop {
 public:
  void info(QWidget* parent, const QString& text) override {
    infos << text;
    parents << parent;
  }
  void warning(QWidget* parent, const QString& text) override {
    warnings << text;
    parents << parent;
  }
  void error(QWidget* parent, const QString& text) override {
    errors << text;
    parents << parent;
  }
  bool offer(QWidget* parent, const QString& text, const QString& action) override {
    offers << text + " [" + action + "]";
    parents << parent;
    return takeoffer;
  }
  QString choosefolder(QWidget* parent, const QString& title, const QString&) override {
    folderdialogs << title;
    parents << parent;
    return folder;
  }
  QString savefilename(QWidget* parent, const QString&, const QString& proposed, const QString&) override {
    proposals << proposed;
    parents << parent;
    if (whilesaving) whilesaving();
    return savename;
  }
  QString openfilename(QWidget* parent, const QString&, const QString& start, const QString&) override {
    proposals << start;
    parents << parent;
    return openname;
  }
  bool openpdf(const QString& file, bool defaultviewer) override {
    opened << file + (defaultviewer ? " (default)" : " (viewer)");
    return viewerstarts;
  }
  bool openfolder(const QString& f) override {
    folders << f;
    return true;
  }
  bool askissuer(QWidget* parent, issuerform& form) override {
    parents << parent;
    ++issuerasked;
    issuerperson = form.forperson ? form.person : QString();
    if (!issueranswer) return false;
    form.issuer.name = s(issuername);
    form.issuer.place = s(issuerplace);
    form.issuer.organisation = s(organisation);
    if (form.forperson) {
      form.taj = s(taj);
      form.adoazon = s(adoazon);
    }
    return true;
  }
  bool askpassword(QWidget* parent, const QString& certificate, QString& given) override {
    parents << parent;
    passwordasked << certificate;
    if (!passwordanswer) return false;
    given = password;
    return true;
  }
  QStringList infos, warnings, errors, offers, proposals, opened, folders, folderdialogs;
  QStringList passwordasked;  // the certificate each password dialog named
  bool passwordanswer = false;
  QString password;
  QList<QWidget*> parents;  // of every dialog and message, in order
  bool takeoffer = false, viewerstarts = true;
  QString folder, savename, openname;
  std::function<void()> whilesaving;  // what the desktop does while the save dialog is open
  int issuerasked = 0;
  bool issueranswer = false;
  QString issuername, issuerplace, organisation, taj, adoazon;
  QString issuerperson;  // whom the last dialog asked the identifiers of
};

QStringList items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

employee person(const char* nev, const char* azon) {
  employee e;
  e.nev = nev;
  e.azon = azon;
  return e;
}

// Claims every key with Ctrl for the widget it watches, as an edit box does
// with the keys of its desktop's scheme.
class takeskeys : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride) return false;
    if (!(static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier)) return false;
    e->accept();
    return true;
  }
};

// A window on the test archive with Alfa of 1995 loaded.
struct loadedwindow {
  archivestate s;
  recorder r;
  std::unique_ptr<TForm1> w;
  explicit loadedwindow(const std::string& folder) {
    w = std::make_unique<TForm1>(s, r, QStringList{QString::fromStdString(folder)});
    w->show();
    w->ComboBox1->setCurrentIndex(w->ComboBox1->findText("ber95"));
    w->ComboBox2->setCurrentIndex(w->ComboBox2->findText("Alfa"));
  }
};

// Three documents entered into reg, their files written into folder (the
// card signed as it was issued).
std::vector<registerentry> enterthree(documentregister& reg, const std::string& folder) {
  struct issued {
    const char* file;
    const char* kind;
    const char* azon;
    const char* nev;
  };
  std::vector<registerentry> entered;
  for (issued d : {issued{"a.pdf", kind_card, "16101052202", "Kovács Anna"},
                   issued{"b.pdf", kind_personcards, "27001011234", "Tóth Éva"},
                   issued{"c.pdf", kind_summary, "38002029876", "KOVÁCS Ödön"}}) {
    std::string path = folder + "/" + d.file;
    std::filesystem::create_directories(folder);
    writetext(path, std::string("%PDF-1.5 ") + d.file);
    registerentry e;
    e.serial = reg.reserveserial();
    e.time = timestampnow();
    e.user = "clerk";
    e.host = "office";
    e.kind = d.kind;
    e.azon = d.azon;
    e.nev = d.nev;
    e.year = std::string(d.kind) == kind_card ? 1995 : 0;
    e.companyfolder = e.year ? "alfa" : "";
    e.path = path;
    e.sha256 = sha256file(path);
    e.pages = 1;
    // The card signed as it was issued.
    e.signeddocument = std::string(d.kind) == kind_card;
    e.signer = e.signeddocument ? "CN=Kovács Anna,O=Bérügy" : "";
    e.signersha256 = e.signeddocument ? std::string(64, 'c') : "";
    reg.enter(e);
    entered.push_back(e);
  }
  return entered;
}

// The list's columns, and the three documents of enterthree in it, newest
// first, as people read them.
void expectlisted(const QAbstractItemModel& m, const std::vector<registerentry>& entered) {
  QStringList headers;
  for (int c = 0; c < m.columnCount(); ++c) headers << m.headerData(c, Qt::Horizontal).toString();
  QCOMPARE(headers,
           (QStringList{"Iktatószám", "Időpont", "Név", "Azonosító", "Dokumentum", "Év", "Cég", "Aláírta", "Fájl"}));
  auto cell = [&](int row, int column) { return m.data(m.index(row, column)).toString(); };
  QCOMPARE(m.rowCount(), 3);
  QCOMPARE(cell(0, 0), QString::fromStdString(entered[2].serial));
  QCOMPARE(cell(0, 4), QString("Kereseti összesítő"));
  QCOMPARE(cell(1, 4), QString("Összes karton"));
  QCOMPARE(cell(2, 4), QString("Karton"));
  QCOMPARE(cell(2, 5), QString("1995"));
  QCOMPARE(cell(2, 6), QString("alfa"));
  QCOMPARE(cell(2, 7), QString("CN=Kovács Anna,O=Bérügy"));
  QCOMPARE(cell(1, 7), QString());
  QCOMPARE(cell(2, 8), QString::fromStdString(entered[0].path));
  const std::string& time = entered[0].time;  // 2026-12-13T14:05:09+01:00
  QCOMPARE(cell(2, 1), QString::fromStdString(time.substr(0, 4) + "." + time.substr(5, 2) + "." + time.substr(8, 2) +
                                              ". " + time.substr(11, 8)));
}

// The dialog's rows exported to name.csv (the save dialog answering name), as written.
std::string exportedcsv(registerdialog& dialog, recorder& r, const std::string& name) {
  r.savename = QString::fromStdString(name);
  dialog.ExportButton->click();
  std::ifstream in(name + ".csv", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class windowtests : public QObject {
  Q_OBJECT

  std::unique_ptr<tempfolder> root, archive;

  void makearchive() {
    archive = std::make_unique<tempfolder>();
    const yearinfo& y95 = *yearfor(95);
    const yearinfo& y01 = *yearfor(1);
    std::string a = makecompany(archive->path(), y95, "Alfa");
    writeemployees(joinpath(a, "dt.dat"), y95,
                   {person("Kovács Anna", "1"), person("SZEKOVICS Péter", "2"), person("Tóth Éva", "3")});
    std::string b = makecompany(archive->path(), y95, "Beta");
    writebytes(joinpath(b, "dt.dat"), bytes(10, 'x'));
    std::string c = makecompany(archive->path(), y01, "Gamma");
    writeemployees(joinpath(c, "dt.dat"), y01, {person("Nagy Gábor", "4"), person("Kiss Ödön", "5")});
    std::filesystem::create_directories(archive->path() + "/temp");
    writewages(joinpath(a, "karton.dat"), y95,
               {wagerecord(y95, "1          ", "9501").item(1, 21).item(13, 50000),
                wagerecord(y95, "1          ", "9502").item(1, 20).item(13, 50000)});
    writebytes(joinpath(c, "karton.dat"), bytes(10, 'x'));
  }

  static std::string pdftext(const std::string& path) { return capture("pdftotext -layout '" + path + "' -").out; }
  static std::string filebytes(const std::string& path) {
    std::ifstream in(fspath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private slots:
  void init() {
    root = std::make_unique<tempfolder>();
    setenv("DOSBER_ROOT", root->path().c_str(), 1);
    makearchive();
  }

  void startupListsYearFolders() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    QCOMPARE(items(w.ComboBox1), (QStringList{"Válassza ki az évet!", "ber01", "ber95"}));
    QCOMPARE(w.ComboBox1->currentIndex(), 0);
    QVERIFY(w.CheckBox1->isChecked());
    QCOMPARE(w.windowTitle(), QString("1992-2005 közti bérek lekérdezése (DOS)"));
  }

  void startupWithoutArgumentUsesTheFolderAboveTheProgram() {
    // The program in X/Y: the data folder is X, whatever the settings file
    // says, as long as X holds a year folder. An installed program (/usr
    // above /usr/bin holds none) opens the stored folder where that holds one.
    tempfolder t;
    std::string program = t / "x/y", above = t / "x", stored = archive->path();
    std::filesystem::create_directories(program);
    std::string noyears = t / "ures";
    std::filesystem::create_directories(noyears);
    struct row {
      const char* argument;
      bool yearsabove;
      std::string stored, expected;
    };
    for (const row& r : std::vector<row>{{"", true, stored, above},
                                         {"", false, stored, stored},
                                         {"", false, noyears, above},
                                         {"", false, t / "nincs", above},
                                         {"", false, "", above},
                                         {"/d/arch", false, stored, "/d/arch"},
                                         {"/d/arch", true, stored, "/d/arch"}}) {
      if (r.yearsabove)
        std::filesystem::create_directories(above + "/ber97");
      else
        std::filesystem::remove_all(above + "/ber97");
      QCOMPARE(QString::fromStdString(startfolder(r.argument, program, r.stored)), QString::fromStdString(r.expected));
    }
    // The window, started without an argument from a build folder that holds
    // no year folder, lists the stored folder's years.
    QVERIFY(yearfolders(parentpath(programfolder())).empty());
    std::string path = settingspath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writetext(path, "[exepar]\nbér könyvtár=" + archive->path() + "\n");
    archivestate s;
    recorder r;
    TForm1 w(s, r, {});
    QCOMPARE(QString::fromStdString(w.datafolder()), QString::fromStdString(archive->path()));
    QCOMPARE(items(w.ComboBox1), (QStringList{"Válassza ki az évet!", "ber01", "ber95"}));
    TForm1 empty(s, r, {QString()});
    QCOMPARE(QString::fromStdString(empty.datafolder()), QString::fromStdString(archive->path()));
    // A stored folder without year folders: the rule's folder.
    writetext(path, "[exepar]\nbér könyvtár=" + noyears + "\n");
    TForm1 other(s, r, {});
    QCOMPARE(QString::fromStdString(other.datafolder()), QString::fromStdString(parentpath(programfolder())));
  }

  void choosingYearsListsTheirCompanies() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.ComboBox1->setCurrentIndex(2);
    QCOMPARE(items(w.ComboBox2), (QStringList{"Válassza ki a céget!", "Alfa", "Beta"}));
    w.ComboBox1->setCurrentIndex(1);
    QCOMPARE(items(w.ComboBox2), (QStringList{"Válassza ki a céget!", "Gamma"}));
    w.ComboBox1->setCurrentIndex(0);  // the prompt does nothing
    QCOMPARE(items(w.ComboBox2), (QStringList{"Válassza ki a céget!", "Gamma"}));
    QVERIFY(r.infos.isEmpty() && r.warnings.isEmpty() && r.errors.isEmpty());
  }

  void loadFilterAndDetails() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.ComboBox1->setCurrentIndex(2);
    w.ComboBox2->setCurrentIndex(1);
    QVERIFY(r.errors.isEmpty());
    QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < w.DBGrid1->model()->columnCount(); ++c)
      titles << w.DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Név", "Születési idő", "Állománycsoport", "Fogl.tipus", "Belépett", "Kilépett"}));
    QCOMPARE(w.DBGrid1->model()->data(w.DBGrid1->model()->index(0, 0)).toString(), QString("Kovács Anna"));
    QCOMPARE(w.detailtext("anyanev"), QString("Nagy Mária"));
    QCOMPARE(w.detailtext("ridon"), QString("8"));
    w.Edit1->setText("KOV");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
    w.Edit1->setText("   ");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    w.Edit1->setText("");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
    w.Edit1->setText("tóth");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(w.detailtext("feor"), QString("1234"));
    // A new company load shows all its rows although the pattern stays.
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox2->setCurrentIndex(1);
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(w.Edit1->text(), QString("tóth"));
    w.Edit1->setText("kis");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
  }

  void folderWithoutCompanyFileAndBrokenFile() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.ComboBox1->setCurrentIndex(2);
    std::filesystem::remove(archive->path() + "/ber95/Alfa/mber.par");
    w.ComboBox2->setCurrentIndex(1);
    QCOMPARE(r.warnings, QStringList{"Nem megfelelő adatkönyvtár!"});
    w.ComboBox2->setCurrentIndex(2);
    QCOMPARE(r.errors.size(), 1);
    QVERIFY(r.errors[0].startsWith("A fájl rövidebb a vártnál: "));
    QVERIFY(r.errors[0].endsWith("dt.dat (Read past end of file)"));
    // The window stays usable: another company loads.
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox2->setCurrentIndex(1);
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(r.errors.size(), 1);
  }

  void cardButtonWithoutRows() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.warnings, QStringList{"Nem adta meg az adatok helyét!"});
    QVERIFY(w.ComboBox1->hasFocus());
  }

  void cardFromButtonAndDoubleClick() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ComboBox1->setCurrentIndex(2);
    w.ComboBox2->setCurrentIndex(1);
    w.Edit1->setText("kovács");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("; ")));
    std::string pdf = cardpdfpath();
    QVERIFY(std::filesystem::exists(pdf));
    std::string first = pdftext(pdf);
    QVERIFY(first.find("Kovács Anna jogviszony és fizetési adatai - 1995") != std::string::npos);
    QVERIFY(first.find("Bérezett nap") != std::string::npos);
    QCOMPARE(w.TrackBar1->value(), 0);
    QVERIFY(w.DBGrid1->hasFocus());
    std::filesystem::remove(pdf);
    QRect cell = w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, 0));
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(std::filesystem::exists(pdf));
    QCOMPARE(pdftext(pdf), first);
    // A broken wage card file: its message, no card, the window stays usable.
    std::filesystem::remove(pdf);
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox2->setCurrentIndex(1);
    w.Button1->click();
    QCOMPARE(r.errors.size(), 1);
    QVERIFY(r.errors[0].startsWith("A fájl rövidebb a vártnál: "));
    QVERIFY(r.errors[0].endsWith("(Read past end of file)"));
    QVERIFY(!std::filesystem::exists(pdf));
    QCOMPARE(w.TrackBar1->value(), 0);
    w.ComboBox1->setCurrentIndex(2);
    w.ComboBox2->setCurrentIndex(1);
    w.Button1->click();
    QVERIFY(std::filesystem::exists(pdf));
    unsetenv("DOSBER_NO_VIEWER");
  }

  void searchDialogLoadsTheChosenEmployment() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keySequence(&w, QKeySequence::Find);
    auto* dialog = w.findChild<searchdialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Keresés a teljes archívumban"));
    dialog->pattern->setText("ödön");
    dialog->start->click();
    QTRY_VERIFY(!dialog->running());
    QTRY_COMPARE(dialog->results->rowCount(), 1);
    // The broken company of 1995, told as the error dialog tells it, in the
    // list of skipped folders: the count first, then a line each.
    QCOMPARE(dialog->status->text(), QString("1 jogviszony."));
    QVERIFY(dialog->skipped->isVisible());
    QCOMPARE(dialog->skippedtitle->text(), QString("Kihagyva: 1 könyvtár"));
    QCOMPARE(dialog->skipped->count(), 1);
    QVERIFY(dialog->skipped->item(0)->text().startsWith("ber95/Beta: A fájl rövidebb a vártnál: "));
    QVERIFY(dialog->skipped->item(0)->text().endsWith("dt.dat (Read past end of file)"));
    QCOMPARE(dialog->results->item(0, 3)->text(), QString("Kiss Ödön"));
    QRect cell = dialog->results->visualItemRect(dialog->results->item(0, 0));
    QTest::mouseClick(dialog->results->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(dialog->results->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.ComboBox1->currentText(), QString("ber01"));
    QCOMPARE(w.ComboBox2->currentText(), QString("Gamma"));
    QCOMPARE(QString::fromStdString(w.employees().text("nev")), QString("Kiss Ödön"));
    QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
    QVERIFY(!dialog->isVisible());
    // A second choice in another year.
    w.opensearch();
    dialog->pattern->setText("tóth");
    dialog->start->click();
    QTRY_VERIFY(!dialog->running());
    QTRY_COMPARE(dialog->results->rowCount(), 1);
    dialog->choose(0);
    QCOMPARE(w.ComboBox1->currentText(), QString("ber95"));
    QCOMPARE(QString::fromStdString(w.employees().text("nev")), QString("Tóth Éva"));
    QCOMPARE(w.DBGrid1->currentIndex().row(), 2);
    QCOMPARE(w.detailtext("anyanev"), QString("Nagy Mária"));
  }

  void aboutShowsVersionAndLicences() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    menuaction(w, "Névjegy")->trigger();
    auto* dialog = w.findChild<aboutdialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Névjegy"));
    QCOMPARE(dialog->version->text(), QString("Változat: ") + programversion);
    QString text = dialog->licences->toPlainText();
    QVERIFY(text.contains("MIT License"));
    QVERIFY(text.contains("Bitstream Vera is a trademark of Bitstream, Inc."));
    QVERIFY(text.contains("DejaVu changes are in public domain."));
    dialog->reject();
    QVERIFY(!dialog->isVisible());
    w.showabout();
    QCOMPARE(w.findChildren<aboutdialog*>().size(), 1);
    QVERIFY(dialog->isVisible());
  }

  // F1 and Súgó → "Első lépések" open the clerk's guide shipped beside the
  // program, with its pictures; a guide that is missing is told by its path.
  void guideOpensFromF1AndTheHelpMenu() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    auto* guide = w.findChild<guidewindow*>();
    QVERIFY(guide && guide->isVisible() && guide->found());
    QCOMPARE(guide->windowTitle(), QString("Első lépések"));
    QTextDocument* page = guide->text->document();
    QVERIFY(page->toPlainText().contains("Visszaérkezett dokumentum ellenőrzése"));
    // Every picture of the page is found beside it.
    int pictures = 0;
    for (QTextBlock b = page->begin(); b != page->end(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        QTextImageFormat image = it.fragment().charFormat().toImageFormat();
        if (!image.isValid()) continue;
        ++pictures;
        QVariant picture = page->resource(QTextDocument::ImageResource, QUrl(image.name()));
        QVERIFY2(picture.isValid() && !picture.value<QImage>().isNull(), qPrintable(image.name()));
      }
    QVERIFY(pictures >= 3);
    guide->reject();
    QVERIFY(!guide->isVisible());
    menuaction(w, "Első lépések")->trigger();
    QCOMPARE(w.findChildren<guidewindow*>().size(), 1);
    QVERIFY(guide->isVisible());

    guidewindow missing("/nincs/ilyen/elso-lepesek.html");
    QVERIFY(!missing.found());
    QVERIFY(missing.text->toPlainText().startsWith("Az útmutató nem található: "));
  }

  // --- beyond the original window --------------------------------------

  // Fájl → "Dokumentum ellenőrzése…" and a file dropped on the window say
  // what 'dosber-cli verify' says, naming the register searched.
  void checkingADocumentFromTheWindow() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    l.w->Button1->click();
    std::string card = cardpdfpath();
    QAction* check = nullptr;
    for (QAction* menu : l.w->menuBar()->actions())
      for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>{})
        if (a->text() == "Dokumentum ellenőrzése…") check = a;
    QVERIFY(check);
    // Cancelled: nothing said.
    check->trigger();
    QVERIFY(l.r.infos.isEmpty() && l.r.warnings.isEmpty());
    // The card as it was issued.
    l.r.openname = QString::fromStdString(card);
    check->trigger();
    QCOMPARE(l.r.infos.size(), 1);
    QVERIFY(l.r.infos[0].startsWith("A fájl kiadott dokumentum, változatlan.\n\nIktatószám: "));
    QVERIFY(l.r.infos[0].contains("\nDokumentum: Karton, 1995, alfa ("));
    QVERIFY(l.r.infos[0].contains("A keresett nyilvántartás: "));
    QVERIFY(l.r.infos[0].endsWith("dosber-register.sqlite"));
    // One byte changed, dropped on the window.
    tempfolder t;
    std::string changed = t / "changed.pdf";
    std::filesystem::copy_file(fspath(card), fspath(changed));
    {
      std::fstream f(fspath(changed), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(100);
      f.put('#');
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(changed))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(l.w.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(l.w.get(), &drop);
    QCOMPARE(l.r.warnings.size(), 1);
    QVERIFY(
        l.r.warnings[0].startsWith("A dokumentum nem szerepel a nyilvántartásban, vagy a kiadása óta "
                                   "megváltozott.\nPapíron visszaérkezett kartont"));
    QVERIFY(l.r.warnings[0].contains("A keresett nyilvántartás: "));
    // A register that cannot be read is told as such, naming it.
    setenv("DOSBER_REGISTER", (t / "nincs/r.sqlite").c_str(), 1);
    l.w->checkdocument(QString::fromStdString(card));
    unsetenv("DOSBER_REGISTER");
    QCOMPARE(l.r.warnings.size(), 2);
    QVERIFY(l.r.warnings[1].startsWith("A nyilvántartás nem olvasható (a könyvtára nem létezik): "));
    // Two files at once are no document to check.
    data.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString(card)), QUrl::fromLocalFile(QString::fromStdString(changed))});
    QDragEnterEvent two(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(l.w.get(), &two);
    QVERIFY(!two.isAccepted());
  }

  void viewerThatCannotStartIsReported() {
    unsetenv("DOSBER_NO_VIEWER");
    loadedwindow l(archive->path());
    l.r.viewerstarts = false;
    l.r.takeoffer = true;
    l.w->CheckBox1->setChecked(false);
    l.w->Button1->click();
    QCOMPARE(l.r.opened, QStringList{QString::fromStdString(cardpdfpath()) + " (viewer)"});
    // The program's own preview opens instead, and the status line names the file.
    auto* preview = l.w->findChild<previewwindow*>();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->file(), QString::fromStdString(cardpdfpath()));
    QVERIFY(preview->pathlabel->text().contains(QString::fromStdString(cardpdfpath())));
    QVERIFY(l.w->StatusCard->text().contains("nem indult el"));
    QVERIFY(l.w->StatusCard->text().contains(QString::fromStdString(cardpdfpath())));
    QVERIFY(l.r.offers.isEmpty());
    // Where even the preview cannot show the file, a message names it and offers its folder.
    preview->close();
    std::string folder = root->path() + "/nem-pdf";
    std::filesystem::create_directories(folder);
    writebytes(folder + "/x.pdf", bytes{'x'});
    QVERIFY(!l.w->showpreview(folder + "/x.pdf", "x.pdf"));
    // A viewer that starts: no preview, no message.
    l.r.viewerstarts = true;
    l.w->CheckBox1->setChecked(true);
    l.w->Button1->click();
    QVERIFY(!preview->isVisible());
    QVERIFY(l.r.opened.last().endsWith("(default)"));
    // The desktop's own viewer start with no PDF application to be found.
    QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(root->path()));
    systemdesktop real;
    QVERIFY(!haspdfapplication());
    QVERIFY(!real.openpdf(QString::fromStdString(cardpdfpath()), true));
    qputenv("PATH", path);
  }

  void previewShowsTheCardAndMovesBetweenPages() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    l.w->PreviewAction->setChecked(true);
    l.w->Button1->click();
    auto* preview = l.w->findChild<previewwindow*>();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->windowTitle(), QString("Karton előnézet"));
    // No taller or wider than the screen offers: the path line stays in sight.
    QSize room = preview->screen()->availableGeometry().size();
    QVERIFY2(preview->height() <= room.height() && preview->width() <= room.width(),
             qPrintable(QString("%1x%2 in %3x%4")
                            .arg(preview->width())
                            .arg(preview->height())
                            .arg(room.width())
                            .arg(room.height())));
    int pages = std::stoi(capture("pdfinfo '" + cardpdfpath() + "' | sed -n 's/^Pages: *//p'").out);
    QCOMPARE(preview->pagecount(), pages);
    QCOMPARE(preview->counter(), QString("1/%1").arg(pages));
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QTest::keyClick(preview, Qt::Key_PageDown);
    QCOMPARE(preview->counter(), QString("2/%1").arg(pages));
    QTest::keyClick(preview, Qt::Key_End);
    QCOMPARE(preview->counter(), QString("%1/%1").arg(pages));
    QTest::keyClick(preview, Qt::Key_PageDown);  // stays on the last page
    QCOMPARE(preview->counter(), QString("%1/%1").arg(pages));
    QTest::keyClick(preview, Qt::Key_Home);
    QCOMPARE(preview->counter(), QString("1/%1").arg(pages));
    QTest::keyClick(preview, Qt::Key_PageUp);
    QCOMPARE(preview->counter(), QString("1/%1").arg(pages));
    // "Mentés…" saves the shown card again, proposing the card's name: the
    // same pages, issued with a serial of its own.
    tempfolder out;
    l.r.savename = QString::fromStdString(out / "copy.pdf");
    QTest::keySequence(preview, QKeySequence::Save);
    QCOMPARE(QString::fromStdString(lastcomponent(s(l.r.proposals.value(0)))),
             QString("Kovács Anna 1995 1992.01.01.pdf"));
    QCOMPARE(pdftext(out / "copy.pdf"), pdftext(cardpdfpath()));
    std::vector<registerentry> entries = openregister(registerfilepath())->entries({});
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(QString::fromStdString(entries[0].path), QString::fromStdString(out / "copy.pdf"));
    QCOMPARE(QString::fromStdString(entries[1].path), QString::fromStdString(cardpdfpath()));
    QVERIFY(entries[0].serial != entries[1].serial);
    QCOMPARE(QString::fromStdString(entries[0].kind), QString("card"));
    // "Megnyitás külső programban" uses the check box's viewer.
    preview->externalbutton->click();
    QVERIFY(l.r.opened.last().startsWith(QString::fromStdString(cardpdfpath())));
    QTest::keyClick(preview, Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
    // A minimised preview comes back for the next card.
    l.w->Button1->click();
    QVERIFY(preview->isVisible());
    preview->showMinimized();
    QVERIFY(preview->isMinimized());
    l.w->Button1->click();
    QVERIFY(preview->isVisible() && !preview->isMinimized());
    // Zoom steps go from what is shown, even fitted below 100 % in a narrow
    // window; the next file opens fitted to the width again.
    preview->resize(320, preview->height());
    QTest::qWait(50);
    double fitted = preview->zoomfactor();
    QVERIFY2(fitted < 1, qPrintable(QString::number(fitted)));
    preview->zoom(1 / 1.25);
    QVERIFY(!preview->fitbutton->isChecked());
    QVERIFY(std::abs(preview->zoomfactor() - fitted / 1.25) < 1e-6);
    l.w->Button1->click();
    QVERIFY(preview->fitbutton->isChecked());
    QVERIFY(preview->view->zoomMode() == QPdfView::ZoomMode::FitToWidth);
    unsetenv("DOSBER_NO_VIEWER");
  }

  void alwaysPreviewSurvivesARestart() {
    std::string path = settingspath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writetext(path, "[exepar]\nfelhasználói pdf=1\n[más]\nkulcs=érték\n");
    {
      archivestate st;
      recorder r;
      TForm1 w(st, r, {QString::fromStdString(archive->path())});
      QVERIFY(!w.PreviewAction->isChecked());
      w.PreviewAction->setChecked(true);
      w.close();
    }
    archivestate st;
    recorder r;
    TForm1 w(st, r, {QString::fromStdString(archive->path())});
    QVERIFY(w.PreviewAction->isChecked());
    QVERIFY(w.CheckBox1->isChecked());
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(text.find("beépített előnézet=1") != std::string::npos);
    QVERIFY(text.find("[más]\nkulcs=érték\n") != std::string::npos);
  }

  void printingKeepsPagesAndOrientations() {
    // A card whose month grid is too wide for portrait: pages of both orientations.
    tempfolder t;
    const yearinfo& y = *yearfor(98);
    std::string folder = makecompany(t.path(), y, "Szeles");
    employee e = person("Széles Vilma", "15607231234");
    writeemployees(joinpath(folder, "dt.dat"), y, {e});
    std::vector<wagerecord> months;
    for (int m = 1; m <= 12; ++m) {
      char evho[8];
      std::snprintf(evho, sizeof evho, "98%02d", m);
      months.push_back(wagerecord(y, e.azon, evho).item(13, 123456789.0 + m).item(21, 98765432.0));
    }
    writewages(joinpath(folder, "karton.dat"), y, months);
    setenv("DOSBER_NO_VIEWER", "1", 1);
    archivestate st;
    recorder r;
    TForm1 w(st, r, {QString::fromStdString(t.path())});
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox2->setCurrentIndex(1);
    w.PreviewAction->setChecked(true);
    w.Button1->click();
    auto* preview = w.findChild<previewwindow*>();
    QVERIFY(preview && preview->pagecount() >= 2);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(t / "printed.pdf"));
    QVERIFY(preview->printto(printer, 0, preview->pagecount() - 1));
    auto sizes = [](const std::string& file) {
      std::string out = capture("pdfinfo -f 1 -l 99 '" + file + "' | grep 'size:'").out;
      QStringList orientations;
      for (const QString& line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts)) {
        QStringList n = line.section("size:", 1).simplified().split(' ');
        orientations << (n.value(0).toDouble() > n.value(2).toDouble() ? "landscape" : "portrait");
      }
      return orientations;
    };
    QStringList card = sizes(cardpdfpath()), printed = sizes(t / "printed.pdf");
    QCOMPARE(printed, card);
    QVERIFY(card.contains("landscape") && card.contains("portrait"));
    unsetenv("DOSBER_NO_VIEWER");
  }

  void saveCopyUnderAChosenName() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    tempfolder out;
    l.r.savename = QString::fromStdString(out / "masolat");  // ".pdf" is added
    l.w->selectrow(0);
    l.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(l.w.get()));
    QTest::keySequence(l.w.get(), QKeySequence::Save);
    QCOMPARE(l.r.proposals.size(), 1);
    QCOMPARE(QString::fromStdString(lastcomponent(s(l.r.proposals[0]))), QString("Kovács Anna 1995 1992.01.01.pdf"));
    QVERIFY(std::filesystem::exists(out / "masolat.pdf"));
    l.w->Button1->click();
    std::string copy = pdftext(out / "masolat.pdf"), card = pdftext(cardpdfpath());
    QVERIFY(copy.find("Kovács Anna jogviszony és fizetési adatai - 1995") != std::string::npos);
    QCOMPARE(copy, card);
    // The folder is proposed again and kept in the settings file at close.
    l.w->SaveButton->click();
    QCOMPARE(QString::fromStdString(parentpath(s(l.r.proposals[1]))), QString::fromStdString(out.path()));
    l.w->close();
    QCOMPARE(QString::fromStdString(readsettings(settingspath(), "/x").savefolder), QString::fromStdString(out.path()));
    unsetenv("DOSBER_NO_VIEWER");
  }

  void gridAndPanelGrowWithTheWindow() {
    loadedwindow l(archive->path());
    QVERIFY(QTest::qWaitForWindowExposed(l.w.get()));
    QWidget* client = l.w->centralWidget();
    QSize start = client->size();
    QCOMPARE(start, client->minimumSize());
    QRect grid = l.w->DBGrid1->geometry(), panel = l.w->Panel1->geometry(), button = l.w->Button1->geometry();
    l.w->resize(l.w->size() + QSize(300, 200));
    QTRY_COMPARE(client->size(), start + QSize(300, 200));
    QCOMPARE(l.w->DBGrid1->geometry(), grid.adjusted(0, 0, 300, 200));
    QCOMPARE(l.w->Panel1->geometry(), panel.translated(300, 0).adjusted(0, 0, 0, 200));
    QCOMPARE(l.w->Button1->geometry(), button.translated(0, 200));
    QVERIFY(l.w->Panel1->geometry().left() > l.w->DBGrid1->geometry().right());
  }

  void statusLineSaysWhatIsLoaded() {
    // The row count first, then what is loaded and any note.
    std::filesystem::create_directories(archive->path() + "/ber02/nem-ceg");
    loadedwindow l(archive->path());
    QCOMPARE(l.w->statustext(), QString("3 jogviszony – 1995, Kalibra Bt. (alfa)"));
    l.w->Edit1->setText("kov");
    QCOMPARE(l.w->statustext(), QString("2 / 3 jogviszony (szűrve) – 1995, Kalibra Bt. (alfa)"));
    l.w->ComboBox1->setCurrentIndex(l.w->ComboBox1->findText("ber01"));
    QCOMPARE(l.w->statustext(),
             QString("2 / 3 jogviszony (szűrve) – Választott év: ber01 – válasszon céget. A táblázatban: 1995, "
                     "Kalibra Bt. (alfa)"));
    l.w->ComboBox1->setCurrentIndex(l.w->ComboBox1->findText("ber02"));
    QCOMPARE(items(l.w->ComboBox2), QStringList{"Válassza ki a céget!"});
    QVERIFY(l.w->statustext().contains(" – Választott év: ber02. Ebben az évben nincs cég. A táblázatban: 1995"));
    l.w->ComboBox1->setCurrentIndex(l.w->ComboBox1->findText("ber95"));
    l.w->ComboBox2->setCurrentIndex(l.w->ComboBox2->findText("Beta"));
    QCOMPARE(l.r.errors.size(), 1);
    QVERIFY(l.w->statustext().contains(" – A betöltés nem sikerült: ber95/Beta. A táblázatban: 1995"));
    // Nothing loaded: the data folder, or what is wrong with it.
    tempfolder empty;
    recorder r;
    TForm1 start(l.s, r, {QString::fromStdString(archive->path())});
    QCOMPARE(start.statustext(), "Nincs betöltött cég. Adatkönyvtár: " + QString::fromStdString(archive->path()));
    TForm1 w(l.s, r, {QString::fromStdString(empty.path())});
    QCOMPARE(w.statustext(),
             "Az adatkönyvtárban nincs évkönyvtár (ber92 … ber05): " + QString::fromStdString(empty.path()));
    TForm1 missing(l.s, r, {QString::fromStdString(empty / "nincs")});
    QCOMPARE(missing.statustext(), "Az adatkönyvtár nem létezik: " + QString::fromStdString(empty / "nincs"));
    QCOMPARE(items(missing.ComboBox1), QStringList{"Válassza ki az évet!"});
    QVERIFY(r.errors.isEmpty() && r.warnings.isEmpty());
  }

  void statusLineShortensWhatDoesNotFit() {
    // A root deep enough that the last file and the loaded company cannot
    // both be shown whole on the line.
    std::string deep = root->path() + "/" + std::string(120, 'k') + "/" + std::string(120, 'b');
    setenv("DOSBER_ROOT", deep.c_str(), 1);
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    QVERIFY(QTest::qWaitForWindowExposed(l.w.get()));
    l.w->Button1->click();
    l.w->ComboBox1->setCurrentIndex(l.w->ComboBox1->findText("ber01"));
    QVERIFY(l.w->StatusCard->text().contains(QString::fromStdString(cardpdfpath())));
    QStatusBar* line = l.w->statusBar();
    statuslabel* info = l.w->StatusInfo;
    statuslabel* card = l.w->StatusCard;
    // Both stay on the line, side by side, and each keeps a fair part of it.
    QTRY_VERIFY(card->isVisible() && card->width() >= line->width() / 3);
    QVERIFY(card->shortened());
    QVERIFY(card->geometry().right() < line->width());
    QVERIFY(info->geometry().right() < card->geometry().left());
    QVERIFY2(info->width() >= std::min(info->sizeHint().width(), line->width() / 3),
             qPrintable(QString("%1 of %2").arg(info->width()).arg(line->width())));
    // The path gives way in its folder: the lead and the file name stay.
    QVERIFY(card->shown().startsWith("Utolsó fájl: "));
    QVERIFY(card->shown().endsWith("/doskarton.pdf"));
    QVERIFY(card->shown().contains("…"));
    QVERIFY(card->fontMetrics().horizontalAdvance(card->shown()) <= card->contentsRect().width());
    // The whole text is kept: the tooltip and a wider window show it.
    l.w->resize(l.w->width() + card->sizeHint().width(), l.w->height());
    QTRY_VERIFY(!card->shortened());
    QVERIFY(!info->shortened());
    setenv("DOSBER_ROOT", root->path().c_str(), 1);
    unsetenv("DOSBER_NO_VIEWER");
  }

  void windowStartsWithItsTitleBarOnTheScreen() {
    // The test screen is smaller than the window, as a large scale factor
    // makes a real one: the window is not centred off its top left edge.
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(w.x() >= room.left() && w.y() >= room.top());
    QPoint centred = room.center() - w.rect().center();
    if (w.width() <= room.width()) QCOMPARE(w.x(), centred.x());
    if (w.height() <= room.height()) QCOMPARE(w.y(), centred.y());
  }

  void anotherDataFolderRebuildsTheYearList() {
    tempfolder empty;
    recorder r;
    archivestate st;
    TForm1 w(st, r, {QString::fromStdString(empty.path())});
    QCOMPARE(items(w.ComboBox1), QStringList{"Válassza ki az évet!"});
    r.folder = QString::fromStdString(archive->path());
    w.choosedatafolder();
    QCOMPARE(items(w.ComboBox1), (QStringList{"Válassza ki az évet!", "ber01", "ber95"}));
    QCOMPARE(QString::fromStdString(w.datafolder()), r.folder);
    QCOMPARE(w.statustext(), "Nincs betöltött cég. Adatkönyvtár: " + r.folder);
    QCOMPARE(r.parents, QList<QWidget*>{&w});
    // A company loaded, then another archive: nothing of the first stays in
    // sight, neither in the grid and the panel nor on the status line.
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText("ber95"));
    w.ComboBox2->setCurrentIndex(w.ComboBox2->findText("Alfa"));
    QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
    QCOMPARE(w.detailtext("anyanev"), QString("Nagy Mária"));
    tempfolder other;
    std::string company = makecompany(other.path(), *yearfor(98), "Delta");
    writeemployees(joinpath(company, "dt.dat"), *yearfor(98), {person("Vass Vera", "7")});
    r.folder = QString::fromStdString(other.path());
    w.choosedatafolder();
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    QCOMPARE(w.detailtext("anyanev"), QString());
    QCOMPARE(items(w.ComboBox1), (QStringList{"Válassza ki az évet!", "ber98"}));
    QCOMPARE(items(w.ComboBox2), QStringList{});
    QCOMPARE(w.ComboBox2->currentText(), QString("Válassza ki a céget!"));
    QCOMPARE(w.statustext(), "Nincs betöltött cég. Adatkönyvtár: " + r.folder);
    w.Button1->click();
    QCOMPARE(r.warnings, QStringList{"Nem adta meg az adatok helyét!"});
    r.folder.clear();  // cancelled: nothing changes
    w.choosedatafolder();
    QCOMPARE(QString::fromStdString(w.datafolder()), QString::fromStdString(other.path()));
  }

  void keyboardOfTheGrid() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    QVERIFY(QTest::qWaitForWindowExposed(l.w.get()));
    l.w->DBGrid1->setFocus();
    QTest::keyClick(l.w->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(l.w->DBGrid1->currentIndex().row(), 2);
    QTest::keyClick(l.w->DBGrid1, Qt::Key_Home);
    QCOMPARE(l.w->DBGrid1->currentIndex().row(), 0);
    QTest::keyClick(l.w->DBGrid1, Qt::Key_Return);
    std::string byenter = pdftext(cardpdfpath());
    std::filesystem::remove(cardpdfpath());
    l.w->Button1->click();
    QCOMPARE(pdftext(cardpdfpath()), byenter);
    QCOMPARE(l.w->Button1->text(), QString("&Karton"));  // Alt+K
    unsetenv("DOSBER_NO_VIEWER");
  }

  void enterOnASearchResultOpensIt() {
    loadedwindow l(archive->path());
    QVERIFY(QTest::qWaitForWindowExposed(l.w.get()));
    searchdialog* d = l.w->opensearch();
    d->pattern->setText("KISS ODON");  // letter case and accents do not matter
    QTest::keyClick(d->pattern, Qt::Key_Return);
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 1);
    d->results->setFocus();
    d->results->selectRow(0);
    QTest::keyClick(d->results, Qt::Key_Return);
    QCOMPARE(l.w->ComboBox1->currentText(), QString("ber01"));
    QCOMPARE(QString::fromStdString(l.w->employees().text("nev")), QString("Kiss Ödön"));
    // A birth date that cannot be read is said, not searched for.
    l.w->opensearch();
    d->pattern->clear();
    d->born->setText("1961.13.05");
    d->start->click();
    QVERIFY(!d->running());
    QVERIFY(d->status->text().startsWith("A születési idő nem értelmezhető"));
    d->born->setText("19560723");  // the writer's default birth date; 1995 takes it from the identifier
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 2);
  }

  void personsCardsAndSummaryFromTheDialog() {
    unsetenv("DOSBER_NO_VIEWER");
    loadedwindow l(archive->path());
    QVERIFY(QTest::qWaitForWindowExposed(l.w.get()));
    searchdialog* d = l.w->opensearch();
    d->pattern->setText("kovács");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 1);
    QVERIFY(!d->personcards->isEnabled());
    d->results->selectRow(0);
    QVERIFY(d->personcards->isEnabled() && d->summary->isEnabled());
    d->personcards->click();
    std::string cards = cardoutputpath("osszes_karton.pdf");
    QVERIFY(std::filesystem::exists(cards));
    QVERIFY(pdftext(cards).find("Kovács Anna jogviszony és fizetési adatai - 1995") != std::string::npos);
    QVERIFY(l.r.opened.last().startsWith(QString::fromStdString(cards)));
    // The broken company of 1995 is skipped by the walk: the document is
    // written from what could be read, and the window says so.
    QCOMPARE(l.r.warnings.size(), 1);
    QVERIFY(l.r.warnings[0].startsWith(partlyread));
    QVERIFY(l.r.warnings[0].contains("Beta"));
    d->summary->click();
    QVERIFY(std::filesystem::exists(summarypdfpath()));
    QVERIFY(pdftext(summarypdfpath()).find("Kovács Anna kereseti összesítője") != std::string::npos);
    QCOMPARE(l.w->lastcard(), QString::fromStdString(summarypdfpath()));
    QCOMPARE(l.r.warnings.size(), 2);
    QVERIFY(l.r.warnings[1].startsWith(partlyread));
  }

  // A data folder that is gone is told as such, not as a person without
  // records, and no dialog is asked first.
  void personsDocumentsOfAWrongDataFolder() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    tempfolder gone;
    std::string folder = gone / "nincs";
    loadedwindow l(archive->path());
    l.r.folder = QString::fromStdString(folder);
    l.w->choosedatafolder();
    l.w->personsummary("1          ");
    l.w->personcards("1          ");
    QCOMPARE(l.r.issuerasked, 0);
    QCOMPARE(l.r.warnings, (QStringList{QString::fromStdString("Az adatkönyvtár nem létezik: " + folder),
                                        QString::fromStdString("Az adatkönyvtár nem létezik: " + folder)}));
  }

  // The issuer's dialog: a long name fits its fields whole; a TAJ number
  // whose check digit is wrong is told and the dialog stays open; the
  // answers come back trimmed, the identifiers in their printed form.
  void issuerDialogTakesLongNamesAndChecksIdentifiers() {
    systemdesktop desk;
    QWidget owner;
    owner.show();
    issuerform form;
    form.issuer.organisation = "Példa Városi Nyugdíjintézet";
    form.forperson = true;
    form.person = "Kovács Anna (15607231234)";
    QStringList warned;
    bool checked = false;
    auto edit = [](QWidget* dialog, const char* name) {
      for (auto* e : dialog->findChildren<QLineEdit*>())
        if (e->accessibleName() == name) return e;
      return static_cast<QLineEdit*>(nullptr);
    };
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QString("A kiállító adatai"));
      QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
      QCOMPARE(edits.size(), 9);
      for (QLineEdit* e : edits) {
        // The text's width and the frame's margins fit inside the field.
        int text = e->fontMetrics().horizontalAdvance("Kovácsné Szabó Erzsébet");
        QVERIFY2(e->width() >= text + 12, qPrintable(e->accessibleName()));
      }
      QVERIFY(edit(dialog, "A kiállító neve"));
      edit(dialog, "A kiállító neve")->setText("  Kovácsné Szabó Erzsébet ");
      edit(dialog, "A kiállítás célja")->setText("nyugellátás megállapításához");
      edit(dialog, "A személy TAJ száma")->setText("123456789");
      // The wrong check digit: a message, then the right number.
      QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box && box != dialog);
        warned << box->findChild<QLabel*>("qt_msgbox_label")->text();
        box->close();
        QTimer::singleShot(0, [&, dialog] {
          edit(dialog, "A személy TAJ száma")->setText("123 456 788");
          dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
          checked = true;
        });
      });
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(desk.askissuer(&owner, form));
    QVERIFY(checked);
    QCOMPARE(warned.size(), 1);
    QVERIFY(warned[0].startsWith("Hibás TAJ szám"));
    QCOMPARE(QString::fromStdString(form.issuer.name), QString("Kovácsné Szabó Erzsébet"));
    QCOMPARE(QString::fromStdString(form.issuer.organisation), QString("Példa Városi Nyugdíjintézet"));
    QCOMPARE(QString::fromStdString(form.issuer.purpose), QString("nyugellátás megállapításához"));
    QCOMPARE(QString::fromStdString(form.taj), QString("123 456 788"));
    QVERIFY(form.adoazon.empty());
  }

  // Who issues the summary is asked once, stands in the document's closing
  // block, and is kept in the settings file for the next start.
  void summaryAsksTheIssuerOnceAndRemembersIt() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    std::string azon = "1          ";  // Kovács Anna
    {
      loadedwindow l(archive->path());
      l.r.issueranswer = true;
      l.r.issuername = "Szabó Éva";
      l.r.issuerplace = "Pécs";
      l.r.organisation = "Példa Levéltár";
      l.r.taj = "123 456 788";
      l.w->personsummary(azon);
      QCOMPARE(l.r.issuerasked, 1);
      QVERIFY(l.r.issuerperson.contains(QString::fromStdString(azon)));
      std::string text = pdftext(summarypdfpath());
      QVERIFY(text.find("Kiállította: Szabó Éva") != std::string::npos);
      QVERIFY(text.find("Kelt: Pécs, ") != std::string::npos);
      QVERIFY(text.find("Példa Levéltár által őrzött") != std::string::npos);
      QVERIFY(text.find("123 456 788") != std::string::npos);
      l.w->personsummary(azon);
      QCOMPARE(l.r.issuerasked, 1);
      QVERIFY(pdftext(summarypdfpath()).find("123 456 788") != std::string::npos);  // the person's, this session
      l.w->close();
    }
    settings st = readsettings(settingspath(), "/x");
    QVERIFY(st.issuerasked);
    QCOMPARE(QString::fromStdString(st.issuer.name), QString("Szabó Éva"));
    QCOMPARE(QString::fromStdString(st.issuer.place), QString("Pécs"));
    QCOMPARE(QString::fromStdString(st.issuer.organisation), QString("Példa Levéltár"));
    // The TAJ number is personal data: it is not kept in the settings file.
    std::ifstream in(settingspath(), std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), {});
    for (const char* taj : {"123 456 788", "123456788", "456 788"}) QVERIFY(written.find(taj) == std::string::npos);
    loadedwindow again(archive->path());
    again.w->personsummary(azon);
    QCOMPARE(again.r.issuerasked, 0);
    std::string text = pdftext(summarypdfpath());
    QVERIFY(text.find("Kiállította: Szabó Éva") != std::string::npos);
    QVERIFY(text.find("123 456 788") == std::string::npos);
  }

  // Every document the window writes for a person is entered; a register
  // that cannot be written is said, naming it, and the file is written.
  void windowDocumentsAreEntered() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    l.w->selectrow(0);  // Kovács Anna
    l.w->Button1->click();
    tempfolder out;
    l.r.savename = QString::fromStdString(out / "masolat.pdf");
    l.w->SaveButton->click();
    l.w->personcards("1          ");
    l.w->personsummary("1          ");
    std::vector<registerentry> entries = openregister(registerfilepath())->entries({});
    QStringList kinds;
    for (const registerentry& e : entries) kinds << QString::fromStdString(e.kind + " " + e.azon).trimmed();
    QCOMPARE(kinds, (QStringList{"summary 1", "person-cards 1", "card 1", "card 1"}));
    QCOMPARE(QString::fromStdString(entries[1].path), QString::fromStdString(cardoutputpath("osszes_karton.pdf")));
    QCOMPARE(QString::fromStdString(entries[2].path), QString::fromStdString(out / "masolat.pdf"));
    QCOMPARE(entries[3].year, 1995);
    QCOMPARE(QString::fromStdString(entries[3].companyfolder), QString("alfa"));
    QVERIFY(pdftext(summarypdfpath()).find("Iktatószám: " + entries[0].serial) != std::string::npos);
    // A register that is no register: the card is written, the failure said.
    std::filesystem::remove_all(parentpath(registerfilepath()));
    writetext(registerfilepath(), std::string(4096, 'x'));
    std::filesystem::remove(cardpdfpath());
    loadedwindow again(archive->path());
    again.w->selectrow(0);
    again.w->Button1->click();
    QVERIFY(std::filesystem::exists(cardpdfpath()));
    QCOMPARE(again.r.warnings.size(), 1);
    QVERIFY(again.r.warnings[0].contains("A nyilvántartásba nem sikerült bejegyezni a dokumentumot"));
    QVERIFY(again.r.warnings[0].contains(QString::fromStdString(registerfilepath())));
  }

  // With the office's certificate in the settings, every document is
  // signed: its password is asked once and kept for the session, never
  // written; a cancelled dialog or a wrong password issues nothing.
  void documentsAreSignedWithThePasswordOfTheSession() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    std::string cert = root->path() + "/iroda.p12";
    writetestcertificate(cert, testcertificate::valid, "jó jelszó");
    writetext(settingspath(), "[exepar]\naláíró tanúsítvány=" + cert + "\n");
    {
      loadedwindow l(archive->path());
      l.w->selectrow(0);  // Kovács Anna
      l.w->Button1->click();
      QCOMPARE(l.r.passwordasked, QStringList{QString::fromStdString(cert)});
      QVERIFY(!std::filesystem::exists(cardpdfpath()));
      QVERIFY(l.r.warnings.isEmpty());
      l.r.passwordanswer = true;
      l.r.password = "rossz";
      l.w->Button1->click();
      QVERIFY(!std::filesystem::exists(cardpdfpath()));
      QCOMPARE(l.r.warnings.size(), 1);
      QVERIFY(l.r.warnings[0].contains("Az aláíró tanúsítvány jelszava hibás"));
      QVERIFY(l.r.warnings[0].contains("A dokumentum nem készült el."));
      l.r.password = "jó jelszó";
      l.w->Button1->click();
      pdfsignature card = readsignature(filebytes(cardpdfpath()));
      QVERIFY(card.valid && card.wholefile);
      QCOMPARE(QString::fromStdString(card.signer), QString("Kovács Anna"));
      l.r.issueranswer = true;
      l.r.issuername = "Szabó Éva";
      l.w->personsummary("1          ");
      QCOMPARE(l.r.passwordasked.size(), 3);  // not asked again this session
      QVERIFY(pdftext(summarypdfpath()).find("Elektronikusan aláírta: Kovács Anna") != std::string::npos);
      QVERIFY(readsignature(filebytes(summarypdfpath())).valid);
      std::vector<registerentry> entries = openregister(registerfilepath())->entries({});
      QCOMPARE(entries.size(), size_t(2));
      for (const registerentry& e : entries) QVERIFY(e.signeddocument);
      l.w->close();
    }
    QVERIFY(filebytes(settingspath()).find("jelsz") == std::string::npos);
    loadedwindow again(archive->path());
    again.w->selectrow(0);
    again.w->Button1->click();
    QCOMPARE(again.r.passwordasked.size(), 1);  // a new session asks again
  }

  void exportWritesTheRowsTheGridShows() {
    loadedwindow l(archive->path());
    tempfolder out;
    l.r.savename = QString::fromStdString(out / "alfa.csv");
    l.w->Edit1->setText("o");  // Kovács Anna, Tóth Éva
    l.w->ExportButton->click();
    QCOMPARE(QString::fromStdString(lastcomponent(s(l.r.proposals[0]))), QString("1995 alfa.csv"));
    std::ifstream in(out / "alfa.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto cli = capture(std::string(DOSBER_CLI) + " employees '" + archive->path() + "/ber95/Alfa' --csv --filter o");
    // The rows as dosber-cli writes them; the columns named as the window
    // names them, where the command line keeps the field names.
    auto rows = [](const std::string& csv) { return QString::fromStdString(csv.substr(csv.find('\n') + 1)); };
    QCOMPARE(rows(text), rows(cli.out));
    QVERIFY(cli.out.rfind("\xEF\xBB\xBF"
                          "azon;nev;szulido;",
                          0) == 0);
    QVERIFY(text.rfind("\xEF\xBB\xBF"
                       "Azonosító;Név;Születési idő;Születés helye;Szervezet;Munkakör;",
                       0) == 0);
    QVERIFY(text.find(";Belépett;Kilépett;TAJ szám;") != std::string::npos);
    QVERIFY(text.find(";EHO december;Arcivált\r\n") != std::string::npos);
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 3L);
  }

  void sessionLeavesTheArchiveUntouched() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    tempfolder t;
    std::string copy = t / "archive";
    copysample(copy);
    auto before = snapshot(copy);
    {
      archivestate s;
      recorder r;
      TForm1 w(s, r, {QString::fromStdString(copy)});
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.ComboBox1->setCurrentIndex(w.ComboBox1->findText("ber99"));
      w.ComboBox2->setCurrentIndex(w.ComboBox2->findText("kalibra"));
      w.Edit1->setText("farkas");
      QVERIFY(w.DBGrid1->model()->rowCount() > 0);
      w.Button1->click();
      QVERIFY(std::filesystem::exists(cardpdfpath()));
      searchdialog* d = w.opensearch();
      d->pattern->setText("farkas");
      d->start->click();
      QTRY_VERIFY(!d->running());
      QTRY_VERIFY(d->results->rowCount() > 0);
      d->choose(0);
      w.Button1->click();
      QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("; ")));
      w.close();
    }
    QVERIFY(snapshot(copy) == before);
    unsetenv("DOSBER_NO_VIEWER");
  }

  void columnsFitTheirWidestTexts() {
    // The grid sizes its columns from a few candidate rows; measuring every
    // row gives the same widths. Many narrow letters are narrower than a few
    // wide ones.
    tempfolder t;
    const yearinfo& y = *yearfor(1);
    std::vector<employee> list;
    for (int i = 0; i < 300; ++i) {
      employee e = person(i % 3 ? "Illi Lili Ilil" : "Kiss Anna", "1");
      if (i == 150) e.nev = "WÓMWÓM MÁW";
      e.azon = std::to_string(10000000000 + i);
      list.push_back(e);
    }
    writeemployees(joinpath(makecompany(t.path(), y, "Sok"), "dt.dat"), y, list);
    auto check = [&](const std::string& data, const char* year, const std::vector<const char*>& companies) {
      archivestate s;
      recorder r;
      TForm1 w(s, r, {QString::fromStdString(data)});
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(year));
      for (const char* company : companies) {
        w.ComboBox2->setCurrentIndex(w.ComboBox2->findText(company));
        QVERIFY(w.DBGrid1->model()->rowCount() > 0);
        std::vector<int> fitted = w.fittedwidths();  // before the columns share the grid
        QCOMPARE(fitted.size(), std::size(gridcolumns));
        w.DBGrid1->horizontalHeader()->setResizeContentsPrecision(-1);  // every row
        w.DBGrid1->resizeColumnsToContents();
        for (int c = 0; c < gridcolumncount; ++c) QCOMPARE(fitted[c], w.DBGrid1->columnWidth(c));
      }
    };
    check(DOSBER_SAMPLE, "ber99", {"kalibra", "Epito", "arpad"});
    check(t.path(), "ber01", {"Sok"});
  }

  void unwritableSettingsFolderStillCloses() {
    // A file stands where the settings folder should be.
    writebytes(root->path() + "/Params", bytes{'x'});
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.close());
    QCOMPARE(r.errors.size(), 1);
    QVERIFY(!w.isVisible());
  }

  void settingsReadOnceWrittenAtClose() {
    std::string path = settingspath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
      std::ofstream f(path);
      f << "[exepar]\nbér könyvtár=/somewhere/else\nfelhasználói pdf=0\n[más]\nkulcs=érték\n";
    }
    archivestate s;
    recorder r;
    std::string upper = archive->path() + "/../" + std::filesystem::path(archive->path()).filename().string();
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    QVERIFY(!w.CheckBox1->isChecked());
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox2->setCurrentIndex(1);
    w.CheckBox1->setChecked(true);
    w.close();
    settings st = readsettings(path, "/x");
    QCOMPARE(QString::fromStdString(st.storedfolder), QString::fromStdString(lowercase(archive->path())));
    QVERIFY(st.defaultreader);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(text.find("[más]\nkulcs=érték\n") != std::string::npos);
  }

  // A file Notepad saved in its "ANSI" code page, with a line that is no
  // setting: the settings are read, the line is told once the window is up,
  // and the file keeps its code page at close.
  void settingsInTheWindowsCodePageAndAnUnreadableLine() {
    std::string path = settingspath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writetext(path,
              "[exepar]\r\nb\xE9r k\xF6nyvt\xE1r=/somewhere/else\r\nfelhaszn\xE1l\xF3i pdf=0\r\n"
              "nyilv\xE1ntart\xE1s postgresql://x\r\n");
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    QVERIFY(!w.CheckBox1->isChecked());
    QTRY_COMPARE(r.warnings.size(), 1);
    QCOMPARE(r.warnings[0],
             QString::fromStdString("A beállítások fájljának 4. sora nem értelmezhető, kimarad: " + path));
    w.close();
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(text.find("b\xE9r k\xF6nyvt\xE1r=") != std::string::npos);
    QVERIFY(text.find("felhaszn\xE1l\xF3i pdf=0\r\n") != std::string::npos);
    std::filesystem::remove(path);
  }

  void firstRunCreatesTheSettingsFile() {
    archivestate s;
    recorder r;
    TForm1 w(s, r, {QString::fromStdString(archive->path())});
    QVERIFY(w.CheckBox1->isChecked());
    w.close();
    settings st = readsettings(settingspath(), "/x");
    QCOMPARE(QString::fromStdString(st.storedfolder), QString::fromStdString(archive->path()));
    QVERIFY(std::filesystem::exists(settingspath()));
  }

  // --- nothing cut off, keys, dialogs, messages, screen readers -------

  void gridColumnsFitAtTheStartupSize() {
    // Names of forty letters: at the start-up size the columns fit the
    // grid's width, the name giving way; a wider window gives them room.
    tempfolder t;
    const yearinfo& y = *yearfor(1);
    std::vector<employee> list;
    for (int i = 0; i < 60; ++i) {
      employee e = person("Kiss Anna", "1");
      e.azon = std::to_string(20000000000 + i);
      e.exit = "20011231";
      if (i == 7) e.nev = "Wágner-Mózes Wilhelmina Mária Magdolna W";
      list.push_back(e);
    }
    writeemployees(joinpath(makecompany(t.path(), y, "Hosszu"), "dt.dat"), y, list);
    struct place {
      std::string data;
      const char* year;
      const char* company;
    };
    for (const place& p : {place{DOSBER_SAMPLE, "ber99", "kalibra"}, place{t.path(), "ber01", "Hosszu"}}) {
      archivestate s;
      recorder r;
      TForm1 w(s, r, {QString::fromStdString(p.data)});
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QTableView* grid = w.DBGrid1;
      auto columns = [&] {
        int sum = 0;
        for (int c = 0; c < gridcolumncount; ++c) sum += grid->columnWidth(c);
        return sum;
      };
      // Before any load the titles fit too.
      QTRY_VERIFY(columns() <= grid->viewport()->width());
      w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(p.year));
      w.ComboBox2->setCurrentIndex(w.ComboBox2->findText(p.company));
      QVERIFY(grid->model()->rowCount() > 0);
      QCOMPARE(w.centralWidget()->size(), w.centralWidget()->minimumSize());
      QTRY_COMPARE(columns(), grid->viewport()->width());
      QVERIFY(!grid->horizontalScrollBar()->isVisible());
      // "Kilépett" whole, right at the grid's edge; the dates never shortened.
      QCOMPARE(grid->columnViewportPosition(5) + grid->columnWidth(5), grid->viewport()->width());
      const std::vector<int>& fitted = w.fittedwidths();
      QVERIFY(grid->columnWidth(0) < fitted[0]);
      // Titles and dates whole.
      QHeaderView* header = grid->horizontalHeader();
      int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      for (int c = 0; c < gridcolumncount; ++c) {
        QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header->fontMetrics().horizontalAdvance(title) + 2 * margin <= grid->columnWidth(c),
                 qPrintable(title));
      }
      for (int i = 0; i < grid->model()->rowCount(); ++i)
        for (int c : {1, 4, 5}) QVERIFY(!elidedcells::shortened(grid, grid->model()->index(i, c)));
      // The widest name is shortened, and whole in its tooltip.
      int widest = w.fittedwidths()[0], row = -1;
      for (int i = 0; i < grid->model()->rowCount() && row < 0; ++i)
        if (grid->sizeHintForIndex(grid->model()->index(i, 0)).width() + 1 == widest) row = i;
      QVERIFY(row >= 0);
      QModelIndex name = grid->model()->index(row, 0);
      QVERIFY(elidedcells::shortened(grid, name));
      QVERIFY(!elidedcells::shortened(grid, grid->model()->index(row, 4)));
      grid->scrollTo(name);
      QPoint at = grid->visualRect(name).center();
      QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
      QApplication::sendEvent(grid->viewport(), &help);
      QTRY_COMPARE(QToolTip::text(), name.data().toString());
      QToolTip::hideText();
      // A wider window: nothing is shortened, and the name takes the room left.
      w.resize(w.width() + fitted[0], w.height());
      QTRY_VERIFY(grid->columnWidth(0) > fitted[0]);
      for (int c = 1; c < gridcolumncount; ++c) QCOMPARE(grid->columnWidth(c), fitted[c]);
      QCOMPARE(columns(), grid->viewport()->width());
      QVERIFY(!elidedcells::shortened(grid, name));
    }
  }

  void searchResultsKeepYearAndNameInView() {
    // One company with a name of two hundred letters.
    std::string folder = archive->path() + "/ber01/Gamma";
    writecompanyparameters(folder, std::string(4, ' ') + "Nagyon Hosszú Nevű " + std::string(180, 'W') + " Kft.", "1");
    loadedwindow l(archive->path());
    searchdialog* d = l.w->opensearch();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    // No larger than the screen.
    QVERIFY(d->width() <= d->screen()->availableGeometry().width());
    d->born->setText("19560723");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 2);
    QTableWidget* t = d->results;
    int room = t->viewport()->width(), sum = 0;
    for (int c = 0; c < t->columnCount(); ++c) sum += t->columnWidth(c);
    QVERIFY2(sum <= room, qPrintable(QString("%1 > %2").arg(sum).arg(room)));
    QVERIFY(!t->horizontalScrollBar()->isVisible());
    // The long name is shortened, its tooltip whole; year and name in view and whole.
    int row = -1;
    for (int r = 0; r < t->rowCount(); ++r)
      if (t->item(r, 2)->text().size() > 100) row = r;
    QVERIFY(row >= 0);
    QVERIFY(elidedcells::shortened(t, t->model()->index(row, 2)));
    QVERIFY(t->columnWidth(2) <= 40 * t->fontMetrics().averageCharWidth());
    for (int c : {0, 3, 4, 5, 6}) {
      QVERIFY(!elidedcells::shortened(t, t->model()->index(row, c)));
      QVERIFY(t->columnViewportPosition(c) + t->columnWidth(c) <= room);
    }
    QPoint at = t->visualItemRect(t->item(row, 2)).center();
    QHelpEvent help(QEvent::ToolTip, at, t->viewport()->mapToGlobal(at));
    QApplication::sendEvent(t->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), t->item(row, 2)->text());
    QToolTip::hideText();
  }

  void windowKeysWorkFromEveryWidget() {
    // The filter box would take Ctrl+E (end of line) for itself, the lists'
    // edit boxes too: every key of the menus works from each of them.
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    l.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(l.w.get()));
    struct key {
      QKeyCombination keys;
      std::function<bool()> done;
    };
    int proposals = 0;
    std::vector<key> keys{
        {Qt::CTRL | Qt::Key_E,
         [&] { return l.r.proposals.size() > proposals && l.r.proposals.last().endsWith(".csv"); }},
        {Qt::CTRL | Qt::Key_S,
         [&] { return l.r.proposals.size() > proposals && l.r.proposals.last().endsWith(".pdf"); }},
        {Qt::CTRL | Qt::Key_O, [&] { return !l.r.folderdialogs.isEmpty(); }},
    };
    // Which keys an edit box takes depends on the desktop's key scheme (on
    // X11 and GNOME, Ctrl+E is the end of the line); here each widget is
    // made to claim every Ctrl key for itself, as the window sees it.
    takeskeys claim;
    for (QWidget* widget : std::initializer_list<QWidget*>{l.w->Edit1, l.w->ComboBox1->lineEdit(),
                                                           l.w->ComboBox2->lineEdit(), l.w->DBGrid1}) {
      widget->removeEventFilter(l.w.get());
      widget->installEventFilter(&claim);
      widget->installEventFilter(l.w.get());
      for (const key& k : keys) {
        proposals = static_cast<int>(l.r.proposals.size());
        l.r.folderdialogs.clear();
        widget->setFocus();
        QTest::keyClick(widget, k.keys.key(), k.keys.keyboardModifiers());
        QVERIFY2(k.done(), qPrintable(widget->objectName() + " " + QKeySequence(k.keys).toString()));
      }
    }
    l.w->Edit1->setText("tóth");
    l.w->Edit1->setFocus();
    QTest::keyClick(l.w->Edit1, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(l.w->Edit1->text(), QString("tóth"));  // the box kept its text
    QTest::keyClick(l.w->Edit1, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(l.w->findChild<searchdialog*>() && l.w->findChild<searchdialog*>()->isVisible());
    unsetenv("DOSBER_NO_VIEWER");
  }

  void searchDialogKeysTabOrderAndIdentifier() {
    unsetenv("DOSBER_NO_VIEWER");
    loadedwindow l(archive->path());
    searchdialog* d = l.w->opensearch();
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // Tab: name, birth date, identifier, results, buttons.
    d->pattern->setText("a");
    d->start->click();
    QTRY_VERIFY(!d->running());
    d->results->selectRow(0);
    d->pattern->setFocus();
    QList<QWidget*> order{d->pattern};
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget();
    }
    QCOMPARE(order, (QList<QWidget*>{d->pattern, d->born, d->azon, d->results, d->personcards, d->summary, d->start,
                                     d->cancel}));
    // The identifier alone, exactly, and with a name part.
    d->pattern->clear();
    d->azon->setText("3");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 1);
    QCOMPARE(d->results->item(0, 3)->text(), QString("Tóth Éva"));
    d->pattern->setText("kiss");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QCOMPARE(d->results->rowCount(), 0);
    d->azon->setText("5");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 1);
    QCOMPARE(d->results->item(0, 3)->text(), QString("Kiss Ödön"));
    d->pattern->clear();
    d->azon->setText("1");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 1);
    QCOMPARE(d->results->item(0, 3)->text(), QString("Kovács Anna"));
    // The person's keys act on the selected result; without one they say so.
    d->results->setFocus();
    d->results->clearSelection();
    QTest::keyClick(d->results, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!std::filesystem::exists(cardoutputpath("osszes_karton.pdf")));  // nothing selected yet
    QCOMPARE(l.r.warnings, QStringList{"Nincs kiválasztott sor."});
    d->results->selectRow(0);
    QTest::keyClick(d->results, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(std::filesystem::exists(cardoutputpath("osszes_karton.pdf")));
    QVERIFY(pdftext(cardoutputpath("osszes_karton.pdf")).find("Kovács Anna") != std::string::npos);
    QTest::keyClick(d->results, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(std::filesystem::exists(summarypdfpath()));
    QVERIFY(pdftext(summarypdfpath()).find("Kovács Anna kereseti összesítője") != std::string::npos);
    // The messages of the walk belong to the dialog.
    QVERIFY(!l.r.parents.isEmpty());
    for (QWidget* p : l.r.parents) QCOMPARE(p, static_cast<QWidget*>(d));
  }

  void saveDialogsBelongToTheirWindow() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    // The user's documents folder, as the desktop names it.
    std::string documents = root->path() + "/Dokumentumok";
    std::filesystem::create_directories(documents);
    writetext(root->path() + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");
    setenv("XDG_CONFIG_HOME", (root->path() + "/config").c_str(), 1);
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QString::fromStdString(documents));
    loadedwindow l(archive->path());
    tempfolder out;
    l.r.savename = QString::fromStdString(out / "egy.pdf");
    // The first save proposes the documents folder.
    l.w->SaveButton->click();
    QCOMPARE(QString::fromStdString(parentpath(s(l.r.proposals.value(0)))), QString::fromStdString(documents));
    QCOMPARE(l.r.parents, QList<QWidget*>{l.w.get()});
    // From the preview: its own dialog, in the folder last used, and the
    // preview in front afterwards, whatever the desktop raised meanwhile.
    l.w->PreviewAction->setChecked(true);
    l.w->Button1->click();
    auto* preview = l.w->findChild<previewwindow*>();
    QVERIFY(preview && preview->isVisible());
    preview->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(preview));
    l.r.savename = QString::fromStdString(out / "ketto.pdf");
    QWidget elsewhere;  // what the desktop puts in front when the dialog closes
    elsewhere.resize(200, 100);
    l.r.whilesaving = [&] {
      elsewhere.show();
      elsewhere.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    };
    preview->savebutton->click();
    QCOMPARE(l.r.parents.size(), 2);
    QCOMPARE(l.r.parents[1], static_cast<QWidget*>(preview));
    QCOMPARE(QString::fromStdString(parentpath(s(l.r.proposals[1]))), QString::fromStdString(out.path()));
    QVERIFY(std::filesystem::exists(out / "ketto.pdf"));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(preview));
    // Cancelled, the same.
    l.r.savename.clear();
    QTest::keySequence(preview, QKeySequence::Save);
    QCOMPARE(l.r.parents.last(), static_cast<QWidget*>(preview));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(preview));
    // A failed copy is told by the preview, too.
    l.r.whilesaving = nullptr;
    writebytes(out / "fajl", bytes{'x'});
    l.r.savename = QString::fromStdString(out / "fajl/harom.pdf");
    int warned = static_cast<int>(l.r.warnings.size());
    preview->savebutton->click();
    QCOMPARE(l.r.warnings.size(), warned + 1);
    QVERIFY(l.r.warnings.last().startsWith("A fájl könyvtárának létrehozása sikertelen!"));
    QCOMPARE(l.r.parents.last(), static_cast<QWidget*>(preview));
    // Where the documents folder does not exist, the home folder.
    std::filesystem::remove_all(documents);
    loadedwindow fresh(archive->path());
    fresh.w->SaveButton->click();
    QCOMPARE(QString::fromStdString(parentpath(s(fresh.r.proposals.value(0)))),
             QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("DOSBER_NO_VIEWER");
  }

  void screenReaderNamesEveryControl() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    auto name = [](QObject* o) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
      return a ? a->text(QAccessible::Name) : QString("(none)");
    };
    auto description = [](QObject* o) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
      return a ? a->text(QAccessible::Description) : QString("(none)");
    };
    // Every control of a window has a name to be read by.
    auto everycontrolnamed = [&](QWidget* window) {
      for (QWidget* w : window->findChildren<QWidget*>()) {
        bool control = (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QScrollBar*>(w)) ||
                       qobject_cast<QAbstractSlider*>(w) || qobject_cast<QProgressBar*>(w);
        if (qobject_cast<QScrollBar*>(w) || !w->isVisibleTo(window) || w->window() != window) continue;
        if (control && !qobject_cast<QLabel*>(w))
          QVERIFY2(!name(w).isEmpty(),
                   qPrintable(window->windowTitle() + ": " + w->metaObject()->className() + " " + w->objectName()));
      }
    };
    everycontrolnamed(l.w.get());
    QCOMPARE(name(l.w->Edit1), QString("Keresés (minta)"));
    QCOMPARE(name(l.w->TrackBar1), QString("Folyamat"));
    // The lists: their name, and the label a screen reader reads where the
    // name of a list is its text.
    for (auto [list, caption] : {std::pair{l.w->ComboBox1, "Év"}, std::pair{l.w->ComboBox2, "Cég"}}) {
      QCOMPARE(list->accessibleName(), QString(caption));
      QCOMPARE(name(list->lineEdit()), QString(caption));
      auto labels = QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
      QCOMPARE(labels.size(), 1);
      QCOMPARE(labels[0].first->text(QAccessible::Name), QString(caption));
    }
    // Each value of the panel with its caption.
    QCOMPARE(name(l.w->findChild<QLabel*>("value_anyanev")), QString("Anyja neve: Nagy Mária"));
    QCOMPARE(description(l.w->findChild<QLabel*>("value_anyanev")), QString("Anyja neve"));
    QCOMPARE(name(l.w->findChild<QLabel*>("value_ridon")), QString("Napi óra: 8"));
    QCOMPARE(name(l.w->findChild<QLabel*>("value_eho1")), QString("Január: 0"));
    QCOMPARE(description(l.w->findChild<QLabel*>("value_eho1")), QString("EHO, Január"));
    l.w->selectrow(2);
    QCOMPARE(name(l.w->findChild<QLabel*>("value_munkakor")),
             "Munkakör: " + QString::fromStdString(l.w->employees().text("munkakor")).trimmed());
    // The caption is the value's label.
    QAccessibleInterface* value = QAccessible::queryAccessibleInterface(l.w->findChild<QLabel*>("value_anyanev"));
    auto labels = value->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0].first->text(QAccessible::Name), QString("Anyja neve"));
    // The status line reads whole, even where it is shown shortened.
    QCOMPARE(name(l.w->StatusInfo), l.w->statustext());
    QCOMPARE(description(l.w->StatusInfo), QString("Állapotsor"));
    // The search dialog and the preview.
    searchdialog* d = l.w->opensearch();
    everycontrolnamed(d);
    QCOMPARE(name(d->pattern), QString("Név"));
    QCOMPARE(name(d->born), QString("Születési idő"));
    QCOMPARE(name(d->azon), QString("Azonosító"));
    QCOMPARE(name(d->bar), QString("Folyamat"));
    d->hide();
    l.w->PreviewAction->setChecked(true);
    l.w->selectrow(0);  // a card of two pages
    l.w->Button1->click();
    auto* preview = l.w->findChild<previewwindow*>();
    QVERIFY(preview && preview->isVisible() && preview->pagecount() >= 2);
    everycontrolnamed(preview);
    QCOMPARE(name(preview->pagelabel), QString("Oldal: 1 / %1").arg(preview->pagecount()));
    preview->gotopage(1);
    QCOMPARE(name(preview->pagelabel), QString("Oldal: 2 / %1").arg(preview->pagecount()));
    QStringList buttons;
    for (QPushButton* b : preview->findChildren<QPushButton*>()) buttons << name(b);
    QVERIFY(buttons.contains("Előző oldal") && buttons.contains("Nagyítás"));
    unsetenv("DOSBER_NO_VIEWER");
  }

  // --- one company load at a time, the keyboard, messages, room --------

  // Chooses a year and a company by their names, as the lists do.
  static void choose(TForm1& w, const char* year, const char* company) {
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(year));
    w.ComboBox2->setCurrentIndex(w.ComboBox2->findText(company));
  }

  static QString cell(TForm1& w, int row, int column) {
    return w.DBGrid1->model()->data(w.DBGrid1->model()->index(row, column)).toString();
  }

  void failedLoadLeavesNothingOfTheCompanyBefore() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    // A year folder whose name is no year (the load fails before it reads
    // anything), and a 2001 company whose archived employment file is cut
    // (the load fails after the current employments were read).
    writecompanyparameters(archive->path() + "/ber9/Rossz", "Rossz Kft.", "1");
    const yearinfo& y01 = *yearfor(1);
    std::string delta = makecompany(archive->path(), y01, "Delta");
    writeemployees(joinpath(delta, "dt.dat"), y01, {person("Vass Vera", "7"), person("Bodnár Béla", "8")});
    writebytes(joinpath(delta, "arcdt.dat"), bytes(10, 'x'));

    // The first load of a run fails: nothing garbled on the status line.
    {
      archivestate st;
      recorder r;
      TForm1 first(st, r, {QString::fromStdString(archive->path())});
      choose(first, "ber9", "Rossz");
      QCOMPARE(first.statustext(), QString("0 jogviszony – A betöltés nem sikerült: ber9/Rossz."));
    }

    loadedwindow l(archive->path());
    TForm1& w = *l.w;
    QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
    choose(w, "ber9", "Rossz");
    // What is wrong, naming the year folder, and the company's folder.
    QCOMPARE(l.r.errors.size(), 1);
    QVERIFY2(l.r.errors[0].startsWith("Az évkönyvtár neve nem értelmezhető évként: ber9\nA cég könyvtára: ") &&
                 l.r.errors[0].endsWith("/ber9/rossz"),
             qPrintable(l.r.errors[0]));
    // The boxes name Rossz: nothing of Alfa stays in the grid, the panel or the status line.
    QCOMPARE(w.ComboBox2->currentText(), QString("Rossz"));
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    QCOMPARE(w.detailtext("anyanev"), QString());
    QCOMPARE(w.statustext(), QString("0 jogviszony – A betöltés nem sikerült: ber9/Rossz."));
    // Nothing to write a document of, and nothing entered in the register.
    w.Button1->click();
    QCOMPARE(l.r.warnings.value(0), QString("Nem adta meg az adatok helyét!"));
    w.SaveButton->click();
    w.ExportButton->click();
    w.currentpersoncards();
    w.currentpersonsummary();
    QCOMPARE(l.r.warnings.mid(1), QStringList(4, no_company));
    QVERIFY(l.r.proposals.isEmpty());
    QVERIFY(!std::filesystem::exists(cardpdfpath()));
    QVERIFY(!std::filesystem::exists(registerfilepath()));

    // A load that fails part way: the grid holds what it read of Delta.
    choose(w, "ber01", "Delta");
    QCOMPARE(l.r.errors.size(), 2);
    QVERIFY(l.r.errors[1].startsWith("A fájl rövidebb a vártnál: "));
    QVERIFY(l.r.errors[1].endsWith("arcdt.dat (Read past end of file)"));
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(cell(w, 0, 0), QString("Bodnár Béla"));
    QCOMPARE(w.statustext(),
             QString("2 jogviszony – A betöltés nem sikerült: ber01/Delta. A táblázatban: 2001, Kalibra Bt. (delta)"));
    // "Karton" writes Delta's card, and the register enters it under Delta.
    w.Button1->click();
    QVERIFY(pdftext(cardpdfpath()).find("Bodnár Béla jogviszony és fizetési adatai - 2001") != std::string::npos);
    std::vector<registerentry> entries = openregister(registerfilepath())->entries({});
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(QString::fromStdString(entries[0].nev), QString("Bodnár Béla"));
    QCOMPARE(entries[0].year, 2001);
    QCOMPARE(QString::fromStdString(entries[0].companyfolder), QString("delta"));
    unsetenv("DOSBER_NO_VIEWER");
  }

  void filterAndGridAgreeAfterEveryLoad() {
    loadedwindow l(archive->path());
    TForm1& w = *l.w;
    w.Edit1->setText("tóth");
    QCOMPARE(w.statustext(), QString("1 / 3 jogviszony (szűrve) – 1995, Kalibra Bt. (alfa)"));
    // From the lists: the new company's rows all, the pattern kept in the
    // box until it is edited, and the status line says it is not applied.
    choose(w, "ber01", "Gamma");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(w.Edit1->text(), QString("tóth"));
    QCOMPARE(w.statustext(), QString("2 jogviszony (a minta nincs alkalmazva) – 2001, Kalibra Bt. (gamma)"));
    w.Edit1->setText("kis");
    QCOMPARE(w.statustext(), QString("1 / 2 jogviszony (szűrve) – 2001, Kalibra Bt. (gamma)"));
    // A search result: the box is emptied, the found row among all the rows.
    searchdialog* d = w.opensearch();
    d->pattern->setText("tóth");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QTRY_COMPARE(d->results->rowCount(), 1);
    d->choose(0);
    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 2);
    QCOMPARE(w.statustext(), QString("3 jogviszony – 1995, Kalibra Bt. (alfa)"));
    // Another data folder: the grid and the box emptied.
    w.Edit1->setText("kov");
    l.r.folder = QString::fromStdString(archive->path());
    w.choosedatafolder();
    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    QCOMPARE(w.statustext(), "Nincs betöltött cég. Adatkönyvtár: " + l.r.folder);
    // Accents count, as in the original ("ovacs" does not pass Kovács);
    // "Szűrés ékezetek nélkül" ignores them as the archive search does,
    // filters again at once and is kept in the settings file.
    choose(w, "ber95", "Alfa");
    w.Edit1->setText("kovacs");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    w.AccentsAction->trigger();
    QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(cell(w, 0, 0), QString("Kovács Anna"));
    w.Edit1->setText("toth eva");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
    w.close();
    QVERIFY(readsettings(settingspath(), "/x").accentfreefilter);
    archivestate st;
    recorder r;
    TForm1 again(st, r, {QString::fromStdString(archive->path())});
    QVERIFY(again.AccentsAction->isChecked());
  }

  void addedActionsSayWhyNothingHappens() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    archivestate st;
    recorder r;
    TForm1 w(st, r, {QString::fromStdString(archive->path())});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // No company: the card's own message for "Karton", the added actions say
    // that nothing is loaded (the data folder is there).
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    QTest::keySequence(&w, QKeySequence::Save);
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(r.warnings,
             (QStringList{"Nem adta meg az adatok helyét!", no_company, no_company, no_company, no_company}));
    // A company, but no row passes the filter.
    r.warnings.clear();
    choose(w, "ber95", "Alfa");
    w.Edit1->setText("zzz");
    w.Button1->click();
    w.SaveButton->click();
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(r.warnings, (QStringList{"Nem adta meg az adatok helyét!", no_row, no_row, no_row}));
    QVERIFY(r.proposals.isEmpty());
    QCOMPARE(r.issuerasked, 0);
    // A company folder without dt.dat: the status line says why it has no rows.
    makecompany(archive->path(), *yearfor(95), "Ures");
    r.warnings.clear();
    w.Edit1->clear();
    choose(w, "ber01", "Gamma");
    choose(w, "ber95", "Ures");
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    // (The reader reads mber.par only where dt.dat opens: the company's name is not known.)
    QCOMPARE(w.statustext(),
             QString("0 jogviszony – Hiányzik a dolgozói törzsfájl (dt.dat): ber95/Ures. A táblázatban: 1995 (ures)"));
    QVERIFY(r.errors.isEmpty() && r.warnings.isEmpty());
    unsetenv("DOSBER_NO_VIEWER");
  }

  void mainWindowFromTheKeyboard() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    archivestate st;
    recorder r;
    TForm1 w(st, r, {QString::fromStdString(archive->path())});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Nothing loaded: the keyboard starts at the year list.
    QVERIFY(w.ComboBox1->hasFocus());
    // Tab: year list, company list, grid, search box, button; the check box
    // is no tab stop, its menu item reaches it.
    QList<QWidget*> order{QApplication::focusWidget()};
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget();
    }
    QCOMPARE(order, (QList<QWidget*>{w.ComboBox1, w.ComboBox2, w.DBGrid1, w.Edit1, w.Button1, w.ComboBox1}));
    // Enter on "Karton" presses it (here: the card's own message, nothing loaded).
    w.Button1->setFocus();
    QTest::keyClick(w.Button1, Qt::Key_Return);
    QCOMPARE(r.warnings, QStringList{"Nem adta meg az adatok helyét!"});
    QAction* reader = nullptr;
    for (QAction* a : w.menuBar()->actions().first()->menu()->actions())
      if (a->text() == "Az alapértelezett PDF-olvasó használata") reader = a;
    QVERIFY(reader && reader == w.ReaderAction && reader->isCheckable());
    QVERIFY(reader->isChecked() && w.CheckBox1->isChecked());
    reader->trigger();
    QVERIFY(!w.CheckBox1->isChecked());
    w.CheckBox1->setChecked(true);
    QVERIFY(reader->isChecked());
    // A company loaded: the grid has the keyboard, also when the window is
    // activated again.
    choose(w, "ber95", "Alfa");
    QVERIFY(w.DBGrid1->hasFocus());
    w.Edit1->setFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.DBGrid1->hasFocus());
    // In the search box, Down goes to the grid; Enter too, and where one row
    // passes the pattern, it writes that row's card.
    w.Edit1->setFocus();
    w.Edit1->setText("kov");
    QTest::keyClick(w.Edit1, Qt::Key_Down);
    QVERIFY(w.DBGrid1->hasFocus());
    QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QVERIFY(w.DBGrid1->hasFocus());
    QVERIFY(!std::filesystem::exists(cardpdfpath()));
    w.Edit1->setFocus();
    w.Edit1->setText("tóth");
    QTest::keyClick(w.Edit1, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(pdftext(cardpdfpath()).find("Tóth Éva jogviszony és fizetési adatai - 1995") != std::string::npos);
    QVERIFY(w.DBGrid1->hasFocus());
    unsetenv("DOSBER_NO_VIEWER");
  }

  void registerDialogFromTheKeyboard() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    TForm1& w = *l.w;
    // A card issued, and a copy saved: that folder is the one last used.
    w.Button1->click();
    tempfolder out;
    l.r.savename = QString::fromStdString(out / "masolat.pdf");
    w.SaveButton->click();
    QAction* action = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
      if (a->text() == "Kiadott dokumentumok…") action = a;
    action->trigger();
    auto* d = w.findChild<registerdialog*>();
    QVERIFY(d && d->isVisible());
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // Tab leaves the list for the buttons.
    d->Filter->setFocus();
    QList<QWidget*> order{d->Filter};
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget();
    }
    QCOMPARE(order, (QList<QWidget*>{d->Filter, d->List, d->OpenButton, d->ExportButton, d->CloseButton, d->Filter}));
    // Ctrl+E exports from the search box too, proposing the folder last used,
    // and says where it wrote.
    l.r.savename.clear();
    l.r.whilesaving = [&] { l.r.savename = QString::fromStdString(out / "lista"); };
    QTest::keyClick(d->Filter, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(parentpath(s(l.r.proposals.last()))), QString::fromStdString(out.path()));
    QCOMPARE(QString::fromStdString(lastcomponent(s(l.r.proposals.last()))), QString("kiadott dokumentumok.csv"));
    QCOMPARE(l.r.parents.last(), static_cast<QWidget*>(d));
    QVERIFY(std::filesystem::exists(out / "lista.csv"));
    QVERIFY(d->Saved->isVisible());
    QCOMPARE(d->Saved->text(), "Exportálva: " + QString::fromStdString(out / "lista.csv"));
    QCOMPARE(w.lastcard(), QString::fromStdString(out / "lista.csv"));
    l.r.whilesaving = nullptr;
    // "Megnyitás" where no viewer starts: the program's own preview, as
    // "Karton". Enter presses the button that has the keyboard.
    l.r.viewerstarts = false;
    d->Filter->clear();
    d->List->selectRow(1);  // the card at the fixed path
    QCOMPARE(d->model().entryat(1).path, cardpdfpath());
    d->OpenButton->setFocus();
    QTest::keyClick(d->OpenButton, Qt::Key_Return);
    auto* preview = w.findChild<previewwindow*>();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->file(), QString::fromStdString(cardpdfpath()));
    QVERIFY(l.r.offers.isEmpty());
    // The file's column keeps the file's name in view in a narrow dialog.
    preview->close();
    d->resize(560, d->height());
    const int file = d->List->model()->columnCount() - 1;  // the file's column, the last
    QTRY_VERIFY(d->List->columnViewportPosition(file) + d->List->columnWidth(file) <= d->List->viewport()->width());
    QVERIFY(d->List->columnWidth(file) >= d->List->fontMetrics().horizontalAdvance("…/masolat.pdf") + 8);
    unsetenv("DOSBER_NO_VIEWER");
  }

  void previewFromTheKeyboardAndForAScreenReader() {
    setenv("DOSBER_NO_VIEWER", "1", 1);
    loadedwindow l(archive->path());
    l.w->PreviewAction->setChecked(true);
    l.w->Button1->click();
    auto* preview = l.w->findChild<previewwindow*>();
    QVERIFY(preview && preview->pagecount() >= 2);
    QVERIFY(QTest::qWaitForWindowActive(preview));
    // Tab goes from the page along the buttons and back to the page.
    preview->view->setFocus();
    QList<QWidget*> order;
    for (int i = 0; i < 9; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget();
    }
    QCOMPARE(order.last(), static_cast<QWidget*>(preview->view));
    for (QPushButton* b : {preview->fitbutton, preview->printbutton, preview->savebutton, preview->externalbutton})
      QVERIFY(order.contains(b));
    QCOMPARE(order.indexOf(preview->externalbutton), 7);
    // A focused button is pressed by the space bar and by Enter;
    // "Megnyitás külső programban" has its own key.
    preview->fitbutton->setFocus();
    QTest::keyClick(preview->fitbutton, Qt::Key_Space);
    QVERIFY(!preview->fitbutton->isChecked());
    QTest::keyClick(preview->fitbutton, Qt::Key_Return);
    QVERIFY(preview->fitbutton->isChecked());
    QTest::keyClick(preview, Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(l.r.opened.size(), 1);  // the button is pressed as a click would
    QVERIFY(l.r.opened[0].startsWith(QString::fromStdString(cardpdfpath())));
    // The page's text is the page picture's description.
    auto description = [&] {
      return QAccessible::queryAccessibleInterface(preview->view)->text(QAccessible::Description);
    };
    QVERIFY2(description().contains("Kovács Anna jogviszony és fizetési adatai - 1995"), qPrintable(description()));
    QCOMPARE(description(), preview->pagetext(0));
    preview->gotopage(1);
    QCOMPARE(description(), preview->pagetext(1));
    QVERIFY(description() != preview->pagetext(0));
    unsetenv("DOSBER_NO_VIEWER");
  }

  void searchDialogFromTheKeyboard() {
    loadedwindow l(archive->path());
    searchdialog* d = l.w->opensearch();
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // The birth date's hint is whole.
    QVERIFY(d->born->width() >= d->born->fontMetrics().horizontalAdvance(d->born->placeholderText()));
    d->pattern->setText("a");
    d->start->click();
    QTRY_VERIFY(!d->running());
    QVERIFY(d->results->rowCount() > 1);
    QCOMPARE(d->bar->value(), d->bar->maximum());
    QVERIFY(d->results->selectedItems().isEmpty());
    // Tab into the results selects the current row: the person's keys act at once.
    d->azon->setFocus();
    QTest::keyClick(d->azon, Qt::Key_Tab);
    QVERIFY(d->results->hasFocus());
    QVERIFY(d->selected() != nullptr);
    QCOMPARE(d->results->currentRow(), 0);
    QVERIFY(d->personcards->isEnabled());
    // A birth date that cannot be read: said, and the bar empty.
    d->born->setText("1961.13.05");
    d->start->click();
    QVERIFY(d->status->text().startsWith("A születési idő nem értelmezhető"));
    QCOMPARE(d->bar->value(), 0);
    QVERIFY(!d->skipped->isVisible());
  }

  void windowOpensWhereItWas() {
    // Where it was, moved and shrunk onto the screen, never below its
    // smallest size; on a screen smaller than that, its corner in sight.
    QSize least(998, 720);
    QRect large(0, 0, 1600, 960), small(0, 0, 800, 600), right(1600, 0, 1280, 1000);
    struct row {
      QRect saved, room, expected;
    } rows[] = {
        {{100, 80, 1200, 800}, large, {100, 80, 1200, 800}},       // as it was
        {{900, 500, 1200, 800}, large, {400, 160, 1200, 800}},     // moved back onto the screen
        {{-300, -200, 1000, 720}, large, {0, 30, 1000, 720}},      // the title bar in sight
        {{0, 0, 2400, 1400}, large, {0, 30, 1600, 930}},           // shrunk to the screen
        {{100, 80, 600, 400}, large, {100, 80, 998, 720}},         // never below the smallest size
        {{100, 80, 1200, 800}, small, {0, 30, 998, 720}},          // a small screen: its corner
        {{1700, 100, 1000, 800}, right, {1700, 100, 1000, 800}},   // a second screen
        {{5000, 5000, 1000, 800}, right, {1880, 200, 1000, 800}},  // far off it
    };
    for (const row& r : rows) QCOMPARE(savedrect(r.saved, least, r.room, 30), r.expected);

    // The window on this (small) test screen: a place far off the screen
    // comes back onto it; the place is kept at close.
    std::string path = settingspath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writetext(path, "[exepar]\nablak helye=5000;5000;1300;800;0\n");
    archivestate st;
    recorder r;
    {
      TForm1 w(st, r, {QString::fromStdString(archive->path())});
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QRect room = w.screen()->availableGeometry();
      QVERIFY(room.contains(w.geometry().topLeft()));
      QVERIFY(room.contains(w.geometry().topLeft()));
      QVERIFY(w.geometry().bottom() <= room.bottom());
      QCOMPARE(w.centralWidget()->width(), w.centralWidget()->minimumWidth());  // the screen is narrower still
      w.move(room.topLeft() + QPoint(10, 20));
      QTRY_COMPARE(w.geometry().topLeft(), room.topLeft() + QPoint(10, 20) + (w.geometry().topLeft() - w.pos()));
      w.close();
      settings saved = readsettings(path, "/x");
      QVERIFY(saved.window);
      QCOMPARE(QRect(saved.window->left, saved.window->top, saved.window->width, saved.window->height), w.geometry());
      QVERIFY(!saved.window->maximized);
    }
    // Maximised when it closed: maximised again.
    writetext(path, "[exepar]\nablak helye=0;0;1000;720;1\n");
    TForm1 w(st, r, {QString::fromStdString(archive->path())});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.isMaximized());
  }

  // On a screen of 1600×1000: the test runs again in a process of its own
  // whose screen is that large.
  void windowOnALargeScreen() {
    if (!qEnvironmentVariableIsSet("DOSBER_LARGE_SCREEN")) {
      tempfolder t;
      writetext(t / "screen.json", R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1600, "height": 1000, )"
                                   R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      QProcess child;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("DOSBER_LARGE_SCREEN", "1");
      env.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + (t / "screen.json")));
      child.setProcessEnvironment(env);
      child.start(QCoreApplication::applicationFilePath(), {"windowOnALargeScreen"});
      QVERIFY(child.waitForFinished(120000));
      QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
      return;
    }
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1600, 1000));
    archivestate st;
    recorder r;
    {
      // The first time: the start-up size, in the centre.
      TForm1 w(st, r, {QString::fromStdString(DOSBER_SAMPLE)});
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QCOMPARE(w.centralWidget()->size(), w.centralWidget()->minimumSize());
      QRect room = w.screen()->availableGeometry();
      QCOMPARE(w.pos(), room.center() - w.rect().center());
      w.resize(1400, 900);
      w.move(50, 40);
      QTRY_COMPARE(w.size(), QSize(1400, 900));
      w.close();
    }
    // Where it was; maximised, the grid's name column takes the room and
    // every name is whole, the dates and the panel as at the start-up size.
    TForm1 w(st, r, {QString::fromStdString(DOSBER_SAMPLE)});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1400, 900));
    int panel = w.Panel1->width();
    w.showMaximized();
    QTRY_VERIFY(w.width() >= 1580);
    choose(w, "ber99", "kalibra");
    QVERIFY(w.DBGrid1->model()->rowCount() > 0);
    QCOMPARE(w.Panel1->width(), panel);
    for (int row = 0; row < w.DBGrid1->model()->rowCount(); ++row)
      for (int c = 0; c < gridcolumncount; ++c)
        QVERIFY(!elidedcells::shortened(w.DBGrid1, w.DBGrid1->model()->index(row, c)));
  }

  void everyActionLeavesADamagedArchiveUntouched() {
    // A copy of the sample with files cut short: a company whose archived
    // employments fail part way, one whose employee file fails at once.
    setenv("DOSBER_NO_VIEWER", "1", 1);
    tempfolder t;
    std::string copy = t / "archive";
    copysample(copy);
    std::filesystem::resize_file(copy + "/ber99/kalibra/arcdt.dat", 40);
    std::filesystem::resize_file(copy + "/ber95/kalibra/dt.dat", 40);
    auto before = snapshot(copy);
    tempfolder out;
    {
      archivestate st;
      recorder r;
      r.viewerstarts = false;
      r.issueranswer = true;
      r.issuername = "Kovácsné Szabó Erzsébet";
      r.issuerplace = "Pécs";
      TForm1 w(st, r, {QString::fromStdString(copy)});
      w.PreviewAction->setChecked(true);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      choose(w, "ber99", "arpad");
      choose(w, "ber99", "kalibra");  // fails part way
      choose(w, "ber95", "kalibra");  // fails at once
      QCOMPARE(r.errors.size(), 2);
      choose(w, "ber99", "Epito");
      w.Edit1->setText("lakatos");
      w.AccentsAction->trigger();
      w.Edit1->setText("meszaros");
      QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
      w.Button1->click();
      auto saveas = [&](const char* name) { r.savename = QString::fromStdString(out / name); };
      saveas("masolat.pdf");
      w.SaveButton->click();
      saveas("sorok.csv");
      w.ExportButton->click();
      w.currentpersoncards();
      w.currentpersonsummary();
      searchdialog* d = w.opensearch();
      d->pattern->setText("farkas");
      d->start->click();
      QTRY_VERIFY(!d->running());
      QTRY_VERIFY(d->results->rowCount() > 0);
      d->results->selectRow(0);
      d->personcards->click();
      d->summary->click();
      d->choose(0);
      w.Button1->click();
      auto* preview = w.findChild<previewwindow*>();
      QVERIFY(preview && preview->isVisible());
      saveas("elonezet.pdf");
      preview->savebutton->click();
      QPrinter printer(QPrinter::ScreenResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(out / "nyomtatva.pdf"));
      QVERIFY(preview->printto(printer, 0, preview->pagecount() - 1));
      registerdialog* list = showregisterdialog(&w, r, {});
      QVERIFY(list->model().rowCount() >= 8);
      saveas("kiadott.csv");
      list->exportshown();
      list->List->selectRow(0);
      list->opencurrent();
      list->close();
      r.folder = QString::fromStdString(copy);
      w.choosedatafolder();
      choose(w, "ber95", "arpad");
      w.close();
      QVERIFY2(r.errors.size() == 2, qPrintable(r.errors.join("; ")));
      for (const char* file : {"masolat.pdf", "sorok.csv", "elonezet.pdf", "nyomtatva.pdf", "kiadott.csv"})
        QVERIFY2(std::filesystem::exists(out / file), file);
    }
    QVERIFY(snapshot(copy) == before);
    unsetenv("DOSBER_NO_VIEWER");
  }

  void registerOfIssuedDocumentsListsFiltersAndOpens() {
    // Three documents issued: one still as it was, one moved away, one
    // overwritten by a later document at the same path.
    auto reg = openregister(registerfilepath());
    std::vector<registerentry> entered = enterthree(*reg, root->path() + "/out");
    std::filesystem::remove(root->path() + "/out/b.pdf");
    writetext(root->path() + "/out/c.pdf", "%PDF-1.5 another document");

    loadedwindow l(archive->path());
    QAction* action = nullptr;
    for (QAction* a : l.w->findChildren<QAction*>())
      if (a->text() == "Kiadott dokumentumok…") action = a;
    QVERIFY(action);
    action->trigger();
    auto* dialog = l.w->findChild<registerdialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QAbstractItemModel* m = dialog->List->model();
    expectlisted(*m, entered);
    auto cell = [&](int row, int column) { return m->data(m->index(row, column)).toString(); };
    QCOMPARE(dialog->Count->text(), QString("3 dokumentum"));
    // The register, and what named it, as 'dosber-cli register where' says it.
    QStringList where = dialog->Where->text().split('\n');
    QCOMPARE(where.size(), 2);
    QVERIFY(where[0].endsWith("dosber-register.sqlite"));
    QVERIFY(where[1].startsWith("Forrás: alapértelmezés"));
    QVERIFY(dialog->Where->toolTip().contains("csak ebben a fájlban egyediek"));
    // Filtered as one types: a name part without accents, or an identifier.
    QTest::keyClicks(dialog->Filter, "kovacs");
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(dialog->Count->text(), QString("2 / 3 dokumentum"));
    dialog->Filter->clear();
    QTest::keyClicks(dialog->Filter, "2700");
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(cell(0, 2), QString("Tóth Éva"));
    // The moved file: its folder, and a message saying so.
    dialog->List->selectRow(0);
    QTest::keyClick(dialog->List, Qt::Key_Return);
    QCOMPARE(l.r.folders, QStringList{QString::fromStdString(root->path() + "/out")});
    QCOMPARE(l.r.infos.size(), 1);
    QVERIFY(l.r.infos[0].startsWith("A fájl nincs a helyén"));
    QVERIFY(l.r.opened.isEmpty());
    // The file as it was: opened with the reader the check box names.
    dialog->Filter->setText("16101052202");
    dialog->List->selectRow(0);
    dialog->OpenButton->click();
    QCOMPARE(l.r.opened, QStringList{QString::fromStdString(entered[0].path) + " (default)"});
    // The overwritten file: told, and opened only when the user asks.
    dialog->Filter->setText("ödön");
    dialog->List->selectRow(0);
    dialog->OpenButton->click();
    QCOMPARE(l.r.offers.size(), 1);
    QVERIFY(l.r.offers[0].startsWith("A fájl azóta megváltozott"));
    QVERIFY(l.r.offers[0].endsWith("[Megnyitás így is]"));
    QCOMPARE(l.r.opened.size(), 1);
    // The rows shown, exported.
    dialog->Filter->setText("kovács");
    std::string csv = exportedcsv(*dialog, l.r, root->path() + "/kiadott");
    // The columns, the kinds and the times as the list shows them (as dosber-cli register --csv).
    QVERIFY(csv.rfind("\xEF\xBB\xBFIktatószám;Időpont;Felhasználó;Számítógép;Dokumentum;Azonosító;Név;Év;Cég;Fájl;"
                      "SHA-256;Oldalak;Megjegyzés;Bejelentkezés;Hálózati cím;Sorszám a láncban;"
                      "Előző bejegyzés kivonata;Kivonat;Aláírta\r\n",
                      0) == 0);
    QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), 3L);
    QVERIFY(csv.find(";Kereseti összesítő;38002029876;KOVÁCS Ödön;") != std::string::npos);
    QVERIFY(csv.find(";CN=Kovács Anna,O=Bérügy\r\n") != std::string::npos);
    QVERIFY(csv.find(";" + cell(0, 1).toStdString() + ";") != std::string::npos);
    dialog->close();
    // A register that cannot be read: a message naming it, an empty list.
    reg.reset();
    writetext(registerfilepath(), std::string(4096, 'x'));
    action->trigger();
    QCOMPARE(l.r.warnings.size(), 1);
    QVERIFY(l.r.warnings[0].startsWith("A nyilvántartás nem olvasható (a fájl nem nyilvántartás, vagy megsérült): " +
                                       QString::fromStdString(registerfilepath())));
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(l.w->findChildren<registerdialog*>().size(), 1);
  }
};

QTEST_MAIN(windowtests)
#include "windowtests.moc"
