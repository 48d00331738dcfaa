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
  // defaultviewer: whether the system's PDF application opens a document
  // (the main window's check box).
  registerdialog(QWidget* parent, desktop& desk, std::function<bool()> defaultviewer,
                 std::string location = registerlocation());

  QLineEdit* Filter;  // name or identifier, as one types
  QTableView* List;
  QPushButton* OpenButton;    // "Megnyitás"
  QPushButton* ExportButton;  // "Exportálás…"
  QLabel* Where;              // the register's place
  QLabel* Count;              // how many entries are shown

  registermodel& model() { return model_; }
  // Reads the register again; false, after a message naming it, when it
  // cannot be read.
  bool reload();
  // Opens the document of the current row: its file when it is there and
  // unchanged, its folder when the file has moved.
  void opencurrent();
  // The entries shown, as CSV, to a file the user chooses.
  void exportshown();

 private:
  void updatecount();
  desktop& desk_;
  std::function<bool()> defaultviewer_;
  std::string location_;
  registermodel model_;
};

// The dialog of the window (one at a time), read afresh and shown.
registerdialog* showregisterdialog(QWidget* parent, desktop& desk, std::function<bool()> defaultviewer);

}  // namespace dosber
