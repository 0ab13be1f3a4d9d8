#pragma once

// Names of new documents in a tray folder: the translated word "Document", a blank and a
// number of at least four digits, one above the highest such number in the folder
// ("Document 0001" in a folder without one), whatever the order the folder lists its files in.
// Any file counts, whatever its extension, so a page-reference file alone holds its number.

#include <QString>

class TNewDocumentName
{
public:
    // Highest number of "Document NNNN." names among the folder's files; 0 without one.
    static int HighestNumber(const QString &i_StrFolder);
    // "Document NNNN" for i_iNumber (four digits at least).
    static QString Format(int i_iNumber);
    // "Document NNNN" one above the folder's highest number.
    static QString GetNewDocumentName(const QString &i_StrFolder);
};
