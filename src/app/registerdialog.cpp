#include "app/registerdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <filesystem>
#include <sstream>

#include "app/units.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/settings.h"
#include "register/sha256.h"
#include "report/registerexport.h"

namespace dosber {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

const char* headers[] = {"Iktatószám", "Időpont", "Név", "Azonosító", "Dokumentum", "Év", "Cég", "Fájl"};

}  // namespace

void registermodel::setentries(std::vector<registerentry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  refilter();
  endResetModel();
}

void registermodel::setfilter(const QString& text) {
  beginResetModel();
  filter_ = text.toStdString();
  refilter();
  endResetModel();
}

void registermodel::refilter() {
  shown_.clear();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entrymatches(entries_[i], filter_)) shown_.push_back(i);
}

std::vector<registerentry> registermodel::shownentries() const {
  std::vector<registerentry> out;
  for (size_t i : shown_) out.push_back(entries_[i]);
  return out;
}

int registermodel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int registermodel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::size(headers));
}

QVariant registermodel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const registerentry& e = entryat(index.row());
  if (role == Qt::ToolTipRole && index.column() == 7) return q(e.path);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0: return q(e.serial);
    case 1: return q(entrytime(e.time));
    case 2: return q(e.nev);
    case 3: return q(e.azon);
    case 4: return q(kindname(e.kind));
    case 5: return e.year ? QString::number(e.year) : QString();
    case 6: return q(e.companyfolder);
    case 7: return q(e.path);
    default: return {};
  }
}

QVariant registermodel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(std::size(headers)))
    return QString(headers[section]);
  return {};
}

registerdialog::registerdialog(QWidget* parent, desktop& desk, std::function<bool()> defaultviewer,
                               std::string location)
    : QDialog(parent), desk_(desk), defaultviewer_(std::move(defaultviewer)), location_(std::move(location)) {
  setWindowTitle("Kiadott dokumentumok");
  resize(1000, 520);
  Filter = new QLineEdit(this);
  Filter->setObjectName("filter");
  Filter->setPlaceholderText("Név vagy azonosító (részlet)");
  Filter->setToolTip("Kis- és nagybetű, ékezet nem számít");
  Filter->setClearButtonEnabled(true);
  List = new QTableView(this);
  List->setModel(&model_);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->verticalHeader()->setVisible(false);
  List->verticalHeader()->setDefaultSectionSize(px(24));
  List->horizontalHeader()->setStretchLastSection(true);
  OpenButton = new QPushButton("Megnyitás", this);
  OpenButton->setToolTip("A kijelölt dokumentum; ha a fájl már nincs a helyén, a mappája");
  ExportButton = new QPushButton("Exportálás…", this);
  ExportButton->setToolTip("A látható sorok CSV fájlba");
  auto* close = new QPushButton("Bezárás", this);
  Where = new QLabel(this);
  Where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Count = new QLabel(this);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Keresés:", this));
  top->addWidget(Filter, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Count);
  bottom->addWidget(Where, 1);
  bottom->addWidget(OpenButton);
  bottom->addWidget(ExportButton);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(List, 1);
  layout->addLayout(bottom);

  connect(Filter, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.setfilter(text);
    if (model_.rowCount() > 0) List->selectRow(0);
    updatecount();
  });
  // A double-click or Enter on a row.
  connect(List, &QTableView::activated, this, [this] { opencurrent(); });
  connect(OpenButton, &QPushButton::clicked, this, [this] { opencurrent(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { exportshown(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // Enter opens the selected document rather than closing the dialog.
  for (QPushButton* b : {OpenButton, ExportButton, close}) b->setAutoDefault(false);
}

bool registerdialog::reload() {
  try {
    std::unique_ptr<documentregister> reg = openregisterforreading(location_);
    Where->setText("Nyilvántartás: " + q(reg->where()));
    model_.setentries(reg->entries({}));
  } catch (const std::exception& e) {
    model_.setentries({});
    Where->setText("A nyilvántartás nem olvasható.");
    updatecount();
    desk_.warning(this, q(describe(e)));
    return false;
  }
  model_.setfilter(Filter->text());
  List->resizeColumnsToContents();
  if (model_.rowCount() > 0) List->selectRow(0);
  updatecount();
  return true;
}

void registerdialog::updatecount() {
  size_t all = model_.entries().size(), shown = static_cast<size_t>(model_.rowCount());
  Count->setText(shown == all ? QString("%1 dokumentum").arg(all) : QString("%1 / %2 dokumentum").arg(shown).arg(all));
  OpenButton->setEnabled(shown > 0);
  ExportButton->setEnabled(shown > 0);
}

void registerdialog::opencurrent() {
  QModelIndex current = List->currentIndex();
  if (!current.isValid()) return;
  const registerentry e = model_.entryat(current.row());
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_regular_file(fs::path(e.path), ec)) {
    // A file at the fixed path is overwritten by the next card: the one
    // there now may be another document.
    std::string now;
    try {
      now = sha256file(e.path);
    } catch (const std::exception& x) {
      desk_.warning(this, q(describe(x)));
      return;
    }
    if (now != e.sha256 && !desk_.offer(this,
                                        "A fájl azóta megváltozott: a helyén már nem a " + q(e.serial) +
                                            " iktatószámú dokumentum van.\nA fájl: " + q(e.path),
                                        "Megnyitás így is"))
      return;
    if (!desk_.openpdf(q(e.path), defaultviewer_ ? defaultviewer_() : true))
      desk_.warning(this, "A PDF-olvasó nem indítható el.\nA fájl: " + q(e.path));
    return;
  }
  std::string folder = parentpath(e.path);
  if (!folder.empty() && fs::is_directory(fs::path(folder), ec)) {
    desk_.info(this,
               "A fájl nincs a helyén (áthelyezték vagy törölték), ezért a mappája nyílik meg.\nA fájl: " + q(e.path));
    desk_.openfolder(q(folder));
    return;
  }
  desk_.warning(this, "Sem a fájl, sem a mappája nincs meg.\nA fájl: " + q(e.path));
}

void registerdialog::exportshown() {
  std::string proposed = joinpath(parentpath(cardpdfpath()), "kiadott dokumentumok.csv");
  QString chosen = desk_.savefilename(this, "Exportálás CSV fájlba", q(proposed), "CSV (*.csv)");
  if (chosen.isEmpty()) return;
  if (!chosen.endsWith(".csv", Qt::CaseInsensitive)) chosen += ".csv";
  std::string path = chosen.toStdString();
  try {
    std::ostringstream out;
    writeregistercsv(out, model_.shownentries());
    if (!ensurefolder(path)) throw failure("A fájl könyvtára nem hozható létre", path);
    savefile(path, out.str());
  } catch (const std::exception& e) {
    desk_.error(this, q(describe(e)));
  }
}

registerdialog* showregisterdialog(QWidget* parent, desktop& desk, std::function<bool()> defaultviewer) {
  auto* dialog = parent ? parent->findChild<registerdialog*>() : nullptr;
  if (!dialog) dialog = new registerdialog(parent, desk, std::move(defaultviewer));
  dialog->reload();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

}  // namespace dosber
