#include "app/trackbarprogress.h"

#include <QDateTime>
#include <QSlider>

namespace dosber {

void trackbarprogress::setmaximum(int v) { bar_->setMaximum(v); }
void trackbarprogress::setminimum(int v) { bar_->setMinimum(v); }
int trackbarprogress::position() const { return bar_->value(); }
void trackbarprogress::setposition(int v) {
  // The readers set minimum 1 and position 0: the bar returns to its start.
  if (v < bar_->minimum()) bar_->setMinimum(v);
  bar_->setValue(v);
  // The load runs inside its handler; repaint now and then so the bar moves.
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - lastpaint_ >= 40 || v == 0 || v == bar_->maximum()) {
    lastpaint_ = now;
    if (bar_->isVisible()) bar_->repaint();
  }
}

}  // namespace dosber
