#pragma once

// Hostile files built in a few lines, for the tests and benchmarks of the readers that must
// stay within their bounds of memory and time.

#include <QByteArray>
#include <QList>
#include <QString>

namespace scanningtest {

// Writes i_Bytes as the file i_Name of the folder i_Folder; its path.
QString writeFixture(const QString &i_Folder, const char *i_Name, const QByteArray &i_Bytes);

// A small PDF whose catalog sits in an object stream that inflates (two Flate filters) to
// i_InflatedBytes: a few kilobytes on disk for gigabytes once decoded.
QByteArray objectStreamBombPdf(qint64 i_InflatedBytes);

// A classic PDF of the objects given (numbered from 1, the first the catalog), with its
// cross-reference table.
QByteArray classicPdf(const QList<QByteArray> &i_Objects);

// A one-page PDF whose content stream, under i_Layers Flate filters, decodes to i_OperatorBytes
// of drawing operators (a small square filled again and again): under a kilobyte on disk for
// seconds (16 MiB) to hours (1 GiB and more) of Ghostscript's time; i_FollowingPages empty
// pages after it.
QByteArray contentStreamBombPdf(qint64 i_OperatorBytes, int i_Layers = 3, int i_FollowingPages = 0);

// A classic PDF of one page at the bottom of a page tree i_Depth levels deep (one node a level).
QByteArray deepPageTreePdf(int i_Depth);

// A classic PDF of i_Pages empty pages whose page tree lists itself after them: qpdf rejects
// the loop, Ghostscript renders the pages.
QByteArray loopedPageTreePdf(int i_Pages);

// A PDF of i_Pages empty pages, every object but the catalog in compressed object streams and
// a compressed cross-reference stream: a megabyte for 100,000 pages.
QByteArray manyPagePdf(int i_Pages);

// A progressive JPEG that declares i_Side x i_Side pixels and ends after its first scan's
// header: a few hundred bytes whose decoder would hold every coefficient of the declared picture.
QByteArray truncatedProgressiveJpeg(int i_Side);
// zlib data of i_Bytes spaces, built from one compressed megabyte repeated (fast for gigabytes).
QByteArray deflatedBlanks(qint64 i_Bytes);

// One page of a hand-made classic little-endian TIFF: one strip holding i_Data, which may be far
// less than the declared size asks for (a hostile file) or compressed (i_Compression, libtiff's
// value: 1 none, 8 Deflate).
struct RawTiffPage
{
    quint32 width = 1;
    quint32 height = 1;
    quint16 bitsPerSample = 1;
    quint16 samplesPerPixel = 1;
    quint16 photometric = 0; // 0 min-is-white, 1 min-is-black, 2 RGB
    quint16 compression = 1;
    QByteArray data;
};
// The file, pages in order, each directory followed by its data.
QByteArray rawTiff(const QList<RawTiffPage> &i_Pages);
// A TIFF of i_Pages one-pixel-high 1-bit pages; page i is 1 + i % 251 pixels wide.
QByteArray manyPageTiff(int i_Pages);
// Its width of page i.
inline int manyPageTiffWidth(int i_Page)
{
    return 1 + i_Page % 251;
}

} // namespace scanningtest
