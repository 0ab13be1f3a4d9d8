#pragma once

// Writer of a multi-page TIFF file with per-page parameters on libtiff. The pages go to a
// temporary file in the destination folder, which replaces the destination only when every page
// was written and the file closed without error: a failed save leaves the previous file intact.

#include <QImage>
#include <QString>
#include <memory>

namespace imaging {

class TiffSession;

enum class TiffCompression
{
    None,
    G4,   // CCITT T.6, 1 bit
    Lzw,  // with horizontal predictor for 8-bit pages
    Jpeg, // 8-bit RGB (stored YCbCr) or grey
};

struct TiffPageParams
{
    TiffCompression compression = TiffCompression::Lzw;
    int bitsPerSample = 8;   // 1 or 8
    int samplesPerPixel = 1; // 1 or 3
    int dpi = 300;           // horizontal and vertical resolution tag
    int jpegQuality = 90;    // 1..100, JPEG pages only
};

class TiffWriter
{
public:
    explicit TiffWriter(QString i_Destination);
    ~TiffWriter(); // removes the temporary file when commit() was not reached

    bool open(QString *o_Error);
    // Converts the image to what the parameters ask (1-bit pages must be thresholded by the
    // caller, else a mid-grey threshold applies) and appends it as one page.
    bool addPage(const QImage &i_Image, const TiffPageParams &i_Params, QString *o_Error);
    // Closes the file and moves it over the destination.
    bool commit(QString *o_Error);

    int pageCount() const { return m_Pages; }

    // One call for a list of pages sharing one parameter set.
    static bool writeAll(const QString &i_Destination, const QList<QImage> &i_Pages,
                         const TiffPageParams &i_Params, QString *o_Error);

private:
    QString m_Destination;
    QString m_TempPath;
    std::unique_ptr<TiffSession> m_Session;
    int m_Pages = 0;
};

} // namespace imaging
