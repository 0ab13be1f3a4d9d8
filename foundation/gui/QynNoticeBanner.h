#pragma once

// Notices shown inside a window, for desktops without a system tray: small cards stacked in
// the bottom-right corner of the host window, each removed after its time-out or on a click.

#include "foundation/QynNotifier.h"

#include <QFrame>

class QVBoxLayout;

class TQynNoticeBanner : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxVisibleNotices = 4;

    explicit TQynNoticeBanner(QWidget *i_Host);

    void AddNotice(TeQynNotificationType i_eType, const QString &i_StrTitle,
                   const QString &i_StrMessage, int i_iTimeout_ms);
    int NoticeCount() const;
    // Titles and texts of the visible notices, oldest first ("title\ntext").
    QStringList NoticeTexts() const;

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void Reposition();

    QVBoxLayout *m_Layout;
};
