// The window's start-up and its controls' handlers: the year and company
// lists, the grid and its columns, the name filter, the detail panel,
// "Karton", what the status line says, and closing.
#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "app/desktop.h"
#include "app/elidedcells.h"
#include "app/employeemodel.h"
#include "archive/archive.h"
#include "archive/archivestate.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "register/documentregister.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "table/employeetable.h"

namespace dosber {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

TForm1::TForm1(archivestate& state, desktop& desk, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), state_(state), desk_(desk), employees_(makeemployeetable()), progress_(nullptr) {
  buildlayout();
  progress_ = trackbarprogress(TrackBar1);
  setAcceptDrops(true);  // a document dropped on the window is checked
  FormCreate(arguments);
}

TForm1::~TForm1() = default;

bool TForm1::guarded(const std::function<void()>& f, QWidget* parent) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    desk_.error(parent ? parent : this, QString::fromStdString(describe(e)));
    return false;
  }
}

void TForm1::FormCreate(const QStringList& arguments) {
  programfolder_ = programfolder();
  settings st = readsettings(settingspath(), programfolder_);
  CheckBox1->setChecked(st.defaultreader);
  datafolder_ =
      startfolder(arguments.isEmpty() ? std::string() : s(arguments.first()), programfolder_, st.storedfolder);
  savefolder_ = st.savefolder;
  issuer_ = st.issuer;
  issuerasked_ = st.issuerasked;
  signingcertificate_ = st.signingcertificate;
  PreviewAction->setChecked(st.preview);
  AccentsAction->setChecked(st.accentfreefilter);
  placewindow(st.window);
  fillyears();
  // Nothing is loaded yet: the keyboard starts at the year list.
  ComboBox1->setFocus();
  // Lines of the settings file that could not be read are told once the
  // window is up: a setting left out (the register's place) changes what
  // the clerk issues into.
  if (!st.problems.empty()) {
    QString text;
    for (const std::string& p : st.problems) text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(p);
    QTimer::singleShot(0, this, [this, text] { desk_.warning(this, text); });
  }
}

void TForm1::fillyears() {
  QSignalBlocker block(ComboBox1);
  ComboBox1->clear();
  std::vector<std::string> years = yearfolders(datafolder_);
  for (const auto& name : years) ComboBox1->addItem(q(name));
  ComboBox1->insertItem(0, "Válassza ki az évet!");
  ComboBox1->setCurrentIndex(0);
  note_ = !isfolder(datafolder_) ? note::nofolder : years.empty() ? note::noyears : note::none;
  notefolder_ = datafolder_;
  updatestatus();
}

void TForm1::ComboBox1Change() {
  int index = ComboBox1->currentIndex();
  if (index <= 0) return;
  guarded([&] {
    yearfolder_ = joinpath(datafolder_, s(ComboBox1->currentText()));
    QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    for (const auto& name : companyfolders(yearfolder_)) ComboBox2->addItem(q(name));
    ComboBox2->insertItem(0, "Válassza ki a céget!");
    ComboBox2->setCurrentIndex(0);
  });
  note_ = ComboBox2->count() > 1 ? note::yearchosen : note::nocompanies;
  notefolder_ = s(ComboBox1->currentText());
  updatestatus();
}

void TForm1::ComboBox2Change() {
  int index = ComboBox2->currentIndex();
  if (index <= 0) return;
  std::string company = s(ComboBox2->itemText(index));
  std::optional<std::string> folder;
  if (!guarded([&] { folder = companypath(yearfolder_, company); })) return;
  if (!folder) {
    desk_.warning(this, not_a_company);
    return;
  }
  model_->suspend();
  forgetload();
  std::string failed;
  try {
    loadcompanyinyear(state_, employees_, yearfolder_, *folder, &progress_, &datafolder_);
  } catch (const std::exception& e) {
    failed = loadfailure(e, *folder);
  }
  loaded_ = true;
  // A folder without dt.dat loads without rows (the file counts as absent):
  // the status line says why.
  bool noemployees = failed.empty() && !isfile(joinpath(*folder, "dt.dat"));
  note_ = !failed.empty() ? note::loadfailed : noemployees ? note::noemployeefile : note::none;
  notefolder_ = joinpath(lastcomponent(yearfolder_), company);
  model_->resume();
  fitcolumns();
  if (employees_.active() && !employees_.empty()) selectrow(0);
  showcurrent();
  updatestatus();
  // The grid and the status line show what the failed load left while the
  // error is read.
  if (!failed.empty()) desk_.error(this, q(failed));
  DBGrid1->setFocus();
}

void TForm1::forgetload() {
  employees_.clear();
  state_.hasyear = false;
  state_.yeartext.clear();
  state_.companyfolder.clear();
  state_.companyname.clear();
  state_.companytaxnumber.clear();
}

std::string TForm1::loadfailure(const std::exception& e, const std::string& folder) const {
  auto* f = dynamic_cast<const failure*>(&e);
  std::string text = describe(e);
  if (!f || f->path().empty()) text += "\nA cég könyvtára: " + folder;
  return text;
}

void TForm1::fitcolumns() {
  // As resizeColumnsToContents, which measures every row: the header and the
  // rows whose texts are estimated widest, measured by the grid itself.
  QFontMetrics metrics(DBGrid1->font());
  QHeaderView* header = DBGrid1->horizontalHeader();
  int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  gridwidths_.clear();
  gridtitles_.clear();
  gridtexts_.clear();
  for (int c = 0; c < model_->columnCount(); ++c) {
    int texts = 0;
    for (int row : model_->widestrows(c, metrics, 16))
      texts = std::max(texts, DBGrid1->sizeHintForIndex(model_->index(row, c)).width() + (DBGrid1->showGrid() ? 1 : 0));
    // The title's text and the header's margins, without the room the
    // header keeps for a sort mark it never shows here.
    QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    gridtitles_.push_back(header->fontMetrics().horizontalAdvance(title) + 2 * margin + 4);
    gridtexts_.push_back(texts);
    gridwidths_.push_back(std::max(header->sectionSizeHint(c), texts));
  }
  spreadcolumns();
}

void TForm1::spreadcolumns() {
  if (gridwidths_.size() != static_cast<size_t>(gridcolumncount)) return;
  // Where the columns do not fit, the titles first give up the room they
  // keep to spare; then the name gives way, keeping some sixteen letters (a
  // short name whole); then the labels, the last first, down to their
  // titles; then the name again. Dates and titles are never shortened.
  int letter = QFontMetrics(DBGrid1->font()).averageCharWidth();
  std::vector<columnwidth> giveway;
  for (int c = 0; c < gridcolumncount; ++c)
    if (gridcolumns[c].shrink != gridshrink::first) giveway.push_back({c, std::max(gridtitles_[c], gridtexts_[c])});
  for (int c = 0; c < gridcolumncount; ++c)
    if (gridcolumns[c].shrink == gridshrink::first) giveway.push_back({c, 16 * letter});
  for (int c = gridcolumncount - 1; c >= 0; --c)
    if (gridcolumns[c].shrink == gridshrink::totitle) giveway.push_back({c, gridtitles_[c]});
  for (int c = 0; c < gridcolumncount; ++c)
    if (gridcolumns[c].shrink == gridshrink::first) giveway.push_back({c, gridtitles_[c]});
  int room = columnroom(DBGrid1, model_->rowCount(), DBGrid1->verticalHeader()->defaultSectionSize());
  std::vector<int> widths = sharewidths(gridwidths_, room, 0, giveway);
  for (int c = 0; c < gridcolumncount; ++c) DBGrid1->setColumnWidth(c, widths[c]);
}

void TForm1::Edit1Change() {
  if (employees_.rowcount() == 0) return;
  model_->suspend();
  guarded([&] {
    employees_.clearfilter();
    std::string text = s(Edit1->text());
    if (!text.empty()) filterbyname(employees_, trimcontrol(text), AccentsAction->isChecked());
  });
  model_->resume();
  spreadcolumns();  // the rows may need the scroll bar now, or no more
  if (!employees_.empty()) selectrow(0);
  showcurrent();
  updatestatus();
}

void TForm1::selectrow(int position) {
  if (position < 0 || static_cast<size_t>(position) >= employees_.visiblecount()) return;
  employees_.moveto(static_cast<size_t>(position));
  DBGrid1->setCurrentIndex(model_->index(position, 0));
  showcurrent();
}

void TForm1::showcurrent() {
  long row = employees_.active() ? employees_.currentrow() : -1;
  for (auto& d : details_) {
    if (row < 0)
      d.value->clear();
    else
      d.value->setText(displaytext(employees_, static_cast<size_t>(row), employees_.fieldindex(d.field)));
    d.value->setAccessibleName(d.caption + ": " + d.value->text().trimmed());
  }
}

QString TForm1::detailtext(const QString& field) const {
  for (const auto& d : details_)
    if (q(d.field) == field) return d.value->text();
  return {};
}

void TForm1::Button1Click() {
  // The wage card's own message where the table shows no row.
  if (!employees_.active() || employees_.empty()) {
    desk_.warning(this, "Nem adta meg az adatok helyét!");
    ComboBox1->setFocus();
    return;
  }
  guarded([&] {
    size_t row = static_cast<size_t>(employees_.currentrow());
    std::unique_ptr<tpdflist> card = layoutcurrentcard();
    writeoutput(*card, cardpdfpath(), cardfilename(), this, cardlayout(row), cardfacts(row));
  });
  progress_.setposition(0);
  DBGrid1->setFocus();
}

void TForm1::DBGrid1DblClick() { Button1Click(); }

void TForm1::updatestatus() {
  QString note;
  switch (note_) {
    case note::nofolder: note = "Az adatkönyvtár nem létezik: " + q(notefolder_); break;
    case note::noyears: note = "Az adatkönyvtárban nincs évkönyvtár (ber92 … ber05): " + q(notefolder_); break;
    case note::yearchosen: note = "Választott év: " + q(notefolder_) + " – válasszon céget."; break;
    case note::nocompanies: note = "Választott év: " + q(notefolder_) + ". Ebben az évben nincs cég."; break;
    case note::loadfailed: note = "A betöltés nem sikerült: " + q(notefolder_) + "."; break;
    case note::noemployeefile: note = "Hiányzik a dolgozói törzsfájl (dt.dat): " + q(notefolder_) + "."; break;
    case note::none: break;
  }
  if (!loaded_) {
    StatusInfo->setparts({}, note.isEmpty() ? "Nincs betöltött cég. Adatkönyvtár: " + q(datafolder_) : note);
  } else {
    // The row count first: it stays whole where the company's name gives way.
    size_t rows = employees_.active() ? employees_.rowcount() : 0;
    QString count = employees_.filtered()
                        ? QString("%1 / %2 jogviszony (szűrve)").arg(employees_.visiblecount()).arg(rows)
                        : QString("%1 jogviszony").arg(rows);
    // A load shows all its rows, while the box keeps its text until it is
    // edited: said, so that the grid is not taken for filtered.
    if (!employees_.filtered() && !Edit1->text().isEmpty()) count += " (a minta nincs alkalmazva)";
    QString place = loadedplace();
    StatusInfo->setparts(count + " – ", note.isEmpty()    ? place
                                        : place.isEmpty() ? note
                                                          : note + " A táblázatban: " + place);
  }
  if (lastcard_.empty())
    StatusCard->setparts({}, {});
  else
    StatusCard->setparts("Utolsó fájl: ", q(lastcard_));
}

QString TForm1::loadedplace() const {
  // Nothing where the load failed before the table was built.
  if (!employees_.active()) return {};
  QStringList parts;
  for (const std::string& part : {state_.yeartext, trimmed(state_.companyname)})
    if (!part.empty()) parts << q(part);
  QString place = parts.join(", ");
  if (!state_.companyfolder.empty())
    place += (place.isEmpty() ? "(" : " (") + q(lastcomponent(state_.companyfolder)) + ")";
  return place;
}

bool TForm1::currentrowready() {
  if (!employees_.active()) {
    desk_.warning(this, no_company);
    return false;
  }
  if (employees_.empty() || employees_.currentrow() < 0) {
    desk_.warning(this, no_row);
    return false;
  }
  return true;
}

bool TForm1::event(QEvent* e) {
  // The grid takes the keyboard each time the window is activated; before
  // any company is loaded it has nothing to offer, and the year list does.
  if (e->type() == QEvent::WindowActivate)
    (employees_.active() ? static_cast<QWidget*>(DBGrid1) : ComboBox1)->setFocus();
  return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The settings are written once, at close; a failed write is shown, and
  // the window closes all the same.
  QRect normal = isMaximized() || isFullScreen() || isMinimized() ? normalGeometry() : geometry();
  std::optional<windowplace> place;
  if (normal.isValid()) place = windowplace{normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()};
  guarded([&] {
    writesettings(settingspath(), settings{datafolder_, CheckBox1->isChecked(), savefolder_, PreviewAction->isChecked(),
                                           issuer_, issuerasked_, place, AccentsAction->isChecked()});
  });
  event->accept();
}

}  // namespace dosber
