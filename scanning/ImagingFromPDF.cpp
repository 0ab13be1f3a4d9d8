/*
 * Converts the one requested page to a temporary TIFF through the converter, then reads that
 * file's first page back.
 */
#include "scanning/ImagingFromPDF.h"

#include "platform/imaging/TiffReader.h"

#include <QFile>
#include <QFileInfo>

TImagingFromPDF::TImagingFromPDF(TFuncParameterizedProcessMessage i_FuncProcessMessage,
                                 TFuncAppClosing i_FuncAppClosing, QString i_WorkingDir)
    : TImagingFromX(std::move(i_WorkingDir))
    , FConverter(std::move(i_FuncProcessMessage), std::move(i_FuncAppClosing))
{}

QImage TImagingFromPDF::CreateIEBitmap(const QString &i_Filename, int i_IndexPage)
{
    if (!QFileInfo::exists(i_Filename) || i_IndexPage < 0) {
        return {};
    }
    const QString temporary = GetTemporaryFilename();
    QImage result;
    // Only a job result of 1 counts as success; the temporary file is removed whether conversion
    // or reading worked or not, and any failure yields a null image.
    if (FConverter.DoJob(i_Filename, temporary, i_IndexPage, -1, false, -1) == 1) {
        QString error;
        auto reader = imaging::TiffReader::open(temporary, &error);
        imaging::TiffPage page;
        if (reader && reader->readPage(0, page, &error)) {
            result = page.image;
        }
    }
    QFile::remove(temporary);
    return result;
}
