#pragma once

// Fixture renderings whose pages are told apart by their width: page k of a document written
// with widths {w...} reads back with width w[k], whatever order the pages were moved into.

#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

namespace PageWidthFixtures {

// One blank G4 page per width.
inline void WritePages(const QString &i_StrFile, const QList<int> &i_Widths)
{
    QList<QImage> pages;
    for (const int width : i_Widths) {
        QImage page(width, 8, QImage::Format_Mono);
        page.fill(1);
        pages.append(page);
    }
    imaging::TiffPageParams params;
    params.compression = imaging::TiffCompression::G4;
    params.bitsPerSample = 1;
    QString error;
    EXPECT_TRUE(imaging::TiffWriter::writeAll(i_StrFile, pages, params, &error))
        << error.toStdString();
}

// The width of each page, in page order.
inline QList<int> Widths(const QString &i_StrFile)
{
    QList<int> widths;
    QString error;
    const auto reader = imaging::TiffReader::open(i_StrFile, &error);
    if (!reader) {
        ADD_FAILURE() << error.toStdString();
        return widths;
    }
    for (int i = 0; i < reader->pageCount(); ++i) {
        imaging::TiffPage page;
        EXPECT_TRUE(reader->readPage(i, page, &error)) << error.toStdString();
        widths.append(page.info.width);
    }
    return widths;
}

// Sets the byte count of the first strip of page i_Page far beyond the file's end, so that
// copying that page fails while the file still opens.
inline void DamageStrip(const QString &i_StrFile, int i_Page)
{
    QFile f(i_StrFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("II"));
    quint32 ifd = qFromLittleEndian<quint32>(bytes.constData() + 4);
    for (int page = 0; page < i_Page; ++page) {
        const quint16 entries = qFromLittleEndian<quint16>(bytes.constData() + ifd);
        ifd = qFromLittleEndian<quint32>(bytes.constData() + ifd + 2 + 12 * entries);
        ASSERT_NE(ifd, 0u);
    }
    const quint16 entries = qFromLittleEndian<quint16>(bytes.constData() + ifd);
    bool damaged = false;
    for (quint16 i = 0; i < entries; ++i) {
        char *entry = bytes.data() + ifd + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(entry) != 279) // StripByteCounts
            continue;
        ASSERT_EQ(qFromLittleEndian<quint32>(entry + 4), 1u);
        if (qFromLittleEndian<quint16>(entry + 2) == 3)
            qToLittleEndian<quint16>(60000, entry + 8);
        else
            qToLittleEndian<quint32>(6000000, entry + 8);
        damaged = true;
    }
    ASSERT_TRUE(damaged);
    f.seek(0);
    f.write(bytes);
}

} // namespace PageWidthFixtures
