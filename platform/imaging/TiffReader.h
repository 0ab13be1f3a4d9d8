#pragma once

// Reader of a multi-page TIFF file on libtiff. Opening reads where each page's directory starts
// (the index, shareable between readers of the same file); a page is then reached at its own
// offset, whatever page was read before, and pages read in order follow each other. Every
// libtiff result is checked: a damaged page gives an error, never a half-filled image.

#include "platform/imaging/DecodeBudget.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace imaging {

class TiffSession;

struct TiffPageInfo
{
    int width = 0;
    int height = 0;
    double dpiX = 0; // 0 when the page has no resolution tag, or none that can be believed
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

// Where each page's directory starts in one file, read once.
struct TiffIndex
{
    std::vector<quint64> directories;
};

class TiffReader
{
public:
    // More directories than this are refused (each costs the index 8 bytes and a lookup).
    static constexpr int MaxPages = 1 << 20;
    // The resolutions a page is believed to have been written at (scanners go from a few dpi,
    // a fax's 98 included, to 9600 dpi); outside them, or when one way is more than
    // MaxDpiRatio times the other (a fax pairs 204 and 98), the page has no known resolution.
    static constexpr double MinDpi = 1;
    static constexpr double MaxDpi = 9600;
    static constexpr double MaxDpiRatio = 4;

    // The index of a file: every directory's offset, following the chain from the header;
    // nullptr, with the reason, for no TIFF, a directory out of the file or a loop.
    static std::shared_ptr<const TiffIndex> readIndex(const QString &i_Path, QString *o_Error);
    // The same, read once per version of the file (its inode, time and size) for the last few
    // files asked: the views of a document's pages open one reader each.
    static std::shared_ptr<const TiffIndex> sharedIndex(const QString &i_Path, QString *o_Error);
    // The largest page raster read, in pixels: an A3 page at 1200 dpi. A larger page is refused
    // before anything is allocated for it (its header alone could ask for gigabytes).
    static constexpr qint64 MaxPagePixels = qint64(14032) * 19843;
    static constexpr int MaxPageSide = 65535;

    // On the file's shared index.
    static std::unique_ptr<TiffReader> open(const QString &i_Path, QString *o_Error);
    // A reader on an index already read for that file (unchanged since).
    static std::unique_ptr<TiffReader>
    open(const QString &i_Path, std::shared_ptr<const TiffIndex> i_Index, QString *o_Error);
    ~TiffReader();

    int pageCount() const { return static_cast<int>(m_Index->directories.size()); }

    // Reads page i_Index (0-based). After a failed page the reader stays usable: any page can
    // be read next. With i_KeepG4, single-strip G4 and JPEG pages also carry
    // their compressed data so that it can be copied elsewhere without re-encoding.
    // With i_DecodeKept false, a page whose compressed data is kept is not decoded: its image
    // stays null (its size and resolution are in info).
    bool readPage(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4 = false,
                  bool i_DecodeKept = true);

    // The page's description, checked as readPage checks it (size, stored data), nothing
    // decoded.
    bool readPageInfo(int i_Index, TiffPageInfo &o_Info, QString *o_Error);
    // Page i_Index reduced i_Factor times in each direction (blocks averaged; the rows and
    // columns of a last partial block dropped): 8-bit grey for 1-bit and grey pages, RGB for
    // colour ones. Decoded a row at a time, so memory stays near the reduced image's size. Only
    // for pages isStreamable() accepts; others fail (readPage then).
    bool readReduced(int i_Index, int i_Factor, TiffPage &o_Page, QString *o_Error);
    // Strip pages of 1-bit or 8-bit grey, or 8-bit RGB (also JPEG YCbCr), in one plane.
    static bool isStreamable(const TiffPageInfo &i_Info);
    // About the memory readPage takes to decode a page.
    static qint64 decodeBytes(const TiffPageInfo &i_Info);
    // About the memory readReduced takes for a page reduced i_Factor times.
    static qint64 reducedBytes(const TiffPageInfo &i_Info, int i_Factor);

    // The budget readPage and readReduced take their memory from (the process's shared one
    // unless set): a page that needs more than the whole budget is refused before anything is
    // allocated for it.
    void setBudget(std::shared_ptr<DecodeBudget> i_Budget) { m_Budget = std::move(i_Budget); }

    // Convenience: every page of a file, in order; false on the first failure.
    static bool readAll(const QString &i_Path, QList<TiffPage> &o_Pages, QString *o_Error);

private:
    TiffReader(QString i_Path, std::shared_ptr<const TiffIndex> i_Index);
    bool moveTo(int i_Index, QString *o_Error);
    bool readHeader(int i_Index, TiffPageInfo &o_Info, QString *o_Error);
    bool reduceRows(int i_Index, int i_Factor, TiffPage &io_Page, QString *o_Error);
    bool readPageAt(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4,
                    bool i_DecodeKept);
    // The share of the budget for decoding i_Bytes of page i_Index; empty, with the reason,
    // when the page needs more than the whole budget.
    DecodeBudget::Share takeBudget(int i_Index, qint64 i_Bytes, QString *o_Error);

    QString m_Path;
    std::shared_ptr<const TiffIndex> m_Index;
    std::unique_ptr<TiffSession> m_Session;
    int m_Current = -1; // the page libtiff is on; -1 when none
    std::shared_ptr<DecodeBudget> m_Budget = DecodeBudget::shared();
};

} // namespace imaging
