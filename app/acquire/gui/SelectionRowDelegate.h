#pragma once

// Draws one row of the selection popup: the name in bold and, for a company, its file number
// in grey under it.

#include <QStyledItemDelegate>

class SelectionRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // i_iSubCaptionColumn: the column of the file number, -1 for none (firms).
    SelectionRowDelegate(int i_iSubCaptionColumn, QObject *i_Parent);

    void SetSubCaptionColumn(int i_iColumn) { m_iSubCaptionColumn = i_iColumn; }
    void SetSelectionColor(const QColor &i_Color) { m_SelectionColor = i_Color; }

    void paint(QPainter *i_Painter, const QStyleOptionViewItem &i_Option,
               const QModelIndex &i_Index) const override;

private:
    int m_iSubCaptionColumn;
    QColor m_SelectionColor;
};
