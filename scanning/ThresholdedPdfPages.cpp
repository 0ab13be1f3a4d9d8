#include "scanning/ThresholdedPdfPages.h"

#include "foundation/QynFileTracer.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <vector>

namespace {

// Reads one page file of the run, then hands it to every request of that page.
bool deliver(const QString &i_PageFile, const std::vector<int> &i_Requests,
             const QList<TPdfPageRequest> &i_Pages, int i_Threshold,
             const TThresholdedPdfPages::TFuncPage &i_OnPage)
{
    QString error;
    auto reader = imaging::TiffReader::open(i_PageFile, &error);
    imaging::TiffPage page;
    const bool read = reader && reader->pageCount() == 1 && reader->readPage(0, page, &error);
    reader.reset();
    QFile::remove(i_PageFile);
    if (!read) {
        QynTrace(QStringLiteral("Rendered page unreadable: %1 %2").arg(i_PageFile, error));
        return false;
    }
    for (const int request : i_Requests) {
        const QImage turned = imaging::rotate(page.image, i_Pages[request].Rotation_deg);
        if (i_OnPage) {
            i_OnPage(request, imaging::threshold(turned, i_Threshold));
        }
    }
    return true;
}

} // namespace

bool TThresholdedPdfPages::Render(const QString &i_PdfFilename,
                                  const QList<TPdfPageRequest> &i_Pages, int i_Threshold,
                                  const TFuncPage &i_OnPage,
                                  const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                                  const TFuncAppClosing &i_FuncAppClosing, int i_Resolution_dpi)
{
    // Ghostscript renders a page list in ascending order, each page once.
    std::map<int, std::vector<int>> requestsOfPage;
    for (int i = 0; i < i_Pages.size(); ++i) {
        if (i_Pages[i].PageIndex < 0) {
            return false;
        }
        requestsOfPage[i_Pages[i].PageIndex].push_back(i);
    }
    if (requestsOfPage.empty()) {
        return true;
    }
    if (!QFileInfo(i_PdfFilename).isFile()) {
        return false;
    }
    QTemporaryDir work(
        QFileInfo(i_PdfFilename).absoluteDir().filePath(QStringLiteral(".threshold-XXXXXX")));
    if (!work.isValid()) {
        QynTrace(QStringLiteral("No temporary folder beside %1").arg(i_PdfFilename));
        return false;
    }
    std::vector<const std::vector<int> *> order;
    QStringList list;
    for (const auto &[page, requests] : requestsOfPage) {
        order.push_back(&requests);
        list << QString::number(page + 1);
    }
    const int total = static_cast<int>(order.size());

    // "Page n" starts page n: the page before it is complete on the disk.
    static const QRegularExpression pageLine(QStringLiteral("^Page \\d+"));
    int started = 0;
    int delivered = 0;
    bool failed = false;
    auto deliverUpTo = [&](int i_Count) {
        while (!failed && delivered < i_Count) {
            failed =
                !deliver(TQynGS::PageFilename(work.path(), delivered + 1),
                         *order[static_cast<size_t>(delivered)], i_Pages, i_Threshold, i_OnPage);
            ++delivered;
        }
    };
    auto onLine = [&](const QByteArray &i_Line) {
        if (!pageLine.match(QString::fromLatin1(i_Line)).hasMatch() || started >= total) {
            return;
        }
        ++started;
        const TQynVoodooXConverterMessage message(total, started, QString());
        if (i_FuncProcessMessage) {
            i_FuncProcessMessage(&message);
        }
        deliverUpTo(started - 1);
    };
    QStringList parameters = TQynGS::RasterParameters(i_Resolution_dpi);
    parameters << QStringLiteral("-sPageList=") + list.join(QLatin1Char(','));
    const bool ran = TQynGS::ConvertToPageFiles(i_PdfFilename, work.path(), parameters,
                                                i_FuncProcessMessage, i_FuncAppClosing, 5, onLine);
    if (!ran || failed || (i_FuncAppClosing && i_FuncAppClosing())) {
        return false;
    }
    // A page list beyond the document leaves page files out: delivering them fails.
    deliverUpTo(total);
    return !failed && delivered == total;
}
