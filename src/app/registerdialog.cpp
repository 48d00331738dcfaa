/*
 * Lists the register's issued documents, lets the user narrow them by typing, open one or export
 * the shown rows as CSV. registermodel holds every entry read, plus shown_, the indices of those
 * that pass the filter, and the view sees only those rows. The constructor creates the widgets,
 * arrange lays them out and connectactions wires them. Nothing is listed until reload reads the
 * register, which showregisterdialog does on every call. fitcolumns measures what each column
 * wants and spreadcolumns shares the list's width among them again on each resize of the list.
 */
#include "app/registerdialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/elidedcells.h"
#include "app/keys.h"
#include "app/statusline.h"
#include "app/units.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/settings.h"
#include "register/sha256.h"
#include "report/registerexport.h"

namespace dosber {
namespace {

// Register strings are taken as UTF-8, as QString::fromStdString reads them.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The signer (the signing certificate's subject) before the file, whose
// column takes the room left.
const char* headers[] = {"Iktatószám", "Időpont", "Név", "Azonosító", "Dokumentum", "Év", "Cég", "Aláírta", "Fájl"};
// The order must match headers, since a column's number indexes that array; colcount equals its
// nine entries and bounds every loop over the columns.
enum column { colserial, coltime, colname, colazon, colkind, colyear, colcompany, colsigner, colfile, colcount };

// The list's cells: a path too long for its column gives way in its folder,
// so that the file's name stays in sight (whole in its tooltip); other
// texts are shortened at their end.
class pathcells : public elidedcells {
 public:
  using elidedcells::elidedcells;
  // Only the file column is drawn here; every other column keeps the base class's end-shortening.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != colfile) {
      elidedcells::paint(painter, option, index);
      return;
    }
    // A copy filled by initStyleOption, so that its text can be replaced by the shortened one
    // without touching the caller's option.
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QWidget* view = option.widget;
    // With no widget to ask, the application's style supplies both the margin and the drawing.
    QStyle* style = view ? view->style() : QApplication::style();
    // The margin is taken from both sides: if the style's margin is 2, margin is 3 and a 200 px
    // cell leaves 194 px for the path.
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    o.text = elidepath(o.fontMetrics, o.text, o.rect.width() - 2 * margin);
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);
  }
};

}  // namespace

// The reset spans both the swap and refilter, so no view ever reads shown_ indices that point into
// entries that have gone.
void registermodel::setentries(std::vector<registerentry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  refilter();
  endResetModel();
}

// The text is kept so that refilter, and any later setentries, apply it again.
void registermodel::setfilter(const QString& text) {
  beginResetModel();
  filter_ = text.toStdString();
  refilter();
  endResetModel();
}

// Indices are gathered in entries_ order, so the shown rows keep the register's order; with no
// entries nothing is shown.
void registermodel::refilter() {
  shown_.clear();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entrymatches(entries_[i], filter_)) shown_.push_back(i);
}

// Copies, in shown order, the entries the export writes.
std::vector<registerentry> registermodel::shownentries() const {
  std::vector<registerentry> out;
  for (size_t i : shown_) out.push_back(entries_[i]);
  return out;
}

// A flat table: only the invisible root has rows, so child indices report none.
int registermodel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int registermodel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::size(headers));
}

// Rows at or past the shown count are refused, because entryat does no bounds check of its own.
QVariant registermodel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const registerentry& e = entryat(index.row());
  if (role == Qt::ToolTipRole && index.column() == colfile) return q(e.path);
  // The signer's tooltip, with its SHA-256, appears only on signed documents; other rows have no
  // tooltip in this column.
  if (role == Qt::ToolTipRole && index.column() == colsigner && e.signeddocument)
    return q(e.signer + "\nSHA-256: " + e.signersha256);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colserial: return q(e.serial);
    case coltime: return q(entrytime(e.time));
    case colname: return q(e.nev);
    case colazon: return q(e.azon);
    case colkind: return q(kindname(e.kind));
    // A year of 0 leaves the cell empty rather than showing 0.
    case colyear: return e.year ? QString::number(e.year) : QString();
    case colcompany: return q(e.companyfolder);
    case colsigner: return q(e.signer);
    case colfile: return q(e.path);
    default: return {};
  }
}

// Only the top header has names; the vertical header is hidden anyway.
QVariant registermodel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(std::size(headers)))
    return QString(headers[section]);
  return {};
}

registerdialog::registerdialog(QWidget* parent, desktop& desk, owneractions actions, std::string location)
    : QDialog(parent), desk_(desk), actions_(std::move(actions)), location_(std::move(location)) {
  setWindowTitle("Kiadott dokumentumok");
  // No larger than the screen it opens on.
  QSize size(1000, 520);
  // For example, 1000×520 on a screen offering 1024×768 is bounded by 922×691 and becomes 922×520.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  resize(size);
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
  // Tab leaves the list for the buttons instead of walking its cells.
  List->setTabKeyNavigation(false);
  List->setWordWrap(false);
  // Parented to the list, the delegate is deleted with it.
  List->setItemDelegate(new pathcells(List));
  List->setAccessibleName("Kiadott dokumentumok");
  List->verticalHeader()->setVisible(false);
  List->verticalHeader()->setDefaultSectionSize(px(24));
  List->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  List->horizontalHeader()->setHighlightSections(false);
  OpenButton = new QPushButton("Megnyitás", this);
  OpenButton->setToolTip("A kijelölt dokumentum; ha a fájl már nincs a helyén, a könyvtára");
  ExportButton = new QPushButton("Exportálás…", this);
  ExportButton->setToolTip("A látható sorok CSV-fájlba (Ctrl+E)");
  CloseButton = new QPushButton("Bezárás", this);
  Where = new QLabel(this);
  Where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Count = new QLabel(this);
  Saved = new QLabel(this);
  Saved->setObjectName("saved");
  Saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Saved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long path does not widen the dialog
  // Hidden until the first export succeeds.
  Saved->hide();
  // Both need the widgets created above.
  arrange();
  connectactions();
}

// The search box above the list, the count, the register's place and the
// buttons below it, and where the last export went; Tab in that order.
void registerdialog::arrange() {
  auto* caption = new QLabel("Keresés:", this);
  // The buddy lets the caption's mnemonic, if any, move focus to the search box.
  caption->setBuddy(Filter);
  Filter->setAccessibleName("Keresés");
  auto* top = new QHBoxLayout;
  top->addWidget(caption);
  top->addWidget(Filter, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Count);
  bottom->addWidget(Where, 1);
  bottom->addWidget(OpenButton);
  bottom->addWidget(ExportButton);
  bottom->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(List, 1);
  layout->addLayout(bottom);
  layout->addWidget(Saved);
  setTabOrder(Filter, List);
  setTabOrder(List, OpenButton);
  setTabOrder(OpenButton, ExportButton);
  setTabOrder(ExportButton, CloseButton);
}

void registerdialog::connectactions() {
  connect(Filter, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.setfilter(text);
    // The first match is selected so that Enter and the Open button act on a row at once.
    if (model_.rowCount() > 0) List->selectRow(0);
    updatecount();
  });
  // A double-click or Enter on a row.
  connect(List, &QTableView::activated, this, [this] { opencurrent(); });
  connect(OpenButton, &QPushButton::clicked, this, [this] { opencurrent(); });
  connect(ExportButton, &QPushButton::clicked, this, [this] { exportshown(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  // Enter opens the selected document rather than closing the dialog.
  for (QPushButton* b : {OpenButton, ExportButton, CloseButton}) b->setAutoDefault(false);
  // Ctrl+E exports, as in the main window, also from the search box (which
  // would take it for the end of its line).
  auto* exportkey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
  // The check keeps the key from exporting while no row is shown.
  connect(exportkey, &QShortcut::activated, this, [this] {
    if (ExportButton->isEnabled()) exportshown();
  });
  // Each of these gets the filter, so Ctrl+E is freed from whichever one has focus and Enter
  // presses the buttons.
  for (QWidget* w : std::initializer_list<QWidget*>{Filter, List, OpenButton, ExportButton, CloseButton})
    w->installEventFilter(this);
}

bool registerdialog::eventFilter(QObject* watched, QEvent* event) {
  // Ignoring the override and swallowing it stops the focused widget from claiming Ctrl+E as a key
  // of its own, so the QShortcut fires.
  if (event->type() == QEvent::ShortcutOverride &&
      QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_E)) {
    event->ignore();
    return true;
  }
  // Before fitcolumns first runs, wanted_ is empty and spreadcolumns does nothing.
  if (watched == List && event->type() == QEvent::Resize) spreadcolumns();
  if (enterpressesbutton(watched, event)) return true;
  return QDialog::eventFilter(watched, event);
}

void registerdialog::fitcolumns() {
  // Each column as wide as its texts, none wider than forty letters.
  QFontMetrics metrics(List->font());
  // With an average letter of 7 px, no column asks for more than 280 px.
  int letter = metrics.averageCharWidth();
  QHeaderView* header = List->horizontalHeader();
  wanted_.clear();
  for (int c = 0; c < colcount; ++c) {
    int width = header->sectionSizeHint(c);
    // Only the first 500 rows are measured, which bounds the cost on a long register.
    for (int r = 0, n = std::min(model_.rowCount(), 500); r < n; ++r)
      width = std::max(width, List->sizeHintForIndex(model_.index(r, c)).width() + 1);
    wanted_.push_back(std::min(width, 40 * letter));
  }
  spreadcolumns();
}

void registerdialog::spreadcolumns() {
  // Nothing is spread until fitcolumns has filled one width per column.
  if (wanted_.size() != static_cast<size_t>(colcount)) return;
  // The file's column takes the room left. Where the list is too narrow the
  // signer, the name, the kind and the company give way first, then the
  // file's folder: the serial, the time and the file's name stay in view.
  int letter = QFontMetrics(List->font()).averageCharWidth();
  int room = columnroom(List, model_.rowCount(), List->verticalHeader()->defaultSectionSize());
  // The wanted widths go to sharewidths with the room the list offers and the file column as the
  // one that takes what is left, each listed column paired with a width in letters; with 7 px
  // letters the signer's is 56 px.
  std::vector<int> widths = sharewidths(wanted_, room, colfile,
                                        {{colsigner, 8 * letter},
                                         {colname, 12 * letter},
                                         {colkind, 8 * letter},
                                         {colcompany, 5 * letter},
                                         {colfile, 18 * letter}});
  for (int c = 0; c < colcount; ++c) List->setColumnWidth(c, widths[c]);
}

bool registerdialog::reload() {
  try {
    // Any exception, from opening or from reading entries, ends in the catch below.
    std::unique_ptr<documentregister> reg = openregisterforreading(location_);
    Where->setText("Nyilvántartás: " + q(reg->where()));
    // What named the register, as 'dosber-cli register where' says it.
    if (registerplace place = findregister(); place.location == location_) {
      Where->setText(Where->text() + "\n" + q(registerorigin(place)));
      Where->setToolTip(q(registerplacetext(place)).trimmed());
    }
    model_.setentries(reg->entries({}));
  } catch (const std::exception& e) {
    // On failure the list is emptied, so the count reads 0 and both buttons are disabled.
    model_.setentries({});
    Where->setText("A nyilvántartás nem olvasható.");
    updatecount();
    desk_.warning(this, q(describe(e)));
    return false;
  }
  // The search text is applied again, so reloading keeps the list narrowed as it was.
  model_.setfilter(Filter->text());
  fitcolumns();
  if (model_.rowCount() > 0) List->selectRow(0);
  updatecount();
  return true;
}

void registerdialog::updatecount() {
  size_t all = model_.entries().size(), shown = static_cast<size_t>(model_.rowCount());
  // All shown gives "5 dokumentum"; a filter leaving 2 of 5 gives "2 / 5 dokumentum".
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
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  if (fs::is_regular_file(fs::path(e.path), ec)) {
    // A file at the fixed path is overwritten by the next card: the one
    // there now may be another document.
    std::string now;
    try {
      // A file that cannot be hashed is not opened; the warning names the failure.
      now = sha256file(e.path);
    } catch (const std::exception& x) {
      desk_.warning(this, q(describe(x)));
      return;
    }
    // A matching hash opens the file at once; a different one opens it only if the user accepts
    // the offer.
    if (now != e.sha256 && !desk_.offer(this,
                                        "A fájl azóta megváltozott: a helyén már nem a " + q(e.serial) +
                                            " iktatószámú dokumentum van.\nA fájl: " + q(e.path),
                                        "Megnyitás így is"))
      return;
    openfile(e);
    return;
  }
  // An entry whose path has no folder part falls through to the final warning.
  std::string folder = parentpath(e.path);
  if (!folder.empty() && fs::is_directory(fs::path(folder), ec)) {
    desk_.info(
        this, "A fájl nincs a helyén (áthelyezték vagy törölték), ezért a könyvtára nyílik meg.\nA fájl: " + q(e.path));
    desk_.openfolder(q(folder));
    return;
  }
  desk_.warning(this, "Sem a fájl, sem a könyvtára nincs meg.\nA fájl: " + q(e.path));
}

void registerdialog::openfile(const registerentry& e) {
  // As the card: the program's own preview where no viewer starts, else a
  // message that offers the file's folder.
  if (desk_.openpdf(q(e.path), actions_.defaultviewer ? actions_.defaultviewer() : true)) return;
  if (actions_.preview && actions_.preview(e.path)) return;
  if (desk_.offer(this, "A PDF-olvasó nem indítható el.\nA fájl: " + q(e.path), "Könyvtár megnyitása"))
    desk_.openfolder(q(parentpath(e.path)));
}

void registerdialog::exportshown() {
  std::string name = "kiadott dokumentumok.csv", path;
  QString title = "Exportálás CSV-fájlba", filter = "CSV (*.csv)";
  if (actions_.savepath) {
    path = actions_.savepath(this, name, title, filter);
  } else {
    QString chosen = desk_.savefilename(this, title, q(joinpath(parentpath(cardpdfpath()), name)), filter);
    // "lista" becomes "lista.csv"; "x.CSV" is kept, the check ignoring case.
    if (!chosen.isEmpty() && !chosen.endsWith(".csv", Qt::CaseInsensitive)) chosen += ".csv";
    path = chosen.toStdString();
  }
  // An empty path means the save dialog was cancelled.
  if (path.empty()) return;
  try {
    std::ostringstream out;
    // Any exception from building the CSV, making the folder or writing the file gives one error
    // message and leaves Saved unchanged.
    writeregistercsv(out, model_.shownentries());
    if (!ensurefolder(path)) throw failure("A fájl könyvtára nem hozható létre", path);
    savefile(path, out.str());
  } catch (const std::exception& e) {
    desk_.error(this, q(describe(e)));
    return;
  }
  Saved->setText("Exportálva: " + q(path));
  Saved->setToolTip(q(path));
  Saved->show();
  // The owner is told only after the file was written.
  if (actions_.saved) actions_.saved(path);
}

registerdialog* showregisterdialog(QWidget* parent, desktop& desk, registerdialog::owneractions actions) {
  // One dialog per parent: an existing child is reused and the actions passed now are dropped;
  // without a parent a new dialog is made each time.
  auto* dialog = parent ? parent->findChild<registerdialog*>() : nullptr;
  if (!dialog) dialog = new registerdialog(parent, desk, std::move(actions));
  dialog->reload();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

}  // namespace dosber
