/*
 * Reads and edits INI text by reloading the whole file on every call: Load splits it into lines
 * and notes a UTF-8 byte order mark, SectionOf, KeyOf and ForEachKey find sections and keys
 * without regard to case, and each write edits the line list and hands all of it to SaveLines,
 * which rewrites the file through TqynFile::WriteFileAtomic. Only the path and permissions persist
 * between calls, so calls may come in any order. Sections whose name appears more than once are
 * treated as one, searched in file order.
 */
#include "foundation/QynIniFile.h"

#include "foundation/qynFile.h"

#include <QFile>
#include <limits>

namespace {

// One loaded file: its lines without line ends, and whether it began with a byte order mark, so
// that a rewrite keeps the mark.
struct TIniText
{
    QStringList lines;
    bool hasBom = false;
};

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line; nullopt for any other line.
std::optional<QString> SectionOf(const QString &i_Line)
{
    const QString line = i_Line.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    // Text after the closing bracket is ignored: "[Main] ; note" names "Main", and "[ A ]" names
    // "A".
    return line.mid(1, close - 1).trimmed();
}

bool IsComment(const QString &i_Line)
{
    const QString line = i_Line.trimmed();
    return line.startsWith(u';') || line.startsWith(u'#');
}

// The key of a "key=value" line; nullopt for comments and lines without '='.
std::optional<QString> KeyOf(const QString &i_Line)
{
    if (IsComment(i_Line) || SectionOf(i_Line))
        return std::nullopt;
    // Only the first '=' splits the line: "a = b=c" has key "a" and value "b=c".
    const qsizetype eq = i_Line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return i_Line.left(eq).trimmed();
}

QString ValueOf(const QString &i_Line)
{
    return i_Line.mid(i_Line.indexOf(u'=') + 1).trimmed();
}

// Calls i_Visit(index, key) for every key line of the sections named i_Section.
template<class F> void ForEachKey(const QStringList &i_Lines, const QString &i_Section, F i_Visit)
{
    // Lines before the first section header belong to no section and are never visited. The
    // visitor returns false to stop the walk early.
    bool inSection = false;
    for (qsizetype i = 0; i < i_Lines.size(); ++i) {
        if (const auto section = SectionOf(i_Lines[i])) {
            inSection = Same(*section, i_Section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto key = KeyOf(i_Lines[i]); key && !i_Visit(i, *key))
            return;
    }
}

TIniText Load(const QString &i_Path)
{
    TIniText text;
    QFile file(i_Path);
    // A missing or unreadable file loads as empty text, so reads give their defaults and a write
    // creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return text;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.hasBom = true;
        bytes.remove(0, 3);
    }
    if (bytes.isEmpty())
        return text;
    text.lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString &line : text.lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty piece from the final line end; only that
    // piece is removed, so a file without a final line end keeps its last line.
    if (text.lines.last().isEmpty()) // the final line end
        text.lines.removeLast();
    return text;
}

QString OneLine(QString i_Text)
{
    // CR LF is replaced first so that a Windows line end becomes one blank, not two.
    i_Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    i_Text.replace(u'\r', u' ');
    i_Text.replace(u'\n', u' ');
    return i_Text;
}

} // namespace

TQynIniFile::TQynIniFile(QString i_Path)
    : FPath(std::move(i_Path))
{}

std::optional<QString> TQynIniFile::Lookup(const QString &i_Section, const QString &i_Key) const
{
    const QStringList lines = Load(FPath).lines;
    // The walk stops at the first matching key in file order, so a repeated key reads as its first
    // value; "key=" yields an empty string, not the default.
    std::optional<QString> value;
    ForEachKey(lines, i_Section, [&](qsizetype i, const QString &key) {
        if (!Same(key, i_Key))
            return true;
        value = ValueOf(lines[i]);
        return false;
    });
    return value;
}

QString TQynIniFile::ReadString(const QString &i_Section, const QString &i_Key,
                                const QString &i_Default) const
{
    return Lookup(i_Section, i_Key).value_or(i_Default);
}

TOutcome TQynIniFile::WriteString(const QString &i_Section, const QString &i_Key,
                                  const QString &i_Value)
{
    TIniText text = Load(FPath);
    QStringList &lines = text.lines;
    const QString newLine = OneLine(i_Key) + u'=' + OneLine(i_Value);
    bool replaced = false;
    // Only the first matching key is rewritten; later repeats of it keep their old values.
    ForEachKey(lines, i_Section, [&](qsizetype i, const QString &key) {
        if (!Same(key, i_Key))
            return true;
        lines[i] = key + u'=' + OneLine(i_Value); // the file's spelling of the key stays
        replaced = true;
        return false;
    });
    if (!replaced) {
        // After the last key of the first matching section, or in a new section at the end.
        qsizetype insertAt = -1;
        // insertAt follows the header and then each non-blank line (comments included) of the
        // first matching section, and the loop stops at the next header after it, so trailing
        // blank lines stay below the new key: ["[A]","x=1","","[B]"] receives "y=2" at index 2.
        bool inSection = false;
        bool seen = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (const auto section = SectionOf(lines[i])) {
                if (seen && inSection)
                    break;
                inSection = Same(*section, i_Section);
                if (inSection) {
                    seen = true;
                    insertAt = i + 1;
                }
            } else if (inSection && !lines[i].trimmed().isEmpty()) {
                insertAt = i + 1;
            }
        }
        if (insertAt >= 0) {
            lines.insert(insertAt, newLine);
        } else {
            lines.append(u'[' + OneLine(i_Section) + u']');
            lines.append(newLine);
        }
    }
    return SaveLines(lines, text.hasBom);
}

int TQynIniFile::ReadInteger(const QString &i_Section, const QString &i_Key, int i_Default) const
{
    const QString text = ReadString(i_Section, i_Key, QString()).trimmed();
    bool negative = false;
    int base = 10;
    QStringView digits(text);
    // Hexadecimal is recognised by '$', "0x" or "-0x" in any case; any other text is parsed as
    // decimal, where toLongLong accepts a leading sign by itself.
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    } else if (digits.startsWith(QStringLiteral("-0x"), Qt::CaseInsensitive)) {
        base = 16;
        negative = true;
        digits = digits.mid(3);
    }
    // A sign after a hexadecimal prefix ("-0x-80000000") is no number.
    if (base == 16 && (digits.startsWith(u'-') || digits.startsWith(u'+')))
        return i_Default;
    bool ok = false;
    // 64 bits hold every 32-bit magnitude and its negation without overflow.
    qint64 value = digits.toLongLong(&ok, base);
    if (!ok)
        return i_Default;
    if (negative)
        value = -value;
    // The range check comes after negation: "-0x80000000" gives INT_MIN, while "0xFFFFFFFF"
    // (4294967295) is too large and returns the default rather than -1.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return i_Default;
    return static_cast<int>(value);
}

TOutcome TQynIniFile::WriteInteger(const QString &i_Section, const QString &i_Key, int i_Value)
{
    return WriteString(i_Section, i_Key, QString::number(i_Value));
}

bool TQynIniFile::ReadBool(const QString &i_Section, const QString &i_Key, bool i_Default) const
{
    // Any nonzero integer, "2" or "-1" as well, is true; text such as "true" is no integer and
    // gives the default.
    return ReadInteger(i_Section, i_Key, i_Default ? 1 : 0) != 0;
}

TOutcome TQynIniFile::WriteBool(const QString &i_Section, const QString &i_Key, bool i_Value)
{
    return WriteString(i_Section, i_Key, i_Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TQynIniFile::ReadFloat(const QString &i_Section, const QString &i_Key,
                              double i_Default) const
{
    QString text = ReadString(i_Section, i_Key, QString()).trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : i_Default;
}

TOutcome TQynIniFile::WriteFloat(const QString &i_Section, const QString &i_Key, double i_Value)
{
    return WriteString(i_Section, i_Key, QString::number(i_Value, 'g', 15));
}

bool TQynIniFile::SectionExists(const QString &i_Section) const
{
    const QStringList lines = Load(FPath).lines;
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        const auto section = SectionOf(line);
        return section && Same(*section, i_Section);
    });
}

bool TQynIniFile::ValueExists(const QString &i_Section, const QString &i_Key) const
{
    return Lookup(i_Section, i_Key).has_value();
}

TOutcome TQynIniFile::EraseSection(const QString &i_Section)
{
    TIniText text = Load(FPath);
    QStringList kept;
    bool inSection = false;
    // Every section of that name is removed with all its lines up to the next differently named
    // header; lines before the first header are kept.
    for (const QString &line : std::as_const(text.lines)) {
        if (const auto section = SectionOf(line))
            inSection = Same(*section, i_Section);
        if (!inSection)
            kept.append(line);
    }
    if (kept.size() == text.lines.size())
        return {};
    return SaveLines(kept, text.hasBom);
}

TOutcome TQynIniFile::DeleteKey(const QString &i_Section, const QString &i_Key)
{
    TIniText text = Load(FPath);
    QList<qsizetype> doomed;
    ForEachKey(text.lines, i_Section, [&](qsizetype i, const QString &key) {
        // Matches from all sections of that name are collected in descending order, so removing
        // one index never shifts another still to be removed: 3 and 7 are removed as 7, then 3.
        if (Same(key, i_Key))
            doomed.prepend(i);
        return true;
    });
    if (doomed.isEmpty())
        return {};
    for (const qsizetype i : std::as_const(doomed))
        text.lines.removeAt(i);
    return SaveLines(text.lines, text.hasBom);
}

QStringList TQynIniFile::ReadSection(const QString &i_Section) const
{
    QStringList keys;
    ForEachKey(Load(FPath).lines, i_Section, [&](qsizetype, const QString &key) {
        if (!keys.contains(key, Qt::CaseInsensitive))
            keys.append(key);
        return true;
    });
    return keys;
}

QStringList TQynIniFile::ReadSections() const
{
    QStringList sections;
    for (const QString &line : Load(FPath).lines) {
        if (const auto section = SectionOf(line);
            section && !sections.contains(*section, Qt::CaseInsensitive))
            sections.append(*section);
    }
    return sections;
}

TOutcome TQynIniFile::UpdateFile()
{
    // Checked first so that a flush never creates an empty file; the rewrite gives every line a CR
    // LF end and keeps the byte order mark as found.
    if (!QFile::exists(FPath))
        return {};
    const TIniText text = Load(FPath);
    return SaveLines(text.lines, text.hasBom);
}

TOutcome TQynIniFile::SaveLines(const QStringList &i_Lines, bool i_bBom)
{
    QByteArray bytes = i_bBom ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    for (const QString &line : i_Lines)
        bytes += line.toUtf8() + "\r\n";
    return TqynFile::WriteFileAtomic(FPath, bytes, FPermissions);
}
