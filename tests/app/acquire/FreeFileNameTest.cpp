#include "app/acquire/FreeFileName.h"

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

// Names of dropped files with stems of 240 bytes up to the 255 a name allows (one- to four-byte
// characters): cut on whole
// characters, extension kept, and with a free-name suffix the metadata and .docref names still
// fit in 255 bytes; a name that fits already is kept.
TEST(FreeFileName, FitTrayNameLeavesRoomForEveryDerivedName)
{
    const QString letters[] = {"x", QString::fromUtf8("é"), QString::fromUtf8("€"),
                               QString::fromUtf8("😀")};
    for (const QString &letter : letters)
        for (const QString extension : {".tif", ".docx", ".pdf", ".x"})
            for (int bytes = 240; bytes <= 255 - extension.size(); ++bytes) {
                QString stem;
                while (stem.toUtf8().size() + letter.toUtf8().size() <= bytes)
                    stem += letter;
                const QString name = TFreeFileName::FitTrayName(stem + extension);
                SCOPED_TRACE((stem + extension).toStdString());
                EXPECT_TRUE(name.endsWith(extension));
                EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name); // whole characters
                EXPECT_TRUE(stem.startsWith(name.chopped(extension.size())));
                const QString free = TFreeFileName::NextFreeName(name.chopped(extension.size()) +
                                                                 "(998)" + extension);
                EXPECT_LE((free + ".mdt").toUtf8().size(), 255);
                EXPECT_LE(TFreeFileName::DocRefNameOf(free).toUtf8().size(), 255);
            }
    EXPECT_EQ(TFreeFileName::FitTrayName("Facture mars.pdf"), QString("Facture mars.pdf"));
    const QString fits = QString(242, QChar('a')) + ".tif";
    EXPECT_EQ(TFreeFileName::FitTrayName(fits), fits);
}
