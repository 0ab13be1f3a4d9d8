#pragma once

// INI files as the program has always read and written them: sections and keys matched without
// regard to case, values taken raw (commas, backslashes and quotes kept, surrounding blanks
// trimmed), Booleans as "1"/"0", UTF-8, CR LF. Lines the program does not touch (comments,
// unknown sections and keys) are kept as they are. Like the platform's INI files, every read
// sees the file as it is on disk and every write goes to disk at once (atomically), so several
// objects on the same file never undo each other's changes.

#include "foundation/Outcome.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <optional>

class TQynIniFile
{
public:
    explicit TQynIniFile(QString i_Path);

    QString FileName() const { return FPath; }

    QString ReadString(const QString &i_Section, const QString &i_Key,
                       const QString &i_Default) const;
    // A line break in the value is written as a blank: the format has no escape for it.
    TOutcome WriteString(const QString &i_Section, const QString &i_Key, const QString &i_Value);
    // Decimal, or hexadecimal with "0x" / "$"; the default when the text is no integer.
    int ReadInteger(const QString &i_Section, const QString &i_Key, int i_Default) const;
    TOutcome WriteInteger(const QString &i_Section, const QString &i_Key, int i_Value);
    // An integer other than 0 is true; the default when the text is no integer.
    bool ReadBool(const QString &i_Section, const QString &i_Key, bool i_Default) const;
    TOutcome WriteBool(const QString &i_Section, const QString &i_Key, bool i_Value);
    // Accepts '.' or ',' as decimal separator; writes '.'.
    double ReadFloat(const QString &i_Section, const QString &i_Key, double i_Default) const;
    TOutcome WriteFloat(const QString &i_Section, const QString &i_Key, double i_Value);

    bool SectionExists(const QString &i_Section) const;
    bool ValueExists(const QString &i_Section, const QString &i_Key) const;
    TOutcome EraseSection(const QString &i_Section);
    TOutcome DeleteKey(const QString &i_Section, const QString &i_Key);
    // The keys of the section, in file order.
    QStringList ReadSection(const QString &i_Section) const;
    QStringList ReadSections() const;

    // Every write above answers whether the file reached the disk, and why not.
    // Writes the file again as it is on disk (changes are already there; kept for callers that
    // flush); success when there is no file.
    TOutcome UpdateFile();
    // Permissions given to the file at every write; owner read and write by default, since the
    // program's settings name the user's firms, companies and login.
    void SetPermissions(QFileDevice::Permissions i_Permissions) { FPermissions = i_Permissions; }

private:
    QStringList LoadLines() const;
    TOutcome SaveLines(const QStringList &i_Lines, bool i_bBom);
    std::optional<QString> Lookup(const QString &i_Section, const QString &i_Key) const;

    QString FPath;
    QFileDevice::Permissions FPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
};
