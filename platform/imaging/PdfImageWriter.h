#pragma once

// Writes a PDF made of one full-page image per page, on libqpdf. Image data that is already
// compressed the way PDF stores it is copied as it is: CCITT G4 pages of a TIFF file become
// /CCITTFaxDecode images and JPEG data becomes /DCTDecode images, so a black-and-white page
// stays about as small as in its TIFF. Other pages are stored losslessly (Flate).
//
// Nothing is built in memory: a page's data is either read from where it already is when the
// file is written (a producer, e.g. reading the page's strips from its TIFF file) or, when
// given as bytes or as an image, kept in a temporary spool file until then. Memory does not
// grow with the document.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryFile;

namespace imaging {

class PdfImageWriter
{
public:
    // Produces a page's stream data when the file is written (possibly more than once: the
    // same bytes each time); false, with a message, fails the write.
    using TStreamData = std::function<bool(QByteArray &o_Data, QString *o_Error)>;

    PdfImageWriter();
    ~PdfImageWriter();

    // Page sizes are in points; the image fills the page. The data of a G4 or JPEG page comes
    // from a producer or as bytes.
    void addG4Page(TStreamData i_G4Data, int i_Width, int i_Height, bool i_BlackIs1,
                   double i_WidthPt, double i_HeightPt);
    void addJpegPage(TStreamData i_JpegData, int i_Width, int i_Height, bool i_Grey,
                     double i_WidthPt, double i_HeightPt, bool i_RgbSamples = false);
    void addG4Page(const QByteArray &i_G4Data, int i_Width, int i_Height, bool i_BlackIs1,
                   double i_WidthPt, double i_HeightPt);
    // i_RgbSamples: a 3-component stream holding RGB rather than YCbCr (no colour transform).
    void addJpegPage(const QByteArray &i_JpegData, int i_Width, int i_Height, bool i_Grey,
                     double i_WidthPt, double i_HeightPt, bool i_RgbSamples = false);
    // 1-bit and grey images as DeviceGray, others as DeviceRGB, all Flate-compressed.
    void addImagePage(const QImage &i_Image, double i_WidthPt, double i_HeightPt);

    int pageCount() const { return static_cast<int>(m_Pages.size()); }
    // False when bytes could not be kept for the write (the spool file failed).
    bool ok() const { return m_SpoolError.isEmpty(); }
    // Writes the file (replacing any file of that name); false with a message on failure.
    bool write(const QString &i_Path, QString *o_Error) const;

private:
    enum class Kind
    {
        G4,
        Jpeg,
        Raw
    };
    struct Page
    {
        Kind kind = Kind::Raw;
        TStreamData data;
        int width = 0;
        int height = 0;
        int bitsPerComponent = 8;
        bool rgb = false;
        bool blackIs1 = false; // G4: inverted runs; JPEG: RGB samples
        double widthPt = 0;
        double heightPt = 0;
    };
    // Keeps bytes in the spool file until the write; the producer that reads them back.
    TStreamData spool(const QByteArray &i_Data);

    std::shared_ptr<QTemporaryFile> m_Spool;
    QString m_SpoolError;
    QList<Page> m_Pages;
};

} // namespace imaging
