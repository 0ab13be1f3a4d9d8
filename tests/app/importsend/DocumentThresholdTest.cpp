// Re-thresholding pages of a tray document from their stored sources: one Ghostscript run per
// PDF source, pages without source left alone, thresholds recorded, counts unchanged.

#include "TrayTestSupport.h"

#include "app/acquire/DocumentThreshold.h"
#include "scanning/ImageProcessing.h"
#include "scanning/QynGS.h"
#include "workspace/DocumentRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;

namespace {

double DarkRatio(const QImage &i_Page)
{
    qint64 dark = 0;
    for (int y = 0; y < i_Page.height(); ++y) {
        const uchar *line = i_Page.constScanLine(y);
        for (int x = 0; x < i_Page.width(); ++x)
            dark += line[x] < 128;
    }
    return double(dark) / (double(i_Page.width()) * i_Page.height());
}

class DocumentThresholdTest : public ::testing::Test
{
protected:
    DocumentThresholdTest()
    {
        // The real Ghostscript behind a script that counts its runs.
        m_Log = m_Company.Root() + "/gs-runs.log";
        const QString script = m_Company.Root() + "/counting-gs.sh";
        WriteBytes(
            script,
            QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec gs \"$@\"\n").arg(m_Log).toUtf8());
        QFile(script).setPermissions(QFile(script).permissions() | QFileDevice::ExeOwner);
        TQynGS::SetGSFilenameSetting(script);
    }
    ~DocumentThresholdTest() override
    {
        TQynGS::SetGSFilenameSetting(QString());
        m_Company.ExpectCountsMatchRecount();
    }

    // A PDF whose pages hold a mid-grey block (level about 178) beside a black one: white at
    // the import threshold 170, black at 200.
    QString GreyPdf(const QString &i_StrName, int i_iPages)
    {
        const QString path = m_Company.Root() + "/drop/" + i_StrName;
        QDir().mkpath(QFileInfo(path).path());
        const QString program =
            QStringLiteral("1 1 %1 { pop 0.7 setgray 100 300 300 300 rectfill 0 setgray "
                           "100 100 100 100 rectfill showpage } for")
                .arg(i_iPages);
        EXPECT_EQ(
            QProcess::execute("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                     "-sPAPERSIZE=a4", "-sOutputFile=" + path, "-c", program}),
            0);
        return path;
    }
    QString Import(const QString &i_StrDropped) { return m_Import.Drop(i_StrDropped, "ACH"); }
    int Runs() const { return ReadBytes(m_Log).count('\n'); }

    TCompanyWorkspace m_Company;
    TTrayImport m_Import{m_Company};
    QString m_Log;
};

} // namespace

// A whole document at a new threshold: its PDF pages in one Ghostscript run, the page without
// source (a scanned page) left as it was, turned pages turned again, thresholds recorded.
TEST_F(DocumentThresholdTest, WholeDocumentSkipsPagesWithoutSource)
{
    const QString file = Import(GreyPdf("Releve.pdf", 3));
    {
        // Page 2 becomes a scanned page (no source); page 3 is turned a quarter.
        const auto doc = TDocumentRef::Load(file, m_Company.DSM(), false);
        doc->DeletePage(1);
        doc->AddPageFrom(nullptr, 1);
        doc->GetPageRefList().MyGetItem(2)->SetRotation_deg(90);
        ASSERT_TRUE(doc->Save(file));
    }
    const QList<QImage> before = GreyPages(file);
    const int runsBefore = Runs();
    QList<QPair<int, int>> progress;
    TDocumentThreshold threshold(m_Company.DSM(),
                                 [&](const TQynProcessMessage *i_Message) {
                                     if (auto *m =
                                             dynamic_cast<const TMessageProcessing *>(i_Message))
                                         progress.append({m->PageNumber(), m->PageCount()});
                                 },
                                 {});
    EXPECT_EQ(threshold.PagesWithSource(file), (QList<int>{0, 2}));
    EXPECT_EQ(threshold.Apply(file, {0, 1, 2}, 200).Replaced, (QList<int>{0, 2}));
    EXPECT_EQ(Runs() - runsBefore, 1);
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));

    const QList<QImage> after = GreyPages(file);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_GT(DarkRatio(after[0]), DarkRatio(before[0]) + 0.05); // the grey block turned black
    EXPECT_EQ(after[2].size(), before[0].size().transposed());
    EXPECT_NEAR(DarkRatio(after[2]), DarkRatio(after[0]), 0.01);
    const auto doc = TDocumentRef::Load(file, nullptr, false);
    const int thresholds[] = {200, -1, 200};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc->GetPageRefList().MyGetItem(i)->GetThreshold(), thresholds[i]) << i;
    EXPECT_EQ(doc->GetPageRefList().MyGetItem(2)->GetRotation_deg(), 90);

    // Back to the import threshold: the page is what the import wrote.
    EXPECT_EQ(threshold.Apply(file, {0}, 170).Replaced, QList<int>{0});
    EXPECT_EQ(GreyPages(file)[0], before[0]);
}

// One page of a TIFF source; a cancelled run and a document without any source change nothing.
TEST_F(DocumentThresholdTest, TiffSourceCancelAndNothingToDo)
{
    const QString tiffDrop = m_Company.Root() + "/drop/Scan.tif";
    QDir().mkpath(QFileInfo(tiffDrop).path());
    WriteTiff(tiffDrop, 2);
    const QString tiff = Import(tiffDrop);
    const QByteArray tiffBytes = ReadBytes(tiff);
    TDocumentThreshold threshold(m_Company.DSM(), {}, {});
    EXPECT_EQ(threshold.Apply(tiff, {1}, 100).Replaced, QList<int>{1});
    EXPECT_EQ(
        TDocumentRef::Load(tiff, nullptr, false)->GetPageRefList().MyGetItem(1)->GetThreshold(),
        100);
    EXPECT_EQ(GreyPages(tiff).size(), 2);

    const QString pdf = Import(GreyPdf("Facture.pdf", 2));
    const QByteArray pdfBytes = ReadBytes(pdf);
    const QByteArray pdfRefs = ReadBytes(QFileInfo(pdf).path() + "/Facture.docref");
    TDocumentThreshold cancelled(m_Company.DSM(), {}, [] { return true; });
    const TThresholdOutcome stopped = cancelled.Apply(pdf, {0, 1}, 200);
    EXPECT_TRUE(stopped.Replaced.isEmpty());
    EXPECT_TRUE(stopped.bCancelled);
    EXPECT_EQ(ReadBytes(pdf), pdfBytes);
    EXPECT_EQ(ReadBytes(QFileInfo(pdf).path() + "/Facture.docref"), pdfRefs);

    {
        const auto doc = TDocumentRef::Load(pdf, m_Company.DSM(), false);
        doc->DeleteAllPages();
        doc->AddPageFrom(nullptr, -1);
        doc->AddPageFrom(nullptr, -1);
        ASSERT_TRUE(doc->Save(pdf));
    }
    const TThresholdOutcome none = threshold.Apply(pdf, {0, 1}, 200);
    EXPECT_TRUE(none.Replaced.isEmpty());
    EXPECT_FALSE(none.bCancelled);
    EXPECT_EQ(none.Failure.Kind, TeFailureKind::MissingFile);
    EXPECT_EQ(ReadBytes(pdf), pdfBytes);
    QStringList left = QDir(QFileInfo(pdf).path())
                           .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Facture.docref", "Facture.tif", "Scan.docref", "Scan.tif",
                                 "metadatas"}));
}
