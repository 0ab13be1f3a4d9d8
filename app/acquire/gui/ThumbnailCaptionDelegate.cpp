#include "app/acquire/gui/ThumbnailCaptionDelegate.h"

namespace {
// Room on each side of the picture, as the style leaves it around the decoration.
constexpr int kSideMargin = 4;
} // namespace

QSize ThumbnailCaptionDelegate::sizeHint(const QStyleOptionViewItem &i_Option,
                                         const QModelIndex &i_Index) const
{
    QSize size = QStyledItemDelegate::sizeHint(i_Option, i_Index);
    // The caption is elided to the cell when it is painted.
    size.setWidth(qMin(size.width(), i_Option.decorationSize.width() + 2 * kSideMargin));
    return size;
}
