/*
 * Builds hostile input files for the scanning tests: zlib streams that inflate to far more than
 * their size, a bare little-endian TIFF writer, hand-assembled PDFs with oversized content or
 * object streams, deep or self-referencing page trees or very many pages, and a progressive JPEG
 * cut short. deflateRepeated drives the large ones: it compresses one piece once, repeats the
 * compressed bytes and patches the checksum, so gigabytes cost only copying. compressOnce adds
 * Flate layers, classicPdf numbers objects from 1 and appends the table and trailer, and
 * writeFixture stores any result.
 */
#include "HostileFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <algorithm>
#include <iterator>
#include <zlib.h>

namespace scanningtest {

namespace {

// zlib stream of i_Prefix followed by i_Pieces copies of i_Piece, built from the piece
// compressed once and repeated: each compressed piece ends in a full flush, so it does not
// depend on what came before (fast for gigabytes).
QByteArray deflateRepeated(const QByteArray &i_Prefix, const QByteArray &i_Piece, qint64 i_Pieces)
{
    // Zero-initialised so the allocator fields are null and zlib uses its own; level 9 throughout.
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray out;
    // Deflates all of i_In with the given flush, looping while the output buffer came back full,
    // since a full buffer means zlib may still hold output; the buffer is the input size plus
    // 1024.
    auto feed = [&](const QByteArray &i_In, int i_Flush) {
        QByteArray piece(int(i_In.size() + 1024), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(i_In.constData()));
        z.avail_in = uInt(i_In.size());
        QByteArray produced;
        do {
            z.next_out = reinterpret_cast<Bytef *>(piece.data());
            z.avail_out = uInt(piece.size());
            deflate(&z, i_Flush);
            produced.append(piece.constData(), piece.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
        return produced;
    };
    // The full flush byte-aligns the output and resets the dictionary, so the piece compressed
    // next never refers back into the prefix.
    out = feed(i_Prefix, Z_FULL_FLUSH);
    // The stream only ever sees one copy; its compressed bytes are self-contained for the same
    // reason and can be appended any number of times.
    const QByteArray repeated = feed(i_Piece, Z_FULL_FLUSH);
    uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(i_Prefix.constData()),
                uInt(i_Prefix.size()));
    const uLong pieceAdler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(i_Piece.constData()),
                uInt(i_Piece.size()));
    for (qint64 done = 0; done < i_Pieces; ++done) {
        out += repeated;
        // adler32_combine extends the running check as if i_Piece.size() more bytes had been
        // summed, so after 3 copies adler covers the prefix plus 3 pieces.
        adler = adler32_combine(adler, pieceAdler, z_off_t(i_Piece.size()));
    }
    // An empty Z_FINISH adds the final block and the 4-byte big-endian Adler-32 trailer, most
    // significant byte first, as the loop below rewrites it.
    QByteArray end = feed(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    // The trailer zlib wrote covers one piece only: put the whole stream's check in its place.
    for (int i = 0; i < 4; ++i)
        end[end.size() - 4 + i] = char((adler >> (24 - 8 * i)) & 0xff);
    // With i_Pieces at 0 this is just the prefix, with the trailer replaced by the prefix's own
    // check.
    return out + end;
}

// zlib stream of i_Prefix followed by i_Blanks spaces (whole megabytes).
QByteArray deflateWithBlanks(const QByteArray &i_Prefix, qint64 i_Blanks)
{
    // Blanks are rounded up to whole 1 MiB pieces: 1.5 MiB gives 2 pieces, 1 byte gives one full
    // piece, 0 gives none.
    constexpr qint64 kPiece = 1 << 20;
    return deflateRepeated(i_Prefix, QByteArray(kPiece, ' '), (i_Blanks + kPiece - 1) / kPiece);
}

QByteArray compressOnce(const QByteArray &i_Data)
{
    // compressBound gives the worst-case size; compress2 lowers size to what it wrote and the
    // buffer is cut to that.
    uLongf size = compressBound(uLong(i_Data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(i_Data.constData()), uLong(i_Data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

// The path is returned even when the file cannot be opened, in which case nothing is written.
QString writeFixture(const QString &i_Folder, const char *i_Name, const QByteArray &i_Bytes)
{
    const QString path = i_Folder + QLatin1Char('/') + QString::fromLatin1(i_Name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(i_Bytes);
    return path;
}

QByteArray deflatedBlanks(qint64 i_Bytes)
{
    return deflateWithBlanks(QByteArray(), i_Bytes);
}

QByteArray rawTiff(const QList<RawTiffPage> &i_Pages)
{
    // The 8-byte header is "II" for little-endian, 42, and a zero first-directory offset patched
    // by the first page.
    QByteArray file("II*\0\0\0\0\0", 8);
    auto put32 = [&file](qsizetype i_At, quint32 i_Value) {
        for (int i = 0; i < 4; ++i)
            file[i_At + i] = char((i_Value >> (8 * i)) & 0xff);
    };
    // Each page writes its directory's offset at link, so pages form a chain; the last page's link
    // stays 0 and ends it, and no pages leave the header's offset at 0.
    qsizetype link = 4; // where the offset of the next directory goes
    for (const RawTiffPage &page : i_Pages) {
        const qsizetype ifd = file.size();
        put32(link, quint32(ifd));
        // Tag, type (3 SHORT, 4 LONG), value; sorted by tag as the format asks.
        const quint32 entries[][3] = {
            {256, 4, page.width},
            {257, 4, page.height},
            {258, 3, page.bitsPerSample},
            {259, 3, page.compression},
            {262, 3, page.photometric},
            {273, 4, 0}, // strip offset, set below
            {277, 3, page.samplesPerPixel},
            {278, 4, page.height},
            {279, 4, quint32(page.data.size())},
        };
        const int count = int(std::size(entries));
        // The 2-byte entry count, little-endian; nine entries fit its low byte.
        file += char(count) + QByteArray(1, '\0');
        qsizetype stripOffsetAt = 0;
        for (const auto &e : entries) {
            const qsizetype at = file.size();
            // Each entry is 12 bytes: tag, type, count, then the value inline; put32 writes low
            // bytes first, so a SHORT lands in the field's first two bytes.
            file += QByteArray(12, '\0');
            file[at] = char(e[0] & 0xff);
            file[at + 1] = char(e[0] >> 8);
            file[at + 2] = char(e[1]);
            // The count is 1 for every entry.
            file[at + 4] = 1;
            put32(at + 8, e[2]);
            if (e[0] == 273)
                stripOffsetAt = at + 8;
        }
        // The 4-byte next-directory offset follows the entries and is remembered for the next page
        // to fill.
        link = file.size();
        file += QByteArray(4, '\0');
        // The strip goes right after the directory, and its offset is patched into the entry with
        // tag 273; rows per strip equals the height, so each page is one strip.
        put32(stripOffsetAt, quint32(file.size()));
        file += page.data;
    }
    return file;
}

QByteArray manyPageTiff(int i_Pages)
{
    QList<RawTiffPage> pages;
    for (int i = 0; i < i_Pages; ++i) {
        RawTiffPage page;
        page.width = quint32(manyPageTiffWidth(i));
        // One row of (width + 7) / 8 zero bytes, e.g. width 13 gives 2; the other fields keep
        // RawTiffPage's defaults.
        page.data = QByteArray(int(page.width + 7) / 8, '\0');
        pages.append(page);
    }
    return rawTiff(pages);
}

// Objects are numbered from 1 in list order and /Root is always 1, so the catalog must come first.
QByteArray classicPdf(const QList<QByteArray> &i_Objects)
{
    QByteArray file = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < i_Objects.size(); ++i) {
        offsets.append(file.size());
        file += QByteArray::number(i + 1) + " 0 obj\n" + i_Objects[i] + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    // Entry 0 is the free-list head with generation 65535; each entry is 20 bytes, a 10-digit
    // offset, a 5-digit generation and a type.
    file += "xref\n0 " + QByteArray::number(i_Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<</Size " + QByteArray::number(i_Objects.size() + 1) +
            "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

QByteArray contentStreamBombPdf(qint64 i_OperatorBytes, int i_Layers, int i_FollowingPages)
{
    const QByteArray square = "0 0 1 1 re f\n";
    QByteArray piece;
    // The largest whole number of 13-byte squares within 1 MiB: 80659 of them, 1,048,567 bytes.
    while (piece.size() + square.size() <= (1 << 20))
        piece += square;
    // The count rounds down with at least one copy: 1 GiB of operators gives 1073741824 / 1048567
    // = 1024 pieces.
    QByteArray data =
        deflateRepeated(QByteArray(), piece, std::max<qint64>(1, i_OperatorBytes / piece.size()));
    QByteArray filters = "/FlateDecode";
    // Each layer past the first compresses the already compressed stream again and adds a filter,
    // so a reader must inflate i_Layers times; values below 2 give one layer.
    for (int layer = 1; layer < i_Layers; ++layer) {
        data = compressOnce(data);
        filters += "/FlateDecode";
    }
    // Object 3 is the bombed page and 4 its content stream, so the following pages are 5 onward,
    // with no contents.
    QByteArray kids = "3 0 R";
    for (int i = 0; i < i_FollowingPages; ++i)
        kids += " " + QByteArray::number(5 + i) + " 0 R";
    QList<QByteArray> objects = {"<</Type/Catalog/Pages 2 0 R>>",
                                 "<</Type/Pages/Kids[" + kids + "]/Count " +
                                     QByteArray::number(1 + i_FollowingPages) + ">>",
                                 "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents 4 0 R>>",
                                 "<</Length " + QByteArray::number(data.size()) + "/Filter[" +
                                     filters + "]>>\nstream\n" + data + "\nendstream"};
    for (int i = 0; i < i_FollowingPages; ++i)
        objects.append("<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>");
    return classicPdf(objects);
}

QByteArray deepPageTreePdf(int i_Depth)
{
    // Object 1 the catalog, 2 .. i_Depth + 1 the nodes, each the only kid of the one before,
    // and last the page.
    QList<QByteArray> objects = {"<</Type/Catalog/Pages 2 0 R>>"};
    // For depth 2: node 2 has kid 3, node 3 has kid 4 and parent 2, and page 4 has parent 3; depth
    // 0 makes object 2 the page itself.
    for (int level = 0; level < i_Depth; ++level) {
        const int self = 2 + level;
        objects.append("<</Type/Pages/Count 1/Kids[" + QByteArray::number(self + 1) + " 0 R]" +
                       (level > 0 ? "/Parent " + QByteArray::number(self - 1) + " 0 R" : "") +
                       ">>");
    }
    objects.append("<</Type/Page/Parent " + QByteArray::number(1 + i_Depth) +
                   " 0 R/MediaBox[0 0 200 200]>>");
    return classicPdf(objects);
}

QByteArray loopedPageTreePdf(int i_Pages)
{
    // Object 2 stays empty until the kid list is known.
    QList<QByteArray> objects = {"<</Type/Catalog/Pages 2 0 R>>", QByteArray()};
    QByteArray kids;
    for (int i = 0; i < i_Pages; ++i) {
        kids += QByteArray::number(3 + i) + " 0 R ";
        objects.append("<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>");
    }
    // The node lists itself last among its kids, so a walk of the tree comes back to it; /Count
    // counts only the real pages.
    objects[1] =
        "<</Type/Pages/Kids[" + kids + "2 0 R]/Count " + QByteArray::number(i_Pages) + ">>";
    return classicPdf(objects);
}

QByteArray manyPagePdf(int i_Pages)
{
    // Object 1 the catalog; 2 the page tree and 3.. the pages, a thousand to an object stream;
    // then the object streams and last the cross-reference stream.
    constexpr int kPerStream = 1000;
    // packed[k] becomes object 2 + k: the tree first, then the pages, whose /MediaBox they inherit
    // from it.
    QList<QByteArray> packed;
    QByteArray kids;
    for (int i = 0; i < i_Pages; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    packed.append("<</Type/Pages/Count " + QByteArray::number(i_Pages) +
                  "/MediaBox[0 0 595 842]/Kids[" + kids + "]>>");
    for (int i = 0; i < i_Pages; ++i)
        packed.append("<</Type/Page/Parent 2 0 R>>");
    const int firstStream = 3 + i_Pages;
    QByteArray file = "%PDF-1.5\n";
    // Entries of /W [1 4 2]: type, offset or stream number, generation or index.
    QList<QByteArray> entries(firstStream, QByteArray());
    // Each entry is 7 bytes, big-endian, to match /W [1 4 2].
    auto entry = [](int i_Type, quint32 i_Field, quint16 i_Index) {
        QByteArray e(1, char(i_Type));
        for (int shift = 24; shift >= 0; shift -= 8)
            e += char((i_Field >> shift) & 0xff);
        return e + char(i_Index >> 8) + char(i_Index & 0xff);
    };
    entries[0] = entry(0, 0, 0xffff);
    entries[1] = entry(1, quint32(file.size()), 0);
    file += "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
    // 2500 pages make 2501 packed objects, in streams of 1000, 1000 and 501.
    for (qsizetype first = 0; first < packed.size(); first += kPerStream) {
        // Each object stream takes the next free object number.
        const int stream = int(entries.size());
        QByteArray header;
        QByteArray body;
        const qsizetype end = std::min<qsizetype>(first + kPerStream, packed.size());
        for (qsizetype k = first; k < end; ++k) {
            // Header pairs are object number and offset counted from /First, the start of the
            // body.
            header += QByteArray::number(2 + k) + ' ' + QByteArray::number(body.size()) + ' ';
            body += packed[k] + ' ';
            // Type 2 entries give the stream's number and the object's index in it.
            entries[2 + k] = entry(2, quint32(stream), quint16(k - first));
        }
        const QByteArray data = compressOnce(header + body);
        entries.append(entry(1, quint32(file.size()), 0));
        file += QByteArray::number(stream) + " 0 obj\n<</Type/ObjStm/N " +
                QByteArray::number(end - first) + "/First " + QByteArray::number(header.size()) +
                "/Filter/FlateDecode/Length " + QByteArray::number(data.size()) + ">>\nstream\n" +
                data + "\nendstream\nendobj\n";
    }
    const int xrefObject = int(entries.size());
    const qsizetype xref = file.size();
    // The cross-reference stream's own entry points at itself.
    entries.append(entry(1, quint32(xref), 0));
    const QByteArray table = compressOnce(entries.join());
    file += QByteArray::number(xrefObject) + " 0 obj\n<</Type/XRef/Size " +
            QByteArray::number(entries.size()) + "/W[1 4 2]/Root 1 0 R/Filter/FlateDecode/Length " +
            QByteArray::number(table.size()) + ">>\nstream\n" + table +
            "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

QByteArray objectStreamBombPdf(qint64 i_InflatedBytes)
{
    // Objects 2 (catalog) and 3 (page tree) in object stream 1; object 4 is the
    // cross-reference stream.
    const QByteArray catalog = "<</Type/Catalog/Pages 3 0 R>>";
    const QByteArray pages = "<</Type/Pages/Kids[]/Count 0>>";
    const QByteArray objects = catalog + " " + pages;
    // Object 2 sits at offset 0 and object 3 after the catalog and its separating space.
    QByteArray header = "2 0 3 " + QByteArray::number(catalog.size() + 1) + " ";
    // The objects come first and then the blanks, rounded up to whole MiB; a second compression
    // gives the two filters listed below.
    const QByteArray packed =
        compressOnce(deflateWithBlanks(header + objects + " ", i_InflatedBytes));

    QByteArray file = "%PDF-1.5\n";
    const qsizetype stream = file.size();
    file += "1 0 obj\n<</Type/ObjStm/N 2/First " + QByteArray::number(header.size()) +
            "/Filter[/FlateDecode/FlateDecode]/Length " + QByteArray::number(packed.size()) +
            ">>\nstream\n" + packed + "\nendstream\nendobj\n";
    const qsizetype xref = file.size();
    // Entries of /W [1 4 2]: type, offset or stream number, generation or index.
    auto entry = [](int i_Type, quint32 i_Field, quint16 i_Index) {
        QByteArray e(1, char(i_Type));
        for (int shift = 24; shift >= 0; shift -= 8)
            e += char((i_Field >> shift) & 0xff);
        return e + char(i_Index >> 8) + char(i_Index & 0xff);
    };
    // Free head, the object stream at its offset, objects 2 and 3 at indices 0 and 1 of stream 1,
    // then the cross-reference stream itself, left unfiltered.
    const QByteArray entries = entry(0, 0, 0xffff) + entry(1, quint32(stream), 0) + entry(2, 1, 0) +
                               entry(2, 1, 1) + entry(1, quint32(xref), 0);
    file += "4 0 obj\n<</Type/XRef/Size 5/W[1 4 2]/Root 2 0 R/Length " +
            QByteArray::number(entries.size()) + ">>\nstream\n" + entries +
            "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

QByteArray truncatedProgressiveJpeg(int i_Side)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(QColor(90, 160, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    // Progressive mode makes the frame header the 0xFFC2 marker searched for next.
    writer.setProgressiveScanWrite(true);
    if (!writer.write(small))
        return {};
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc2", 2));
    const qsizetype sos = bytes.indexOf(QByteArray("\xff\xda", 2));
    // An empty result when either marker cannot be found.
    if (sof < 0 || sos < 0)
        return {};
    // The frame header: length (2 bytes), precision (1), height (2), width (2).
    for (const qsizetype at : {sof + 5, sof + 7}) {
        // Height and width are both set to i_Side, high byte first; only its low 16 bits fit.
        bytes[at] = char(i_Side >> 8);
        bytes[at + 1] = char(i_Side & 0xff);
    }
    // Keeps all headers but only 40 bytes past the start of the scan, so the image data is cut
    // short.
    return bytes.left(sos + 40);
}

} // namespace scanningtest
