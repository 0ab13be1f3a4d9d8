// The page renderer over a real source repository, with the real Ghostscript.

#include "scanning/ImagingFactory.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/ImageProcessing.h"
#include "scanning/QynGS.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/PageRef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture: each test gets a fresh temporary folder holding the repository folder and a tray
// folder, and store() turns a file there into a page reference.
class Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resets the Ghostscript file-name setting before each test, so no earlier test's value
        // carries over.
        TQynGS::SetGSFilenameSetting(QString());
        m_Repository = m_Dir.filePath(QStringLiteral("repo"));
        m_DSM = TDocumentSourceManager::Create(m_Repository);
        ASSERT_TRUE(m_DSM);
        // store() names its rendering files inside tray, so the folder is made before any test
        // stores a file.
        QDir().mkpath(m_Dir.filePath(QStringLiteral("tray")));
    }
    // Stores a file in the repository; the reference of its page i_Index.
    IPageRefPtr store(const QString &i_File, int i_Pages, int i_Index)
    {
        // The counter gives each stored file its own tray name (doc1.tif, doc2.tif, …), so two
        // stores in one test never share a rendering file.
        const IDocumentRefPtr doc = m_DSM->AddAFile(
            i_File, i_Pages, 170, m_Dir.filePath(QStringLiteral("tray/doc%1.tif").arg(++m_Count)));
        EXPECT_TRUE(doc);
        // A failed store is recorded by the EXPECT and the test goes on with a null reference
        // instead of crashing.
        return doc ? doc->GetPageRefList().MyGetItem(i_Index) : nullptr;
    }
    QStringList repositoryFiles() const
    {
        // Hidden files are listed too, so a leftover temporary from rendering shows up as a change
        // in the list.
        return QDir(m_Repository).entryList(QDir::Files | QDir::Hidden);
    }
    QTemporaryDir m_Dir;
    QString m_Repository;
    IDSMPtr m_DSM;
    int m_Count = 0;
};

} // namespace

TEST_F(Factory, TiffPagesAndMissingPieces)
{
    const QString tif = m_Dir.filePath(QStringLiteral("two.TIF"));
    const QImage first = scanningtest::makePage(300, 400, 300, QImage::Format_Grayscale8);
    const QImage second = scanningtest::makePage(320, 420, 300, QImage::Format_Grayscale8);
    imaging::TiffPageParams params;
    ASSERT_TRUE(imaging::TiffWriter::writeAll(tif, {first, second}, params, nullptr));
    TImagingFactory factory({}, {});
    const IPageRefPtr page2 = store(tif, 2, 1);
    // Index 1 is the second page, so the result has the second image's 320 x 420 size.
    EXPECT_EQ(factory.CreateIEBitmap(m_DSM, page2).size(), QSize(320, 420));
    // Page index 2 of a 2-page TIFF, a scanned page, missing repository or reference: nothing.
    const auto beyond = std::make_shared<TPageRef>(page2->GetSourceGUID(), 2, 0, -1);
    EXPECT_TRUE(factory.CreateIEBitmap(m_DSM, beyond).isNull());
    EXPECT_TRUE(factory.CreateIEBitmap(m_DSM, std::make_shared<TPageRef>()).isNull());
    EXPECT_TRUE(factory.CreateIEBitmap(nullptr, page2).isNull());
    EXPECT_TRUE(factory.CreateIEBitmap(m_DSM, nullptr).isNull());
}

TEST_F(Factory, UnexpectedExtensionThrows)
{
    const QString jpg = m_Dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(scanningtest::makePage(50, 50, 72, QImage::Format_RGB32).save(jpg));
    TImagingFactory factory({}, {});
    const IPageRefPtr page = store(jpg, 1, 0);
    try {
        factory.CreateIEBitmap(m_DSM, page);
        // Reached only when CreateIEBitmap returns normally instead of throwing.
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unexpected file extension (.jpg).");
    }
}

// Page 3 of a 5-page PDF: 8-bit grey at 300 dpi, nothing left in the repository folder.
TEST_F(Factory, PdfPageThroughGhostscript)
{
    const QString pdf = m_Dir.filePath(QStringLiteral("five.pdf"));
    ASSERT_TRUE(scanningtest::makePdf(pdf, 5));
    TImagingFactory factory({}, {});
    const IPageRefPtr page = store(pdf, 5, 3);
    const QStringList before = repositoryFiles();
    const QImage image = factory.CreateIEBitmap(m_DSM, page);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    // Dots per metre times 0.0254 gives dots per inch, checked against 300 within half a dot.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300, 0.5);
    // A width of 2480 pixels is about 8.27 inches at 300 dpi; the margin of 3 allows for rounding.
    EXPECT_NEAR(image.width(), 2480, 3);
    // The same file list before and after shows that rendering left no file behind in the
    // repository.
    EXPECT_EQ(repositoryFiles(), before);
    // A PDF Ghostscript cannot read: nothing, and no temporary file either.
    const QString junk = m_Dir.filePath(QStringLiteral("junk.pdf"));
    QFile file(junk);
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4 junk");
    file.close();
    const IPageRefPtr bad = store(junk, 1, 0);
    const QStringList withJunk = repositoryFiles();
    EXPECT_TRUE(factory.CreateIEBitmap(m_DSM, bad).isNull());
    EXPECT_EQ(repositoryFiles(), withJunk);
}

TEST(ImageProcessingTest, StripThresholdsFromTheOriginals)
{
    TImageProcessing strip;
    QList<int> seen;
    // Each progress message is packed as page * 100 + count, so page 1 of 2 becomes 102.
    const auto callback = [&seen](const TQynProcessMessage *i_Message) {
        if (auto *m = dynamic_cast<const TMessageProcessing *>(i_Message)) {
            seen.append(m->PageNumber() * 100 + m->PageCount());
        }
    };
    // With no images stored, the threshold pass must not call the callback at all.
    strip.ApplyThresholdOnImages(170, 0, -1, callback); // empty strip: nothing, no call
    EXPECT_TRUE(seen.isEmpty());
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(150);
    strip.AddAImage(3, grey, 90);
    strip.AddAImage(5, QImage(), 0); // ignored
    strip.AddAImage(7, grey, 0);
    EXPECT_EQ(strip.GetImageCount(), 2);
    // The 90 degree rotation given on adding turns the 4 x 2 image into 2 x 4.
    EXPECT_EQ(strip.GetImage(3).size(), QSize(2, 4)); // rotated
    strip.ApplyThresholdOnImages(170, 0, -1, callback);
    // The null image was not kept, so the count is 2 and the messages are 1 of 2 and 2 of 2.
    EXPECT_EQ(seen, (QList<int>{102, 202}));
    // The grey level 150 is below 170, so the pixel turns black.
    EXPECT_EQ(qGray(strip.GetImage(7).pixel(0, 0)), 0);
    strip.ApplyThresholdOnImages(100, 0, -1, {}); // from the original again, not from black
    // 150 >= 100 gives white, which can only come from the original grey, since rethresholding the
    // black result would stay black.
    EXPECT_EQ(qGray(strip.GetImage(7).pixel(0, 0)), 255);
    EXPECT_TRUE(strip.GetImage(5).isNull());
    strip.ClearImages();
    EXPECT_EQ(strip.GetImageCount(), 0);
    // 170 maps to position 85 and position 100 maps to 155; in both cases the two values add to
    // 255.
    EXPECT_EQ(TImageProcessing::PositionFromThreshold(170), 85);
    EXPECT_EQ(TImageProcessing::ThresholdFromPosition(100), 155);
}
