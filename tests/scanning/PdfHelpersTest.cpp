// PDF inspection (Factur-X, PDF/A, signature), the document-information file and page sizes.

#include "HostileFiles.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/PdfInspector.h"
#include "scanning/PdfMark.h"
#include "scanning/QynPDFPaperSizeHelper.h"
#include "scanning/QynPdfDocument.h"

#include "tests/support/PeakMemory.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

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
    QByteArray file = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(file.size());
        file += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    file += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    file +=
        "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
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
    EXPECT_LT(run.growthBytes, qint64(imaging::PdfInspector::MaxInspectionBytes));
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
    EXPECT_FALSE(mark.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/pdfmarks"))));
    EXPECT_FALSE(mark.LastError().isEmpty());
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
