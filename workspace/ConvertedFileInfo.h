#pragma once

// What a convert-on-import handler produced: page count and black-and-white threshold.

class TConvertedFileInfo
{
public:
    TConvertedFileInfo() = default;
    virtual ~TConvertedFileInfo() = default;

    int PageCount() const { return FPageCount; }
    void SetPageCount(int i_PageCount) { FPageCount = i_PageCount; }
    int Threshold() const { return FThreshold; }
    void SetThreshold(int i_Threshold) { FThreshold = i_Threshold; }

private:
    int FPageCount = 0;
    int FThreshold = -1;
};
