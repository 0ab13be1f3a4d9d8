/*
 * Draws a pixmap inside the control according to four switches: each setter stores its switch and
 * repaints, PictureRect works out the target rectangle, and paintEvent draws the picture scaled
 * into it. Auto-size resizes the control to the picture's size whenever a picture is set. A
 * left-button release over the control emits clicked.
 */
#include "foundation/gui/QynImage.h"

#include <QMouseEvent>
#include <QPainter>

TQynImage::TQynImage(QWidget *i_Parent)
    : QWidget(i_Parent)
{}

void TQynImage::SetPicture(const QPixmap &i_Picture)
{
    m_Picture = i_Picture;
    if (m_bAutoSize && !m_Picture.isNull())
        resize(m_Picture.deviceIndependentSize().toSize());
    updateGeometry();
    update();
}

void TQynImage::SetCenter(bool i_bOn)
{
    m_bCenter = i_bOn;
    update();
}

void TQynImage::SetProportional(bool i_bOn)
{
    m_bProportional = i_bOn;
    update();
}

void TQynImage::SetStretch(bool i_bOn)
{
    m_bStretch = i_bOn;
    update();
}

void TQynImage::SetAutoSize(bool i_bOn)
{
    m_bAutoSize = i_bOn;
    // Setting the same picture again makes auto-size take effect at once.
    SetPicture(m_Picture);
}

QRect TQynImage::PictureRect() const
{
    if (m_Picture.isNull())
        return {};
    const QSize area = size();
    QSize pic = m_Picture.deviceIndependentSize().toSize();
    // Stretch without proportion fills the whole area and ignores the ratio. With proportion, a
    // 100x50 picture in a 200x200 area stays 100x50, or with stretch on becomes 200x100, placed at
    // (0,50) when centred.
    if (m_bStretch && !m_bProportional) {
        pic = area;
    } else if (m_bProportional) {
        // Proportional pictures shrink to fit and grow only when stretching is on.
        if (m_bStretch || pic.width() > area.width() || pic.height() > area.height())
            pic = pic.scaled(area, Qt::KeepAspectRatio);
    }
    QPoint origin(0, 0);
    // A picture larger than the area and not shrunk gives a negative origin, so it is cut equally
    // on both sides.
    if (m_bCenter)
        origin = QPoint((area.width() - pic.width()) / 2, (area.height() - pic.height()) / 2);
    return QRect(origin, pic);
}

QSize TQynImage::sizeHint() const
{
    return m_Picture.isNull() ? QSize(16, 16) : m_Picture.deviceIndependentSize().toSize();
}

void TQynImage::paintEvent(QPaintEvent *)
{
    if (m_Picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(PictureRect(), m_Picture);
}

void TQynImage::mouseReleaseEvent(QMouseEvent *i_Event)
{
    // Only a release still inside the control counts, so dragging off it before releasing emits
    // nothing.
    if (i_Event->button() == Qt::LeftButton && rect().contains(i_Event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(i_Event);
}
