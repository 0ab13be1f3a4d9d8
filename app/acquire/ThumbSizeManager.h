#pragma once

// Keeps the thumbnail size of one image view within limits. Heights are clamped to
// [minimum, maximum]; every width is the height times 21 divided by 29 (truncated), the
// proportions of a portrait A4 page.

class TThumbSizeManager
{
public:
    TThumbSizeManager(int i_MinHeight, int i_CurrentHeight, int i_MaxHeight);

    // The current height becomes i_Height clamped to the limits; the width follows.
    void ComputeWidthFor(int i_Height);

    int MinHeight() const { return FMinHeight; }
    int MinWidth() const { return FMinWidth; }
    int MaxHeight() const { return FMaxHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int CurrentHeight() const { return FCurrentHeight; }
    int CurrentWidth() const { return FCurrentWidth; }

    static int WidthForHeight(int i_Height) { return i_Height * 21 / 29; }

private:
    int FMinHeight;
    int FMinWidth;
    int FMaxHeight;
    int FMaxWidth;
    int FCurrentHeight = 0;
    int FCurrentWidth = 0;
};
