#pragma once

// Sequential reader of a multi-page TIFF file on libtiff. Pages are read in order by moving to
// the next directory, so reading every page of a long document reads the file once; going back
// re-reads from the first page. Every libtiff result is checked: a damaged page gives an error,
// never a half-filled image.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

namespace imaging {

class TiffSession;

struct TiffPageInfo
{
    int width = 0;
    int height = 0;
    double dpiX = 0; // 0 when the page has no resolution tag
    double dpiY = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    int compression = 0;  // libtiff's COMPRESSION_* value
    int photometric = -1; // libtiff's PHOTOMETRIC_* value
    bool tiled = false;
};

struct TiffPage
{
    QImage image; // Format_Mono, Format_Grayscale8 or Format_RGB888, dots per metre set
    TiffPageInfo info;
    // The page's CCITT G4 data as stored (most significant bit first), when the page is a
    // single-strip G4 page and the caller asked for it; empty otherwise.
    QByteArray g4Data;
    // Min-is-black page: its coded runs are inverted, so a PDF shows it with /BlackIs1 true.
    bool g4BlackIs1 = false;
    // Likewise the complete JPEG stream of a single-strip JPEG page (tables included).
    QByteArray jpegData;
    bool jpegIsRgb = false; // RGB samples, not YCbCr: no colour transform when decoding
};

class TiffReader
{
public:
    // The largest page raster read, in pixels: an A3 page at 1200 dpi. A larger page is refused
    // before anything is allocated for it (its header alone could ask for gigabytes).
    static constexpr qint64 MaxPagePixels = qint64(14032) * 19843;
    static constexpr int MaxPageSide = 65535;

    static std::unique_ptr<TiffReader> open(const QString &i_Path, QString *o_Error);
    ~TiffReader();

    int pageCount() const { return m_PageCount; }

    // Reads page i_Index (0-based). After a failed page the reader stays usable: any page can
    // be read next. With i_KeepG4, single-strip G4 and JPEG pages also carry
    // their compressed data so that it can be copied elsewhere without re-encoding.
    // With i_DecodeKept false, a page whose compressed data is kept is not decoded: its image
    // stays null (its size and resolution are in info).
    bool readPage(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4 = false,
                  bool i_DecodeKept = true);

    // Convenience: every page of a file, in order; false on the first failure.
    static bool readAll(const QString &i_Path, QList<TiffPage> &o_Pages, QString *o_Error);

private:
    explicit TiffReader(std::unique_ptr<TiffSession> i_Session);
    bool moveTo(int i_Index, QString *o_Error);
    bool readPageAt(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4,
                    bool i_DecodeKept);

    std::unique_ptr<TiffSession> m_Session;
    int m_PageCount = 0;
    int m_Current = 0; // the directory libtiff is on; -1 when unknown
};

} // namespace imaging
