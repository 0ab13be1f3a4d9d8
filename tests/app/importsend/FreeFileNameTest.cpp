#include "app/importsend/FreeFileName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Touch(const QString &i_StrPath, const QByteArray &i_Data = "x")
{
    QFile file(i_StrPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(i_Data);
}

QByteArray Read(const QString &i_StrPath)
{
    QFile file(i_StrPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The naming rule: a bracketed number grows, anything else gets "(1)".
TEST(FreeFileName, NextFreeNameRule)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"/t/Facture.pdf", "/t/Facture(1).pdf"},
        {"/t/Facture(2).pdf", "/t/Facture(3).pdf"},
        {"/t/Scan (9).tif", "/t/Scan (10).tif"},
        {"/t/Facture().pdf", "/t/Facture()(1).pdf"},
        {"/t/Facture(a).pdf", "/t/Facture(a)(1).pdf"},
        {"/t.d/Sans extension", "/t.d/Sans extension(1)"},
        {"/t/a.b.tif", "/t/a.b(1).tif"},
        {"/t/Big(99999999999999999999999).tif", "/t/Big(99999999999999999999999)(1).tif"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFreeFileName::NextFreeName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

// Scan.tif, Scan(1).tif and Scan(2).tif present: the next import is Scan(3).tif; a name
// whose .docref stem belongs to another document (Facture.tif) is taken for Facture.docx.
TEST(FreeFileName, TrayNamesSkipFilesAndDocRefStems)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"Scan.tif", "Scan(1).tif", "Scan(2).tif", "Facture.docref"})
        Touch(dir.filePath(QString::fromUtf8(name)));

    EXPECT_EQ(
        TFreeFileName::GetFreeFilename(dir.filePath("Scan.tif"), &TFreeFileName::IsTrayNameTaken),
        dir.filePath("Scan(3).tif"));
    EXPECT_EQ(TFreeFileName::GetFreeFilename(dir.filePath("Facture.docx"),
                                             &TFreeFileName::IsTrayNameTaken),
              dir.filePath("Facture(1).docx"));
    EXPECT_EQ(TFreeFileName::DocRefNameOf("/a.b/c"), QString("/a.b/c.docref"));
}

// A file that appears after the free-name check is never replaced.
TEST(FreeFileName, PlaceNeverReplacesALateComer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temp = dir.filePath(".part");
    Touch(temp, "new");
    const QString wanted = dir.filePath("Doc.tif");
    int checks = 0;
    // The check says free the first time; the file appears right after it.
    const auto racyCheck = [&](const QString &i_StrPath) {
        if (checks++ == 0) {
            Touch(wanted, "old");
            return false;
        }
        return QFile::exists(i_StrPath);
    };
    const QString placed = TFreeFileName::PlaceUnderFreeName(temp, wanted, racyCheck);
    EXPECT_EQ(placed, dir.filePath("Doc(1).tif"));
    EXPECT_EQ(Read(wanted), QByteArray("old"));
    EXPECT_EQ(Read(placed), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(temp));
}
