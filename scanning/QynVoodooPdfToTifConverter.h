#pragma once

// PDF to multi-page TIFF: Ghostscript rasterises the pages in 8-bit grey fitted to A4 at the
// target resolution; each page is then kept grey (LZW) or turned into black and white (G4) at
// the threshold. Every page goes through one Ghostscript run when the whole document is asked
// for (its page messages drive the progress), one run per page otherwise; the destination is
// written once, atomically, at the end of a successful job.

#include "scanning/QynVoodooXConverter.h"

class TQynVoodooPdfToTifConverter : public TQynVoodooXConverter
{
public:
    using TQynVoodooXConverter::TQynVoodooXConverter;

    int DoJob(const QString &i_SourceFilename, const QString &i_DestinationFilename,
              int i_PageIndex, int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold) override;

    // One Ghostscript run for a range of pages (the default) or one run per page.
    void SetRasterInOneRun(bool i_b) { FRasterInOneRun = i_b; }

private:
    bool FRasterInOneRun = true;
};
