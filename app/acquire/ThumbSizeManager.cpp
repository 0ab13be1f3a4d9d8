/*
 * Clamps a thumbnail height to fixed limits and derives the width from it. The constructor
 * computes both limit widths first, then sets the current size.
 */
#include "app/acquire/ThumbSizeManager.h"

TThumbSizeManager::TThumbSizeManager(int i_MinHeight, int i_CurrentHeight, int i_MaxHeight)
    : FMinHeight(i_MinHeight)
    , FMinWidth(WidthForHeight(i_MinHeight))
    , FMaxHeight(i_MaxHeight)
    , FMaxWidth(WidthForHeight(i_MaxHeight))
{
    ComputeWidthFor(i_CurrentHeight);
}

void TThumbSizeManager::ComputeWidthFor(int i_Height)
{
    // Maximum tested first, so that inverted limits still give a defined result.
    if (i_Height > FMaxHeight)
        FCurrentHeight = FMaxHeight;
    else if (i_Height < FMinHeight)
        FCurrentHeight = FMinHeight;
    else
        FCurrentHeight = i_Height;
    // The width always follows the clamped height, e.g. 290 gives 290*21/29 = 210.
    FCurrentWidth = WidthForHeight(FCurrentHeight);
}
