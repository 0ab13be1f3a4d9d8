/*
 * Keeps a strip of page images, each holding its rotated original and its current thresholded
 * version, keyed by document page index. Thresholding always reads the original, so thresholds can
 * be changed back and forth without loss.
 */
#include "scanning/ImageProcessing.h"

#include "platform/imaging/ImageOps.h"

QImage TImageProcessing::ApplyThreshold(const QImage &i_Original, int i_Threshold)
{
    return imaging::threshold(i_Original, i_Threshold);
}

void TImageProcessing::AddAImage(int i_IndexImage, const QImage &i_Image, int i_Rotation_deg)
{
    if (i_Image.isNull()) {
        return;
    }
    const QImage rotated = imaging::rotate(i_Image, i_Rotation_deg);
    // Original and current start as the same rotated image; duplicate source indices are both
    // kept, and GetImage returns the first.
    FImages.append({i_IndexImage, rotated, rotated});
}

void TImageProcessing::ClearImages()
{
    FImages.clear();
}

void TImageProcessing::ApplyThresholdOnImages(
    int i_NewThreshold, int i_IndexStart, int i_IndexEnd,
    const TFuncParameterizedProcessMessage &i_FuncProcessMessage)
{
    // Indices are clamped to the strip: with 5 images, start -2 and end 9 give 0..4, so messages
    // run 1 to 5 of 5.
    const int last =
        i_IndexEnd == -1 ? GetImageCount() - 1 : std::min(i_IndexEnd, GetImageCount() - 1);
    const int first = std::max(0, i_IndexStart);
    if (last < first) {
        return;
    }
    const int count = last - first + 1;
    for (int i = first; i <= last; ++i) {
        if (i_FuncProcessMessage) {
            const TMessageProcessing message(i - first + 1, count);
            i_FuncProcessMessage(&message);
        }
        FImages[i].current = ApplyThreshold(FImages[i].original, i_NewThreshold);
    }
}

QImage TImageProcessing::GetImage(int i_IndexSource) const
{
    for (const Entry &entry : FImages) {
        if (entry.sourceIndex == i_IndexSource) {
            return entry.current;
        }
    }
    return {};
}
