#pragma once

// Pixel operations shared by the converters, the page renderer and the threshold window.
// Threshold rule, the same everywhere in the program: a pixel becomes white when its grey level
// is at least the threshold, else black; a threshold of -1 means "no threshold".

#include <QImage>

namespace imaging {

constexpr int kNoThreshold = -1;

// Grey level of every pixel (ITU-R 601 weights, as qGray), as an 8-bit grey image.
QImage toGrey(const QImage &i_Image);

// 1-bit image (Format_Mono, colour 0 black, colour 1 white). A threshold of -1 returns the
// image unchanged; values outside 0..255 are clamped.
QImage threshold(const QImage &i_Image, int i_Threshold);

// One row of that threshold: i_Width grey levels into i_Width bits (most significant bit first,
// 1 white), every byte of o_Mono written. threshold() is made of it, so that a page thresholded
// row by row as it arrives is the very page thresholded whole.
void thresholdRow(const uchar *i_Grey, int i_Width, int i_Level, uchar *o_Mono);

// Rotation by a multiple of 90 degrees is exact; other angles are interpolated on a white
// background. Positive angles turn counter-clockwise.
QImage rotate(const QImage &i_Image, int i_Angle_deg);

// Rescales an image scanned at i_FromDpi so that it measures the same on paper at i_ToDpi.
// Returns the image untouched when the two resolutions are equal or either is not positive.
// The result never exceeds the page size the TIFF reader accepts: a page whose resolution tag
// asks for more (a 1 dpi tag on a 2000-pixel page would ask for 600,000 pixels a side) is
// brought to the largest size that fits, its proportions kept. Null when the memory for the
// result cannot be had.
QImage resample(const QImage &i_Image, double i_FromDpi, double i_ToDpi);
// The same with different horizontal and vertical resolutions (fax pages are often 200 x 100).
QImage resample(const QImage &i_Image, double i_FromDpiX, double i_FromDpiY, double i_ToDpi);
// The size resample() gives an image of i_Size; i_Size itself when it leaves it untouched.
QSize resampledSize(const QSize &i_Size, double i_FromDpiX, double i_FromDpiY, double i_ToDpi);
// About the memory resample() holds at once, result included, to bring a grey or 1-bit
// (i_bOneBit) image of i_From to i_To (nothing when they are equal); resampleThresholded()
// with i_bThresholded.
qint64 resampleBytes(const QSize &i_From, bool i_bOneBit, const QSize &i_To,
                     bool i_bThresholded = false);
// threshold(resample(...), i_Threshold), the grey result never held whole for a grey or 1-bit
// image: each row is thresholded as it is scaled.
QImage resampleThresholded(const QImage &i_Image, double i_FromDpiX, double i_FromDpiY,
                           double i_ToDpi, int i_Threshold);

// An image as 8-bit grey scaled to i_Size, each axis on its own: bilinear where it grows, the
// mean of the pixels each output pixel covers where it shrinks. Works on one byte a pixel,
// where Qt's smooth scaling works on four.
QImage scaleGrey(const QImage &i_Grey, const QSize &i_Size);

// True for a 1-bit image (any colour table).
bool isMonochrome(const QImage &i_Image);

// True when every pixel is grey (R = G = B); cheap exit on the first colour pixel.
bool isGreyscale(const QImage &i_Image);

} // namespace imaging
