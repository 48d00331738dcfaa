/*
 * Runs a search of the whole data folder on a worker thread and shows its employments in a table
 * as they arrive. startsearch checks the query, bumps a generation counter, makes a fresh cancel
 * flag and starts the thread. The thread's found, progress and end callbacks queue lambdas onto
 * the dialog's thread, and those lambdas drop themselves when the dialog is gone or a newer search
 * has started; the found and end lambdas also drop themselves after a cancel. finish replaces the
 * streamed rows with the final list kept in found_. Selection, Enter, double-click and the person
 * buttons act only after that, since selected and choose require finished_. stop cancels and joins
 * the thread, and it runs before each new search and in the destructor.
 */
#include "app/searchdialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/elidedcells.h"
#include "app/units.h"
#include "base/format.h"
#include "base/text.h"

namespace dosber {
namespace {
// Converts with fromStdString, which reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Column indexes of the results table, in header order; columns is last, so it is the count (9)
// and bounds the loops of fitcolumns and spreadcolumns.
enum resultcolumn { year, company, companyname, name, born, entry, exit, staffgroup, employmenttype, columns };
}  // namespace

searchdialog::searchdialog(std::string datafolder, QWidget* parent)
    : QDialog(parent), datafolder_(std::move(datafolder)) {
  setWindowTitle("Keresés a teljes archívumban");
  // No larger than the screen it opens on.
  QSize size(900, 480);
  // The size is capped at 90% of the available area of the parent's screen, or of the primary
  // screen without a parent. On an 800×600 area the cap is 720×540, so the size becomes 720×480;
  // with no screen the 900×480 size stays.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  resize(size);
  // The order is needed: arrange and connectactions use the widgets the three build methods
  // create, and fitcolumns then measures the still empty table's headers.
  buildfields();
  buildresults();
  buildactions();
  arrange();
  connectactions();
  fitcolumns();
}

// The search's fields and buttons.
void searchdialog::buildfields() {
  pattern = new QLineEdit(this);
  pattern->setObjectName("pattern");
  pattern->setPlaceholderText("Név (részlet)");
  pattern->setAccessibleName("Név");
  born = new QLineEdit(this);
  born->setObjectName("born");
  born->setPlaceholderText("Születési idő: ÉÉÉÉ.HH.NN.");
  born->setAccessibleName("Születési idő");
  born->setToolTip("Például 1961.01.05., 1961.1.5., 1961-01-05 vagy 19610105");
  pattern->setToolTip("Névrészlet; kis- és nagybetű, ékezet nem számít");
  born->setInputMask("");
  // The hint stays whole in the box.
  born->setMinimumWidth(born->fontMetrics().horizontalAdvance(born->placeholderText()) + px(24));
  azon = new QLineEdit(this);
  azon->setObjectName("azon");
  azon->setPlaceholderText("Azonosító");
  azon->setAccessibleName("Azonosító");
  azon->setToolTip("A személy azonosítója, pontosan (11 karakter); a névvel együtt is megadható");
  start = new QPushButton("Keresés", this);
  start->setDefault(true);
  cancel = new QPushButton("Mégse", this);
}

void searchdialog::buildresults() {
  // Nine columns, one for each resultcolumn value before columns.
  results = new QTableWidget(0, 9, this);
  results->setHorizontalHeaderLabels(
      {"Év", "Cég", "Cégnév", "Név", "Születési idő", "Belépett", "Kilépett", "Állománycsoport", "Fogl.tipus"});
  results->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results->setSelectionBehavior(QAbstractItemView::SelectRows);
  results->setSelectionMode(QAbstractItemView::SingleSelection);
  results->verticalHeader()->setVisible(false);
  // Rows as tight as the main grid's, so that a long result list shows.
  results->verticalHeader()->setDefaultSectionSize(px(24));
  // Tab leaves the results for the buttons instead of walking their cells.
  results->setTabKeyNavigation(false);
  results->setWordWrap(false);
  results->setItemDelegate(new elidedcells(results));
  results->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  results->horizontalHeader()->setHighlightSections(false);  // titles as wide as they were measured
  results->setAccessibleName("Találatok");
}

// The person's documents of the selected result, the progress and the state.
void searchdialog::buildactions() {
  personcards = new QPushButton("Összes karton", this);
  personcards->setObjectName("personcards");
  personcards->setToolTip("A kijelölt személy összes kartonja a teljes archívumból, egy PDF-ben");
  personcards->setEnabled(false);
  summary = new QPushButton("Kereseti összesítő", this);
  summary->setObjectName("summary");
  summary->setToolTip("A kijelölt személy éves keresetei a teljes archívumból, egy PDF-ben");
  summary->setEnabled(false);
  bar = new QProgressBar(this);
  bar->setRange(0, 1);
  bar->setValue(0);
  bar->setAccessibleName("Folyamat");
  status = new QLabel(this);
  status->setAccessibleDescription("A keresés állapota");
  status->setWordWrap(true);
  // The folders the search could not read, under the results: the count
  // first, then a line each.
  skippedtitle = new QLabel(this);
  skippedtitle->setObjectName("skippedtitle");
  skipped = new QListWidget(this);
  skipped->setObjectName("skipped");
  skipped->setAccessibleName("Kihagyott könyvtárak");
  // At most four grid rows tall.
  skipped->setMaximumHeight(px(24) * 4);
  skippedtitle->setBuddy(skipped);
  // The dialog starts with the title and the list hidden, since an empty list hides both.
  showskipped({});
}

// Rebuilds the list from scratch on each call. Each item's tooltip repeats its text, so a line cut
// off by the list's width can still be read whole.
void searchdialog::showskipped(const std::vector<skippedfolder>& folders) {
  skipped->clear();
  for (const auto& f : folders) {
    auto* item = new QListWidgetItem(q(f.folder) + ": " + q(f.message), skipped);
    item->setToolTip(item->text());
  }
  skippedtitle->setText(QString("Kihagyva: %1 könyvtár").arg(folders.size()));
  skippedtitle->setVisible(!folders.empty());
  skipped->setVisible(!folders.empty());
}

void searchdialog::arrange() {
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Minta:", this));
  top->addWidget(pattern, 2);
  top->addWidget(born, 1);
  top->addWidget(azon, 1);
  top->addWidget(start);
  top->addWidget(cancel);
  auto* actions = new QHBoxLayout;
  actions->addWidget(new QLabel("A kijelölt személy:", this));
  actions->addWidget(personcards);
  actions->addWidget(summary);
  actions->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(bar, 1);
  bottom->addWidget(status, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(results, 1);
  layout->addLayout(actions);
  layout->addLayout(bottom);
  layout->addWidget(skippedtitle);
  layout->addWidget(skipped);
}

void searchdialog::connectactions() {
  connect(start, &QPushButton::clicked, this, [this] { startsearch(); });
  // Enter in the name or date box presses the default button, "Keresés".
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Mégse stops a running search and keeps the dialog open; it closes the dialog only when
    // nothing runs.
    if (running())
      stop();
    else
      reject();
  });
  connect(results, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
  // Both buttons follow selected(), which stays null until the search has finished, so selecting a
  // streamed row leaves them disabled.
  connect(results, &QTableWidget::itemSelectionChanged, this, [this] {
    personcards->setEnabled(selected() != nullptr);
    summary->setEnabled(selected() != nullptr);
  });
  connect(summary, &QPushButton::clicked, this, [this] { personrequest(true); });
  connect(personcards, &QPushButton::clicked, this, [this] { personrequest(false); });
  // Enter on a result opens it; the dialog's default button would search again.
  results->installEventFilter(this);

  // The person's documents of the selected result, with the main window's keys.
  auto key = [this](const QKeySequence& keys, bool summary) {
    // The shortcuts belong to the dialog, not to the table; personrequest tells the user when no
    // finished row is selected.
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, summary] { personrequest(summary); });
  };
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), false);
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), true);
  setTabOrder(pattern, born);
  setTabOrder(born, azon);
  setTabOrder(azon, results);
  setTabOrder(results, personcards);
  setTabOrder(personcards, summary);
  setTabOrder(summary, start);
  setTabOrder(start, cancel);
}

// Joins the worker thread before the dialog's members are destroyed.
searchdialog::~searchdialog() { stop(); }

void searchdialog::personrequest(bool wantsummary) {
  if (const foundemployment* e = selected()) {
    if (wantsummary)
      emit summaryrequested(*e);
    else
      emit personcardsrequested(*e);
    return;
  }
  // Without a usable row, the notice says why: either the search still runs, or no row is
  // selected.
  emit notice(running() ? "A keresés még tart." : "Nincs kiválasztott sor.");
}

void searchdialog::stop() {
  // Raising the shared flag is passed to findemployments as its cancel; the join then waits for
  // the thread to return. Each search has its own flag object, so stopping never raises a later
  // search's flag.
  if (cancelled_) cancelled_->store(true);
  if (worker_.joinable()) worker_.join();
  // Only a search that had not yet finished is reported as interrupted; stop on an idle dialog
  // leaves the status text alone.
  if (!finished_) status->setText("Megszakítva.");
  finished_ = true;
  start->setEnabled(true);
}

void searchdialog::addrows(const std::vector<foundemployment>& rows) {
  // first records whether the table was empty before this batch, so a running search fits the
  // columns once, on its first batch; finish fits them again over all rows.
  bool first = results->rowCount() == 0;
  for (const auto& e : rows) {
    int r = results->rowCount();
    results->insertRow(r);
    // Cells follow the resultcolumn order; the staff group cell gets " (arch.)" appended for an
    // archived employment.
    QStringList cells{
        q(e.year),    q(e.companyfolder), q(e.companyname), q(e.nev),
        q(e.szulido), q(e.bdatum),        q(e.kdatum),      q(e.jogvnev1) + (e.archived ? " (arch.)" : ""),
        q(e.jogvnev2)};
    for (int c = 0; c < cells.size(); ++c) results->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  // Widths from the first results while the search runs; from all at its end.
  if (first && running()) fitcolumns();
}

void searchdialog::startsearch() {
  // Any earlier search is cancelled and joined first, so at most one worker runs. Assigning to a
  // still joinable std::thread would call std::terminate.
  stop();
  searchquery query{std::string(trimcontrol(pattern->text().toStdString())),
                    std::string(trimcontrol(born->text().toStdString())),
                    std::string(trimcontrol(azon->text().toStdString()))};
  results->setRowCount(0);
  found_.clear();
  personcards->setEnabled(false);
  summary->setEnabled(false);
  showskipped({});
  // Nothing searched yet: an empty bar, also where the query is refused.
  bar->setRange(0, 1);
  bar->setValue(0);
  // A query whose three fields are all empty is refused before any thread starts, with the bar
  // left empty.
  if (query.name.empty() && query.born.empty() && query.azon.empty()) {
    status->setText("Adjon meg egy névrészletet, születési időt vagy azonosítót!");
    return;
  }
  if (!query.born.empty()) {
    // An unreadable date puts the focus in the date box and starts nothing; a readable one
    // replaces the typed text in the query with readdate's result.
    std::optional<std::string> date = readdate(query.born);
    if (!date) {
      status->setText(QString::fromStdString(unreadabledate(query.born)));
      born->setFocus();
      return;
    }
    query.born = *date;
  }
  finished_ = false;
  start->setEnabled(false);
  status->setText("Keresés…");
  // Each search gets a new generation number. The queued lambdas compare their number with
  // generation_ on the dialog's thread, so rows or progress of an older search that arrive after a
  // newer one has started are dropped.
  unsigned generation = ++generation_;
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  auto cancelled = cancelled_;
  // self is both the context of each invokeMethod and the check that the dialog still exists when
  // a queued lambda runs.
  QPointer<searchdialog> self(this);
  std::string folder = datafolder_;
  worker_ = std::thread([=, this] {
    searchcallbacks cb;
    cb.cancel = cancelled.get();
    // Results and progress reach the dialog on its own thread.
    cb.found = [=, this](const std::vector<foundemployment>& rows) {
      QMetaObject::invokeMethod(
          self,
          [=, this] {
            // A batch queued before the worker saw the cancel flag is dropped as well, because the
            // flag is read again here.
            if (self && generation == generation_ && !cancelled->load()) addrows(rows);
          },
          Qt::QueuedConnection);
    };
    cb.progress = [=, this](int done, int total) {
      QMetaObject::invokeMethod(
          self,
          [=, this] {
            // Progress checks only the generation, so the bar of the current search still moves
            // after a cancel.
            if (!self || generation != generation_) return;
            bar->setRange(0, total);
            bar->setValue(done);
          },
          Qt::QueuedConnection);
    };
    // Runs on the worker thread and blocks it until the search returns.
    searchresult r = findemployments(folder, query, cb);
    QMetaObject::invokeMethod(
        self,
        [=, this] {
          // finish is queued after every found and progress call of this worker, and queued calls
          // to one receiver run in the order they were posted, so finish runs last.
          if (self && generation == generation_ && !cancelled->load()) finish(r);
        },
        Qt::QueuedConnection);
  });
}

void searchdialog::finish(const searchresult& result) {
  // This runs from the worker's last queued call, so the join returns once the thread function
  // ends.
  if (worker_.joinable()) worker_.join();
  finished_ = true;
  start->setEnabled(true);
  // The table is rebuilt from found_, so table row r is found_[r]; selected and choose rely on
  // this.
  found_ = result.employments;
  results->setRowCount(0);
  addrows(found_);
  fitcolumns();
  status->setText(QString("%1 jogviszony.").arg(found_.size()));
  showskipped(result.skipped);
  // A progress call with total 0 leaves the maximum at 0; raising it to 1 lets the full value show
  // as a full bar.
  if (bar->maximum() == 0) bar->setRange(0, 1);
  bar->setValue(bar->maximum());
}

void searchdialog::fitcolumns() {
  // Each column as wide as its widest text, but none wider than forty
  // letters: one long company name does not push the others out of view.
  QFontMetrics metrics(results->font());
  // The average character width is the unit of the 40-letter cap.
  int letter = metrics.averageCharWidth();
  QHeaderView* header = results->horizontalHeader();
  widths_.clear();
  for (int c = 0; c < columns; ++c) {
    // Each column starts at its header's hint, so no title is cut, and each cell adds one pixel to
    // its own hint. For example, a 600-pixel company name at an average width of 7 is capped at
    // 280.
    int width = header->sectionSizeHint(c);
    for (int r = 0; r < results->rowCount(); ++r)
      width = std::max(width, results->sizeHintForIndex(results->model()->index(r, c)).width() + 1);
    widths_.push_back(std::min(width, 40 * letter));
  }
  spreadcolumns();
}

void searchdialog::spreadcolumns() {
  // widths_ is empty until fitcolumns has run, so a resize event before that leaves the columns
  // alone.
  if (static_cast<int>(widths_.size()) != columns) return;
  // Where the table is too narrow, the company's name gives way first, then
  // the company folder, the two labels and the name; the year, the name and
  // the dates stay in view.
  int letter = QFontMetrics(results->font()).averageCharWidth();
  int room = columnroom(results, results->rowCount(), results->verticalHeader()->defaultSectionSize());
  std::vector<int> widths = sharewidths(widths_, room, -1,
                                        {{companyname, 10 * letter},
                                         {company, 6 * letter},
                                         {staffgroup, 6 * letter},
                                         {employmenttype, 6 * letter},
                                         {name, 14 * letter},
                                         {companyname, 4 * letter}});
  for (int c = 0; c < columns; ++c) results->setColumnWidth(c, widths[c]);
}

const foundemployment* searchdialog::selected() const {
  int row = results->currentRow();
  // Null until the search has finished, while no row is selected, or when the current row lies
  // beyond found_. found_ is cleared at each start, so rows streamed during a search never count.
  if (!finished_ || row < 0 || static_cast<size_t>(row) >= found_.size() || results->selectedItems().isEmpty())
    return nullptr;
  return &found_[row];
}

bool searchdialog::eventFilter(QObject* watched, QEvent* event) {
  // Each resize shares the measured widths over the table's new width, without measuring the cells
  // again.
  if (watched == results && event->type() == QEvent::Resize) spreadcolumns();
  // Coming into the results by the keyboard selects the current row (the
  // first where there is none), so that the person's keys act at once.
  if (watched == results && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && results->rowCount() > 0 &&
      results->selectedItems().isEmpty())
    results->selectRow(std::max(results->currentRow(), 0));
  if (watched == results && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    // Only a row that selected() accepts is opened; otherwise the key goes on to the dialog.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selected()) {
      choose(results->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void searchdialog::choose(int row) {
  // Has the same bounds as selected but needs no selection, so a double-click on a streamed row
  // before finish does nothing.
  if (!finished_ || row < 0 || static_cast<size_t>(row) >= found_.size()) return;
  emit chosen(found_[row]);
}

}  // namespace dosber
