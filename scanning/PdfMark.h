#pragma once

// The document-information file a PDF/A conversion hands to Ghostscript: a short pdfmark
// program that sets the title, creator, producer and author. Ghostscript runs it as
// PostScript, so every value is written as a PostScript string: parentheses and backslashes
// escaped, other bytes than printable ASCII as octal escapes. Ghostscript drops the PDF/A
// conformance of a document whose information holds non-ASCII text, so the values are written
// in ASCII (accents dropped). The file is created readable by its owner only.

#include "foundation/Outcome.h"

#include <QString>

class TPdfMark
{
public:
    QString Title() const { return FTitle; }
    void SetTitle(const QString &i_Value) { FTitle = i_Value; }
    QString Creator() const { return FCreator; }
    void SetCreator(const QString &i_Value) { FCreator = i_Value; }
    QString Producer() const { return FProducer; }
    void SetProducer(const QString &i_Value) { FProducer = i_Value; }
    QString Author() const { return FAuthor; }
    void SetAuthor(const QString &i_Value) { FAuthor = i_Value; }

    // Fails, with nothing written, for an empty name, or with the reason the file could not be
    // written (nothing is left behind then).
    TOutcome SaveToFile(const QString &i_Filename);
    // The five lines of the file, each ended by CR LF.
    QByteArray ToBytes() const;

    // A value as a PostScript string token "(...)" holding its exact UTF-8 bytes.
    static QByteArray ToPostScriptString(const QString &i_Value);
    // The value in ASCII: accents dropped, other non-ASCII characters as '?'.
    static QString ToAsciiText(const QString &i_Value);

private:
    QString FTitle;
    QString FCreator;
    QString FProducer;
    QString FAuthor;
};
