/*
 * Builds a progress report and computes its percentage once, at construction.
 */
#include "scanning/QynVoodooXConverterMessage.h"

TQynVoodooXConverterMessage::TQynVoodooXConverterMessage(int i_TotalPage, int i_CurrentPage,
                                                         const QString &i_DetailledMessage)
    : FTotalPage(i_TotalPage)
    , FCurrentPage(i_CurrentPage)
    , FDetailledMessage(i_DetailledMessage)
{
    if (i_TotalPage > 0) {
        // The integer product is divided as a double, so page 1 of 3 gives 100 / 3 = 33.33.
        FProgression_prct = static_cast<double>(i_CurrentPage * 100) / i_TotalPage;
    }
}
