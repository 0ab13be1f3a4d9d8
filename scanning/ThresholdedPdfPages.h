#pragma once

// Renders chosen pages of one PDF again as black-and-white pages: 8-bit grey at the import
// resolution, fitted to A4 like the import, each page rotated by its own angle and thresholded.
// The pages are shared out among a few Ghostscript runs of page lists (see TPdfRasterRuns: one
// run for a few pages, several processes for many), never one run per page. Each page is handed
// over as soon as it is ready, so pages never pile up in memory.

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
    // page was handed over; nothing is written to the disk. i_Processes > 0 asks for that many
    // Ghostscript processes (0 chooses from the page count and the cores).
    static bool Render(const QString &i_PdfFilename, const QList<TPdfPageRequest> &i_Pages,
                       int i_Threshold, const TFuncPage &i_OnPage,
                       const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                       const TFuncAppClosing &i_FuncAppClosing, int i_Resolution_dpi = 300,
                       int i_Processes = 0);
};
