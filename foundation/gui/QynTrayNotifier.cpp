/*
 * Sends each notice either as a balloon on the tray icon or, when UsesSystemTray says no, to a
 * notice banner created on first use inside the fallback host. On the tray path Show makes the
 * icon visible, maps the notice type to a tray icon kind and, with force-hide, restarts the
 * single-shot timer, whose time-out slot hides the icon again. The keep-clear widget is stored so
 * that a banner created later still receives it.
 */
#include "foundation/gui/QynTrayNotifier.h"

#include "foundation/gui/QynNoticeBanner.h"

TQynTrayNotifier::TQynTrayNotifier(QSystemTrayIcon *i_zeTrayIcon,
                                   bool i_bForceHideTrayIconOnTimeout, QWidget *i_FallbackHost)
    : m_TrayIcon(i_zeTrayIcon)
    , m_bForceHideTrayIcon(i_bForceHideTrayIconOnTimeout && i_zeTrayIcon)
    , m_FallbackHost(i_FallbackHost)
{
    m_Timer.setSingleShot(true);
    m_Timer.setTimerType(Qt::PreciseTimer); // a coarse timer may hide the icon 500 ms early
    // 10010 ms with an icon and 0 without; Show passes the interval again on each start anyway.
    m_Timer.setInterval(GetHideTimeout_ms());
    connect(&m_Timer, &QTimer::timeout, this, &TQynTrayNotifier::HideTrayIconOnTimeout);
}

TQynTrayNotifier::~TQynTrayNotifier()
{
    // QPointer turns null when the icon was already destroyed, so this never touches a freed icon.
    if (m_TrayIcon && m_bForceHideTrayIcon)
        m_TrayIcon->hide();
    m_Timer.stop();
}

int TQynTrayNotifier::GetHideTimeout_ms() const
{
    // 10000 + 10 = 10010 ms, so the icon disappears just after the balloon's own time-out and
    // never cuts it short.
    return m_TrayIcon ? BalloonTimeout_ms + 10 : 0;
}

bool TQynTrayNotifier::UsesSystemTray() const
{
    if (!m_TrayIcon)
        return false;
    // -1 means no override was set; 0 or 1 from SetSystemTrayAvailable beats detection, but only
    // once an icon exists.
    if (m_iTrayOverride >= 0)
        return m_iTrayOverride == 1;
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

void TQynTrayNotifier::Show(TeQynNotificationType i_eNotificationType, const QString &i_StrTitle,
                            const QString &i_StrMessage)
{
    if (!UsesSystemTray()) {
        if (!m_FallbackHost)
            return;
        // The banner is a child of the host; if it is destroyed, the QPointer turns null and the
        // next notice creates a new one.
        if (!m_Banner) {
            m_Banner = new TQynNoticeBanner(m_FallbackHost);
            // Passes the stored widget, since SetFallbackKeepClearOf may have run before any
            // banner existed.
            m_Banner->KeepClearOf(m_KeepClear);
        }
        m_Banner->AddNotice(i_eNotificationType, i_StrTitle, i_StrMessage, BalloonTimeout_ms);
        return;
    }
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    switch (i_eNotificationType) {
    case TeQynNotificationType::Information:
        icon = QSystemTrayIcon::Information;
        break;
    case TeQynNotificationType::Warning:
        icon = QSystemTrayIcon::Warning;
        break;
    case TeQynNotificationType::Error:
        icon = QSystemTrayIcon::Critical;
        break;
    case TeQynNotificationType::None:
        break;
    }
    // The icon may have been hidden by an earlier time-out, so it is shown again before the
    // balloon.
    m_TrayIcon->show();
    m_TrayIcon->showMessage(i_StrTitle, i_StrMessage, icon, BalloonTimeout_ms);
    if (m_bForceHideTrayIcon) {
        // Every balloon gets its full time: a newer one restarts the countdown, so the icon
        // (and the balloon with it) never vanishes under a notice just shown.
        m_Timer.start(GetHideTimeout_ms());
    }
}

void TQynTrayNotifier::SetFallbackKeepClearOf(QWidget *i_Widget)
{
    m_KeepClear = i_Widget;
    if (m_Banner)
        m_Banner->KeepClearOf(i_Widget);
}

void TQynTrayNotifier::HideTrayIconOnTimeout()
{
    if (!m_TrayIcon)
        return;
    // Stops the timer too when the slot is called directly while a countdown still runs.
    m_Timer.stop();
    m_TrayIcon->hide();
}
