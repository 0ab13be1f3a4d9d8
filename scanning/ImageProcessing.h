#pragma once

// The image work behind the threshold window: a page thresholded from its source image, and a
// strip of further pages of the same document that receive the same threshold, with a progress
// message (TMessageProcessing) before each page.

#include "foundation/QynCallbacks.h"

#include <QImage>
#include <QList>

class TMessageProcessing : public TQynProcessMessage
{
public:
    // i_PageNumber counts from 1 among the pages processed; i_PageCount is how many they are.
    TMessageProcessing(int i_PageNumber, int i_PageCount)
        : FPageNumber(i_PageNumber)
        , FPageCount(i_PageCount)
    {}
    int PageNumber() const { return FPageNumber; }
    int PageCount() const { return FPageCount; }

private:
    int FPageNumber = 0;
    int FPageCount = 0;
};

class TImageProcessing
{
public:
    // The source image thresholded (always from the source, never from an earlier result).
    static QImage ApplyThreshold(const QImage &i_Original, int i_Threshold);
    // Threshold shown by a track bar that runs the other way: position = 255 - threshold.
    static int PositionFromThreshold(int i_Threshold) { return 255 - i_Threshold; }
    static int ThresholdFromPosition(int i_Position) { return 255 - i_Position; }

    // Appends a copy of the image, rotated by i_Rotation_deg, standing for document page
    // i_IndexImage; a null image is ignored.
    void AddAImage(int i_IndexImage, const QImage &i_Image, int i_Rotation_deg);
    int GetImageCount() const { return static_cast<int>(FImages.size()); }
    void ClearImages();
    // Thresholds the strip's pages i_IndexStart..i_IndexEnd (-1: to the last), each from the
    // image it was given; a message goes to the callback before each page.
    void ApplyThresholdOnImages(int i_NewThreshold, int i_IndexStart, int i_IndexEnd,
                                const TFuncParameterizedProcessMessage &i_FuncProcessMessage);
    // The current image of the strip page recorded for document page i_IndexSource, or null.
    QImage GetImage(int i_IndexSource) const;

private:
    struct Entry
    {
        int sourceIndex = -1;
        QImage original;
        QImage current;
    };
    QList<Entry> FImages;
};
