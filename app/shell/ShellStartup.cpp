/*
 * Pure string rules for start-up: the early title, the check and building of the working folder,
 * and the default language. None of these functions reads or writes the file system.
 */
#include "app/shell/ShellStartup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ShellStartup {

QString EarlyTitle(const QString &i_StrExecutablePath)
{
    QString name = QFileInfo(i_StrExecutablePath).fileName();
    // The name is cut at its first dot, so "/opt/x/AB.c.d" gives "Ab". An empty name is returned
    // before left(1) is taken.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

bool IsSafeWorkingDirName(const QString &i_StrWorkingDir)
{
    QString path = i_StrWorkingDir.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // These checks run after backslashes have become '/'. So "a\..\b" is caught below as "a/../b",
    // and a ':' rules out drive forms such as "C:x".
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('~')) ||
        QDir::isAbsolutePath(path) || path.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString &part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

QString WorkingFolder(const QString &i_StrAppDataBase, const QString &i_StrWorkingDir,
                      const QString &i_StrEarlyTitle, bool *o_bRefused)
{
    if (o_bRefused)
        *o_bRefused = false;
    QString name = i_StrEarlyTitle;
    if (!i_StrWorkingDir.isEmpty()) {
        if (IsSafeWorkingDirName(i_StrWorkingDir)) {
            QString setting = i_StrWorkingDir.trimmed();
            setting.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Re-joining only the non-empty parts drops doubled and trailing separators, so "
            // a//b/ " gives "a/b".
            name = setting.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
        } else if (o_bRefused) {
            *o_bRefused = true;
        }
    }
    QString base = i_StrAppDataBase;
    // Trailing slashes of the base are chopped so that exactly one '/' joins base and name.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + name;
}

QString Language(const QString &i_StrConfigured, bool i_bEnglishEdition)
{
    if (!i_StrConfigured.isEmpty())
        return i_StrConfigured;
    return i_bEnglishEdition ? QStringLiteral("en_GB") : QStringLiteral("fr_FR");
}

} // namespace ShellStartup
