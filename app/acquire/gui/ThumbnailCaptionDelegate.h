#pragma once

// Draws a thumbnail of the tray and document views with its caption cut to the picture's
// width: a long document name would otherwise widen every cell to the whole name (the views
// size their cells alike), leaving one column that scrolls sideways.

#include <QStyledItemDelegate>

class ThumbnailCaptionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &i_Option, const QModelIndex &i_Index) const override;
};
