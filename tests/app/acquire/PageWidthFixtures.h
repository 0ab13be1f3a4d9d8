#pragma once

// Fixture renderings whose pages are told apart by their width: page k of a document written
// with widths {w...} reads back with width w[k], whatever order the pages were moved into.

#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"

#include <QList>
#include <QString>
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

} // namespace PageWidthFixtures
