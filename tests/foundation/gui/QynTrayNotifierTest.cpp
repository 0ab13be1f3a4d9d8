#include "foundation/gui/QynTrayNotifier.h"
#include "foundation/gui/QynNoticeBanner.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TrayFixture : testing::Test
{
    TrayFixture()
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        icon.setIcon(QIcon(pixmap));
    }
    QSystemTrayIcon icon;
};

} // namespace

// Offscreen there is no tray: the notice appears inside the host window, nothing is lost.
TEST_F(TrayFixture, WithoutSystemTrayNoticesShowInTheWindow)
{
    QWidget host;
    host.resize(800, 600);
    TQynTrayNotifier notifier(&icon, true, &host);
    notifier.SetSystemTrayAvailable(false);
    notifier.Warning("Envoi", "3 documents refusés");
    notifier.Error("Envoi", "Serveur injoignable");
    ASSERT_NE(notifier.Banner(), nullptr);
    EXPECT_EQ(notifier.Banner()->NoticeTexts(),
              QStringList({"Envoi\n3 documents refusés", "Envoi\nServeur injoignable"}));
    EXPECT_FALSE(icon.isVisible());
    EXPECT_FALSE(notifier.IsHideTimerActive());
}

TEST_F(TrayFixture, WithoutIconOrHostNoticesAreIgnored)
{
    TQynTrayNotifier notifier(nullptr, false, nullptr);
    notifier.Information("t", "m");
    EXPECT_EQ(notifier.Banner(), nullptr);
    EXPECT_EQ(notifier.GetHideTimeout_ms(), 0);
}

TEST_F(TrayFixture, TrayBalloonShowsIconAndArmsHideTimer)
{
    TQynTrayNotifier notifier(&icon, true);
    notifier.SetSystemTrayAvailable(true);
    EXPECT_EQ(notifier.GetHideTimeout_ms(), 10010);
    notifier.Information("Envoi", "Terminé");
    EXPECT_TRUE(icon.isVisible());
    EXPECT_TRUE(notifier.IsHideTimerActive());
    notifier.HideTrayIconOnTimeout();
    EXPECT_FALSE(icon.isVisible());
    EXPECT_FALSE(notifier.IsHideTimerActive());
}

TEST_F(TrayFixture, DestroyingHidesTheIconOnlyWithForceHide)
{
    {
        TQynTrayNotifier notifier(&icon, true);
        icon.show();
    }
    EXPECT_FALSE(icon.isVisible());
    {
        TQynTrayNotifier notifier(&icon, false);
        icon.show();
    }
    EXPECT_TRUE(icon.isVisible());
    icon.hide();
}

TEST_F(TrayFixture, BannerKeepsOnlyTheLatestNotices)
{
    QWidget host;
    TQynNoticeBanner banner(&host);
    for (int i = 0; i < TQynNoticeBanner::MaxVisibleNotices + 2; ++i)
        banner.AddNotice(TeQynNotificationType::Information, QString::number(i), "m", 10000);
    EXPECT_EQ(banner.NoticeCount(), TQynNoticeBanner::MaxVisibleNotices);
    EXPECT_EQ(banner.NoticeTexts().last(),
              QString("%1\nm").arg(TQynNoticeBanner::MaxVisibleNotices + 1));
}

// Each balloon gets its full time: a newer one restarts the countdown instead of vanishing
// with the older one's icon.
TEST_F(TrayFixture, NewerBalloonRestartsTheHideCountdown)
{
    TQynTrayNotifier notifier(&icon, true);
    notifier.SetSystemTrayAvailable(true);
    notifier.Information("Envoi", "1");
    QThread::msleep(150);
    // The older countdown has at most the full time less 150 ms left; a restarted one has the
    // full time less what passed since the newer balloon (measured: a busy machine may pause
    // the test between the two calls).
    QElapsedTimer sinceNewer;
    sinceNewer.start();
    notifier.Information("Envoi", "2");
    const int remaining = notifier.HideTimerRemaining_ms();
    EXPECT_TRUE(notifier.IsHideTimerActive());
    EXPECT_GE(remaining, notifier.GetHideTimeout_ms() - sinceNewer.elapsed() - 2);
}
