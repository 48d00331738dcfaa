/*
 * placerect turns one row of the places table into a pixel rectangle for the current growth.
 * savedrect fits a stored window rectangle onto the screen.
 */
#include "app/layout.h"

#include <algorithm>

#include "app/units.h"

namespace dosber {

QRect placerect(const place& p, QSize growth, int textwidth, const QRect& previous) {
  QRect r = box(p.left, p.top, p.width, p.height);
  if (p.wide == sizing::text) r.setWidth(std::max(r.width(), textwidth));
  if (p.wide == sizing::after)
    r = QRect(previous.x() + previous.width() + px(p.left), px(p.top), textwidth, px(p.height));
  int dx = growth.width(), dy = growth.height();
  switch (p.follows) {
    case anchor::stays: break;
    case anchor::grows: r.adjust(0, 0, dx, dy); break;
    case anchor::right: r.adjust(dx, 0, dx, dy); break;
    case anchor::down: r.translate(0, dy); break;
    case anchor::downwide: r.adjust(0, dy, dx, dy); break;
  }
  return r;
}

QRect savedrect(QRect saved, QSize minimum, QRect room, int titlebar) {
  // The top is pushed down by the title bar, but never past the bottom.
  room.setTop(std::min(room.top() + titlebar, room.bottom()));
  QRect r = saved;
  // The minimum is applied last, so it wins over a smaller room.
  r.setWidth(std::max(minimum.width(), std::min(r.width(), room.width())));
  r.setHeight(std::max(minimum.height(), std::min(r.height(), room.height())));
  // Example: room left 0, width 1000, window left 50, width 1200. min gives -200 and max gives 0,
  // so the left edge stays on screen.
  int x = std::max(room.left(), std::min(r.left(), room.left() + room.width() - r.width()));
  int y = std::max(room.top(), std::min(r.top(), room.top() + room.height() - r.height()));
  r.moveTopLeft(QPoint(x, y));
  return r;
}

}  // namespace dosber
