#pragma once

// Notices shown inside a window, for desktops without a system tray: small cards stacked in
// the bottom-right corner of the host window, each removed after its time-out or on a click.
// Every card is as tall as its text needs, however many are shown, and a word too long for a
// line (a file name) is shortened in its middle; the stack stays above a strip of the host that
// must stay reachable (a bottom bar with buttons).

#include "foundation/QynNotifier.h"

#include <QFrame>
#include <QPointer>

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
    // The stack stands above i_Widget (a child of the host), so that it never covers it.
    void KeepClearOf(QWidget *i_Widget);
    // Titles and texts of the visible notices, oldest first ("title\ntext").
    QStringList NoticeTexts() const;
    // The same as the cards show them: a word too long for a line shortened in its middle.
    QStringList NoticeTextsShown() const;
    // For each visible notice, whether its texts lie within the card, none cut.
    QList<bool> NoticeTextsFit() const;
    // Where the visible notices are, in the host's coordinates, oldest first.
    QList<QRect> NoticeGeometries() const;
    // The height a notice needs for its text at its width, oldest first.
    QList<int> NoticeHeightsNeeded() const;

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void Reposition();

    QVBoxLayout *m_Layout;
    QPointer<QWidget> m_KeepClear;
};
