#pragma once

// Media type of a file from its extension, from the program's own fixed table (546 rows);
// the system's content-type registry is never consulted.

#include <QString>
#include <QStringList>

class TqynMIME
{
public:
    // Type for the extension of a file name (or of a bare extension such as ".pdf"), looked up
    // in lower case; "application/octet-stream" when unknown or without extension.
    static QString GetFileMIMEType(const QString &i_StrFileName);
    static QString GetMIMEType(const QString &i_StrFileName)
    {
        return GetFileMIMEType(i_StrFileName);
    }
    // Clears the list and writes every row as "extension=type" in table order.
    static void MIMETypeDictionnaryToStrings(QStringList &o_List);
    static int RowCount();

    static inline const QString DefaultType = QStringLiteral("application/octet-stream");
};
