// What the window offers besides its controls' own handlers: the window's
// keys and the grid's, the grid's context menu, the whole-archive search,
// another data folder, the about dialog.
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "app/aboutdialog.h"
#include "app/desktop.h"
#include "app/employeemodel.h"
#include "app/guidewindow.h"
#include "app/keys.h"
#include "app/mainwindow.h"
#include "app/registerdialog.h"
#include "app/searchdialog.h"
#include "base/paths.h"
#include "base/settings.h"

namespace dosber {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

bool TForm1::windowshortcut(const QKeyEvent* key) const {
  QKeySequence pressed(key->keyCombination());
  for (const QAction* a : menuBar()->findChildren<QAction*>())
    if (a->isEnabled())
      for (const QKeySequence& k : a->shortcuts())
        if (k.matches(pressed) == QKeySequence::ExactMatch) return true;
  return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride && windowshortcut(static_cast<QKeyEvent*>(e))) {
    // Not the widget's: the key goes to the window's menus.
    e->ignore();
    return true;
  }
  if (watched == DBGrid1 && e->type() == QEvent::Resize) {
    spreadcolumns();
  } else if (watched == centralWidget() && e->type() == QEvent::Resize) {
    placecontrols();
  } else if (watched == statusBar() && e->type() == QEvent::Resize) {
    // The labels' share of the line follows its width.
    StatusInfo->updateGeometry();
    StatusCard->updateGeometry();
  } else if (enterpressesbutton(watched, e)) {
    return true;  // "Karton" with the keyboard on it, as the space bar
  } else if (watched == Edit1 && e->type() == QEvent::KeyPress) {
    if (filterkey(static_cast<QKeyEvent*>(e))) return true;
  } else if (watched == DBGrid1 && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    int last = static_cast<int>(employees_.active() ? employees_.visiblecount() : 0) - 1;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: Button1Click(); return true;
      case Qt::Key_Home: selectrow(0); return true;
      case Qt::Key_End: selectrow(last); return true;
      default: break;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

bool TForm1::filterkey(const QKeyEvent* key) {
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  switch (key->key()) {
    case Qt::Key_Down: break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The one row the pattern leaves is the one asked for.
      if (employees_.active() && employees_.visiblecount() == 1) {
        selectrow(0);
        Button1Click();
        return true;
      }
      break;
    default: return false;
  }
  if (employees_.active() && !employees_.empty() && !DBGrid1->currentIndex().isValid()) selectrow(0);
  DBGrid1->setFocus();
  return true;
}

void TForm1::currentpersoncards() {
  if (currentrowready()) personcards(employees_.text("azon"));
}

void TForm1::currentpersonsummary() {
  if (currentrowready()) personsummary(employees_.text("azon"));
}

registerdialog::owneractions TForm1::registeractions() {
  registerdialog::owneractions actions;
  actions.defaultviewer = [this] { return CheckBox1->isChecked(); };
  actions.savepath = [this](QWidget* parent, const std::string& proposed, const QString& title, const QString& filter) {
    return choosesavepath(parent, proposed, title, filter);
  };
  actions.saved = [this](const std::string& path) { notesaved(path); };
  actions.preview = [this](const std::string& path) { return showpreview(path, lastcomponent(path)) != nullptr; };
  return actions;
}

void TForm1::gridmenu(const QPoint& at) {
  QModelIndex index = DBGrid1->indexAt(at);
  if (index.isValid()) selectrow(index.row());
  bool row = employees_.active() && !employees_.empty();
  QMenu menu(this);
  menu.addAction("Karton", this, [this] { Button1Click(); })->setEnabled(row);
  menu.addAction("Mentés…", this, [this] { savecardas(); })->setEnabled(row);
  menu.addSeparator();
  menu.addAction("Összes karton", this, [this] { personcards(employees_.text("azon")); })->setEnabled(row);
  menu.addAction("Kereseti összesítő", this, [this] { personsummary(employees_.text("azon")); })->setEnabled(row);
  menu.exec(DBGrid1->viewport()->mapToGlobal(at));
}

searchdialog* TForm1::opensearch() {
  auto* dialog = findChild<searchdialog*>();
  if (!dialog) {
    dialog = new searchdialog(datafolder_, this);
    connect(dialog, &searchdialog::chosen, this, [this, dialog](const foundemployment& e) {
      openemployment(e);
      dialog->hide();
    });
    connect(dialog, &searchdialog::personcardsrequested, this,
            [this, dialog](const foundemployment& e) { personcards(e.azon, dialog); });
    connect(dialog, &searchdialog::summaryrequested, this,
            [this, dialog](const foundemployment& e) { personsummary(e.azon, dialog); });
    connect(dialog, &searchdialog::notice, this, [this, dialog](const QString& text) { desk_.warning(dialog, text); });
  }
  dialog->show();
  dialog->raise();
  dialog->pattern->setFocus();
  return dialog;
}

void TForm1::openemployment(const foundemployment& e) {
  // Chooses the item of a list; choosing the item already chosen runs its
  // handler again, as a fresh choice would.
  auto choose = [](QComboBox* box, const std::string& text, auto handler) {
    int i = box->findText(QString::fromStdString(text));
    if (i < 0) return false;
    if (box->currentIndex() != i)
      box->setCurrentIndex(i);
    else
      handler();
    return true;
  };
  // The grid shows the found employment among all the company's rows: a
  // pattern left in the box would not be applied to them.
  Edit1->clear();
  if (!choose(ComboBox1, e.yearfolder, [this] { ComboBox1Change(); })) return;
  if (!choose(ComboBox2, e.companyfolder, [this] { ComboBox2Change(); })) return;
  if (employees_.active() && employees_.locate({"azon", "bdatum"}, {e.azon, e.bdatum})) {
    long position = employees_.positionof(static_cast<size_t>(employees_.currentrow()));
    if (position >= 0) selectrow(static_cast<int>(position));
  }
  activateWindow();
  DBGrid1->setFocus();
}

void TForm1::choosedatafolder() {
  QString chosen = desk_.choosefolder(this, "Adatkönyvtár", q(datafolder_));
  if (chosen.isEmpty()) return;
  datafolder_ = s(chosen);
  delete findChild<searchdialog*>();  // it searched the old folder
  {
    QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    ComboBox2->setEditText("Válassza ki a céget!");
  }
  // Nothing of the previous archive stays in sight: the grid and the panel
  // are empty, as at start-up.
  model_->suspend();
  forgetload();
  model_->resume();
  Edit1->clear();
  loaded_ = false;
  yearfolder_.clear();
  fitcolumns();
  showcurrent();
  fillyears();
  ComboBox1->setFocus();
}

void TForm1::showabout() {
  auto* dialog = findChild<aboutdialog*>();
  if (!dialog) dialog = new aboutdialog(this);
  dialog->show();
  dialog->raise();
}

void TForm1::showguide() {
  auto* window = findChild<guidewindow*>();
  if (!window) window = new guidewindow(QString::fromStdString(guidepath()), this);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace dosber
