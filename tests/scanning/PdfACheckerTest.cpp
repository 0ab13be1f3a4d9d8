// The structural PDF/A-1b checker of the tests: it passes the program's PDF/A and names the
// fault of each damaged copy, so that a pass elsewhere means something.

#include "PdfAChecker.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/SendConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using Mutation = std::function<void(QPDF &)>;

// Returns the first page's first image, first in the order of its resource names; the page must
// have at least one image, as the converted scan has.
QPDFObjectHandle firstImage(QPDF &io_Pdf)
{
    auto pages = QPDFPageDocumentHelper(io_Pdf).getAllPages();
    return pages.front().getImages().begin()->second;
}

// Decodes the catalog's XMP fully and swaps only the first match; if the text is absent, the
// ASSERT fails the test and returns before anything is changed.
void replaceXmp(QPDF &io_Pdf, const std::string &i_From, const std::string &i_To)
{
    QPDFObjectHandle metadata = io_Pdf.getRoot().getKey("/Metadata");
    const auto data = metadata.getStreamData(qpdf_dl_all);
    std::string xmp(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    const size_t at = xmp.find(i_From);
    ASSERT_NE(at, std::string::npos) << i_From;
    xmp.replace(at, i_From.size(), i_To);
    // Null filter and parameters store the edited packet as plain bytes, so the earlier filter no
    // longer applies to it.
    metadata.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

// The first entry of the catalog's /OutputIntents, the one the checker's output intent count
// starts from.
QPDFObjectHandle outputIntent(QPDF &io_Pdf)
{
    return io_Pdf.getRoot().getKey("/OutputIntents").getArrayItem(0);
}

// Replaces only the profile stream's bytes and keeps its dictionary, such as /N, so the checker
// reads the version and class from the new file's header.
void replaceProfile(QPDF &io_Pdf, const QString &i_IccFile)
{
    QFile file(i_IccFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i_IccFile.toStdString();
    const QByteArray icc = file.readAll();
    outputIntent(io_Pdf)
        .getKey("/DestOutputProfile")
        .replaceStreamData(icc.toStdString(), QPDFObjectHandle::newNull(),
                           QPDFObjectHandle::newNull());
}

} // namespace

// A 1-bit G4 page is converted into the program's PDF/A, which must pass. Each case then damages a
// fresh copy, and the report must name that fault.
TEST(PdfAChecker, PassesTheProgramsPdfAAndNamesEachFault)
{
    QTemporaryDir dir;
    imaging::TiffPageParams params;
    params.compression = imaging::TiffCompression::G4;
    params.bitsPerSample = 1;
    params.dpi = 100;
    const QString tif = dir.filePath(QStringLiteral("doc.tif"));
    ASSERT_TRUE(imaging::TiffWriter::writeAll(
        tif,
        {imaging::threshold(scanningtest::makePage(400, 600, 100, QImage::Format_Grayscale8), 128)},
        params, nullptr));
    // The first value reappears as the XMP dc:creator that the /Author case compares against.
    TSendConverter converter(
        {QStringLiteral("a@b.c"), QStringLiteral("Folianta"), QStringLiteral("1.0.0")}, {}, {});
    QString good;
    const TOutcome converted = converter.ConvertOnSend_BlackAndWhite(tif, dir.path(), &good);
    ASSERT_TRUE(converted) << converted.TraceText().toStdString();
    ASSERT_EQ(scanningtest::pdfA1bReport(good), "");

    // System Ghostscript profiles whose headers, going by the case texts, give ICC version 4 and
    // class mntr; replaceProfile fails the test if a file is missing.
    const QString v4Profile = QStringLiteral("/usr/share/color/icc/ghostscript/ps_cmyk.icc");
    const QString rgbProfile = QStringLiteral("/usr/share/color/icc/ghostscript/srgb.icc");
    const struct
    {
        // Text that must appear somewhere in the joined problem lines, not a whole line.
        const char *fault;
        Mutation mutate;
    } cases[] = {
        {"XMP pdfaid:part is '2', not 1",
         [](QPDF &pdf) { replaceXmp(pdf, "pdfaid:part='1'", "pdfaid:part='2'"); }},
        {"XMP pdfaid:conformance is 'A', not B",
         [](QPDF &pdf) { replaceXmp(pdf, "pdfaid:conformance='B'", "pdfaid:conformance='A'"); }},
        {"no XMP metadata stream", [](QPDF &pdf) { pdf.getRoot().removeKey("/Metadata"); }},
        {"0 /GTS_PDFA1 output intents, not 1",
         [](QPDF &pdf) { pdf.getRoot().removeKey("/OutputIntents"); }},
        {"2 /GTS_PDFA1 output intents, not 1",
         [](QPDF &pdf) { pdf.getRoot().getKey("/OutputIntents").appendItem(outputIntent(pdf)); }},
        {"output profile of ICC version 4, not 2",
         [&](QPDF &pdf) { replaceProfile(pdf, v4Profile); }},
        {"output profile of class mntr, not prtr",
         [&](QPDF &pdf) { replaceProfile(pdf, rgbProfile); }},
        {"document information /Author 'someone else' but XMP dc:creator 'a@b.c'",
         [](QPDF &pdf) {
             pdf.getTrailer().getKey("/Info").replaceKey(
                 "/Author", QPDFObjectHandle::newUnicodeString("someone else"));
         }},
        {"stream compressed with /LZWDecode",
         [](QPDF &pdf) {
             firstImage(pdf).getDict().replaceKey("/Filter",
                                                  QPDFObjectHandle::newName("/LZWDecode"));
         }},
        {"is /FlateDecode, neither G4 nor DCT",
         [](QPDF &pdf) {
             QPDFObjectHandle image = firstImage(pdf);
             // Unfiltered 8-bit bytes that the writer's default stream compression stores as
             // /FlateDecode; the CCITT /DecodeParms no longer fit the data, so they are removed.
             image.replaceStreamData(std::string(50 * 75, '\xff'), QPDFObjectHandle::newNull(),
                                     QPDFObjectHandle::newNull());
             image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
             image.getDict().removeKey("/DecodeParms");
         }},
        {"constant alpha /ca (transparency)",
         [](QPDF &pdf) {
             QPDFObjectHandle state = QPDFObjectHandle::parse("<< /Type /ExtGState /ca 0.5 >>");
             auto page = QPDFPageDocumentHelper(pdf).getAllPages().front();
             // Puts in a new, empty /ExtGState dictionary first so that /GS1 is added whatever the
             // page had there before.
             page.getObjectHandle()
                 .getKey("/Resources")
                 .replaceKey("/ExtGState", QPDFObjectHandle::parse("<< >>"));
             page.getObjectHandle()
                 .getKey("/Resources")
                 .getKey("/ExtGState")
                 .replaceKey("/GS1", state);
         }},
        {"soft mask (transparency)",
         [](QPDF &pdf) { firstImage(pdf).getDict().replaceKey("/SMask", firstImage(pdf)); }},
        {"transparency group",
         [](QPDF &pdf) {
             // A page group with /S /Transparency counts as transparency even when nothing on the
             // page is drawn transparent.
             QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().replaceKey(
                 "/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceRGB >>"));
         }},
    };
    // Each case reparses the good file, so one mutation never carries into the next, and it
    // overwrites the same bad.pdf.
    for (const auto &c : cases) {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(good).constData());
        c.mutate(pdf);
        const QString bad = dir.filePath(QStringLiteral("bad.pdf"));
        const QByteArray badPath = QFile::encodeName(bad); // the writer keeps the pointer
        QPDFWriter writer(pdf, badPath.constData());
        // Writes the copy without encryption so that only the mutation differs from the good file.
        writer.setPreserveEncryption(false);
        writer.write();
        const QStringList problems = scanningtest::pdfA1bProblems(bad);
        // Matches against the joined lines, so the fault may sit inside a longer line such as one
        // that also names an object.
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QLatin1String(c.fault)))
            << c.fault << "\n got: " << problems.join(QLatin1Char('\n')).toStdString();
    }
    // Not a PDF at all, and a plain PDF without any PDF/A marks.
    const QString junk = dir.filePath(QStringLiteral("junk.pdf"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A header with no objects or trailer: the first problem must report the file as unreadable,
    // not list PDF/A faults.
    file.write("%PDF-1.4 nothing");
    file.close();
    EXPECT_TRUE(
        scanningtest::pdfA1bProblems(junk).value(0).startsWith(QLatin1String("unreadable")));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    // A plain PDF has no XMP, so the part reads as empty, and it has no output intents. Both
    // faults must be listed as exact lines.
    ASSERT_TRUE(scanningtest::makePdf(plain, 1));
    const QStringList problems = scanningtest::pdfA1bProblems(plain);
    EXPECT_TRUE(problems.contains(QStringLiteral("XMP pdfaid:part is '', not 1")));
    EXPECT_TRUE(problems.contains(QStringLiteral("0 /GTS_PDFA1 output intents, not 1")));
}
