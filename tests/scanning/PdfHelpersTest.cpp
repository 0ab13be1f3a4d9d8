// PDF inspection (Factur-X, PDF/A, signature), the document-information file and page sizes.

#include "HostileFiles.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/BoundedChild.h"
#include "platform/imaging/PdfInspector.h"
#include "scanning/PdfMark.h"
#include "scanning/QynPDFPaperSizeHelper.h"
#include "scanning/QynPdfDocument.h"

#include "tests/support/PeakMemory.h"
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString qpdf(const QStringList &i_Arguments)
{
    QByteArray out;
    return scanningtest::run(QStringLiteral("qpdf"), i_Arguments, &out) == 0
               ? QString()
               : QString::fromUtf8(out);
}

// Changes a PDF with qpdf and writes it with object streams, so that nothing added to the
// catalog is visible in the raw bytes.
template<typename Edit> void rewrite(const QString &i_In, const QString &i_Out, Edit i_Edit)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(i_In).constData());
    i_Edit(pdf);
    const QByteArray out = QFile::encodeName(i_Out); // the writer keeps the pointer
    QPDFWriter writer(pdf, out.constData());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    writer.write();
}

QByteArray flate(const QByteArray &i_Data)
{
    return qCompress(i_Data).mid(4); // zlib stream without Qt's length prefix
}

class PdfFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Plain = m_Dir.filePath(QStringLiteral("plain.pdf"));
        ASSERT_TRUE(scanningtest::makePdf(m_Plain, 1));
        QFile xml(m_Dir.filePath(QStringLiteral("invoice.xml")));
        xml.open(QIODevice::WriteOnly);
        xml.write("<invoice/>");
    }
    QString path(const char *i_Name) const { return m_Dir.filePath(QString::fromLatin1(i_Name)); }
    // Attachments named by i_Names; "key=name" gives a name-tree key other than the file name.
    QString attach(const char *i_Out, const QStringList &i_Names) const
    {
        QStringList args = {m_Plain};
        for (const QString &name : i_Names) {
            const QStringList parts = name.split(QLatin1Char('='));
            args << QStringLiteral("--add-attachment") << path("invoice.xml")
                 << QStringLiteral("--key=") + parts.first()
                 << QStringLiteral("--filename=") + parts.last() << QStringLiteral("--");
        }
        args << path(i_Out);
        const QString error = qpdf(args);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path(i_Out);
    }
    QTemporaryDir m_Dir;
    QString m_Plain;
};

} // namespace

TEST_F(PdfFiles, FacturXNeedsTheExactName)
{
    TQynPdfDocument doc;
    EXPECT_FALSE(doc.CheckIsFacturX(m_Plain));
    EXPECT_TRUE(
        doc.CheckIsFacturX(attach("third.pdf", {QStringLiteral("a.xml"), QStringLiteral("b.xml"),
                                                QStringLiteral("factur-x.xml")})));
    EXPECT_FALSE(doc.CheckIsFacturX(attach("upper.pdf", {QStringLiteral("Factur-X.xml")})));
    // The file name counts, as a reader shows it, not the key of the name tree.
    EXPECT_TRUE(doc.CheckIsFacturX(attach("keyed.pdf", {QStringLiteral("invoice=factur-x.xml")})));
    EXPECT_FALSE(doc.CheckIsFacturX(attach("renamed.pdf", {QStringLiteral("factur-x.xml=x.xml")})));
    doc.LoadFromFile(path("third.pdf"));
    EXPECT_EQ(doc.GetAttachmentCount(), 3);
    EXPECT_EQ(doc.GetAttachment(2)->GetName(), QStringLiteral("factur-x.xml"));
    EXPECT_EQ(doc.GetAttachment(3), nullptr);
}

// A file that is no PDF but holds the marker: "signed" by the raw search; Factur-X throws.
TEST_F(PdfFiles, RawSearchAndItsFailures)
{
    QFile junk(path("junk.pdf"));
    junk.open(QIODevice::WriteOnly);
    junk.write("hello\n/SigFlags 0\n");
    junk.close();
    TQynPdfDocument doc;
    EXPECT_TRUE(doc.CheckIsSigned(path("junk.pdf")));
    EXPECT_FALSE(doc.CheckIsPdfA(path("junk.pdf")));
    EXPECT_THROW(doc.CheckIsFacturX(path("junk.pdf")), std::runtime_error);
    EXPECT_THROW(doc.CheckIsPdfAOrSigned(path("missing.pdf")), std::runtime_error);
    EXPECT_FALSE(doc.CheckIsPdfAOrSigned(m_Plain));
}

// Markers inside compressed object streams are found through the parsed structure.
TEST_F(PdfFiles, SignatureAndPdfAInsideObjectStreams)
{
    rewrite(m_Plain, path("signed.pdf"), [](QPDF &pdf) {
        pdf.getRoot().replaceKey("/AcroForm",
                                 QPDFObjectHandle::parse("<< /Fields [] /SigFlags 3 >>"));
    });
    // qpdf always writes the catalog's metadata uncompressed: this file is written by hand.
    const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                           "<rdf:Description rdf:about='' "
                           "xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'>"
                           "<pdfaid:part>2</pdfaid:part></rdf:Description></rdf:RDF></x:xmpmeta>";
    const QByteArray packed = flate(xmp);
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode /Length " +
            QByteArray::number(packed.size()) + " >>\nstream\n" + packed + "\nendstream"};
    const QByteArray file = scanningtest::classicPdf(objects);
    QFile out(path("pdfa.pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    // The raw bytes hide both markers ...
    EXPECT_FALSE(
        TQynPdfDocument::FindTextInFile(path("signed.pdf"), {QStringLiteral("/SigFlags")}));
    EXPECT_FALSE(
        TQynPdfDocument::FindTextInFile(path("pdfa.pdf"), {QStringLiteral("xmlns:pdfaid")}));
    // ... the checks still see them.
    TQynPdfDocument doc;
    EXPECT_TRUE(doc.CheckIsSigned(path("signed.pdf")));
    EXPECT_FALSE(doc.CheckIsPdfA(path("signed.pdf")));
    EXPECT_TRUE(doc.CheckIsPdfA(path("pdfa.pdf")));
    EXPECT_FALSE(doc.CheckIsSigned(path("pdfa.pdf")));
    EXPECT_TRUE(doc.CheckIsPdfAOrSigned(path("signed.pdf")));
    EXPECT_TRUE(doc.CheckIsPdfAOrSigned(path("pdfa.pdf")));
}

// Catches a decoded stream without bound: a catalog in an object stream that inflates to 2 GB
// took gigabytes and minutes in the import's checks. The checks and the page count refuse it
// as an unreadable PDF within the inspection's bounds (the child's growth includes them).
TEST_F(PdfFiles, ObjectStreamBombIsUnreadableWithinTheBounds)
{
    const QString bomb = path("bomb.pdf");
    QFile file(bomb);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scanningtest::objectStreamBombPdf(qint64(2) << 30));
    file.close();
    const auto run = peakmemory::Measure(
        [&] {
            TQynPdfDocument doc; // as the import asks
            if (doc.CheckIsPdfAOrSigned(bomb))
                return 1;
            try {
                doc.CheckIsFacturX(bomb);
                return 2;
            } catch (const std::runtime_error &) {
            }
            QString error;
            if (imaging::PdfInspector::pageCount(bomb, &error) != -1 || error.isEmpty())
                return 3;
            return 0;
        },
        qint64(1536) << 20);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.growthBytes,
              qint64(imaging::PdfInspector::MaxInspectionMemoryBytes) * imaging::kChildBoundsScale);
}

// Catches an inspection that did not answer taken for a file qpdf rejects: the object-stream
// bomb passes the bounds (unanswered, nothing known of it), while a damaged file is only
// unreadable. The read-only test of the bomb says Unanswered, never "not read-only". (The page
// tree of two million pages, past the bounds too, is in the import's tests.)
TEST_F(PdfFiles, InspectionPastItsBoundsIsUnanswered)
{
    const QString bomb = scanningtest::writeFixture(
        m_Dir.path(), "bomb.pdf", scanningtest::objectStreamBombPdf(qint64(2) << 30));
    const QString junk =
        scanningtest::writeFixture(m_Dir.path(), "junk.pdf", "%PDF-1.4\nnot a PDF\n");
    using R = TQynPdfDocument::TeReadOnly;
    const struct
    {
        QString file;
        bool unanswered;
        R readOnly;
    } cases[] = {{bomb, true, R::Unanswered}, {junk, false, R::No}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        bool unanswered = !c.unanswered;
        EXPECT_EQ(imaging::PdfInspector::pageCount(c.file, &error, &unanswered), -1);
        EXPECT_EQ(unanswered, c.unanswered) << error.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(TQynPdfDocument().ReadOnlyState(c.file), c.readOnly);
    }
    // A hundred thousand pages are well within the bounds.
    const QString fewer =
        scanningtest::writeFixture(m_Dir.path(), "fewer.pdf", scanningtest::manyPagePdf(100000));
    EXPECT_EQ(imaging::PdfInspector::pageCount(fewer), 100000);
}

// Catches a crash of the inspecting helper taken for a passed bound: its stack overflows on a
// page tree 200,000 levels deep, and the file was told as too costly to examine. It is a file
// qpdf cannot read, like a damaged one.
TEST_F(PdfFiles, ReaderCrashingOnADeepPageTreeIsUnreadable)
{
    const QString deep =
        scanningtest::writeFixture(m_Dir.path(), "deep.pdf", scanningtest::deepPageTreePdf(200000));
    QString error;
    bool unanswered = true;
    EXPECT_EQ(imaging::PdfInspector::pageCount(deep, &error, &unanswered), -1);
    EXPECT_FALSE(unanswered) << error.toStdString();
    EXPECT_EQ(TQynPdfDocument().ReadOnlyState(deep), TQynPdfDocument::TeReadOnly::No);
}

// An import asked the inspection twice, each parse under its own bounds (the read-only state,
// then the converter's page count): one parse answers both for the same file, and a file
// changed since is parsed again.
TEST_F(PdfFiles, OneParseAnswersTheImportsQuestions)
{
    const QString many =
        scanningtest::writeFixture(m_Dir.path(), "many.pdf", scanningtest::manyPagePdf(300));
    const quint64 before = imaging::PdfInspector::inspectionsRun();
    EXPECT_EQ(TQynPdfDocument().ReadOnlyState(many), TQynPdfDocument::TeReadOnly::No);
    EXPECT_EQ(imaging::PdfInspector::pageCount(many), 300);
    EXPECT_EQ(imaging::PdfInspector::inspectionsRun(), before + 1);
    scanningtest::writeFixture(m_Dir.path(), "many.pdf", scanningtest::manyPagePdf(200));
    EXPECT_EQ(imaging::PdfInspector::pageCount(many), 200);
    EXPECT_EQ(imaging::PdfInspector::inspectionsRun(), before + 2);
}

// Catches a wall-clock bound on the inspection: a signed PDF (its signature inside an object
// stream, out of the raw search's sight) whose inspecting child is held back for 6 s, as a
// loaded machine would, is still signed. With the former 5 s of wall-clock time the wait gave
// up and the PDF counted as not signed: converted, its signature lost.
TEST_F(PdfFiles, SignedPdfInspectedUnderASlowedChildIsSigned)
{
    const QString many =
        scanningtest::writeFixture(m_Dir.path(), "many.pdf", scanningtest::manyPagePdf(20000));
    rewrite(many, path("signed.pdf"), [](QPDF &pdf) {
        pdf.getRoot().replaceKey("/AcroForm",
                                 QPDFObjectHandle::parse("<< /Fields [] /SigFlags 3 >>"));
    });
    ASSERT_FALSE(
        TQynPdfDocument::FindTextInFile(path("signed.pdf"), {QStringLiteral("/SigFlags")}));
    scanningtest::ChildSlower slower(6000);
    EXPECT_TRUE(TQynPdfDocument().CheckIsPdfAOrSigned(path("signed.pdf")));
    EXPECT_TRUE(slower.slowed());
}

// Catches an inspection run in a forked copy of the program: the copy holds every lock the
// program's other threads held at the fork (an allocator's, a library's) with no thread left to
// release it, waits for ever, and the signed file counts as not examined. Threads that allocate
// without pause, large blocks among small ones, stand for the program's own (page renderers,
// thumbnails, Qt's thread pool).
TEST_F(PdfFiles, InspectionAnswersWhileOtherThreadsAllocate)
{
    rewrite(m_Plain, path("signed.pdf"), [](QPDF &pdf) {
        pdf.getRoot().replaceKey("/AcroForm",
                                 QPDFObjectHandle::parse("<< /Fields [] /SigFlags 3 >>"));
    });
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (size_t t = 1; t <= 4; ++t) {
        threads.emplace_back([&done, t] {
            std::vector<std::unique_ptr<char[]>> held(64);
            for (size_t i = 0; !done; ++i) {
                const size_t size = i % 16 == 0 ? size_t(1) << 20 : 16 + (i * 37 * t) % 4096;
                held[i % held.size()] = std::make_unique<char[]>(size);
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        QString error;
        const std::optional<imaging::PdfFacts> facts = imaging::PdfInspector::inspect(
            path("signed.pdf"), imaging::PdfInspector::Signature, &error);
        EXPECT_TRUE(facts && facts->isSigned) << "inspection " << i << ": " << error.toStdString();
    }
    done = true;
    for (std::thread &thread : threads)
        thread.join();
}

// A legitimate PDF of 2,000 small attachments, one of them the Factur-X invoice, is read whole
// within the bounds (qpdf's own tool needs 262 MB for such a file).
TEST_F(PdfFiles, TwoThousandAttachmentsAreRead)
{
    {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(m_Plain).constData());
        QPDFEmbeddedFileDocumentHelper files(pdf);
        for (int i = 0; i < 2000; ++i) {
            const std::string name =
                i == 1999 ? "factur-x.xml" : "piece-" + std::to_string(i) + ".xml";
            files.replaceEmbeddedFile(name,
                                      QPDFFileSpecObjectHelper::createFileSpec(
                                          pdf, name,
                                          QPDFEFStreamObjectHelper::createEFStream(
                                              pdf, "<piece n='" + std::to_string(i) + "'/>")));
        }
        const QByteArray out = QFile::encodeName(path("attachments.pdf"));
        QPDFWriter writer(pdf, out.constData());
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    }
    QString error;
    const std::optional<QStringList> names =
        imaging::PdfInspector::attachmentNames(path("attachments.pdf"), &error);
    ASSERT_TRUE(names) << error.toStdString();
    EXPECT_EQ(names->size(), 2000);
    EXPECT_EQ(TQynPdfDocument().ReadOnlyState(path("attachments.pdf")),
              TQynPdfDocument::TeReadOnly::Yes);
}

// The raw search on sparse files: a marker at the end of 256 MiB, or across two blocks of the
// search, is found; a file too long to search within the inspection's processor time (256 GiB
// of holes) is Unanswered, neither signed nor unsigned. The former search, a fresh buffer built
// for every megabyte, read such files at 45-140 MB/s without any bound.
TEST_F(PdfFiles, RawSearchOfSparseGigabytes)
{
    auto sparse = [&](const char *i_Name, qint64 i_Size, qint64 i_MarkerAt) {
        QFile file(path(i_Name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(i_Size));
        if (i_MarkerAt >= 0) {
            file.seek(i_MarkerAt);
            file.write("/SigFlags");
        }
        return path(i_Name);
    };
    const QStringList marker = {QStringLiteral("/SigFlags")};
    EXPECT_TRUE(TQynPdfDocument::FindTextInFile(
        sparse("end.pdf", qint64(256) << 20, (qint64(256) << 20) - 9), marker));
    for (const qint64 at : {(qint64(1) << 20) - 4, (qint64(2) << 20) - 1, qint64(1) << 20}) {
        EXPECT_TRUE(TQynPdfDocument::FindTextInFile(sparse("across.pdf", 3 << 20, at), marker))
            << at;
        QFile::remove(path("across.pdf"));
    }
    EXPECT_FALSE(TQynPdfDocument::FindTextInFile(sparse("none.pdf", 5 << 20, -1), marker));
    const QString huge = sparse("huge.pdf", qint64(256) << 30, (qint64(256) << 30) - 9);
    EXPECT_EQ(TQynPdfDocument().ReadOnlyState(huge), TQynPdfDocument::TeReadOnly::Unanswered);
}

TEST(PdfMarkTest, ValuesBecomePostScriptStrings)
{
    struct Case
    {
        QString value;
        QByteArray token;
    } cases[] = {
        {QString(), "()"},
        {QStringLiteral("user@example.com"), "(user@example.com)"},
        {QStringLiteral("a) (x) print (b"), "(a\\) \\(x\\) print \\(b)"},
        {QStringLiteral("back\\slash"), "(back\\\\slash)"},
        {QStringLiteral("line\nbreak"), "(line\\012break)"},
        {QStringLiteral("/home/é l/default_cmyk.icc"), "(/home/\\303\\251 l/default_cmyk.icc)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TPdfMark::ToPostScriptString(c.value), c.token) << c.value.toStdString();
    }
    // The document information is written in ASCII, or Ghostscript writes no PDF/A.
    EXPECT_EQ(TPdfMark::ToAsciiText(QStringLiteral("José.Müller@exemple.fr")),
              QStringLiteral("Jose.Muller@exemple.fr"));
    EXPECT_EQ(TPdfMark::ToAsciiText(QStringLiteral("用户@例子.cn")), QStringLiteral("??@??.cn"));
    TPdfMark mark;
    mark.SetAuthor(QStringLiteral("élise(a)"));
    EXPECT_TRUE(mark.ToBytes().contains("  /Author (elise\\(a\\))\r\n"));
}

TEST(PdfMarkTest, FileFormatAndPrivacy)
{
    QTemporaryDir dir;
    TPdfMark mark;
    mark.SetCreator(QStringLiteral("Folianta"));
    mark.SetProducer(QStringLiteral("Folianta 1.0.0 - Linux"));
    mark.SetAuthor(QStringLiteral("a(b"));
    EXPECT_FALSE(mark.SaveToFile(QString()));
    const QString path = dir.filePath(QStringLiteral("pdfmarks"));
    ASSERT_TRUE(mark.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[ /Title ()\r\n  /Creator (Folianta)\r\n"
                                         "  /Producer (Folianta 1.0.0 - Linux)\r\n"
                                         "  /Author (a\\(b)\r\n  /DOCINFO pdfmark\r\n"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const TOutcome missingFolder =
        mark.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/pdfmarks")));
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.Failed()->Kind, TeFailureKind::MissingFile);
}

TEST(PaperSize, PointsAreTruncated)
{
    struct Case
    {
        int dpi, height, width, heightPt, widthPt;
    } cases[] = {{300, 3508, 2480, 841, 595},
                 {200, 2339, 1654, 842, 595},
                 {0, 3508, 2480, 0, 0},
                 {72, 100, 50, 100, 50}};
    for (const Case &c : cases) {
        int h = -1;
        int w = -1;
        TQynPDFPaperSizeHelper::Adapt(c.dpi, c.height, c.width, h, w);
        EXPECT_EQ(h, c.heightPt) << c.dpi;
        EXPECT_EQ(w, c.widthPt) << c.dpi;
    }
}
