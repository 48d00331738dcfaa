#pragma once
// The labels of the window's status line.
#include <QLabel>
#include <QString>

namespace dosber {

// A label of the status line that gives way when the line is full: a text
// too long for the room it gets is shown shortened with "…" (the whole text
// in its tooltip and to a screen reader) instead of being cut off or
// pushing its neighbour aside. Its lead (the row count, "Utolsó fájl: ")
// stays whole; the rest gives way at its end, or, for a path, in its folder
// so that the file's name stays in sight.
class statuslabel : public QLabel {
 public:
  enum class giveway { end, folder };
  statuslabel(giveway mode, QWidget* parent) : QLabel(parent), mode_(mode) {}
  void setparts(const QString& lead, const QString& rest);
  QSize minimumSizeHint() const override;
  bool shortened() const;  // the text does not fit and is shown shortened
  QString shown() const;   // the text as the label's width shows it

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  giveway mode_;
  QString lead_, rest_;
};

// A path shortened to width: the middle of its folder gives way, its file
// name stays whole where it fits.
QString elidepath(const QFontMetrics& metrics, const QString& path, int width);

}  // namespace dosber
