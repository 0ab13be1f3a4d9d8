/*
 * Paints a popup row by hand: it fills the background, draws the name in bold elided to the row's
 * width, and, when the sub-caption column has text, adds a smaller grey line beneath it.
 */
#include "app/acquire/gui/SelectionRowDelegate.h"

#include "foundation/gui/QynHMI.h"

#include <QApplication>
#include <QPainter>

SelectionRowDelegate::SelectionRowDelegate(int i_iSubCaptionColumn, QObject *i_Parent)
    : QStyledItemDelegate(i_Parent)
    , m_iSubCaptionColumn(i_iSubCaptionColumn)
{}

void SelectionRowDelegate::paint(QPainter *i_Painter, const QStyleOptionViewItem &i_Option,
                                 const QModelIndex &i_Index) const
{
    i_Painter->save();
    const bool selected = i_Option.state & QStyle::State_Selected;
    // A set selection colour replaces the palette's highlight; with it the text stays black, since
    // HighlightedText is used only when no colour is set.
    const QColor background =
        selected ? (m_SelectionColor.isValid() ? m_SelectionColor
                                               : i_Option.palette.color(QPalette::Highlight))
                 : i_Option.palette.color(QPalette::Base);
    i_Painter->fillRect(i_Option.rect, background);
    // Inset by 6 px on the left, 4 px on the right and 1 px at top and bottom, so the text keeps
    // clear of the cell's edges.
    const QRect r = i_Option.rect.adjusted(6, 1, -4, -1);
    QFont bold = i_Option.font;
    bold.setBold(true);
    const QString sub = m_iSubCaptionColumn >= 0
                            ? i_Index.siblingAtColumn(m_iSubCaptionColumn).data().toString()
                            : QString();
    i_Painter->setPen(selected && !m_SelectionColor.isValid()
                          ? i_Option.palette.color(QPalette::HighlightedText)
                          : QColor(Qt::black));
    i_Painter->setFont(bold);
    // With a sub-caption the name goes to the top so the grey line fits at the bottom; on its own
    // it is centred.
    const Qt::Alignment nameAlign =
        Qt::AlignLeft | (sub.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
    i_Painter->drawText(
        r, nameAlign | Qt::TextSingleLine,
        QFontMetrics(bold).elidedText(i_Index.data().toString(), Qt::ElideRight, r.width()));
    if (!sub.isEmpty()) {
        i_Painter->setFont(QynHMI::SmallerFont(i_Option.font, 1));
        i_Painter->setPen(QColor(128, 128, 128));
        i_Painter->drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, sub);
    }
    i_Painter->restore();
}
