// Chosen pages of one PDF rendered again in black and white, in one Ghostscript run.

#include "scanning/ThresholdedPdfPages.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ThresholdedPdfPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Pdf = m_Dir.filePath(QStringLiteral("six.pdf"));
        ASSERT_TRUE(scanningtest::makePdf(m_Pdf, 6));
        // Real Ghostscript behind a script that counts its runs.
        m_Log = m_Dir.filePath(QStringLiteral("runs.log"));
        const QString script = m_Dir.filePath(QStringLiteral("counting-gs.sh"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec gs \"$@\"\n").arg(m_Log).toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        TQynGS::SetGSFilenameSetting(script);
    }
    void TearDown() override { TQynGS::SetGSFilenameSetting(QString()); }

    int Runs() const
    {
        QFile log(m_Log);
        return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
    }
    QStringList Files() const
    {
        return QDir(m_Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The page as the import renders it alone: one run of the PDF converter for that page.
    QImage RenderedAlone(int i_Page, int i_Threshold)
    {
        const QString out = m_Dir.filePath(QStringLiteral("alone.tif"));
        TQynVoodooPdfToTifConverter converter({}, {});
        EXPECT_EQ(converter.DoJob(m_Pdf, out, i_Page, -1, true, i_Threshold), 1);
        QList<imaging::TiffPage> pages;
        EXPECT_TRUE(imaging::TiffReader::readAll(out, pages, nullptr));
        QFile::remove(out);
        return pages.isEmpty() ? QImage() : pages[0].image;
    }

    QTemporaryDir m_Dir;
    QString m_Pdf;
    QString m_Log;
};

} // namespace

// Pages 5 and 2 (page 2 asked twice, once turned) come from one run, each handed over once per
// request, each equal to what the import writes for that page alone (turned when asked).
TEST_F(ThresholdedPdfPages, OneRunForEveryPage)
{
    QMap<int, QImage> got;
    QList<QPair<int, int>> progress;
    const QList<TPdfPageRequest> requests = {{4, 0}, {1, 0}, {1, 90}};
    ASSERT_TRUE(TThresholdedPdfPages::Render(
        m_Pdf, requests, 150,
        [&](int i_Request, const QImage &i_Page) {
            EXPECT_FALSE(got.contains(i_Request));
            got.insert(i_Request, i_Page);
        },
        [&](const TQynProcessMessage *i_Message) {
            if (auto *m = dynamic_cast<const TQynVoodooXConverterMessage *>(i_Message))
                progress.append({m->CurrentPage(), m->TotalPage()});
        },
        {}));
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    ASSERT_EQ(got.size(), 3);
    for (const QImage &page : got)
        EXPECT_TRUE(imaging::isMonochrome(page));

    const QImage page5 = RenderedAlone(4, 150);
    const QImage page2 = RenderedAlone(1, 150);
    EXPECT_EQ(imaging::threshold(got[0], 128), imaging::threshold(page5, 128));
    EXPECT_EQ(imaging::threshold(got[1], 128), imaging::threshold(page2, 128));
    EXPECT_NE(imaging::threshold(got[0], 128), imaging::threshold(got[1], 128));
    EXPECT_EQ(got[2].size(), page2.size().transposed());
    EXPECT_EQ(imaging::threshold(got[2], 128), imaging::threshold(imaging::rotate(page2, 90), 128));
    EXPECT_EQ(Files().size(), 3); // the PDF, the script and its log: no page file left
}

// A page the document does not have, a cancelled run, a bad index: false, nothing left behind.
TEST_F(ThresholdedPdfPages, FailuresLeaveNothing)
{
    int handed = 0;
    const auto count = [&](int, const QImage &) { ++handed; };
    EXPECT_FALSE(TThresholdedPdfPages::Render(m_Pdf, {{1, 0}, {9, 0}}, 150, count, {}, {}));
    EXPECT_FALSE(TThresholdedPdfPages::Render(m_Pdf, {{-1, 0}}, 150, count, {}, {}));
    EXPECT_FALSE(
        TThresholdedPdfPages::Render(m_Pdf, {{0, 0}, {1, 0}}, 150, count, {}, [] { return true; }));
    EXPECT_FALSE(TThresholdedPdfPages::Render(m_Dir.filePath(QStringLiteral("none.pdf")), {{0, 0}},
                                              150, count, {}, {}));
    EXPECT_TRUE(TThresholdedPdfPages::Render(m_Pdf, {}, 150, count, {}, {}));
    EXPECT_LE(handed, 1); // at most page 2 before the missing page was noticed
    EXPECT_EQ(Files().size(), 3);
}
