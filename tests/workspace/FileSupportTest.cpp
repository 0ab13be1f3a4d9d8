// Supported file types of a family of trays.

#include "workspace/FileSupport.h"

#include <gtest/gtest.h>

namespace {

// Two pictures, at indexes 0 and 1.
class TTwoPictures : public IFileTypePictureSource
{
public:
    // Returns a 4x4 picture only for indexes 0 and 1, red for 0 and blue for 1. Any other index
    // returns a null QImage, so a row whose picture index is outside that range has no picture.
    QImage GetFileExtensionPicture(int i_Index) const override
    {
        if (i_Index < 0 || i_Index > 1)
            return QImage();
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(i_Index == 0 ? Qt::red : Qt::blue);
        return image;
    }
};

// Adds a row whose handlers are all null except the optional read-only test, so a test only needs
// to give an extension and a picture index. The hint is "hint " plus the extension as passed, so
// ".tif" gives "hint .tif".
TSupportedFile *AddRow(TListSupportedFile &i_List, const QString &i_Ext, int i_Picture,
                       TFuncGetReadOnlyState i_ReadOnly = nullptr)
{
    return i_List.Add(i_Ext, "hint " + i_Ext, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      std::move(i_ReadOnly), i_Picture);
}

} // namespace

TEST(FileSupport, RowsAreFoundByLowerCasedExtension)
{
    const TTwoPictures skin;
    TListSupportedFile list(&skin);
    // ".PDF" is stored lower-cased as ".pdf", so the next row, added with ".pdf", repeats an
    // extension already in the list.
    TSupportedFile *pdf = AddRow(list, ".PDF", 0);
    TSupportedFile *again = AddRow(list, ".pdf", 1);
    AddRow(list, ".tif", 5);
    EXPECT_EQ(pdf->Extension(), ".pdf");
    // The query is lower-cased as well, so ".Pdf" matches. Of the two ".pdf" rows, the one added
    // first is returned.
    EXPECT_EQ(list.FoundByExtension(".Pdf"), pdf) << "the first of two rows wins";
    EXPECT_NE(again, pdf);
    // The leading dot is part of the key, so "pdf" finds nothing. An empty query also returns
    // null.
    EXPECT_EQ(list.FoundByExtension("pdf"), nullptr);
    EXPECT_EQ(list.FoundByExtension(QString()), nullptr);
    // With three rows, -1 and 3 are outside the range and return null, while 2 returns the last
    // row.
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(2)->Extension(), ".tif");

    EXPECT_FALSE(pdf->Picture().isNull());
    EXPECT_EQ(pdf->Picture().pixelColor(0, 0), QColor(Qt::red));
    // Picture index 5 is past the two pictures the skin holds, so the row has a null picture
    // rather than failing.
    EXPECT_TRUE(list.GetItem(2)->Picture().isNull()) << "index outside the skin: no picture";
    EXPECT_EQ(list.GetItem(2)->Hint(), "hint .tif");

    // ExtensionList appends without clearing. Starting from {"x"}, the two calls each add the
    // three extensions in row order, duplicate ".pdf" included. The call with a null list leaves
    // the list unchanged.
    QStringList extensions{"x"};
    list.ExtensionList(&extensions);
    list.ExtensionList(&extensions);
    list.ExtensionList(nullptr);
    EXPECT_EQ(extensions, (QStringList{"x", ".pdf", ".pdf", ".tif", ".pdf", ".pdf", ".tif"}));
}

TEST(FileSupport, HandlersAreKeptAndReadOnlyTestIsAlwaysCallable)
{
    // With no picture source, every row's Picture() is null whatever its index.
    TListSupportedFile list; // no skin
    QString imported;
    // The import handler records its source path, sets 2 pages on the info when one is given, and
    // returns a path inside the target directory. Every other handler and the read-only test are
    // null.
    TSupportedFile *row = list.Add(
        ".docx", "Word",
        [&](const QString &src, const QString &dir, TConvertedFileInfo *info) {
            imported = src;
            if (info)
                info->SetPageCount(2);
            return dir + "/out.docx";
        },
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(row->Picture().isNull());
    ASSERT_TRUE(row->FuncConvertOnImport());
    EXPECT_FALSE(row->FuncConvertOnSend());
    TConvertedFileInfo info;
    EXPECT_EQ(info.PageCount(), 0);
    // A fresh TConvertedFileInfo starts with 0 pages and a threshold of -1.
    EXPECT_EQ(info.Threshold(), -1);
    EXPECT_EQ(row->FuncConvertOnImport()("/in.docx", "/tray", &info), "/tray/out.docx");
    EXPECT_EQ(info.PageCount(), 2);
    EXPECT_EQ(imported, "/in.docx");
    // No read-only test was given, yet the row hands back a callable one that answers false.
    EXPECT_FALSE(row->GetFuncGetReadOnlyState()("/any.docx"));

    // This test answers true only for paths ending in "signed.pdf", and the row returns it as
    // given.
    TSupportedFile *pdf =
        AddRow(list, ".pdf", 0, [](const QString &f) { return f.endsWith("signed.pdf"); });
    EXPECT_TRUE(pdf->GetFuncGetReadOnlyState()("/a/signed.pdf"));
    EXPECT_FALSE(pdf->GetFuncGetReadOnlyState()("/a/plain.pdf"));
}
