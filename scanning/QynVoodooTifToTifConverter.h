#pragma once

// TIFF to multi-page TIFF at a target resolution: each page is resampled from its own
// resolution when that differs from the target (so it keeps its size on paper), then kept grey
// (LZW) or turned into black and white (G4) at the threshold. Each page is read once; a few are
// prepared side by side on threads of their own and written in order.

#include "scanning/QynVoodooXConverter.h"

class TQynVoodooTifToTifConverter : public TQynVoodooXConverter
{
public:
    using TQynVoodooXConverter::TQynVoodooXConverter;

    int DoJob(const QString &i_SourceFilename, const QString &i_DestinationFilename,
              int i_PageIndex, int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold) override;
};
