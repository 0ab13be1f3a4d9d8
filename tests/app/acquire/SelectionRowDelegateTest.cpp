#include "app/acquire/gui/SelectionRowDelegate.h"
#include "InkHeight.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

// A company row of the selection popup as drawn: its file number, under the name, in the
// popup's font one pixel smaller (the skin's 13-pixel input font gives 12), not in a
// few-pixel font.
TEST(SelectionRowDelegate, FileNumberDrawnOnePixelBelowThePopupFont)
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("Boulangerie"));
    model.setData(model.index(0, 1), QStringLiteral("BS001"));
    SelectionRowDelegate delegate(1, nullptr);

    QFont popup;
    popup.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    popup.setPixelSize(13);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 40);
    option.font = popup;
    option.palette.setColor(QPalette::Base, Qt::white);
    QImage row(option.rect.size(), QImage::Format_RGB32);
    row.fill(Qt::white);
    {
        QPainter painter(&row);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // The file number is the lower half's ink ("BS001": capitals and digits, no descender).
    QFont expected = popup;
    expected.setPixelSize(12);
    const int inked = InkHeight(row, QRect(0, 21, 300, 18), 200);
    EXPECT_NEAR(inked, QFontMetrics(expected).tightBoundingRect("BS001").height(), 1);
}
