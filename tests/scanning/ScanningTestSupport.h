#pragma once

// Fixtures made at test time: PDFs written by the real Ghostscript, TIFFs written by libtiff,
// qpdf runs for attachments and object streams.

#include "foundation/QynCallbacks.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace scanningtest {

// Runs a program to its end; its exit code (-1 when it could not run).
int run(const QString &i_Program, const QStringList &i_Arguments, QByteArray *o_Output = nullptr);

// A PDF of i_Pages A4 pages, each with its number written large, made by Ghostscript.
bool makePdf(const QString &i_Path, int i_Pages);

// A page image with black text-like bars on white, of the given size and resolution.
QImage makePage(int i_Width, int i_Height, int i_Dpi, QImage::Format i_Format);

// Records the converters' page messages as (current page, total).
struct ConverterProgress
{
    QList<QPair<int, int>> pages;
    TFuncParameterizedProcessMessage callback();
};

// The fake Ghostscript script of the test folder.
QString fakeGs();

// Ratio of dark pixels (grey level below 128) of an image.
double darkRatio(const QImage &i_Image);

// Every object of a PDF as qpdf's JSON (for inspecting filters and dictionaries).
QByteArray qpdfJson(const QString &i_Path);

struct PdfImageInfo
{
    QString filter; // e.g. "/CCITTFaxDecode", empty when none
    int bitsPerComponent = 0;
    QString colourSpace;
};
// The MediaBox size of every page, in points.
QList<QSizeF> pageSizes(const QString &i_Path);
// The first image of every page.
QList<PdfImageInfo> pageImages(const QString &i_Path);
// The document information entry (e.g. "/Author"), empty when absent.
QString info(const QString &i_Path, const QString &i_Key);

} // namespace scanningtest
