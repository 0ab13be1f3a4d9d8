#pragma once

#include <QString>

// The rich texts kept with each firm and company row of the selection lists: the company's
// name in bold with its file number in grey under it, or the firm's name in bold.
class SelectionRowText
{
public:
    static QString CompanyRow(const QString &i_FontName, const QString &i_Caption,
                              const QString &i_SubCaption);
    static QString FirmRow(const QString &i_FontName, const QString &i_Caption);

    // A text as RTF content: backslash and braces escaped, line breaks as \line, characters
    // outside ASCII as \uN? so that names cannot break the document's structure.
    static QString EscapeRtf(const QString &i_Text);
};
