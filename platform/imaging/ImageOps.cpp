#include "platform/imaging/ImageOps.h"

#include "platform/imaging/TiffReader.h"

#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging {

namespace {

// A 1-bit image as 8-bit grey, a byte of bits at a time: the grey of each colour of its table.
QImage monoToGrey(const QImage &i_Image)
{
    const uchar grey0 = static_cast<uchar>(qGray(i_Image.color(0)));
    const uchar grey1 = static_cast<uchar>(qGray(i_Image.color(1)));
    const bool lsbFirst = i_Image.format() == QImage::Format_MonoLSB;
    std::array<std::array<uchar, 8>, 256> expanded{};
    for (int v = 0; v < 256; ++v) {
        for (int bit = 0; bit < 8; ++bit) {
            const int shift = lsbFirst ? bit : 7 - bit;
            expanded[size_t(v)][size_t(bit)] = ((v >> shift) & 1) ? grey1 : grey0;
        }
    }
    QImage grey(i_Image.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) {
        return {};
    }
    const int width = i_Image.width();
    for (int y = 0; y < i_Image.height(); ++y) {
        const uchar *in = i_Image.constScanLine(y);
        uchar *out = grey.scanLine(y);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            std::copy_n(expanded[in[x >> 3]].data(), 8, out + x);
        }
        for (int bit = 0; x < width; ++x, ++bit) {
            out[x] = expanded[in[x >> 3]][size_t(bit)];
        }
    }
    return grey;
}

} // namespace

QImage toGrey(const QImage &i_Image)
{
    if (i_Image.isNull()) {
        return {};
    }
    if (i_Image.format() == QImage::Format_Grayscale8) {
        return i_Image;
    }
    QImage grey;
    if (isMonochrome(i_Image) && i_Image.colorCount() >= 2) {
        grey = monoToGrey(i_Image);
    } else {
        // Qt's own conversion to Grayscale8 applies colour management; qGray keeps it plain.
        const bool rgb888 = i_Image.format() == QImage::Format_RGB888;
        const QImage src = rgb888 ? i_Image : i_Image.convertToFormat(QImage::Format_RGB32);
        grey = QImage(src.size(), QImage::Format_Grayscale8);
        if (grey.isNull() || src.isNull()) {
            return {};
        }
        const int width = src.width();
        for (int y = 0; y < src.height(); ++y) {
            uchar *out = grey.scanLine(y);
            if (rgb888) {
                const uchar *in = src.constScanLine(y);
                for (int x = 0; x < width; ++x, in += 3) {
                    out[x] = static_cast<uchar>(qGray(in[0], in[1], in[2]));
                }
            } else {
                const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    out[x] = static_cast<uchar>(qGray(in[x]));
                }
            }
        }
    }
    grey.setDotsPerMeterX(i_Image.dotsPerMeterX());
    grey.setDotsPerMeterY(i_Image.dotsPerMeterY());
    return grey;
}

namespace {

// A 1-bit image thresholded: each of its two colours becomes black or white as a whole, so the
// bits are kept, inverted or all set alike; no grey page is made.
QImage thresholdMono(const QImage &i_Image, int i_Level)
{
    const bool white0 = qGray(i_Image.color(0)) >= i_Level;
    const bool white1 = qGray(i_Image.color(1)) >= i_Level;
    QImage mono = i_Image.copy();
    if (mono.isNull()) {
        return {};
    }
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    if (white0 == white1) {
        mono.fill(white0 ? 1 : 0);
    } else if (white0) {
        mono.invertPixels();
    }
    return mono;
}

} // namespace

QImage threshold(const QImage &i_Image, int i_Threshold)
{
    if (i_Image.isNull() || i_Threshold == kNoThreshold) {
        return i_Image;
    }
    const int level = std::clamp(i_Threshold, 0, 255);
    if (i_Image.format() == QImage::Format_Mono && i_Image.colorCount() >= 2) {
        return thresholdMono(i_Image, level);
    }
    const QImage grey = toGrey(i_Image);
    QImage mono(grey.size(), QImage::Format_Mono);
    if (grey.isNull() || mono.isNull()) {
        return {};
    }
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

namespace {

// How the pixels of one axis of an image scaled from i_From to i_To pixels are made: output
// pixel o is the sum of weights[k] * source[first[o] + k - start[o]] for k from start[o] to
// start[o + 1] - 1, the weights of one pixel adding up to kOne. Enlarging interpolates between
// the two nearest pixels (bilinear); reducing averages the pixels the output pixel covers.
struct AxisTaps
{
    static constexpr int kOne = 1 << 14;
    std::vector<int> first;
    std::vector<int> start;
    std::vector<int> weights;

    AxisTaps(int i_From, int i_To)
    {
        const double ratio = double(i_From) / i_To;
        for (int o = 0; o < i_To; ++o) {
            start.push_back(int(weights.size()));
            std::vector<double> w;
            int from = 0;
            if (ratio <= 1) {
                const double centre = std::max(0.0, (o + 0.5) * ratio - 0.5);
                from = std::min(int(centre), i_From - 1);
                const double f = centre - from;
                w = {1 - f};
                if (from + 1 < i_From) {
                    w.push_back(f);
                }
            } else {
                const double begin = o * ratio;
                const double end = std::min<double>(i_From, (o + 1) * ratio);
                from = int(begin);
                for (int i = from; i < end; ++i) {
                    w.push_back((std::min<double>(i + 1, end) - std::max<double>(i, begin)) /
                                ratio);
                }
            }
            first.push_back(from);
            double total = 0;
            for (const double v : w) {
                total += v;
            }
            int sum = 0;
            for (const double v : w) {
                weights.push_back(int(std::lround(v / total * kOne)));
                sum += weights.back();
            }
            weights[size_t(start.back())] += kOne - sum; // rounding left on the first tap
        }
        start.push_back(int(weights.size()));
    }

    // Output pixel i_Out of a line of source samples.
    uchar apply(const uchar *i_Source, int i_Out) const
    {
        const uchar *in = i_Source + first[size_t(i_Out)];
        uint32_t value = kOne / 2;
        for (int k = start[size_t(i_Out)]; k < start[size_t(i_Out) + 1]; ++k, ++in) {
            value += uint32_t(weights[size_t(k)]) * *in;
        }
        return static_cast<uchar>(value >> 14); // weights of one pixel add up to kOne
    }
};

// Source row i_Rows[k] weighted i_Weights[k], for k in [i_From, i_To), summed into i_Width
// output samples. Two taps (enlarging) in one pass, without a sum row.
void blendRows(const std::vector<const uchar *> &i_Rows, const int *i_Weights, int i_Width,
               std::vector<uint32_t> &io_Sums, uchar *o_Line)
{
    if (i_Rows.size() == 2) {
        const uchar *a = i_Rows[0];
        const uchar *b = i_Rows[1];
        const uint32_t wa = uint32_t(i_Weights[0]);
        const uint32_t wb = uint32_t(i_Weights[1]);
        for (int x = 0; x < i_Width; ++x) {
            o_Line[x] = static_cast<uchar>((wa * a[x] + wb * b[x] + AxisTaps::kOne / 2) >> 14);
        }
        return;
    }
    std::fill(io_Sums.begin(), io_Sums.end(), uint32_t(AxisTaps::kOne / 2));
    for (size_t k = 0; k < i_Rows.size(); ++k) {
        const uint32_t weight = uint32_t(i_Weights[k]);
        const uchar *in = i_Rows[k];
        for (int x = 0; x < i_Width; ++x) {
            io_Sums[size_t(x)] += weight * in[x];
        }
    }
    for (int x = 0; x < i_Width; ++x) {
        o_Line[x] = static_cast<uchar>(io_Sums[size_t(x)] >> 14);
    }
}

// An 8-bit grey image scaled to i_Width x i_Height: rows first, then columns, a row at a time.
// The weights are not negative and add up to one, so no sum leaves 0..255. With a threshold,
// each row is thresholded as it is made (a 1-bit image, as threshold() makes it): the grey
// result is never held whole.
QImage scaleGreyRows(const QImage &i_Grey, int i_Width, int i_Height,
                     int i_Threshold = kNoThreshold)
{
    const AxisTaps across(i_Grey.width(), i_Width);
    const AxisTaps down(i_Grey.height(), i_Height);
    QImage rows(i_Width, i_Grey.height(), QImage::Format_Grayscale8);
    if (rows.isNull()) {
        return {};
    }
    // Enlarging: two taps a pixel, laid out flat (the second one on the last pixel weighs 0).
    const bool twoTaps = i_Width >= i_Grey.width();
    std::vector<int> second(twoTaps ? size_t(i_Width) : 0);
    for (size_t x = 0; x < second.size(); ++x) {
        const bool pair = across.start[x + 1] - across.start[x] == 2;
        second[x] = across.first[x] + (pair ? 1 : 0);
    }
    for (int y = 0; y < i_Grey.height(); ++y) {
        const uchar *in = i_Grey.constScanLine(y);
        uchar *out = rows.scanLine(y);
        if (!twoTaps) {
            for (int x = 0; x < i_Width; ++x) {
                out[x] = across.apply(in, x);
            }
            continue;
        }
        const int *first = across.first.data();
        const int *start = across.start.data();
        const int *weights = across.weights.data();
        for (int x = 0; x < i_Width; ++x) {
            const uint32_t wa = uint32_t(weights[start[x]]);
            const uint32_t value =
                wa * in[first[x]] + (AxisTaps::kOne - wa) * in[second[size_t(x)]];
            out[x] = static_cast<uchar>((value + AxisTaps::kOne / 2) >> 14);
        }
    }
    const bool mono = i_Threshold != kNoThreshold;
    const int level = std::clamp(i_Threshold, 0, 255);
    QImage out(i_Width, i_Height, mono ? QImage::Format_Mono : QImage::Format_Grayscale8);
    if (out.isNull()) {
        return {};
    }
    if (mono) {
        out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    std::vector<uchar> line(mono ? size_t(i_Width) : 0);
    std::vector<uint32_t> sums(static_cast<size_t>(i_Width));
    std::vector<const uchar *> taps;
    for (int y = 0; y < i_Height; ++y) {
        const int from = down.start[size_t(y)];
        const int to = down.start[size_t(y) + 1];
        taps.clear();
        for (int k = from; k < to; ++k) {
            taps.push_back(rows.constScanLine(down.first[size_t(y)] + k - from));
        }
        uchar *target = mono ? line.data() : out.scanLine(y);
        blendRows(taps, down.weights.data() + from, i_Width, sums, target);
        if (mono) {
            uchar *bits = out.scanLine(y);
            std::fill(bits, bits + out.bytesPerLine(), 0);
            thresholdRow(line.data(), i_Width, level, bits);
        }
    }
    return out;
}

} // namespace

QImage scaleGrey(const QImage &i_Grey, const QSize &i_Size)
{
    if (i_Grey.isNull() || i_Size.isEmpty()) {
        return {};
    }
    const QImage grey = toGrey(i_Grey);
    return grey.size() == i_Size ? grey : scaleGreyRows(grey, i_Size.width(), i_Size.height());
}

QImage resample(const QImage &i_Image, double i_FromDpi, double i_ToDpi)
{
    return resample(i_Image, i_FromDpi, i_FromDpi, i_ToDpi);
}

QSize resampledSize(const QSize &i_Size, double i_FromDpiX, double i_FromDpiY, double i_ToDpi)
{
    auto same = [i_ToDpi](double i_From) { return std::abs(i_From - i_ToDpi) < 0.5; };
    if (i_Size.isEmpty() || !(i_FromDpiX > 0) || !(i_FromDpiY > 0) || !(i_ToDpi > 0) ||
        (same(i_FromDpiX) && same(i_FromDpiY))) {
        return i_Size;
    }
    // In doubles first: a hostile tag can ask for more than an int holds.
    double width = std::max(1.0, i_Size.width() * i_ToDpi / i_FromDpiX);
    double height = std::max(1.0, i_Size.height() * i_ToDpi / i_FromDpiY);
    const double side = TiffReader::MaxPageSide;
    const double pixels = double(TiffReader::MaxPagePixels);
    const double fit =
        std::min({1.0, side / width, side / height, std::sqrt(pixels / (width * height))});
    width = std::max(1.0, std::floor(width * fit + (fit < 1 ? 0 : 0.5)));
    height = std::max(1.0, std::floor(height * fit + (fit < 1 ? 0 : 0.5)));
    return {static_cast<int>(width), static_cast<int>(height)};
}

qint64 resampleBytes(const QSize &i_From, bool i_bOneBit, const QSize &i_To, bool i_bThresholded)
{
    if (i_From == i_To) {
        return 0;
    }
    // The grey copy of a 1-bit page, the rows scaled across, the result, a row of sums.
    const qint64 source = qint64(i_From.width()) * i_From.height();
    const qint64 result = qint64(i_To.width()) * i_To.height();
    return (i_bOneBit ? source : 0) + qint64(i_To.width()) * i_From.height() +
           (i_bThresholded ? result / 8 + i_To.height() : result) + qint64(i_To.width()) * 5;
}

QImage resampleThresholded(const QImage &i_Image, double i_FromDpiX, double i_FromDpiY,
                           double i_ToDpi, int i_Threshold)
{
    const QSize size = resampledSize(i_Image.size(), i_FromDpiX, i_FromDpiY, i_ToDpi);
    const bool grey = isMonochrome(i_Image) || i_Image.format() == QImage::Format_Grayscale8;
    if (i_Image.isNull() || size == i_Image.size() || !grey || i_Threshold == kNoThreshold) {
        return threshold(resample(i_Image, i_FromDpiX, i_FromDpiY, i_ToDpi), i_Threshold);
    }
    QImage out = scaleGreyRows(toGrey(i_Image), size.width(), size.height(), i_Threshold);
    const int dpm = static_cast<int>(std::lround(i_ToDpi / 0.0254));
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    return out;
}

QImage resample(const QImage &i_Image, double i_FromDpiX, double i_FromDpiY, double i_ToDpi)
{
    const QSize size = resampledSize(i_Image.size(), i_FromDpiX, i_FromDpiY, i_ToDpi);
    if (i_Image.isNull() || size == i_Image.size()) {
        return i_Image;
    }
    // Scaling a 1-bit page needs grey levels; the caller thresholds again.
    const bool grey = isMonochrome(i_Image) || i_Image.format() == QImage::Format_Grayscale8;
    QImage out = grey ? scaleGrey(i_Image, size)
                      : i_Image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.isNull()) {
        return {};
    }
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
