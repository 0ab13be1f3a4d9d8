// Writing a rendering from kept and new pages: kept pages keep their stored bytes, new ones take
// their parameters, the rendering may be rewritten from itself, and a page that cannot be
// written leaves the old file as it was.

#include "app/acquire/RenderingWriter.h"
#include "platform/imaging/TiffReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

imaging::TiffPageParams G4()
{
    imaging::TiffPageParams g4;
    g4.compression = imaging::TiffCompression::G4;
    g4.bitsPerSample = 1;
    return g4;
}

// A 1-bit page i_W pixels wide with a black corner.
QImage Page(int i_W)
{
    QImage page(i_W, 64, QImage::Format_Mono);
    page.fill(1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            page.setPixel(x, y, 0);
    return page;
}

QList<imaging::TiffPage> ReadAll(const QString &i_File)
{
    QList<imaging::TiffPage> pages;
    auto reader = imaging::TiffReader::open(i_File, nullptr);
    for (int i = 0; reader && i < reader->pageCount(); ++i) {
        imaging::TiffPage page;
        if (reader->readPage(i, page, nullptr, true))
            pages.append(page);
    }
    return pages;
}

QByteArray Bytes(const QString &i_File)
{
    QFile f(i_File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RenderingWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_File = m_Dir.filePath("Document.tif");
        ASSERT_TRUE(WriteRendering(
            m_File, {TRenderingPage::New(Page(100), G4()), TRenderingPage::New(Page(120), G4())}));
    }
    QTemporaryDir m_Dir;
    QString m_File;
};

} // namespace

// Rewritten from itself: page 2 kept first with its stored G4 bytes, a new grey page, page 1
// kept; one progress step per page.
TEST_F(RenderingWriterTest, KeptPagesKeepTheirBytesNewOnesTheirParameters)
{
    const QList<imaging::TiffPage> before = ReadAll(m_File);
    ASSERT_EQ(before.size(), 2);
    imaging::TiffPageParams grey;
    grey.compression = imaging::TiffCompression::Lzw;
    grey.bitsPerSample = 8;
    int steps = 0;
    const TOutcome written = WriteRendering(
        m_File,
        {TRenderingPage::Kept(m_File, 1),
         TRenderingPage::New(Page(80).convertToFormat(QImage::Format_Grayscale8), grey),
         TRenderingPage::Kept(m_File, 0)},
        [&steps] { ++steps; });
    ASSERT_TRUE(written) << written.TraceText().toStdString();
    const QList<imaging::TiffPage> after = ReadAll(m_File);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0].g4Data, before[1].g4Data);
    EXPECT_FALSE(after[0].g4Data.isEmpty());
    EXPECT_EQ(after[1].image.width(), 80);
    EXPECT_EQ(after[1].image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(after[2].g4Data, before[0].g4Data);
    EXPECT_EQ(steps, 3);
}

// A kept page that does not exist fails the write: the old rendering stays byte for byte and
// no temporary file is left beside it; the error names the cause.
TEST_F(RenderingWriterTest, APageThatCannotBeWrittenLeavesTheOldFile)
{
    const QByteArray before = Bytes(m_File);
    int steps = 0;
    const TOutcome written =
        WriteRendering(m_File, {TRenderingPage::Kept(m_File, 0), TRenderingPage::Kept(m_File, 5)},
                       [&steps] { ++steps; });
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.Failed()->Detail.isEmpty());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Bytes(m_File), before);
    EXPECT_EQ(QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Document.tif"});
}
