/*
 * Checks TQynFormat's text conversions: integers padded with zeros after the sign, fixed-point
 * doubles, exception text, times with milliseconds, and date parsing that falls back to a default.
 * Dec turns an expected value written with '.' into the current locale's decimal point, so the
 * double cases hold under any locale.
 */
#include "foundation/QynFormating.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
QString Dec(const char *i_Text)
{
    return QString::fromUtf8(i_Text).replace(u'.', QLocale().decimalPoint());
}
} // namespace

TEST(QynFormat, IntToStrPadsAfterSign)
{
    EXPECT_EQ(TQynFormat::IntToStr(7, 3), QStringLiteral("007"));
    EXPECT_EQ(TQynFormat::IntToStr(-7, 3), QStringLiteral("-007"));
    EXPECT_EQ(TQynFormat::IntToStr(12345, 3), QStringLiteral("12345"));
    EXPECT_EQ(TQynFormat::IntToStr(0, 0), QStringLiteral("0"));
    // INT_MIN has no positive counterpart, so the sign must be handled without negating the value.
    EXPECT_EQ(TQynFormat::IntToStr(std::numeric_limits<int>::min(), 1),
              QStringLiteral("-2147483648"));
}

TEST(QynFormat, DoubleToStrFixedAndRounded)
{
    EXPECT_EQ(TQynFormat::DoubleToStr(3.14159, 2), Dec("3.14"));
    EXPECT_EQ(TQynFormat::DoubleToStr(2.5, 0), Dec("3"));
    EXPECT_EQ(TQynFormat::DoubleToStr(-0.125, 3), Dec("-0.125"));
    EXPECT_EQ(TQynFormat::DoubleToStr(10, 2), Dec("10.00"));
    // 9 significant digits for 2 decimals: the rest is rounded away first.
    EXPECT_EQ(TQynFormat::DoubleToStr(1234567.891234, 2), Dec("1234567.89"));
    // 12345678.91 has ten significant digits; with nine kept for two decimals it becomes
    // 12345678.90, not .91.
    EXPECT_EQ(TQynFormat::DoubleToStr(12345678.91, 2), Dec("12345678.90"));
    // 1e12 needs more digits than are kept, so it comes out in exponent form.
    EXPECT_TRUE(TQynFormat::DoubleToStr(1e12, 2).contains(u'E'));
}

TEST(QynFormat, ExcToStrAndTimes)
{
    EXPECT_EQ(TQynFormat::ExcToStr(nullptr), QString());
    const std::runtime_error error("bad");
    EXPECT_EQ(TQynFormat::ExcToStr(&error), QStringLiteral("(std::runtime_error) bad"));
    // Per these two checks, milliseconds are padded to two digits only: 7 ms gives ".07" and 123
    // ms gives ".123".
    EXPECT_EQ(TQynFormat::DateTimeToStr(QDateTime(QDate(2026, 1, 2), QTime(5, 32, 40, 7))),
              QStringLiteral("05:32:40.07"));
    EXPECT_EQ(TQynFormat::DateTimeToStr(QDateTime(QDate(2026, 1, 2), QTime(23, 0, 1, 123))),
              QStringLiteral("23:00:01.123"));
    const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(TQynFormat::StrToDateTime(QStringLiteral("nonsense"), def), def);
    EXPECT_EQ(TQynFormat::StrToDateTime(QStringLiteral("2026-12-11 05:32:40"), def),
              QDateTime(QDate(2026, 12, 11), QTime(5, 32, 40)));
    const QDateTime local(QDate(2026, 3, 4), QTime(10, 20));
    // Besides the year-first form, text in the locale's short format is parsed back to the same
    // time; text that fits neither gives the default.
    EXPECT_EQ(TQynFormat::StrToDateTime(QLocale().toString(local, QLocale::ShortFormat), def),
              local);
}
