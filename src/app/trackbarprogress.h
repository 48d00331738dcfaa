#pragma once
#include <QtGlobal>

#include "base/progress.h"

class QSlider;

namespace dosber {

// The track bar as the readers' progress bar; it repaints now and then so
// that it visibly moves during a load.
class trackbarprogress : public progress {
 public:
  explicit trackbarprogress(QSlider* bar) : bar_(bar) {}
  void setmaximum(int v) override;
  void setminimum(int v) override;
  void setposition(int v) override;
  int position() const override;

 private:
  QSlider* bar_;
  qint64 lastpaint_ = 0;
};

}  // namespace dosber
