/*
 * Paints an image centred in the widget at the zoom given by EffectiveZoom, shifted by a drag
 * offset when fitting is off. While fitting, the zoom comes from the widget and image sizes.
 * Otherwise the wheel multiplies the stored zoom and a left-button drag moves the offset. Every
 * mouse press is also reported through MousePressed.
 */
#include "foundation/gui/QynImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TQynImageView::TQynImageView(QWidget *i_Parent)
    : QWidget(i_Parent)
{
    setMinimumSize(80, 80);
}

void TQynImageView::SetImage(const QImage &i_Image)
{
    m_Image = i_Image;
    update();
}

void TQynImageView::SetAutoFit(bool i_bOn)
{
    if (!i_bOn && m_bAutoFit)
        m_fZoom = EffectiveZoom(); // the zoom starts where the fitted view was
    m_bAutoFit = i_bOn;
    // The offset is cleared on each switch, so the image is centred again.
    m_Offset = QPointF();
    update();
}

void TQynImageView::SetZoom(double i_fZoom)
{
    // The clamp to 5..1600 percent makes repeated wheel steps stop at either end.
    m_fZoom = qBound(5.0, i_fZoom, 1600.0);
    update();
}

void TQynImageView::SetBackground(const QColor &i_Color)
{
    m_Background = i_Color;
    update();
}

double TQynImageView::EffectiveZoom() const
{
    if (!m_bAutoFit || m_Image.isNull())
        return m_fZoom;
    const double sx = double(width()) / m_Image.width();
    const double sy = double(height()) / m_Image.height();
    // The smaller ratio keeps the whole image visible: an 800x600 image in a 400x400 view gives
    // min(0.5, 0.667), so 50%.
    return 100.0 * qMin(sx, sy);
}

QRectF TQynImageView::ImageRect() const
{
    if (m_Image.isNull())
        return {};
    const double scale = EffectiveZoom() / 100.0;
    const QSizeF size(m_Image.width() * scale, m_Image.height() * scale);
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    return QRectF(origin + (m_bAutoFit ? QPointF() : m_Offset), size);
}

void TQynImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_Background);
    if (m_Image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(ImageRect(), m_Image);
}

void TQynImageView::mousePressEvent(QMouseEvent *i_Event)
{
    // Stores the press point minus the current offset, so a drag continues from where the image
    // already was.
    m_DragStart = i_Event->position() - m_Offset;
    emit MousePressed(i_Event->button());
    QWidget::mousePressEvent(i_Event);
}

void TQynImageView::mouseMoveEvent(QMouseEvent *i_Event)
{
    if (!m_bAutoFit && (i_Event->buttons() & Qt::LeftButton)) {
        m_Offset = i_Event->position() - m_DragStart;
        update();
    }
    QWidget::mouseMoveEvent(i_Event);
}

void TQynImageView::wheelEvent(QWheelEvent *i_Event)
{
    // While fitting, the event goes to the base class unaccepted, so the wheel does not zoom.
    if (m_bAutoFit) {
        QWidget::wheelEvent(i_Event);
        return;
    }
    // The two factors undo each other (100 -> 125 -> 100); a zero vertical delta counts as zooming
    // out.
    const double factor = i_Event->angleDelta().y() > 0 ? 1.25 : 0.8;
    SetZoom(m_fZoom * factor);
    i_Event->accept();
}
