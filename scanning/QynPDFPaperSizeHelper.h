#pragma once

// Page size in PDF points from a size in pixels at a resolution.

class TQynPDFPaperSizeHelper
{
public:
    // points = pixels * 72 / dpi, truncated toward zero; 0 x 0 when the resolution is 0.
    static void Adapt(int i_Resolution_dpi, int i_Height_pix, int i_Width_pix, int &o_Height_Pt,
                      int &o_Width_Pt);
};
