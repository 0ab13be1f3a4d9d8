#pragma once

// Renders one page of a PDF file through Ghostscript: 8-bit grey at 300 dpi, by way of a
// temporary TIFF in the working folder that is always deleted.

#include "scanning/ImagingFromX.h"
#include "scanning/QynVoodooPdfToTifConverter.h"

class TImagingFromPDF : public TImagingFromX
{
public:
    TImagingFromPDF(TFuncParameterizedProcessMessage i_FuncProcessMessage,
                    TFuncAppClosing i_FuncAppClosing, QString i_WorkingDir);
    QImage CreateIEBitmap(const QString &i_Filename, int i_IndexPage) override;

private:
    TQynVoodooPdfToTifConverter FConverter;
};
