#pragma once
// "Első lépések": the clerk's guide, the HTML file shipped with the program,
// shown in a window of its own (Súgó → "Első lépések", F1, dosber --guide).
#include <QDialog>
#include <QTextBrowser>

namespace dosber {

class guidewindow : public QDialog {
  Q_OBJECT
 public:
  // path: the guide's HTML file; where it is missing the window says so,
  // naming the file.
  explicit guidewindow(const QString& path, QWidget* parent = nullptr);

  bool found() const { return found_; }
  QTextBrowser* text;

 private:
  bool found_ = false;
};

}  // namespace dosber
