#pragma once

// A picture control with the placement switches of the skin's image templates: centred,
// proportional (keep the aspect ratio), stretched (fill or grow), auto-size.

#include <QPixmap>
#include <QWidget>

class TQynImage : public QWidget
{
    Q_OBJECT
public:
    explicit TQynImage(QWidget *i_Parent = nullptr);

    QPixmap Picture() const { return m_Picture; }
    void SetPicture(const QPixmap &i_Picture);

    bool Center() const { return m_bCenter; }
    void SetCenter(bool i_bOn);
    bool Proportional() const { return m_bProportional; }
    void SetProportional(bool i_bOn);
    bool Stretch() const { return m_bStretch; }
    void SetStretch(bool i_bOn);
    bool AutoSize() const { return m_bAutoSize; }
    void SetAutoSize(bool i_bOn);

    // Where the picture lands inside the control's rectangle.
    QRect PictureRect() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *i_Event) override;
    void mouseReleaseEvent(QMouseEvent *i_Event) override;

private:
    QPixmap m_Picture;
    bool m_bCenter = false;
    bool m_bProportional = false;
    bool m_bStretch = false;
    bool m_bAutoSize = false;
};
