/*
 * Turns queued pages into a PDF through qpdf. Each add method records a Page (kind, producer,
 * pixel size, page size in points) in m_Pages. Bytes and images first pass through spool(), which
 * appends them to one shared temporary file and returns a producer that reads them back. write()
 * builds one image XObject, content stream and MediaBox per page, and qpdf calls PageData for each
 * image's bytes only while QPDFWriter writes. Pages must therefore be added before write(), and
 * their producers must still work at that point.
 */
#include "platform/imaging/PdfImageWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <exception>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <string>

namespace imaging {

namespace {

std::string number(double i_Value)
{
    return QString::number(i_Value, 'g', 10).toStdString();
}

// Sets only the image dictionary; write() attaches the data and filter afterwards through
// replaceStreamData.
QPDFObjectHandle makeImage(QPDF &i_Pdf, int i_Width, int i_Height, int i_Bpc,
                           const char *i_ColourSpace)
{
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&i_Pdf);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(i_Width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(i_Height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(i_Bpc));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(i_ColourSpace));
    return image;
}

// Rows of a QImage are padded to 32 bits; PDF wants them padded to a byte.
QByteArray packRows(const QImage &i_Image, int i_BytesPerRow)
{
    QByteArray out;
    // Only the first i_BytesPerRow bytes of each scan line are copied, dropping Qt's padding: a
    // 1-bit row 10 pixels wide gives 2 bytes, while its QImage line holds 4.
    out.reserve(static_cast<qsizetype>(i_BytesPerRow) * i_Image.height());
    for (int y = 0; y < i_Image.height(); ++y) {
        out.append(reinterpret_cast<const char *>(i_Image.constScanLine(y)), i_BytesPerRow);
    }
    return out;
}

// Hands a page's data to qpdf when it writes the stream.
class PageData : public QPDFObjectHandle::StreamDataProvider
{
public:
    explicit PageData(PdfImageWriter::TStreamData i_Data)
        : m_Data(std::move(i_Data))
    {}
    // Called by qpdf while the file is written. A failing producer becomes an exception that
    // write() catches, so the write as a whole fails. finish() ends the pipeline once the bytes
    // are in.
    void provideStreamData(QPDFObjGen const &, Pipeline *io_Pipeline) override
    {
        QByteArray data;
        QString error;
        if (!m_Data(data, &error)) {
            throw std::runtime_error(error.isEmpty() ? std::string("page data unavailable")
                                                     : error.toStdString());
        }
        io_Pipeline->write(reinterpret_cast<const unsigned char *>(data.constData()),
                           static_cast<size_t>(data.size()));
        io_Pipeline->finish();
    }

private:
    PdfImageWriter::TStreamData m_Data;
};

} // namespace

PdfImageWriter::PdfImageWriter() = default;
PdfImageWriter::~PdfImageWriter() = default;

PdfImageWriter::TStreamData PdfImageWriter::spool(const QByteArray &i_Data)
{
    // One spool file serves every page, created on first use and named after the process id. If it
    // fails to open, the error is kept and ok() stays false from then on.
    if (!m_Spool) {
        m_Spool = std::make_shared<QTemporaryFile>(
            QDir(QDir::tempPath())
                .filePath(
                    QStringLiteral("pdf-pages-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
        if (!m_Spool->open()) {
            m_SpoolError = m_Spool->errorString();
        }
    }
    // Each block is appended at the current end: a first page of 1000 bytes sits at offset 0, and
    // the next starts at 1000.
    const qint64 offset = m_Spool->size();
    // After the first error, nothing more is written, so the first message is the one kept.
    if (m_SpoolError.isEmpty() &&
        (!m_Spool->seek(offset) || m_Spool->write(i_Data) != i_Data.size())) {
        m_SpoolError = m_Spool->errorString();
    }
    // The producer holds the shared pointer, so the file lives as long as any Page or PageData
    // copy does. It returns true only when exactly size bytes come back.
    return [spool = m_Spool, offset, size = i_Data.size()](QByteArray &o_Data, QString *o_Error) {
        if (!spool->seek(offset)) {
            if (o_Error) {
                *o_Error = spool->errorString();
            }
            return false;
        }
        o_Data = spool->read(size);
        if (o_Data.size() != size && o_Error) {
            *o_Error = QStringLiteral("spooled page data cut short");
        }
        return o_Data.size() == size;
    };
}

void PdfImageWriter::addG4Page(TStreamData i_G4Data, int i_Width, int i_Height, bool i_BlackIs1,
                               double i_WidthPt, double i_HeightPt)
{
    // Field order of Page: G4 is always 1 bit, never RGB, and blackIs1 carries the inverted runs.
    m_Pages.append({Kind::G4, std::move(i_G4Data), i_Width, i_Height, 1, false, i_BlackIs1,
                    i_WidthPt, i_HeightPt});
}

void PdfImageWriter::addG4Page(const QByteArray &i_G4Data, int i_Width, int i_Height,
                               bool i_BlackIs1, double i_WidthPt, double i_HeightPt)
{
    addG4Page(spool(i_G4Data), i_Width, i_Height, i_BlackIs1, i_WidthPt, i_HeightPt);
}

void PdfImageWriter::addJpegPage(TStreamData i_JpegData, int i_Width, int i_Height, bool i_Grey,
                                 double i_WidthPt, double i_HeightPt, bool i_RgbSamples)
{
    // JPEG pages are 8 bits per component and RGB unless grey. blackIs1 is reused to mean RGB
    // samples and is set only for colour pages.
    m_Pages.append({Kind::Jpeg, std::move(i_JpegData), i_Width, i_Height, 8, !i_Grey,
                    i_RgbSamples && !i_Grey, i_WidthPt, i_HeightPt});
}

void PdfImageWriter::addJpegPage(const QByteArray &i_JpegData, int i_Width, int i_Height,
                                 bool i_Grey, double i_WidthPt, double i_HeightPt,
                                 bool i_RgbSamples)
{
    addJpegPage(spool(i_JpegData), i_Width, i_Height, i_Grey, i_WidthPt, i_HeightPt, i_RgbSamples);
}

void PdfImageWriter::addImagePage(const QImage &i_Image, double i_WidthPt, double i_HeightPt)
{
    Page page;
    page.width = i_Image.width();
    page.height = i_Image.height();
    page.widthPt = i_WidthPt;
    page.heightPt = i_HeightPt;
    if (i_Image.format() == QImage::Format_Mono) {
        // DeviceGray 1 bit: 0 black, 1 white; make colour 0 black whatever the table says.
        QImage mono = i_Image;
        // The 1-bit samples are written as DeviceGray, 0 black. When colour 0 is the lighter entry
        // (table {white, black}), the bits are inverted so that 0 means black.
        if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1))) {
            mono.invertPixels();
        }
        page.bitsPerComponent = 1;
        page.data = spool(packRows(mono, (page.width + 7) / 8));
    } else if (i_Image.isGrayscale()) {
        // A grey page takes one byte a pixel; the RGB branch below takes three.
        page.data = spool(packRows(i_Image.convertToFormat(QImage::Format_Grayscale8), page.width));
    } else {
        page.rgb = true;
        page.data = spool(packRows(i_Image.convertToFormat(QImage::Format_RGB888), page.width * 3));
    }
    m_Pages.append(page);
}

bool PdfImageWriter::write(const QString &i_Path, QString *o_Error) const
{
    // Refuses before touching i_Path when spooled data was lost.
    if (!ok()) {
        if (o_Error) {
            *o_Error = QStringLiteral("page data could not be kept: %1").arg(m_SpoolError);
        }
        return false;
    }
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper pages(pdf);
        for (const Page &page : m_Pages) {
            QPDFObjectHandle image = makeImage(pdf, page.width, page.height, page.bitsPerComponent,
                                               page.rgb ? "/DeviceRGB" : "/DeviceGray");
            // Wraps this page's producer; it runs only when QPDFWriter writes the stream.
            const auto data = std::make_shared<PageData>(page.data);
            if (page.kind == Kind::G4) {
                QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
                // /K -1 marks pure two-dimensional (Group 4) coding; /Columns and /Rows give the
                // decoder the pixel size.
                parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
                parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(page.width));
                parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(page.height));
                if (page.blackIs1) {
                    parms.replaceKey("/BlackIs1", QPDFObjectHandle::newBool(true));
                }
                image.replaceStreamData(data, QPDFObjectHandle::newName("/CCITTFaxDecode"), parms);
            } else if (page.kind == Kind::Jpeg) {
                // Null parameters unless the stream holds RGB samples; /ColorTransform 0 then
                // stops the decoder from treating them as YCbCr.
                QPDFObjectHandle parms = QPDFObjectHandle::newNull();
                if (page.blackIs1) {
                    parms = QPDFObjectHandle::newDictionary();
                    parms.replaceKey("/ColorTransform", QPDFObjectHandle::newInteger(0));
                }
                image.replaceStreamData(data, QPDFObjectHandle::newName("/DCTDecode"), parms);
            } else {
                // Unfiltered data here; qpdf_s_compress below Flate-compresses it on output.
                image.replaceStreamData(data, QPDFObjectHandle::newNull(),
                                        QPDFObjectHandle::newNull());
            }
            const std::string w = number(page.widthPt);
            const std::string h = number(page.heightPt);
            // cm stretches the image's unit square to the page: 612 by 792 points gives "q 612 0 0
            // 792 0 0 cm /Im0 Do Q". q and Q restore the graphics state.
            QPDFObjectHandle contents =
                QPDFObjectHandle::newStream(&pdf, "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n");
            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Im0", image);
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", xobjects);
            QPDFObjectHandle box = QPDFObjectHandle::newArray();
            box.appendItem(QPDFObjectHandle::newInteger(0));
            box.appendItem(QPDFObjectHandle::newInteger(0));
            // The MediaBox width and height reuse the exact text of the cm operands, so the image
            // fills the box.
            box.appendItem(QPDFObjectHandle::newReal(w));
            box.appendItem(QPDFObjectHandle::newReal(h));
            QPDFObjectHandle pageObject = QPDFObjectHandle::newDictionary();
            pageObject.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            pageObject.replaceKey("/MediaBox", box);
            pageObject.replaceKey("/Resources", resources);
            pageObject.replaceKey("/Contents", contents);
            // false appends the page at the end, so pages come out in the order they were added.
            pages.addPage(pdf.makeIndirectObject(pageObject), false);
        }
        // encodeName gives the path in the local 8-bit encoding that qpdf's char* filename
        // expects.
        const QByteArray path = QFile::encodeName(i_Path);
        QPDFWriter writer(pdf, path.constData());
        writer.setStreamDataMode(qpdf_s_compress);
        writer.write();
        return true;
    } catch (const std::exception &e) {
        if (o_Error) {
            *o_Error = QString::fromUtf8(e.what());
        }
        // Any exception, a producer failure included, removes whatever file stands at i_Path, a
        // partly written one included.
        QFile::remove(i_Path);
        return false;
    }
}

} // namespace imaging
