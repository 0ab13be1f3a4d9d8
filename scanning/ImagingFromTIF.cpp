/*
 * Reads the requested page straight from the TIFF file, tracing reader errors.
 */
#include "scanning/ImagingFromTIF.h"

#include "foundation/QynFileTracer.h"
#include "platform/imaging/TiffReader.h"

#include <QFileInfo>

QImage TImagingFromTIF::CreateIEBitmap(const QString &i_Filename, int i_IndexPage)
{
    if (!QFileInfo::exists(i_Filename)) {
        return {};
    }
    QString error;
    auto reader = imaging::TiffReader::open(i_Filename, &error);
    // An index outside 0..pageCount-1 gives a null image; any reader error is traced first.
    if (!reader || i_IndexPage < 0 || i_IndexPage >= reader->pageCount()) {
        if (!error.isEmpty()) {
            QynTrace(error);
        }
        return {};
    }
    imaging::TiffPage page;
    if (!reader->readPage(i_IndexPage, page, &error)) {
        QynTrace(error);
        return {};
    }
    return page.image;
}
