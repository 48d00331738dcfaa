// The window put together, one builder per area: the lists of the top row,
// the grid, the detail panel, the search row under the grid, the added
// buttons, the status line and the menus. Every control of the client area
// is placed by the table of places (layout.h), at start-up and at every
// resize.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <string>

#include "app/elidedcells.h"
#include "app/employeemodel.h"
#include "app/layout.h"
#include "app/mainwindow.h"
#include "app/registerdialog.h"
#include "app/units.h"
#include "base/paths.h"
#include "report/fontcache.h"

namespace dosber {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The detail panel's rows: a caption at left 24 and the value of a field at
// left 160, positions inside the panel.
struct detailrow {
  const char* caption;
  int captiontop;
  const char* field;
  int valuetop;
};
constexpr detailrow detailrows[] = {
    // clang-format off
    {"Lánynév", 24, "lanynev", 24},         {"Anyja neve", 48, "anyanev", 47},
    {"Alk.min", 71, "alkminnev", 71},       {"Munkakör", 95, "munkakor", 95},
    {"Napi óra", 119, "ridon", 120},        {"Havi óra", 144, "ridoh", 144},
    {"Adóazonosító", 167, "adoazon", 167},  {"TAJ szám", 191, "taj", 192},
    {"Mnyp. kezdete", 216, "mnypkezd", 217}, {"Mnyp. vége", 240, "mnypbef", 240},
    {"Arcivált", 264, "archiv", 264},       {"Havibér", 288, "haviber", 287},
    {"Órabér", 312, "oraber", 312},         {"FEOR", 336, "feor", 336},
};
constexpr const char* months[] = {"Január", "Február", "Március",    "Április", "Május",    "Június",
                                  "Július", "Augusztus", "Szeptember", "Október", "November", "December"};
// clang-format on

// The condensed DejaVu face beside the program keeps the captions within
// the widths the layout gives them; the size is 10 points.
QFont windowfont(QFont f) {
  for (const char* file : {"dejavusanscondensed.ttf", "dejavusanscondensed-bold.ttf"}) {
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(joinpath(fontfolder(), file)));
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
      f.setFamily(QFontDatabase::applicationFontFamilies(id).first());
  }
  f.setStretch(QFont::SemiCondensed);
  f.setPointSize(10);
  return f;
}

// Centred on the screen; on a screen smaller than the window (a large scale
// factor) its top left corner stays in sight, so that the title bar and the
// menus can still be reached.
void centre(QWidget* window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect room = screen->availableGeometry();
    QPoint at = room.center() - window->rect().center();
    window->move(std::max(at.x(), room.left()), std::max(at.y(), room.top()));
  }
}

// The screen that shows most of a rectangle, else the primary one.
QScreen* screenof(const QRect& r) {
  QScreen* best = QGuiApplication::primaryScreen();
  long most = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    QRect common = screen->availableGeometry().intersected(r);
    long area = static_cast<long>(common.width()) * common.height();
    if (!common.isEmpty() && area > most) {
      most = area;
      best = screen;
    }
  }
  return best;
}

}  // namespace

void TForm1::buildlayout() {
  setWindowTitle("1992-2005 közti bérek lekérdezése (DOS)");
  setFont(windowfont(font()));
  auto* client = new QWidget(this);
  setCentralWidget(client);
  // The table's client area is the start-up size and the smallest one; the
  // grid and the detail panel take what the window grows by.
  client->setMinimumSize(px(clientwidth), px(clientheight));
  client->resize(px(clientwidth), px(clientheight));
  client->installEventFilter(this);

  buildlists(client);
  buildgrid(client);
  builddetailpanel(client);
  buildsearchrow(client);
  buildbuttons(client);
  buildstatusline();
  buildmenus();
  // Grid, search box, button, year list, company list; the check box and
  // the track bar are no tab stops.
  setTabOrder(DBGrid1, Edit1);
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, ComboBox1);
  setTabOrder(ComboBox1, ComboBox2);

  placecontrols();
  // The menus' keys work from every widget of the window: an edit box would
  // take Ctrl+E (end of line) and others for itself.
  for (QWidget* w : client->findChildren<QWidget*>())
    if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
  fitcolumns();
  adjustSize();
}

void TForm1::placewindow(const std::optional<windowplace>& saved) {
  // The start-up size is the smallest one; the window opens where it was.
  if (!saved) {
    centre(this);
    return;
  }
  QRect rect(saved->left, saved->top, saved->width, saved->height);
  QScreen* screen = screenof(rect);
  if (!screen) return;
  int titlebar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  setGeometry(savedrect(rect, minimumSizeHint().expandedTo(size()), screen->availableGeometry(), titlebar));
  if (saved->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

// The year and company lists, and the viewer's check box beside them.
void TForm1::buildlists(QWidget* client) {
  ComboBox1 = new QComboBox(client);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2 = new QComboBox(client);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setEditable(true);
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setEditText("Válassza ki a céget!");
  // The lists' names. Where a screen reader takes a list's name from its
  // text (AT-SPI), it reads the label tied to it: an unseen one, as the
  // layout gives the lists no caption.
  for (auto [list, caption] : {std::pair{ComboBox1, "Év"}, std::pair{ComboBox2, "Cég"}}) {
    list->setAccessibleName(caption);
    list->lineEdit()->setAccessibleName(caption);
    auto* label = new QLabel(caption, client);
    label->setBuddy(list);
    label->hide();
  }
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });

  CheckBox1 = new QCheckBox("Az alapértelezett PDF-olvasó használata", client);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
  CheckBox1->setFocusPolicy(Qt::ClickFocus);
}

void TForm1::buildgrid(QWidget* client) {
  DBGrid1 = new QTableView(client);
  DBGrid1->setObjectName("DBGrid1");
  model_ = new employeemodel(employees_, this);
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setTabKeyNavigation(false);
  DBGrid1->setShowGrid(true);
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Titles in the grid's own weight: with whole rows selected every title
  // would be highlighted in bold, and wider than the columns were sized for.
  DBGrid1->horizontalHeader()->setHighlightSections(false);
  // The columns share the grid's width (spreadcolumns); a name that does not
  // fit is shortened, whole in its tooltip.
  DBGrid1->setItemDelegate(new elidedcells(DBGrid1));
  DBGrid1->setAccessibleName("Jogviszonyok");
  DBGrid1->verticalHeader()->setDefaultSectionSize(px(24));
  DBGrid1->verticalHeader()->setFixedWidth(px(14));
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    if (current.isValid()) employees_.moveto(static_cast<size_t>(current.row()));
    showcurrent();
  });
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
  // Its keys (eventFilter) and its context menu.
  DBGrid1->installEventFilter(this);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { gridmenu(at); });
}

void TForm1::builddetailpanel(QWidget* client) {
  Panel1 = new QFrame(client);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(px(4));
  Panel1->setAccessibleName("A kijelölt jogviszony adatai");
  // A screen reader reads each value with its caption ("Anyja neve: Juhász
  // Ildikó", showcurrent); the caption is the value's label.
  auto addvalue = [this](QLabel* caption, QLabel* value, const std::string& field, const QString& description) {
    value->setObjectName(q("value_" + field));
    value->setAccessibleDescription(description);
    caption->setBuddy(value);
    details_.push_back({field, caption->text(), value});
  };
  for (const auto& r : detailrows) {
    auto* caption = new QLabel(r.caption, Panel1);
    caption->setGeometry(box(24, r.captiontop, 120, 20));
    auto* value = new QLabel(Panel1);
    value->setGeometry(box(160, r.valuetop, 360, 20));
    addvalue(caption, value, r.field, r.caption);
  }
  // The EHO of the twelve months under a heading, in two columns of six.
  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(box(8, 377, 504, 35));
  Panel2->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* eho = new QLabel("EHO", Panel2);
  eho->setGeometry(0, 0, px(504), px(35));
  eho->setAlignment(Qt::AlignCenter);
  for (int m = 0; m < 12; ++m) {
    bool right = m >= 6;
    int top = (right ? 425 : 426) + 24 * (m % 6);
    auto* caption = new QLabel(months[m], Panel1);
    caption->setGeometry(box(right ? 296 : 24, top, 120, 20));
    auto* value = new QLabel(Panel1);
    value->setGeometry(box(right ? 432 : 160, top, 80, 20));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addvalue(caption, value, "eho" + std::to_string(m + 1), QString("EHO, ") + months[m]);
  }
}

// Under the grid: the name filter, "Karton" and the track bar.
void TForm1::buildsearchrow(QWidget* client) {
  Label1 = new QLabel("Keresés (minta)", client);
  Edit1 = new QLineEdit(client);
  Edit1->setObjectName("Edit1");
  Edit1->setAccessibleName("Keresés (minta)");
  Label1->setBuddy(Edit1);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

  Button1 = new QPushButton("&Karton", client);  // Alt+K
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  TrackBar1 = new QSlider(Qt::Horizontal, client);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(0, 1);
  TrackBar1->setValue(0);
  TrackBar1->setFocusPolicy(Qt::NoFocus);
  TrackBar1->setAttribute(Qt::WA_TransparentForMouseEvents);
  TrackBar1->setAccessibleName("Folyamat");
}

// The buttons in the free room of the top row: the whole-archive search, a
// copy of the card, export.
void TForm1::buildbuttons(QWidget* client) {
  SearchButton = new QPushButton("Keresés…", client);
  SearchButton->setObjectName("SearchButton");
  SearchButton->setToolTip("Keresés a teljes archívumban (Ctrl+F)");
  SearchButton->setFocusPolicy(Qt::ClickFocus);
  connect(SearchButton, &QPushButton::clicked, this, [this] { opensearch(); });

  SaveButton = new QPushButton("Mentés…", client);
  SaveButton->setObjectName("SaveButton");
  SaveButton->setToolTip("A kijelölt jogviszony kartonjának mentése választott néven (Ctrl+S)");
  SaveButton->setFocusPolicy(Qt::ClickFocus);
  connect(SaveButton, &QPushButton::clicked, this, [this] { savecardas(); });

  ExportButton = new QPushButton("Exportálás…", client);
  ExportButton->setObjectName("ExportButton");
  ExportButton->setToolTip("A táblázat látható sorai CSV-fájlba (Ctrl+E)");
  ExportButton->setFocusPolicy(Qt::ClickFocus);
  connect(ExportButton, &QPushButton::clicked, this, [this] { exportrows(); });
}

void TForm1::buildstatusline() {
  // Both share the line: where they do not fit side by side, the loaded
  // company gives way at its end (the row count before it stays) and the
  // file in its folder, so that the file's name stays in sight. (A stretch
  // factor would make the first give up everything down to its minimum
  // before the other gives up anything.)
  StatusInfo = new statuslabel(statuslabel::giveway::end, this);
  StatusInfo->setObjectName("StatusInfo");
  StatusInfo->setAccessibleDescription("Állapotsor");
  StatusCard = new statuslabel(statuslabel::giveway::folder, this);
  StatusCard->setObjectName("StatusCard");
  StatusCard->setAccessibleDescription("Az utoljára írt fájl");
  StatusCard->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StatusCard->setContentsMargins(px(16), 0, 0, 0);  // apart from the loaded company on a full line
  statusBar()->addWidget(StatusInfo);
  statusBar()->addPermanentWidget(StatusCard);
  statusBar()->installEventFilter(this);
}

void TForm1::buildmenus() {
  QMenu* file = menuBar()->addMenu("&Fájl");
  file->addAction("Adatkönyvtár…", QKeySequence::Open, this, [this] { choosedatafolder(); });
  file->addAction("Keresés a teljes archívumban…", QKeySequence::Find, this, [this] { opensearch(); });
  file->addSeparator();
  file->addAction("Karton mentése…", QKeySequence::Save, this, [this] { savecardas(); });
  file->addAction("Exportálás…", QKeySequence(Qt::CTRL | Qt::Key_E), this, [this] { exportrows(); });
  file->addAction("Kiadott dokumentumok…", this, [this] { showregisterdialog(this, desk_, registeractions()); });
  file->addAction("Dokumentum ellenőrzése…", this, [this] { checkdocument(); })
      ->setToolTip("Kiadott dokumentum-e egy PDF-fájl, változatlanul (egy fájl az ablakra ejtve is)");
#ifdef DOSBER_PREVIEW
  PreviewAction = file->addAction("Beépített előnézet");
#else
  // A build without Qt PDF has no preview to choose; the setting is kept as it was.
  PreviewAction = new QAction("Beépített előnézet", this);
#endif
  PreviewAction->setCheckable(true);
  PreviewAction->setToolTip("Minden PDF a program saját előnézetében nyílik meg");
  // The check box is no tab stop: the menu brings it within the keyboard's reach.
  ReaderAction = file->addAction(CheckBox1->text());
  ReaderAction->setCheckable(true);
  ReaderAction->setChecked(CheckBox1->isChecked());
  connect(ReaderAction, &QAction::toggled, CheckBox1, &QCheckBox::setChecked);
  connect(CheckBox1, &QCheckBox::toggled, ReaderAction, &QAction::setChecked);
  AccentsAction = file->addAction("Szűrés ékezetek nélkül");
  AccentsAction->setCheckable(true);
  AccentsAction->setToolTip("A „Keresés (minta)” az ékezeteket sem nézi: a „nemeth” megtalálja Némethet");
  connect(AccentsAction, &QAction::toggled, this, [this] { Edit1Change(); });
  file->addSeparator();
  file->addAction("Kilépés", QKeySequence::Quit, this, [this] { close(); });
  QMenu* person = menuBar()->addMenu("&Személy");
  person->addAction("Összes karton", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), this,
                    [this] { currentpersoncards(); });
  person->addAction("Kereseti összesítő", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this,
                    [this] { currentpersonsummary(); });
  person->addSeparator();
  person->addAction("A kiállító adatai…", this, [this] { askissuer(this); });
  QMenu* help = menuBar()->addMenu("Sú&gó");
  help->addAction("Első lépések", QKeySequence(Qt::Key_F1), this, [this] { showguide(); });
  help->addSeparator();
  help->addAction("Névjegy", this, [this] { showabout(); });
}

QWidget* TForm1::widgetof(control c) const {
  switch (c) {
    case control::ComboBox1: return ComboBox1;
    case control::ComboBox2: return ComboBox2;
    case control::SearchButton: return SearchButton;
    case control::CheckBox1: return CheckBox1;
    case control::SaveButton: return SaveButton;
    case control::ExportButton: return ExportButton;
    case control::DBGrid1: return DBGrid1;
    case control::Panel1: return Panel1;
    case control::Label1: return Label1;
    case control::Edit1: return Edit1;
    case control::Button1: return Button1;
    case control::TrackBar1: return TrackBar1;
  }
  return nullptr;
}

void TForm1::placecontrols() {
  QWidget* client = centralWidget();
  QSize growth(std::max(0, client->width() - client->minimumWidth()),
               std::max(0, client->height() - client->minimumHeight()));
  QRect previous;
  for (const place& p : places) {
    QWidget* w = widgetof(p.which);
    previous = placerect(p, growth, p.wide == sizing::table ? 0 : w->sizeHint().width(), previous);
    w->setGeometry(previous);
  }
}

}  // namespace dosber
