#pragma once

// PDF to multi-page TIFF: Ghostscript rasterises the pages in 8-bit grey fitted to A4 at the
// target resolution; each page is then kept grey (LZW) or turned into black and white (G4) at
// the threshold. With a known page count the pages are shared out among several Ghostscript
// processes (see TPdfRasterRuns: as many as suit the page count and the cores), each streaming
// its pages to a thread that thresholds and encodes them while Ghostscript renders; for a file
// that qpdf rejects, one run per page until a page does not come. A file whose inspection
// passed its bounds is not converted at all. Every Ghostscript run is bounded in processor time
// and memory by its page count (TQynGS::RasterBounds), and each of its pages in processor time;
// a file that passes them is refused as too costly. The destination is written once,
// atomically, at the end of a successful job, with the pages in order.

#include "scanning/QynVoodooXConverter.h"

class TQynVoodooPdfToTifConverter : public TQynVoodooXConverter
{
public:
    using TQynVoodooXConverter::TQynVoodooXConverter;

    int DoJob(const QString &i_SourceFilename, const QString &i_DestinationFilename,
              int i_PageIndex, int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold) override;

    // Ghostscript runs for a range of pages (the default) or one run per page.
    void SetRasterInOneRun(bool i_b) { FRasterInOneRun = i_b; }
    // The number of Ghostscript processes that share the pages; 0 (the default) chooses.
    void SetProcessCount(int i_Count) { FProcessCount = i_Count; }

    // The one-run-a-page path (a file whose page tree qpdf rejects: each run reads the whole
    // file again) stops at these many pages or this much of Ghostscript's processor time in
    // all, and the file is refused as too costly.
    struct TOneRunEachBounds
    {
        int pages = 300;
        qint64 cpu_ms = 60 * 1000;
    };
    void SetOneRunEachBounds(const TOneRunEachBounds &i_Bounds) { FOneRunEachBounds = i_Bounds; }
    // What the user is told of a file whose Ghostscript runs passed their bounds.
    static QString TooCostlyText();
    // The user's reason when Ghostscript cannot read page i_Page (from 1), or any page (-1).
    static QString UnreadableText(int i_Page);

private:
    bool FRasterInOneRun = true;
    int FProcessCount = 0;
    TOneRunEachBounds FOneRunEachBounds;
};
