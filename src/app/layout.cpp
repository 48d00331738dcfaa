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

}  // namespace dosber
