#pragma once

// The notifier of the main window: a balloon on its system-tray icon, the icon being hidden
// again a little after the balloon's time-out. Where the desktop has no system tray (many Linux
// desktops, Xvfb), the same title and text appear inside the host window instead.

#include "foundation/QynNotifier.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

class TQynNoticeBanner;

class TQynTrayNotifier : public QObject, public TQynNotifier
{
    Q_OBJECT
public:
    // Balloon time-out given to the tray icon, in milliseconds.
    static constexpr int BalloonTimeout_ms = 10000;

    // i_zeTrayIcon is not owned. With force-hide, the icon is hidden after each balloon's
    // time-out and when the notifier is destroyed. i_FallbackHost shows the notices when there
    // is no system tray (or no icon); without it such notices are dropped.
    TQynTrayNotifier(QSystemTrayIcon *i_zeTrayIcon, bool i_bForceHideTrayIconOnTimeout,
                     QWidget *i_FallbackHost = nullptr);
    ~TQynTrayNotifier() override;

    void Show(TeQynNotificationType i_eNotificationType, const QString &i_StrTitle,
              const QString &i_StrMessage) override;

    // The balloon time-out plus 10 ms; 0 without a tray icon.
    int GetHideTimeout_ms() const;
    bool IsHideTimerActive() const { return m_Timer.isActive(); }
    int HideTimerRemaining_ms() const { return m_Timer.remainingTime(); }
    // Whether notices go to the system tray (false: in-window fallback).
    bool UsesSystemTray() const;
    // Overrides the tray detection (tests, and desktops that report a tray they lack).
    void SetSystemTrayAvailable(bool i_bAvailable) { m_iTrayOverride = i_bAvailable ? 1 : 0; }
    TQynNoticeBanner *Banner() const { return m_Banner; }
    // In-window notices stay above i_Widget (a child of the fallback host).
    void SetFallbackKeepClearOf(QWidget *i_Widget);

public slots:
    void HideTrayIconOnTimeout();

private:
    QPointer<QSystemTrayIcon> m_TrayIcon;
    bool m_bForceHideTrayIcon;
    QTimer m_Timer;
    QPointer<QWidget> m_FallbackHost;
    QPointer<TQynNoticeBanner> m_Banner;
    QPointer<QWidget> m_KeepClear;
    int m_iTrayOverride = -1;
};
