/*
 * Keeps the comment of an accounting document in two places, the FComment field and a metadata
 * item under KeyComment. It extends the base metadata's defaults, write and read steps with that
 * one string, each time after the base step has run.
 */
#include "workspace/AccountingDoc_Data.h"

#include "foundation/QynFileTracer.h"

#include <exception>

void TAccountingDocMetadata::SetComment(const QString &i_Value)
{
    FComment = i_Value;
    // An empty comment removes the item instead of storing an empty string, so a document without
    // a comment has no "document[comment]" key at all.
    if (FComment.isEmpty())
        RemoveItem(QString::fromLatin1(KeyComment));
    else
        SetItem(TSItemData(QString::fromLatin1(KeyComment), ItemDataType_String, FComment));
}

void TAccountingDocMetadata::SetDefaults()
{
    TMyMetadata::SetDefaults();
    FComment.clear();
}

bool TAccountingDocMetadata::WriteFields()
{
    // Base fields come first; when they fail, the comment is not attempted and false is passed on.
    if (!TMyMetadata::WriteFields())
        return false;
    try {
        return WriteString(QString::fromLatin1(KeyComment), FComment);
    } catch (const std::exception &e) {
        // A write that throws is traced and answered false, the same as a failing base step.
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}

bool TAccountingDocMetadata::ReadFields()
{
    if (!TMyMetadata::ReadFields())
        return false;
    try {
        // The read value replaces FComment even when the base defaults set it earlier in the
        // cycle.
        FComment = ReadString(QString::fromLatin1(KeyComment));
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}
