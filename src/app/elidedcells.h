#pragma once
// Cells and columns that give way: a text too long for its cell is shown
// shortened with "…" and whole in its tooltip; columns share the width of
// their view, the ones named first giving up room first.
#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <vector>

namespace dosber {

class elidedcells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The cell's text does not fit its column and is shown shortened.
  static bool shortened(const QAbstractItemView* view, const QModelIndex& index);
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

// A column that gives way, and the width it keeps.
struct columnwidth {
  int column;
  int least;
};

// The widths of columns that fill room: each its wanted width, and what is
// left over to the column grows; where they do not fit, the columns of
// giveway shrink in that order, each down to its least width, until they do
// (a column may be named again with a smaller least width).
std::vector<int> sharewidths(std::vector<int> wanted, int room, int grows, const std::vector<columnwidth>& giveway);

// The width a column's view offers its columns: without its frame, the row
// header and the vertical scroll bar where the rows need one.
int columnroom(const QAbstractItemView* view, int rows, int rowheight);

}  // namespace dosber
