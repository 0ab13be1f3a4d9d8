// Conversion for sending: TIFF rendering -> PDF -> PDF/A, with the real Ghostscript and qpdf.

#include "scanning/SendConverter.h"
#include "PdfAChecker.h"
#include "ScanningTestSupport.h"
#include "foundation/QynFileTracer.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynGS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The mail field holds parentheses and the word print, as a PostScript string would if it were
// closed and reopened. The first test expects /Author to come back as exactly this text, so the
// converter must hand it to Ghostscript as plain data. The second field is what the tests expect
// as /Creator.
const TSendIdentity kIdentity{QStringLiteral("a) (x) print (b"), QStringLiteral("Folianta"),
                              QStringLiteral("1.0.0")};

// Writes i_Pages as one multi-page TIFF and returns i_Path, so a test can write its source and
// name it in one expression. A failed write is recorded as a test failure, but the path is still
// returned, so the conversion that follows fails as well.
QString writeTiff(const QString &i_Path, const QList<QImage> &i_Pages, imaging::TiffCompression i_C,
                  int i_Bits, int i_Samples, int i_Dpi)
{
    imaging::TiffPageParams params;
    params.compression = i_C;
    params.bitsPerSample = i_Bits;
    params.samplesPerPixel = i_Samples;
    params.dpi = i_Dpi;
    EXPECT_TRUE(imaging::TiffWriter::writeAll(i_Path, i_Pages, params, nullptr));
    return i_Path;
}

// The grey page from makePage, cut at level 128. Every caller writes it with 1 bit and 1 sample,
// as G4 needs.
QImage bwPage(int i_Width, int i_Height, int i_Dpi)
{
    return imaging::threshold(
        scanningtest::makePage(i_Width, i_Height, i_Dpi, QImage::Format_Grayscale8), 128);
}

// Each test gets its own temporary folder, with an empty out subfolder as the conversion target.
// m_Pdf receives the result name of each Convert call and is reused across calls.
class SendConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears any Ghostscript path left by another test, so conversions run the real
        // Ghostscript. Tests that switch to the fake script set it back to empty themselves.
        TQynGS::SetGSFilenameSetting(QString());
        m_Out = m_Dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_Out);
    }
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot still
    // fails the emptiness checks.
    QStringList outFiles() const { return QDir(m_Out).entryList(QDir::Files | QDir::Hidden); }
    // The converted file, or empty when the conversion failed, which must say why.
    static QString PdfOf(const TOutcome &i_Done, const QString &i_StrPdf)
    {
        if (i_Done)
            return i_StrPdf;
        // Every failure path must also clear the out-parameter. m_Pdf is reused across calls
        // within one test, so a name left over from an earlier success would otherwise slip past
        // these checks.
        EXPECT_FALSE(i_Done.TraceText().isEmpty());
        EXPECT_TRUE(i_StrPdf.isEmpty());
        return {};
    }
    QTemporaryDir m_Dir;
    QString m_Out;
    QString m_Pdf;
};

} // namespace

// Three A4 pages at 300 dpi: a valid-looking PDF/A with 1-bit G4 pages of 595 x 841 points.
TEST_F(SendConversion, BlackAndWhiteRenderingBecomesPdfA)
{
    // 2480 x 3508 pixels at 300 dpi is A4: 2480/300*72 = 595.2 and 3508/300*72 = 841.9 points. The
    // expected 595 x 841 shows that the fraction is dropped, not rounded.
    const QImage page = bwPage(2480, 3508, 300);
    const QString tif = writeTiff(m_Dir.filePath(QStringLiteral("Document 0001.tif")),
                                  {page, page, page}, imaging::TiffCompression::G4, 1, 1, 300);
    // The second and third arguments are the message and cancel callbacks, as the cancel test
    // shows. Left empty, the converter reports nothing and cannot be stopped.
    TSendConverter converter(kIdentity, {}, {});
    const QString result = PdfOf(converter.ConvertOnSend_BlackAndWhite(tif, m_Out, &m_Pdf), m_Pdf);
    // The result keeps the TIFF's base name, space included, with .pdf in the output folder.
    ASSERT_EQ(result, m_Out + QStringLiteral("/Document 0001.pdf"));
    // Only the final file remains, so the intermediate plain PDF must have been removed.
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("Document 0001.pdf")});
    EXPECT_EQ(scanningtest::pageSizes(result), QList<QSizeF>(3, QSizeF(595, 841)));
    const auto images = scanningtest::pageImages(result);
    ASSERT_EQ(images.size(), 3);
    for (const auto &image : images) {
        EXPECT_EQ(image.filter, QStringLiteral("/CCITTFaxDecode"));
        EXPECT_EQ(image.bitsPerComponent, 1);
    }
    // An empty report means the checker found nothing against PDF/A-1b.
    EXPECT_EQ(scanningtest::pdfA1bReport(result), "");
    EXPECT_EQ(scanningtest::info(result, QStringLiteral("/Author")), kIdentity.UserMail);
    EXPECT_EQ(scanningtest::info(result, QStringLiteral("/Creator")), QStringLiteral("Folianta"));
    // The pages stay G4-sized: the compact output profile and the PDF/A structure cost a few KB.
    EXPECT_LT(QFileInfo(result).size(), QFileInfo(tif).size() + 10 * 1024);
}

// A one-page invoice goes out small: a few KB of PDF/A beyond its G4 data.
TEST_F(SendConversion, OnePageInvoiceStaysSmall)
{
    const QString tif =
        writeTiff(m_Dir.filePath(QStringLiteral("Facture.tif")), {bwPage(2480, 3508, 300)},
                  imaging::TiffCompression::G4, 1, 1, 300);
    TSendConverter converter(kIdentity, {}, {});
    const QString result = PdfOf(converter.ConvertOnSend_BlackAndWhite(tif, m_Out, &m_Pdf), m_Pdf);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(scanningtest::pdfA1bReport(result), "");
    // On failure the TIFF's size is printed, to show how much of the 15 KB the page data alone
    // takes.
    EXPECT_LT(QFileInfo(result).size(), 15 * 1024) << QFileInfo(tif).size();
    // The profile shipped in the program folder is the one embedded: an ICC version 2 output
    // profile of a few KB.
    const QString icc = TSendConverter::OutputIntentProfile();
    // Called without a folder, the lookup uses the program folder. The profile test below relies
    // on the same file name.
    EXPECT_EQ(QFileInfo(icc).fileName(), QStringLiteral("output_cmyk.icc"));
    EXPECT_LT(QFileInfo(icc).size(), 10 * 1024);
}

// Ghostscript gives up PDF/A for non-ASCII document information: the author goes in ASCII.
TEST_F(SendConversion, NonAsciiAuthorStillGivesPdfA)
{
    const QString tif = writeTiff(m_Dir.filePath(QStringLiteral("accents.tif")),
                                  {bwPage(400, 600, 100)}, imaging::TiffCompression::G4, 1, 1, 100);
    // The author contains é and ü. The expected /Author shows each reduced to its base letter, e
    // and u.
    TSendConverter converter(
        {QStringLiteral("josé.müller@exemple.fr"), QStringLiteral("Folianta"), QStringLiteral("1")},
        {}, {});
    const QString result = PdfOf(converter.ConvertOnSend_BlackAndWhite(tif, m_Out, &m_Pdf), m_Pdf);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(scanningtest::pdfA1bReport(result), "");
    EXPECT_EQ(scanningtest::info(result, QStringLiteral("/Author")),
              QStringLiteral("jose.muller@exemple.fr"));
}

// With pdfa false the result is a plain PDF. The page size follows the TIFF's own 200 dpi:
// 1654/200*72 = 595.4 and 2339/200*72 = 842.0 give 595 x 842. A pdfaPart of 0 shows that no PDF/A
// part is claimed.
TEST_F(SendConversion, PlainPdfSizesPagesFromTheirOwnResolution)
{
    const QString tif =
        writeTiff(m_Dir.filePath(QStringLiteral("mixed.tif")), {bwPage(1654, 2339, 200)},
                  imaging::TiffCompression::G4, 1, 1, 200);
    TSendConverter converter(kIdentity, {}, {});
    THALIOParamsVals preset(true);
    const QString result = PdfOf(converter.ConvertToPDF(tif, m_Out, &preset, false, &m_Pdf), m_Pdf);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(scanningtest::pageSizes(result), QList<QSizeF>{QSizeF(595, 842)});
    EXPECT_EQ(scanningtest::pageImages(result)[0].filter, QStringLiteral("/CCITTFaxDecode"));
    EXPECT_EQ(imaging::PdfInspector::pdfaPart(result), 0);
}

TEST_F(SendConversion, ColourPagesBecomeValidPdfA)
{
    // A colour page and a thresholded page, both stored as 8-bit RGB JPEG. 620 x 877 at 75 dpi is
    // again A4, and both pages must reach the PDF/A.
    const QString tif = writeTiff(
        m_Dir.filePath(QStringLiteral("colour.tif")),
        {scanningtest::makePage(620, 877, 75, QImage::Format_RGB888), bwPage(620, 877, 75)},
        imaging::TiffCompression::Jpeg, 8, 3, 75);
    TSendConverter converter(kIdentity, {}, {});
    const QString result = PdfOf(converter.ConvertOnSend_Color(tif, m_Out, &m_Pdf), m_Pdf);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(scanningtest::pageSizes(result).size(), 2);
    EXPECT_EQ(scanningtest::pdfA1bReport(result), "");
}

// A JPEG page of the TIFF goes into the PDF as it is, and shows its colours once rendered.
TEST_F(SendConversion, ColourJpegPagesArePassedThrough)
{
    const QImage page = scanningtest::makePage(620, 877, 75, QImage::Format_RGB888);
    const QString tif = writeTiff(m_Dir.filePath(QStringLiteral("colour.tif")), {page},
                                  imaging::TiffCompression::Jpeg, 8, 3, 75);
    TSendConverter converter(kIdentity, {}, {});
    THALIOParamsVals preset(false);
    const QString pdf = PdfOf(converter.ConvertToPDF(tif, m_Out, &preset, false, &m_Pdf), m_Pdf);
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_EQ(scanningtest::pageImages(pdf).size(), 1);
    EXPECT_EQ(scanningtest::pageImages(pdf)[0].filter, QStringLiteral("/DCTDecode"));
    EXPECT_EQ(scanningtest::pageImages(pdf)[0].colourSpace, QStringLiteral("/DeviceRGB"));
    // A margin of 2000 bytes over the TIFF's size leaves room for little more than the PDF
    // structure around the JPEG data.
    EXPECT_LT(QFileInfo(pdf).size(), QFileInfo(tif).size() + 2000);
    const QString png = m_Dir.filePath(QStringLiteral("render.png"));
    // Renders with the gs found on the path, not the converter's setting. At 75 dpi, the TIFF's
    // own resolution, the render has the source's pixel grid, so one point addresses the same spot
    // in both images.
    ASSERT_EQ(scanningtest::run(QStringLiteral("gs"),
                                {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                 QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                 QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r75"),
                                 QStringLiteral("-sOutputFile=") + png, pdf}),
              0);
    const QImage rendered(png);
    ASSERT_FALSE(rendered.isNull());
    // With integer division this is (62 + 103, 438 + 14) = (165, 452). Each channel may differ by
    // up to 30, which allows for JPEG and rendering loss.
    const QPoint blue(620 / 10 + 620 / 6, 877 / 2 + 877 / 60);
    const QColor expected = page.pixelColor(blue);
    const QColor got = rendered.pixelColor(blue);
    EXPECT_NEAR(got.red(), expected.red(), 30);
    EXPECT_NEAR(got.green(), expected.green(), 30);
    EXPECT_NEAR(got.blue(), expected.blue(), 30);
    // The black-and-white preset turns the same page into black and white.
    THALIOParamsVals bw(true);
    // Same TIFF, black-and-white preset: 1 bit per component shows that the JPEG page was
    // thresholded rather than passed through.
    const QString mono = PdfOf(converter.ConvertToPDF(tif, m_Out, &bw, false, &m_Pdf), m_Pdf);
    ASSERT_FALSE(mono.isEmpty());
    EXPECT_EQ(scanningtest::pageImages(mono)[0].bitsPerComponent, 1);
}

// A failed conversion leaves nothing, and the earlier final file is gone all the same.
TEST_F(SendConversion, FailuresLeaveNothing)
{
    const QString tif = writeTiff(m_Dir.filePath(QStringLiteral("doc.tif")),
                                  {bwPage(400, 600, 100)}, imaging::TiffCompression::G4, 1, 1, 100);
    TSendConverter converter(kIdentity, {}, {});
    // Each mode reaches the fake script through FAKE_GS_MODE. The conversion must fail in all
    // three.
    for (const char *mode : {"fail", "nooutput", "ok"}) { // "ok" writes no PDF/A at all
        // An empty doc.pdf stands for the final file of an earlier run. Since the folder must be
        // empty afterwards, a failed conversion has to remove it too.
        QFile earlier(m_Out + QStringLiteral("/doc.pdf"));
        earlier.open(QIODevice::WriteOnly);
        earlier.close();
        TQynGS::SetGSFilenameSetting(scanningtest::fakeGs());
        qputenv("FAKE_GS_MODE", mode);
        EXPECT_TRUE(
            PdfOf(converter.ConvertOnSend_BlackAndWhite(tif, m_Out, &m_Pdf), m_Pdf).isEmpty())
            << mode;
        EXPECT_TRUE(outFiles().isEmpty()) << mode;
        // The PDF/A step alone takes back an output that is not a PDF/A.
        EXPECT_FALSE(converter.MakePdfA(tif, m_Out + QStringLiteral("/direct.pdf"))) << mode;
        EXPECT_TRUE(outFiles().isEmpty()) << mode;
    }
    // The environment and the real Ghostscript are restored, so the remaining cases fail on their
    // own inputs rather than on the fake script.
    qunsetenv("FAKE_GS_MODE");
    TQynGS::SetGSFilenameSetting(QString());
    // A file named .tif that is not a readable TIFF.
    const QString broken = m_Dir.filePath(QStringLiteral("broken.tif"));
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    file.write("II*\0garbage");
    file.close();
    EXPECT_TRUE(
        PdfOf(converter.ConvertOnSend_BlackAndWhite(broken, m_Out, &m_Pdf), m_Pdf).isEmpty());
    // A PDF converted into its own folder would be replaced by its result: refused, kept.
    const QString original = m_Out + QStringLiteral("/original.pdf");
    ASSERT_TRUE(scanningtest::makePdf(original, 1));
    const qint64 originalSize = QFileInfo(original).size();
    EXPECT_TRUE(
        PdfOf(converter.ConvertOnSend_BlackAndWhite(original, m_Out, &m_Pdf), m_Pdf).isEmpty());
    // An unchanged size shows that the original was not overwritten by the refused conversion.
    EXPECT_EQ(QFileInfo(original).size(), originalSize);
    // Removed, so the final emptiness check covers only what the conversions leave behind.
    QFile::remove(original);
    // A source that does not exist must fail the same way, leaving nothing behind.
    EXPECT_TRUE(PdfOf(converter.ConvertOnSend_BlackAndWhite(
                          m_Dir.filePath(QStringLiteral("none.tif")), m_Out, &m_Pdf),
                      m_Pdf)
                    .isEmpty());
    EXPECT_TRUE(outFiles().isEmpty());
}

// A folder in the way of the final file: the conversion fails and its temporary PDFs (the plain
// one and the PDF/A made by the real Ghostscript) are gone; the folder stays.
TEST_F(SendConversion, FolderInTheWayLeavesNoTemporaryPdf)
{
    const QString tif = writeTiff(m_Dir.filePath(QStringLiteral("doc.tif")),
                                  {bwPage(400, 600, 100)}, imaging::TiffCompression::G4, 1, 1, 100);
    // A directory named like the result file, so the final file cannot be written.
    ASSERT_TRUE(QDir().mkpath(m_Out + QStringLiteral("/doc.pdf")));
    TSendConverter converter(kIdentity, {}, {});
    THALIOParamsVals preset(true);
    // The plain path and the PDF/A path must both fail. The listing includes directories, so the
    // blocking folder is the only entry allowed to remain.
    for (const bool pdfa : {false, true}) {
        EXPECT_TRUE(
            PdfOf(converter.ConvertToPDF(tif, m_Out, &preset, pdfa, &m_Pdf), m_Pdf).isEmpty())
            << pdfa;
        EXPECT_EQ(QDir(m_Out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("doc.pdf")})
            << pdfa;
    }
}

// The closing application ends Ghostscript: no result, nothing left.
TEST_F(SendConversion, CancelledWhileGhostscriptRuns)
{
    const QString tif = writeTiff(m_Dir.filePath(QStringLiteral("doc.tif")),
                                  {bwPage(400, 600, 100)}, imaging::TiffCompression::G4, 1, 1, 100);
    TQynGS::SetGSFilenameSetting(scanningtest::fakeGs());
    qputenv("FAKE_GS_MODE", "hang");
    // polls counts messages, and cancel turns true after the third. The test ends only if the
    // converter sends messages while the hanging fake runs and checks for cancel between them.
    int polls = 0;
    TSendConverter converter(
        kIdentity, [&polls](const TQynProcessMessage *) { ++polls; },
        [&polls] { return polls > 2; });
    EXPECT_TRUE(PdfOf(converter.ConvertOnSend_BlackAndWhite(tif, m_Out, &m_Pdf), m_Pdf).isEmpty());
    qunsetenv("FAKE_GS_MODE");
    TQynGS::SetGSFilenameSetting(QString());
    EXPECT_TRUE(outFiles().isEmpty());
}

TEST(ConvertFileOnSend, DispatchesByExtension)
{
    TListSupportedFile table;
    int calls = 0;
    // The row is registered as .TIF, and a.Tif below is matched by it, so the extension lookup
    // ignores case. Its function names the PDF dir/basename.pdf.
    table.Add(
        QStringLiteral(".TIF"), QStringLiteral("Image TIF"), {},
        [&calls](const QString &i_Source, const QString &i_Dir, QString *o_StrPdf) {
            ++calls;
            *o_StrPdf = i_Dir + QStringLiteral("/") + QFileInfo(i_Source).completeBaseName() +
                        QStringLiteral(".pdf");
            return TOutcome();
        },
        {}, {}, {}, {}, {}, 8);
    // A row with no conversion function: the file is accepted and sent as it is, and its own path
    // comes back.
    table.Add(QStringLiteral(".docx"), QStringLiteral("Word"), {}, {}, {}, {}, {}, {}, {}, 1);
    QString file;
    EXPECT_TRUE(TSendConverter::ConvertFileOnSend(&table, QStringLiteral("/t/a.Tif"),
                                                  QStringLiteral("/o"), &file));
    EXPECT_EQ(file, QStringLiteral("/o/a.pdf"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(TSendConverter::ConvertFileOnSend(&table, QStringLiteral("/t/b.docx"),
                                                  QStringLiteral("/o"), &file));
    EXPECT_EQ(file, QStringLiteral("/t/b.docx"));
    // No table, no row: refused with a reason.
    for (const char *source : {"/t/c.xyz", "/t/noext"}) {
        const TOutcome refused = TSendConverter::ConvertFileOnSend(
            &table, QString::fromLatin1(source), QStringLiteral("/o"), &file);
        EXPECT_FALSE(refused.Ok()) << source;
        EXPECT_TRUE(file.isEmpty()) << source;
    }
    // With no table, every file is refused.
    EXPECT_FALSE(TSendConverter::ConvertFileOnSend(nullptr, QStringLiteral("/t/a.tif"),
                                                   QStringLiteral("/o"), &file));
}

// Without the compact profile in the program folder, Ghostscript's own is embedded and the trace
// says so, once per run however many documents are made.
TEST(SendConverterProfile, MissingCompactProfileIsTracedOnce)
{
    QTemporaryDir dir;
    const QString traceFile = dir.filePath(QStringLiteral("trace.txt"));
    TQynFileTracer tracer(traceFile);
    tracer.SetEnabled(true);
    // The global tracer is swapped for one that writes into the temporary folder, and the old one
    // is put back before the trace is read.
    TQynFileTracer *const previous = gFileTracer;
    gFileTracer = &tracer;
    const QString withCompact = dir.filePath(QStringLiteral("with"));
    QDir().mkpath(withCompact);
    // The program folder's compact profile is copied into with, so the lookup finds it there and
    // traces nothing.
    QFile::copy(TSendConverter::OutputIntentProfile(),
                withCompact + QStringLiteral("/output_cmyk.icc"));
    EXPECT_EQ(TSendConverter::OutputIntentProfile(withCompact),
              withCompact + QStringLiteral("/output_cmyk.icc"));
    // Three lookups in a folder that does not exist fall back to default_cmyk.icc each time. The
    // message is counted once, so the converter remembers that it has already traced the missing
    // profile.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TSendConverter::OutputIntentProfile(dir.filePath(QStringLiteral("empty")))
                        .endsWith(QStringLiteral("/default_cmyk.icc")));
    gFileTracer = previous;
    QFile file(traceFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("compact output profile")), 1);
}
