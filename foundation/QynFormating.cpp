/*
 * Turns numbers, exceptions and times into fixed text forms and parses date texts back, using the
 * user's locale for the decimal point and date formats and falling back to TqynJSON's ISO parser
 * for dates the locale does not read.
 */
#include "foundation/QynFormating.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynJSON.h"

#include <QLocale>
#include <cmath>

namespace {
QString WithLocaleDecimalPoint(QString i_Text)
{
    // QString::number always writes '.', whatever the locale, so the point is swapped afterwards:
    // a French locale turns "2.50" into "2,50".
    return i_Text.replace(u'.', QLocale().decimalPoint());
}
} // namespace

QString TQynFormat::DoubleToStr(double i_fVal, int i_iNbCS)
{
    const int decimals = std::max(0, i_iNbCS);
    const int precision = decimals + 7;
    if (!std::isfinite(i_fVal))
        return QString::number(i_fVal);
    const double magnitude = std::fabs(i_fVal);
    const int integerDigits = magnitude < 1.0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    // With 2 decimals the precision is 9, so 12345678.96 (8 integer digits) stays fixed-point,
    // rounds to 12345679 at 9 significant digits and prints "12345679.00"; with 0 decimals the
    // precision is 7 and it becomes "1.234568E+07".
    if (integerDigits > precision)
        return WithLocaleDecimalPoint(QString::number(i_fVal, 'E', precision - 1));
    // Round to the significant digits first, then lay out the decimals.
    const double rounded = QString::number(i_fVal, 'g', precision).toDouble();
    return WithLocaleDecimalPoint(QString::number(rounded, 'f', decimals));
}

QString TQynFormat::ExcToStr(const std::exception *Exc)
{
    if (!Exc)
        return QString();
    return QStringLiteral("(%1) %2").arg(TQynFileTracer::ExceptionClassName(*Exc),
                                         QString::fromUtf8(Exc->what()));
}

QString TQynFormat::IntToStr(int i_iVal, int i_iNbCarac)
{
    // The magnitude is taken in 64 bits so that INT_MIN, whose positive value no int holds, still
    // yields "2147483648"; rightJustified pads but never cuts, so 12345 with width 3 stays
    // "12345".
    const QString digits = QString::number(std::abs(qint64(i_iVal)));
    const QString padded = digits.rightJustified(std::max(0, i_iNbCarac), u'0');
    return i_iVal < 0 ? u'-' + padded : padded;
}

QString TQynFormat::DateTimeToStr(const QDateTime &i_Date)
{
    const QTime time = i_Date.isValid() ? i_Date.time() : QTime(0, 0);
    return time.toString(QStringLiteral("hh:mm:ss.")) +
           QString::number(time.msec()).rightJustified(2, u'0');
}

QDateTime TQynFormat::StrToDateTime(const QString &i_Str, const QDateTime &i_DtDefaultValue)
{
    const QLocale locale;
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime parsed = locale.toDateTime(i_Str.trimmed(), format);
        if (parsed.isValid())
            return parsed;
    }
    const QDate date = locale.toDate(i_Str.trimmed(), QLocale::ShortFormat);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    const QDateTime iso = TqynJSON::StrToDateTime(i_Str, QDateTime());
    return iso.isValid() ? iso : i_DtDefaultValue;
}
