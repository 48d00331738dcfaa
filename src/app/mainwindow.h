#pragma once
// The one window of the program. Controls and handlers keep the names of the
// window definition (ComboBox1, DBGrid1, Button1Click, ...).
// Where its members are defined: build.cpp puts it together (its places
// in layout.h), mainwindow.cpp has its start-up and its controls' handlers,
// actions.cpp what it offers besides, output.cpp the documents it writes.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/registerdialog.h"
#include "app/statusline.h"
#include "app/trackbarprogress.h"
#include "base/settings.h"
#include "report/issue.h"
#include "table/table.h"

namespace dosber {
class desktop;
class employeemodel;
class previewwindow;
class registersession;
class searchdialog;
class tpdflist;
enum class control;
struct archivestate;
struct documentfacts;
struct foundemployment;
struct issueoutcome;
struct personfile;
struct persondocument;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // arguments: the program's arguments after its name.
  TForm1(archivestate& state, desktop& desk, const QStringList& arguments, QWidget* parent = nullptr);
  ~TForm1() override;

  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QCheckBox* CheckBox1;
  QTableView* DBGrid1;
  QFrame* Panel1;
  QFrame* Panel2;
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QSlider* TrackBar1;
  QPushButton* SearchButton;  // the whole-archive search (Ctrl+F)
  QPushButton* SaveButton;    // "Mentés…": a copy of the card under a chosen name (Ctrl+S)
  QPushButton* ExportButton;  // "Exportálás…": the rows the grid shows as CSV (Ctrl+E)
  statuslabel* StatusInfo;    // what is loaded, and what was last done
  statuslabel* StatusCard;    // the last card written
  QAction* PreviewAction;     // "Beépített előnézet": every PDF in the program's own preview
  QAction* ReaderAction;      // CheckBox1 in the Fájl menu, so that the keyboard reaches it
  QAction* AccentsAction;     // "Szűrés ékezetek nélkül": the name filter ignores accents

  memtable& employees() { return employees_; }
  const std::string& datafolder() const { return datafolder_; }
  const std::string& yearfolderpath() const { return yearfolder_; }
  // Text of the detail panel's value label of a field.
  QString detailtext(const QString& field) const;

  void ComboBox1Change();
  void ComboBox2Change();
  void Edit1Change();
  void Button1Click();
  void DBGrid1DblClick();
  // Puts the grid on a visible row of the employee table.
  void selectrow(int position);
  // Opens the whole-archive search; a chosen result is loaded.
  searchdialog* opensearch();
  // Chooses the year and company of a found employment, loads it and puts
  // the grid on that employment.
  void openemployment(const foundemployment& e);
  // "Névjegy" (F1): version and licences.
  void showabout();
  // Súgó → "Első lépések" (F1): the clerk's guide, one window however often asked.
  void showguide();

  // Beyond the original window: a copy of the card, every card and the
  // earnings summary of a person, export, another data folder.
  void savecardas();
  void exportrows();
  void choosedatafolder();
  void personcards(const std::string& azon, QWidget* parent = nullptr);
  void personsummary(const std::string& azon, QWidget* parent = nullptr);
  // The person's documents of the grid's current row (Ctrl+Shift+K, Ctrl+Shift+O).
  void currentpersoncards();
  void currentpersonsummary();
  // Asks who issues the earnings summary (remembered in the settings file
  // at close), and the TAJ number and tax identifier of the grid's person
  // (for that person's documents in this session).
  void askissuer(QWidget* parent);
  QString statustext() const { return StatusInfo->text(); }
  // The widths the grid's columns need for their texts (before they share
  // the grid's width).
  const std::vector<int>& fittedwidths() const { return gridwidths_; }
  QString lastcard() const { return QString::fromStdString(lastcard_); }
  // The program's own preview of a PDF it wrote; null when it cannot be read.
  previewwindow* showpreview(const std::string& path, const std::string& proposedname);
  // Save-as of a file already written (the preview's "Mentés…"); the save
  // dialog belongs to parent, which stays in front.
  void savecopy(const std::string& from, const std::string& proposedname, QWidget* parent);
  // Fájl → "Dokumentum ellenőrzése…" and a file dropped on the window: says
  // whether the file is a document issued, unchanged, naming the register
  // searched (asks for the file where none is given).
  void checkdocument(const QString& file = {});

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window put together (build.cpp), an area at a time.
  void buildlayout();
  void buildlists(QWidget* client);
  void buildgrid(QWidget* client);
  void builddetailpanel(QWidget* client);
  void buildsearchrow(QWidget* client);
  void buildbuttons(QWidget* client);
  void buildstatusline();
  void buildmenus();
  // Places the controls of the client area by the table of places, for its
  // size (layout.h).
  void placecontrols();
  QWidget* widgetof(control c) const;

  // Start-up and the controls' handlers (mainwindow.cpp).
  void FormCreate(const QStringList& arguments);
  // Where the window was when it closed, kept on the screen; the first time
  // the start-up size in the centre.
  void placewindow(const std::optional<windowplace>& saved);
  void fillyears();
  // Nothing of the previous company load stays: the table, the year and the
  // company are forgotten before a load, so that one that fails early leaves
  // no rows of another company under the new one's name.
  void forgetload();
  // The message of a failed load: the reader's, naming the company folder
  // where the failure names no file.
  std::string loadfailure(const std::exception& e, const std::string& folder) const;
  void showcurrent();
  // Sizes the grid's columns to their texts, then shares the grid's width.
  void fitcolumns();
  // The columns fill the grid's width: the name column gives way (its texts
  // shortened) where they do not fit, and takes what the grid grows by.
  void spreadcolumns();
  void updatestatus();
  // "1995, Kalibra Bt. (alfa)": what the grid holds, of the parts known.
  QString loadedplace() const;
  // The grid's current row where there is one; otherwise the message why
  // not ("Nincs betöltött cég.", "Nincs kiválasztott sor.") and false.
  bool currentrowready();
  // Runs a step; a failure is shown in the error dialog (of parent, else of
  // the window). False when it failed.
  bool guarded(const std::function<void()>& f, QWidget* parent = nullptr);

  // What the window offers besides (actions.cpp).
  // A key of the window's menus, which its widgets must not take for themselves.
  bool windowshortcut(const QKeyEvent* key) const;
  void gridmenu(const QPoint& at);
  // Down and Enter in the name filter's box go to the grid; Enter writes
  // the card of the one row the pattern leaves. False for other keys.
  bool filterkey(const QKeyEvent* key);
  // What the list of issued documents uses of the window.
  registerdialog::owneractions registeractions();

  // The documents it writes (output.cpp).
  // The wage card of the grid's current row, its card data read for it.
  std::unique_ptr<tpdflist> layoutcurrentcard();
  std::string cardfilename() const;  // "<név> <év> <belépés>.pdf" of the current row
  // Issues a finished document (issuedocument) and opens it like the card;
  // the status line and, where no viewer starts, a message (of owner, the
  // window that asked for it) name the file. False when it was not written.
  bool writeoutput(tpdflist& document, const std::string& path, const std::string& proposedname, QWidget* owner,
                   const std::function<std::unique_ptr<tpdflist>(const std::string& serial)>& layout,
                   const documentfacts& facts, const issueoutcome* reserved = nullptr);
  // Saves a document with its serial and enters it in the register; a
  // register that cannot be written is said (naming it), the file is written
  // all the same. layout makes the document anew with another serial: a copy
  // saved from the preview is issued with a serial of its own. reserved: the
  // serial the document was laid out with. False when no file was written.
  bool issuedocument(tpdflist& document, const std::string& path, QWidget* owner,
                     const std::function<std::unique_ptr<tpdflist>(const std::string& serial)>& layout,
                     const documentfacts& facts, const issueoutcome* reserved = nullptr);
  // The register of issued documents, opened at the first document.
  registersession& documentregister();
  // The office's signature for the documents issued: none where the
  // settings name no certificate; its password is asked the first time and
  // kept for the session only. False when the user cancelled or the
  // certificate cannot be used (told): nothing may be issued then.
  bool signerfor(QWidget* owner, const documentsigner*& signer);
  // The facts the register keeps of the card of a row of the grid.
  documentfacts cardfacts(size_t row) const;
  // The wage card of a row as a document of its own, for issuing it again.
  std::function<std::unique_ptr<tpdflist>(const std::string& serial)> cardlayout(size_t row) const;
  // The save dialog of parent, in the folder last used (the user's documents
  // the first time); parent is brought to the front again after it. Empty
  // when cancelled.
  std::string choosesavepath(QWidget* parent, const std::string& proposedname, const QString& title,
                             const QString& filter);
  // A file the user chose was written: its folder is proposed next time and
  // the status line names it.
  void notesaved(const std::string& path);
  void noteoutput(const std::string& path);  // the status line names the last file written
  // A person's document from the whole-archive walk, made on a worker thread.
  bool persondocuments(const std::string& azon, QWidget* parent, const QString& label,
                       const std::function<void(std::shared_ptr<const personfile>, persondocument&)>& layout,
                       const std::function<void(persondocument&)>& done);

  archivestate& state_;
  desktop& desk_;
  memtable employees_;
  employeemodel* model_;
  trackbarprogress progress_;
  std::string datafolder_;
  std::string yearfolder_;
  std::string programfolder_;
  struct detail {
    std::string field;
    QString caption;
    QLabel* value;
  };
  std::vector<detail> details_;
  // What the status line tells besides the loaded company.
  enum class note { none, yearchosen, nocompanies, loadfailed, noemployeefile, noyears, nofolder } note_ = note::none;
  std::string notefolder_;
  bool loaded_ = false;
  std::string lastcard_;
  std::string savefolder_;
  issuerdetails issuer_;
  std::string signingcertificate_;        // the settings' "aláíró tanúsítvány"
  std::optional<documentsigner> signer_;  // loaded with its password once
  bool issuerasked_ = false;
  // The TAJ number and tax identifier the user gave, by identifier: personal
  // data, kept for this session only.
  std::map<std::string, std::pair<std::string, std::string>> personids_;
  bool askissuer(QWidget* parent, const std::string& azon, const std::string& nev);
  std::unique_ptr<registersession> register_;
  // How each file the window issued is made again: a copy saved from the
  // preview is a document of its own.
  struct issuedfile {
    std::function<std::unique_ptr<tpdflist>(const std::string& serial)> layout;
    std::shared_ptr<documentfacts> facts;
  };
  std::map<std::string, issuedfile> issued_;
  std::vector<int> gridwidths_;  // what the grid's columns need
  std::vector<int> gridtitles_;  // their titles without the header's spare room
  std::vector<int> gridtexts_;   // their widest texts
};

// The added actions' messages where there is nothing to act on.
inline constexpr const char* no_company = "Nincs betöltött cég.";
inline constexpr const char* no_row = "Nincs kiválasztott sor.";

}  // namespace dosber
