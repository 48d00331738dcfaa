#pragma once
// What a key does where the toolkit leaves it to the program.
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace dosber {

// Enter on a button that has the keyboard presses it, as the space bar does
// (the toolkit leaves Enter to a dialog's default button). True when it did.
inline bool enterpressesbutton(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!button || event->type() != QEvent::KeyPress) return false;
  int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  button->click();
  return true;
}

}  // namespace dosber
