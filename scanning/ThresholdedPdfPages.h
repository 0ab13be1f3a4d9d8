#pragma once

// Renders chosen pages of one PDF again as black-and-white pages, all of them in ONE
// Ghostscript run (a page list, not one run per page): 8-bit grey at the import resolution,
// fitted to A4 like the import, each page rotated by its own angle and thresholded. Each page is
// handed over as soon as Ghostscript has finished it, so pages never pile up in memory.

#include "foundation/QynCallbacks.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

struct TPdfPageRequest
{
    int PageIndex = -1;   // 0-based page of the PDF
    int Rotation_deg = 0; // positive angles turn counter-clockwise
};

class TThresholdedPdfPages
{
public:
    // i_Request: the position of the request in the list; a page asked twice comes twice.
    using TFuncPage = std::function<void(int i_Request, const QImage &i_Page)>;

    // Renders every requested page at i_Threshold (0..255) into a 1-bit image (colour 0 black).
    // Progress: a TQynVoodooXConverterMessage (pages of the run, page started) as Ghostscript
    // starts each page; the cancellation test stops Ghostscript. True only when every requested
    // page was handed over; temporary files (in the PDF's folder) are always removed.
    static bool Render(const QString &i_PdfFilename, const QList<TPdfPageRequest> &i_Pages,
                       int i_Threshold, const TFuncPage &i_OnPage,
                       const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                       const TFuncAppClosing &i_FuncAppClosing, int i_Resolution_dpi = 300);
};
