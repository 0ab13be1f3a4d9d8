#include "foundation/gui/qynDPI.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>

int TQynDPI::GetFontHeightAtDPI(const QFont *i_Font, int i_FontSize, int i_DPI,
                                const QString &i_TextSample)
{
    if (!i_Font || i_DPI <= 0)
        return 0;
    // A drawing surface of the asked resolution: the font's point size then maps to pixels
    // at that resolution.
    QImage surface(1, 1, QImage::Format_ARGB32);
    const int dotsPerMeter = qRound(i_DPI / 0.0254);
    surface.setDotsPerMeterX(dotsPerMeter);
    surface.setDotsPerMeterY(dotsPerMeter);
    QFont font(*i_Font, &surface);
    font.setPointSize(qMax(1, i_FontSize));
    const QFontMetrics metrics(font, &surface);
    const QString sample = i_TextSample.isEmpty() ? QStringLiteral("0") : i_TextSample;
    return metrics.size(0, sample).height();
}
