#include "platform/imaging/ImageOps.h"

#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging {

QImage toGrey(const QImage &i_Image)
{
    if (i_Image.isNull()) {
        return {};
    }
    if (i_Image.format() == QImage::Format_Grayscale8) {
        return i_Image;
    }
    // Qt's own conversion to Grayscale8 applies colour management; qGray keeps it plain.
    const QImage src = i_Image.convertToFormat(QImage::Format_RGB32);
    QImage grey(src.size(), QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(i_Image.dotsPerMeterX());
    grey.setDotsPerMeterY(i_Image.dotsPerMeterY());
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            out[x] = static_cast<uchar>(qGray(in[x]));
        }
    }
    return grey;
}

QImage threshold(const QImage &i_Image, int i_Threshold)
{
    if (i_Image.isNull() || i_Threshold == kNoThreshold) {
        return i_Image;
    }
    const int level = std::clamp(i_Threshold, 0, 255);
    const QImage grey = toGrey(i_Image);
    QImage mono(grey.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setDotsPerMeterX(i_Image.dotsPerMeterX());
    mono.setDotsPerMeterY(i_Image.dotsPerMeterY());
    for (int y = 0; y < grey.height(); ++y) {
        uchar *out = mono.scanLine(y);
        std::fill(out, out + mono.bytesPerLine(), 0);
        thresholdRow(grey.constScanLine(y), grey.width(), level, out);
    }
    return mono;
}

namespace {

// Bit i of a byte moved to bit 7 - i.
constexpr std::array<uchar, 256> kReversedBits = [] {
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit) {
            r |= ((v >> bit) & 1) << (7 - bit);
        }
        table[v] = static_cast<uchar>(r);
    }
    return table;
}();

} // namespace

void thresholdRow(const uchar *i_Grey, int i_Width, int i_Level, uchar *o_Mono)
{
    const int fullBytes = i_Width / 8;
    int b = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time (every page of an import goes through here): p >= level where
    // max(p, level) == p; the comparison's sign bits give the pixels, first pixel lowest.
    if (i_Level >= 0 && i_Level <= 255) {
        const __m128i level = _mm_set1_epi8(static_cast<char>(i_Level));
        for (; b + 2 <= fullBytes; b += 2) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(i_Grey + 8 * b));
            const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(p, level), p));
            o_Mono[b] = kReversedBits[mask & 0xFF];
            o_Mono[b + 1] = kReversedBits[(mask >> 8) & 0xFF];
        }
    }
#endif
    // Eight pixels per output byte, without branches.
    for (; b < fullBytes; ++b) {
        const uchar *p = i_Grey + 8 * b;
        o_Mono[b] = static_cast<uchar>(((p[0] >= i_Level) << 7) | ((p[1] >= i_Level) << 6) |
                                       ((p[2] >= i_Level) << 5) | ((p[3] >= i_Level) << 4) |
                                       ((p[4] >= i_Level) << 3) | ((p[5] >= i_Level) << 2) |
                                       ((p[6] >= i_Level) << 1) | (p[7] >= i_Level));
    }
    if (fullBytes * 8 < i_Width) {
        o_Mono[fullBytes] = 0;
    }
    for (int x = fullBytes * 8; x < i_Width; ++x) {
        if (i_Grey[x] >= i_Level) {
            o_Mono[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
        }
    }
}

QImage rotate(const QImage &i_Image, int i_Angle_deg)
{
    const int angle = ((i_Angle_deg % 360) + 360) % 360;
    if (i_Image.isNull() || angle == 0) {
        return i_Image;
    }
    // QTransform turns clockwise for positive angles on screen coordinates.
    QTransform turn;
    turn.rotate(-angle);
    if (angle % 90 == 0) {
        return i_Image.transformed(turn, Qt::FastTransformation);
    }
    QImage src =
        i_Image.format() == QImage::Format_Mono || i_Image.format() == QImage::Format_MonoLSB
            ? i_Image.convertToFormat(QImage::Format_Grayscale8)
            : i_Image;
    QImage out =
        src.convertToFormat(QImage::Format_ARGB32).transformed(turn, Qt::SmoothTransformation);
    QImage flat(out.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    for (int y = 0; y < out.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(out.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(flat.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(in[x]);
            auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            dst[x] = qRgb(mix(qRed(in[x])), mix(qGreen(in[x])), mix(qBlue(in[x])));
        }
    }
    flat.setDotsPerMeterX(i_Image.dotsPerMeterX());
    flat.setDotsPerMeterY(i_Image.dotsPerMeterY());
    return src.format() == QImage::Format_Grayscale8 ? toGrey(flat) : flat;
}

QImage resample(const QImage &i_Image, double i_FromDpi, double i_ToDpi)
{
    return resample(i_Image, i_FromDpi, i_FromDpi, i_ToDpi);
}

QImage resample(const QImage &i_Image, double i_FromDpiX, double i_FromDpiY, double i_ToDpi)
{
    auto same = [i_ToDpi](double i_From) { return std::abs(i_From - i_ToDpi) < 0.5; };
    if (i_Image.isNull() || i_FromDpiX <= 0 || i_FromDpiY <= 0 || i_ToDpi <= 0 ||
        (same(i_FromDpiX) && same(i_FromDpiY))) {
        return i_Image;
    }
    const int width =
        std::max(1, static_cast<int>(std::lround(i_Image.width() * i_ToDpi / i_FromDpiX)));
    const int height =
        std::max(1, static_cast<int>(std::lround(i_Image.height() * i_ToDpi / i_FromDpiY)));
    // Bilinear scaling of a 1-bit page needs grey levels; the caller thresholds again.
    const QImage src = isMonochrome(i_Image) ? toGrey(i_Image) : i_Image;
    QImage out = src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int dpm = static_cast<int>(std::lround(i_ToDpi / 0.0254));
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    return out;
}

bool isMonochrome(const QImage &i_Image)
{
    return i_Image.format() == QImage::Format_Mono || i_Image.format() == QImage::Format_MonoLSB;
}

bool isGreyscale(const QImage &i_Image)
{
    if (i_Image.isGrayscale()) {
        return true;
    }
    const QImage src = i_Image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            if (qRed(in[x]) != qGreen(in[x]) || qGreen(in[x]) != qBlue(in[x])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace imaging
