#pragma once

// Writes a PDF made of one full-page image per page, on libqpdf. Image data that is already
// compressed the way PDF stores it is copied as it is: CCITT G4 pages of a TIFF file become
// /CCITTFaxDecode images and JPEG data becomes /DCTDecode images, so a black-and-white page
// stays about as small as in its TIFF. Other pages are stored losslessly (Flate).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace imaging {

class PdfImageWriter
{
public:
    // Page sizes are in points; the image fills the page.
    void addG4Page(const QByteArray &i_G4Data, int i_Width, int i_Height, bool i_BlackIs1,
                   double i_WidthPt, double i_HeightPt);
    // i_RgbSamples: a 3-component stream holding RGB rather than YCbCr (no colour transform).
    void addJpegPage(const QByteArray &i_JpegData, int i_Width, int i_Height, bool i_Grey,
                     double i_WidthPt, double i_HeightPt, bool i_RgbSamples = false);
    // 1-bit and grey images as DeviceGray, others as DeviceRGB, all Flate-compressed.
    void addImagePage(const QImage &i_Image, double i_WidthPt, double i_HeightPt);

    int pageCount() const { return static_cast<int>(m_Pages.size()); }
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
        QByteArray data;
        int width = 0;
        int height = 0;
        int bitsPerComponent = 8;
        bool rgb = false;
        bool blackIs1 = false; // G4: inverted runs; JPEG: RGB samples
        double widthPt = 0;
        double heightPt = 0;
    };
    QList<Page> m_Pages;
};

} // namespace imaging
