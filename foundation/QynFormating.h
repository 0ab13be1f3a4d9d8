#pragma once

#include <QDateTime>
#include <QString>
#include <exception>

// Fixed text forms of numbers, exceptions and times.
class TQynFormat
{
public:
    // Fixed-point with i_iNbCS decimals (locale decimal point), rounded to i_iNbCS + 7
    // significant digits; scientific notation when the integer part is longer than that.
    static QString DoubleToStr(double i_fVal, int i_iNbCS);
    // "(Class) message"; "" for nullptr.
    static QString ExcToStr(const std::exception *Exc);
    static QString ExcToStr(const std::exception &Exc) { return ExcToStr(&Exc); }
    // At least i_iNbCarac digits, zero-padded after the sign: 7,3 -> "007"; -7,3 -> "-007".
    static QString IntToStr(int i_iVal, int i_iNbCarac);
    // Time of day "hh:mm:ss.zz" (milliseconds with at least two digits).
    static QString DateTimeToStr(const QDateTime &i_Date);
    // Parsed with the user's locale short formats (then the ISO forms); default on failure.
    static QDateTime StrToDateTime(const QString &i_Str, const QDateTime &i_DtDefaultValue);
};
