/*
 * Converts a pixel size to PDF points at a resolution: 2480 x 3508 pixels at 300 dpi give 595 x
 * 841 points.
 */
#include "scanning/QynPDFPaperSizeHelper.h"

void TQynPDFPaperSizeHelper::Adapt(int i_Resolution_dpi, int i_Height_pix, int i_Width_pix,
                                   int &o_Height_Pt, int &o_Width_Pt)
{
    o_Height_Pt = 0;
    o_Width_Pt = 0;
    if (i_Resolution_dpi != 0) {
        // The product is taken in 64 bits, so pixel counts times 72 cannot overflow int.
        o_Height_Pt =
            static_cast<int>(static_cast<long long>(i_Height_pix) * 72 / i_Resolution_dpi);
        o_Width_Pt = static_cast<int>(static_cast<long long>(i_Width_pix) * 72 / i_Resolution_dpi);
    }
}
