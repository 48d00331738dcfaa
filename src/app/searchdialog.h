#pragma once
// "Keresés a teljes archívumban": finds a person in every year and company
// of the data folder, off the window's thread, showing results as they come.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "archive/search.h"

namespace dosber {

class searchdialog : public QDialog {
  Q_OBJECT
 public:
  searchdialog(std::string datafolder, QWidget* parent = nullptr);
  ~searchdialog() override;

  QLineEdit* pattern;
  QLineEdit* born;
  QLineEdit* azon;  // the identifier, exactly
  QPushButton* start;
  QPushButton* cancel;
  QTableWidget* results;
  QProgressBar* bar;
  QLabel* status;
  QLabel* skippedtitle;      // "Kihagyva: 2 könyvtár"
  QListWidget* skipped;      // the folders that could not be read, a line each with its message
  QPushButton* personcards;  // "Összes karton" of the selected result's person
  QPushButton* summary;      // "Kereseti összesítő" of that person

  bool running() const { return worker_.joinable() && !finished_; }
  const std::vector<foundemployment>& found() const { return found_; }
  void startsearch();
  void choose(int row);
  // The selected result, or null.
  const foundemployment* selected() const;
  // Sizes the result columns to their texts, capped, and shares the table's
  // width among them: the company's name gives way first, so that the year
  // and the name stay in view.
  void fitcolumns();

 signals:
  void chosen(const dosber::foundemployment& employment);
  void personcardsrequested(const dosber::foundemployment& employment);
  void summaryrequested(const dosber::foundemployment& employment);
  // Something to tell the user ("Nincs kiválasztott sor.").
  void notice(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildfields();
  void buildresults();
  void buildactions();
  void arrange();
  void connectactions();
  void stop();
  void addrows(const std::vector<foundemployment>& rows);
  void finish(const searchresult& result);
  void spreadcolumns();
  // The person's document of the selected result, or why there is none.
  void personrequest(bool summary);
  void showskipped(const std::vector<skippedfolder>& folders);

  std::string datafolder_;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  bool finished_ = true;
  std::vector<foundemployment> found_;
  unsigned generation_ = 0;
  std::vector<int> widths_;  // what the result columns need, capped
};

}  // namespace dosber
