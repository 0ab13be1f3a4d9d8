#include "app/acquire/TrayFileCounter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// Only files of the tray's types count: not the .docref companions, not sub-folders (such as
// "metadatas") nor what they hold, whatever the case of the extension.
TEST(TrayFileCounter, CountsOnlyDocumentsOfTheTray)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path();
    Touch(d + "/Document 0001.tif");
    Touch(d + "/Document 0001.docref");
    Touch(d + "/Facture.PDF");
    Touch(d + "/notes.txt");
    Touch(d + "/noext");
    ASSERT_TRUE(QDir(d).mkpath("metadatas"));
    Touch(d + "/metadatas/Document 0001.tif.mdt");
    ASSERT_TRUE(QDir(d).mkpath("sub.tif"));
    Touch(d + "/sub.tif/inner.tif");

    EXPECT_EQ(TrayFileCounter::Count(d, {".tif", ".tiff", ".pdf"}), 2);
    EXPECT_EQ(TrayFileCounter::Count(d, {"TIF", "txt"}), 2);
    EXPECT_EQ(TrayFileCounter::Count(d, {}), 0);
    EXPECT_EQ(TrayFileCounter::Count(d + "/missing", {".tif"}), 0);
    EXPECT_EQ(TrayFileCounter::Count(QString(), {".tif"}), 0);
}
