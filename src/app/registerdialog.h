#pragma once
// "Kiadott dokumentumok": the register of issued documents, newest first,
// narrowed by a name or identifier as one types; the chosen document is
// opened (its folder where the file has moved), the list exported as CSV.
#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "register/documentregister.h"

namespace dosber {

// The entries that pass the filter, in the register's order.
class registermodel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setentries(std::vector<registerentry> entries);
  void setfilter(const QString& text);
  const registerentry& entryat(int row) const { return entries_[shown_[row]]; }
  const std::vector<registerentry>& entries() const { return entries_; }
  std::vector<registerentry> shownentries() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void refilter();
  std::vector<registerentry> entries_;
  std::vector<size_t> shown_;
  std::string filter_;
};

class registerdialog : public QDialog {
  Q_OBJECT
 public:
  // What the window it belongs to does for it.
  struct owneractions {
    // Whether the system's PDF application opens a document (the main
    // window's check box).
    std::function<bool()> defaultviewer;
    // The save dialog, in the folder last used for saving; empty when cancelled.
    std::function<std::string(QWidget* parent, const std::string& proposedname, const QString& title,
                              const QString& filter)>
        savepath;
    // A file the user chose was written.
    std::function<void(const std::string& path)> saved;
    // The program's own preview of a document; false where it cannot show it.
    std::function<bool(const std::string& path)> preview;
  };
  registerdialog(QWidget* parent, desktop& desk, owneractions actions, std::string location = registerlocation());

  QLineEdit* Filter;  // name or identifier, as one types
  QTableView* List;
  QPushButton* OpenButton;    // "Megnyitás"
  QPushButton* ExportButton;  // "Exportálás…"
  QPushButton* CloseButton;   // "Bezárás"
  QLabel* Where;              // the register's place
  QLabel* Count;              // how many entries are shown
  QLabel* Saved;              // where the last export was written

  registermodel& model() { return model_; }
  // Reads the register again; false, after a message naming it, when it
  // cannot be read.
  bool reload();
  // Opens the document of the current row: its file when it is there and
  // unchanged (in the program's own preview where no viewer starts), its
  // folder when the file has moved.
  void opencurrent();
  // The entries shown, as CSV, to a file the user chooses.
  void exportshown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arrange();
  void connectactions();
  void updatecount();
  // The columns sized to their texts, then sharing the list's width.
  void fitcolumns();
  void spreadcolumns();
  void openfile(const registerentry& e);
  desktop& desk_;
  owneractions actions_;
  std::string location_;
  registermodel model_;
  std::vector<int> wanted_;  // what the columns need, capped
};

// The dialog of the window (one at a time), read afresh and shown.
registerdialog* showregisterdialog(QWidget* parent, desktop& desk, registerdialog::owneractions actions);

}  // namespace dosber
