/*
 * Copies the format one character at a time, replacing each marker as it comes.
 */
#include "foundation/MessageFormat.h"

QString TMessageFormat::Fill(const QString &i_StrFormat, const QStringList &i_Args)
{
    QString result;
    result.reserve(i_StrFormat.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < i_StrFormat.size(); ++i) {
        const QChar c = i_StrFormat.at(i);
        // A final '%', or one before any letter other than 'd' or 's', is copied as it is.
        if (c == QLatin1Char('%') && i + 1 < i_StrFormat.size()) {
            const QChar spec = i_StrFormat.at(i + 1);
            if (spec == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
            if (spec == QLatin1Char('d') || spec == QLatin1Char('s')) {
                // "%d sur %d" with only {"3"} gives "3 sur "; extra arguments are ignored.
                result += next < i_Args.size() ? i_Args.at(next) : QString();
                ++next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
