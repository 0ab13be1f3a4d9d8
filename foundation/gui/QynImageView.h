#pragma once

// A page view: shows an image fitted to the view (shrunk or stretched, ratio kept), or, once
// fitting is off, at a zoom that the mouse wheel changes and that the mouse drags around.

#include <QImage>
#include <QWidget>

class TQynImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TQynImageView(QWidget *i_Parent = nullptr);

    const QImage &Image() const { return m_Image; }
    void SetImage(const QImage &i_Image);

    bool AutoFit() const { return m_bAutoFit; }
    void SetAutoFit(bool i_bOn);
    // Zoom in percent, used when fitting is off.
    double Zoom() const { return m_fZoom; }
    void SetZoom(double i_fZoom);
    // The zoom actually shown (the fitting one when fitting is on).
    double EffectiveZoom() const;
    QColor Background() const { return m_Background; }
    void SetBackground(const QColor &i_Color);

signals:
    void MousePressed(Qt::MouseButton i_Button);

protected:
    void paintEvent(QPaintEvent *i_Event) override;
    void mousePressEvent(QMouseEvent *i_Event) override;
    void mouseMoveEvent(QMouseEvent *i_Event) override;
    void wheelEvent(QWheelEvent *i_Event) override;

private:
    QRectF ImageRect() const;

    QImage m_Image;
    bool m_bAutoFit = true;
    double m_fZoom = 100.0;
    QPointF m_Offset;
    QPointF m_DragStart;
    QColor m_Background = Qt::white;
};
