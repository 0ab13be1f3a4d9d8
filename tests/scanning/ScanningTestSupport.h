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
#include <atomic>
#include <thread>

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

// Holds back the first child process the constructing thread starts, for i_Stop_ms (SIGSTOP,
// then SIGCONT), as a loaded machine leaves a process waiting for a processor.
class ChildSlower
{
public:
    explicit ChildSlower(int i_Stop_ms);
    ~ChildSlower();
    // Whether a child was held back (and let go).
    bool slowed() const { return m_bSlowed; }

private:
    std::atomic<bool> m_bSlowed{false};
    std::atomic<bool> m_bDone{false};
    std::thread m_Watcher;
};

// The number of processes the calling process has started and not reaped yet, of the given
// program name (as /proc shows it), among the children of every thread.
int runningChildren(const QByteArray &i_Name);

} // namespace scanningtest
