/*
 * A delegate that puts a cell's whole text in its tooltip when the column is too narrow for it,
 * and two functions that size a grid's columns. columnroom measures the width a view can give its
 * columns. sharewidths divides that width among them.
 */
#include "app/elidedcells.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace dosber {

bool elidedcells::shortened(const QAbstractItemView* view, const QModelIndex& index) {
  auto* table = qobject_cast<const QTableView*>(view);
  if (!table || !index.isValid()) return false;
  // As the column is sized to its contents: the cell's size hint and the grid line.
  int needed = table->sizeHintForIndex(index).width() + (table->showGrid() ? 1 : 0);
  return needed > table->columnWidth(index.column());
}

bool elidedcells::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
  // Other help events, such as "What's This", go to the base class.
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  QString tip = index.data(Qt::ToolTipRole).toString();
  // A tooltip the model gives wins; the cell's own text is used only when the cell is shortened.
  if (tip.isEmpty() && shortened(view, index)) tip = index.data(Qt::DisplayRole).toString();
  // Returning true without a tip hides any tooltip still showing, and the base class shows none of
  // its own.
  if (tip.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
  return true;
}

std::vector<int> sharewidths(std::vector<int> widths, int room, int grows, const std::vector<columnwidth>& giveway) {
  // A negative over is spare room. The grows column takes all of it by subtracting a negative
  // number. An index outside the columns leaves the spare room unused.
  int over = std::accumulate(widths.begin(), widths.end(), 0) - room;
  if (over < 0 && grows >= 0 && grows < static_cast<int>(widths.size())) widths[grows] -= over;
  for (const columnwidth& g : giveway) {
    if (over <= 0) break;
    // The clamp means a column already at or below its least width gives nothing. No column gives
    // more than is still over. Example: widths {100, 200}, room 250, giveway {{1, 180}}: over is
    // 50, column 1 gives 20 and ends at 180, and 30 stays over.
    int give = std::clamp(widths[g.column] - g.least, 0, over);
    widths[g.column] -= give;
    over -= give;
  }
  return widths;
}

int columnroom(const QAbstractItemView* view, int rows, int rowheight) {
  auto* table = qobject_cast<const QTableView*>(view);
  int frame = 2 * view->frameWidth();
  int width = view->width() - frame;
  int height = view->height() - frame;
  if (table && table->verticalHeader()->isVisibleTo(table)) width -= table->verticalHeader()->width();
  if (table && table->horizontalHeader()->isVisibleTo(table)) height -= table->horizontalHeader()->sizeHint().height();
  if (view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
      (view->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && static_cast<long>(rows) * rowheight > height))
    width -= view->verticalScrollBar()->sizeHint().width();
  return std::max(width, 0);
}

}  // namespace dosber
