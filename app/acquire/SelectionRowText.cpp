/*
 * Builds the small RTF documents shown in selection-list rows. Each row has a shared header whose
 * font table receives the font name, then a bold caption and, for a company row only, a smaller
 * grey second line. Every text passed in, the font name included, goes through EscapeRtf before
 * QString::arg places it.
 */
#include "app/acquire/SelectionRowText.h"

namespace {

const char *const kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fnil\\fcharset0 %1;}}";

} // namespace

QString SelectionRowText::EscapeRtf(const QString &i_Text)
{
    QString out;
    out.reserve(i_Text.size());
    for (const QChar c : i_Text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (u == u'\r') {
            continue;
        } else if (u < 0x20) {
            out += u' ';
        } else if (u < 0x80) {
            out += c;
        } else {
            // RTF's \u takes a signed 16-bit number, followed by one fallback character.
            out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
        }
    }
    return out;
}

QString SelectionRowText::CompanyRow(const QString &i_FontName, const QString &i_Caption,
                                     const QString &i_SubCaption)
{
    return QString::fromLatin1(kHeader).arg(EscapeRtf(i_FontName)) + QStringLiteral("\r\n") +
           QStringLiteral("{\\colortbl ;\\red0\\green0\\blue0;\\red128\\green128\\blue128;}\r\n") +
           QStringLiteral("\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs16  %1\\par\r\n")
               .arg(EscapeRtf(i_Caption)) +
           QStringLiteral("\\cf2\\b0\\fs14  %1\r\n").arg(EscapeRtf(i_SubCaption)) +
           QStringLiteral("}");
}

QString SelectionRowText::FirmRow(const QString &i_FontName, const QString &i_Caption)
{
    // With no colour table the caption keeps the default colour, at 9 pt (\fs18).
    return QString::fromLatin1(kHeader).arg(EscapeRtf(i_FontName)) + QStringLiteral("\r\n") +
           QStringLiteral("\\viewkind4\\uc1\\pard\\b\\f0\\fs18 %1\\par\r\n")
               .arg(EscapeRtf(i_Caption)) +
           QStringLiteral("}");
}
