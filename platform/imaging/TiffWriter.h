#pragma once

// Writer of a multi-page TIFF file with per-page parameters on libtiff. The pages go to a
// temporary file in the destination folder, which replaces the destination only when every page
// was written and the file closed without error: a failed save leaves the previous file intact.

#include <QImage>
#include <QString>
#include <memory>

namespace imaging {

class TiffSession;
struct TiffIndex;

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
    // Appends page i_Page (0-based) of the TIFF file i_Source exactly as it is stored: its
    // compressed strips or tiles and its tags are copied, nothing is decoded, so an unchanged
    // page keeps its bytes and costs no encoding. Pages of one source read in order reuse one
    // open handle; any other page is reached at its own offset. The source may be the destination
    // itself: the pages go to a temporary file until commit(). Old-style JPEG pages cannot be
    // copied this way and are refused.
    bool addRawPage(const QString &i_Source, int i_Page, QString *o_Error);
    // Closes the file and moves it over the destination.
    bool commit(QString *o_Error);

    int pageCount() const { return m_Pages; }

    // One call for a list of pages sharing one parameter set.
    static bool writeAll(const QString &i_Destination, const QList<QImage> &i_Pages,
                         const TiffPageParams &i_Params, QString *o_Error);

private:
    QString m_Destination;
    QString m_TempPath;
    // The raw source's handle on page i_Page, reached at its directory's offset.
    bool openRawSource(const QString &i_Source, int i_Page, QString *o_Error);

    std::unique_ptr<TiffSession> m_Session;
    int m_Pages = 0;
    // The source of the last raw copy, kept open for the next page, and its index.
    std::unique_ptr<TiffSession> m_RawSource;
    QString m_RawSourcePath;
    std::shared_ptr<const TiffIndex> m_RawIndex;
};

} // namespace imaging
