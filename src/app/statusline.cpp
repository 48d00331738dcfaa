#include "app/statusline.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace dosber {

QString elidepath(const QFontMetrics& metrics, const QString& path, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  QString name = path.mid(cut);  // with its separator
  int left = width - metrics.horizontalAdvance(name);
  if (cut <= 0 || left < metrics.horizontalAdvance(QChar(0x2026)))
    return metrics.elidedText(path, Qt::ElideLeft, width);
  return metrics.elidedText(path.left(cut), Qt::ElideMiddle, left) + name;
}

void statuslabel::setparts(const QString& lead, const QString& rest) {
  lead_ = lead;
  rest_ = rest;
  setText(lead + rest);
  updateGeometry();
}

QSize statuslabel::minimumSizeHint() const {
  // Where the line is too short for both texts, each keeps the whole of it
  // or half of the line, whichever is less: a long path does not squeeze
  // the loaded company to a few letters, nor the other way round. The lead
  // keeps room for itself and a "…" in any case.
  QSize size = QLabel::minimumSizeHint();
  int half = parentWidget() ? parentWidget()->width() / 2 : 0;
  int width = std::min(size.width(), std::max(half, fontMetrics().averageCharWidth() * 12));
  QMargins m = contentsMargins();
  int lead = fontMetrics().horizontalAdvance(lead_ + QChar(0x2026)) + m.left() + m.right() + 2 * margin();
  size.setWidth(std::max(width, std::min(lead, size.width())));
  return size;
}

bool statuslabel::shortened() const { return QLabel::sizeHint().width() > width(); }

QString statuslabel::shown() const {
  if (!shortened()) return text();
  int room = contentsRect().width() - 2 * margin();
  QFontMetrics metrics = fontMetrics();
  // A text set whole (setText) gives way as a whole.
  QString lead = lead_ + rest_ == text() ? lead_ : QString();
  QString rest = text().mid(lead.size());
  int left = room - metrics.horizontalAdvance(lead);
  if (left < metrics.horizontalAdvance(QChar(0x2026))) return metrics.elidedText(text(), Qt::ElideRight, room);
  return lead +
         (mode_ == giveway::folder ? elidepath(metrics, rest, left) : metrics.elidedText(rest, Qt::ElideRight, left));
}

void statuslabel::paintEvent(QPaintEvent* event) {
  if (!shortened()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown(), foregroundRole());
}

bool statuslabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    // The whole text where the line shows it shortened.
    if (shortened())
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

}  // namespace dosber
