#include "app/acquire/NewDocumentName.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// New document names: the highest number of at least four digits after "Document " plus one,
// whatever the listing order and the extension; other names do not count.
TEST(NewDocumentName, HighestNumberPlusOne)
{
    const struct
    {
        QStringList files;
        QString expected;
    } cases[] = {
        {{}, "Document 0001"},
        {{"Document 0012.tif", "Document 0007.tif"}, "Document 0013"},
        {{"Document 0007.tif", "Document 0012.tif", "Document 12.tif"}, "Document 0013"},
        // Too few digits, another case, nothing after the digits, another word.
        {{"Document 12.tif", "document 0005.tif", "Document 0005", "Facture 0009.tif"},
         "Document 0001"},
        {{"Document 0003.pdf", "Document 0002.tif"}, "Document 0004"},
        // A lone page-reference file holds its number.
        {{"Document 0021.docref", "Document 0004.tif"}, "Document 0022"},
        {{"Document 0008 copie.tif"}, "Document 0009"},
        {{"Document 9999.tif"}, "Document 10000"},
        {{"Document 12345.tif"}, "Document 12346"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        for (const QString &name : c.files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        }
        EXPECT_EQ(TNewDocumentName::GetNewDocumentName(dir.path()), c.expected)
            << c.files.join(", ").toStdString();
    }
}
