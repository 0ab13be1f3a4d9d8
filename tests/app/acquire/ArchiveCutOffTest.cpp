#include "app/acquire/ArchiveCutOff.h"

#include <gtest/gtest.h>

TEST(ArchiveCutOff, HoursBeforeNow)
{
    const QDateTime now(QDate(2026, 3, 30), QTime(10, 0, 0), Qt::UTC);
    EXPECT_EQ(ArchiveCutOff::OlderThan(now, 30), now.addSecs(-30LL * 24 * 3600));
    EXPECT_EQ(ArchiveCutOff::OlderThan(now, 0), now);
    // A negative depth would put the cut-off in the future and prune every archived file.
    EXPECT_EQ(ArchiveCutOff::OlderThan(now, -5), now);
    EXPECT_EQ(ArchiveCutOff::ArchiveRoot(QStringLiteral("/w/Folianta")),
              QStringLiteral("/w/Folianta/Archivage"));
}
