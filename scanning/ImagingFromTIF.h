#pragma once

// Renders one page of a TIFF file, read in order up to that page.

#include "scanning/ImagingFromX.h"

class TImagingFromTIF : public TImagingFromX
{
public:
    using TImagingFromX::TImagingFromX;
    QImage CreateIEBitmap(const QString &i_Filename, int i_IndexPage) override;
};
