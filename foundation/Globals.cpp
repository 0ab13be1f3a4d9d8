/*
 * Answers the program-wide questions from fixed values, the application's name and version, and
 * two base folders. Working-folder files are joined with a '/' because gWorkingDir has none;
 * program-folder files are joined without one because GetProgramFolder already ends with it.
 */
#include "foundation/Globals.h"

#include "foundation/qynApplication.h"
#include "foundation/qynLog.h"

#include <QCoreApplication>
#include <array>
#include <utility>

QString gWorkingDir;

namespace Globals {

bool IsGEDEnabled()
{
    // Returned unconditionally; no setting or build switch is read.
    return true;
}

bool IsUpdateCheckEnabled()
{
    return true;
}

bool IsDebugMode()
{
    return false;
}

// Returns the index of the first entry whose text the upper-cased title contains, or 0 when none
// does: "PimScan Pro" gives 1, "Lumascan" gives 4, any other title holding "SCAN" also gives 4,
// and "Viewer" gives 0.
int GetEditionIndexForTitle(const QString &i_StrTitle)
{
    // Tested in this order; the plain "SCAN" last, so longer names win.
    static const std::array<std::pair<const char *, int>, 7> editions{{{"QYNSCAN", 0},
                                                                       {"PIMSCAN", 1},
                                                                       {"FOLIANTA", 2},
                                                                       {"UTRSCAN", 3},
                                                                       {"MOLTASCAN", 5},
                                                                       {"LUMASCAN", 4},
                                                                       {"SCAN", 4}}};
    const QString title = i_StrTitle.toUpper();
    for (const auto &[text, index] : editions) {
        if (title.contains(QLatin1String(text)))
            return index;
    }
    return 0;
}

int GetEditionIndex()
{
    return GetEditionIndexForTitle(TqynApplication::GetName());
}

bool IsEnglishEdition()
{
    return GetEditionIndex() == 4;
}

QString GetConfigFilename()
{
    return gWorkingDir + QStringLiteral("/config.cfg");
}

QString GetProxyConfigFilename()
{
    return gWorkingDir + QStringLiteral("/proxy.cfg");
}

QString GetProgramFolder()
{
    return TqynApplication::GetExeFolder();
}

QString GetLanguageConfigFilename()
{
    return GetProgramFolder() + QStringLiteral("lang.cfg");
}

QString GetEnvironmentFilename()
{
    return GetProgramFolder() + QStringLiteral("env.rest");
}

QString GetPathConfigFilename()
{
    return GetProgramFolder() + QStringLiteral("path.cfg");
}

QString GetAppVersion()
{
    const QString version = TqynApplication::GetVersion(false);
    return version == QLatin1String("???") ? QStringLiteral("88.88.88") : version;
}

bool IsTraceSwitchSet(const QStringList &i_Args)
{
    return std::any_of(i_Args.begin(), i_Args.end(), [](const QString &arg) {
        // Only the first character is taken as the switch sign, so "-TRACE" and "/trace" count
        // while "--trace" does not, because its rest is "-trace".
        return (arg.startsWith(u'-') || arg.startsWith(u'/')) &&
               arg.mid(1).compare(QLatin1String("trace"), Qt::CaseInsensitive) == 0;
    });
}

void CreateEventLog(const QString &i_StrTitle)
{
    // A title "Folianta" with version "1.2.3" gives the provider "Folianta [1.2.3]".
    gLog = std::make_unique<TQynLog>(i_StrTitle + QStringLiteral(" [") + GetAppVersion() +
                                     QStringLiteral("]"));
}

} // namespace Globals
