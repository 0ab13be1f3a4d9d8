#pragma once

// Global settings every part asks about: features, edition, configuration file paths, version,
// trace switch. No state of their own beyond gWorkingDir, set by the start-up code.

#include <QString>
#include <QStringList>

// The working folder (under the local application data), without trailing '/'.
extern QString gWorkingDir;

namespace Globals {

bool IsGEDEnabled();         // always true
bool IsUpdateCheckEnabled(); // always true
bool IsDebugMode();          // always false

// Edition 0..5 from the application title, QCoreApplication::applicationName() (which is the
// executable's name until the shell sets it); 4 is the English edition.
int GetEditionIndex();
int GetEditionIndexForTitle(const QString &i_StrTitle);
bool IsEnglishEdition();

// Working-folder files.
QString GetConfigFilename();      // gWorkingDir + "/config.cfg"
QString GetProxyConfigFilename(); // gWorkingDir + "/proxy.cfg"
// Program-folder files.
QString GetProgramFolder(); // the executable's folder, ending with '/'
QString GetLanguageConfigFilename();
QString GetEnvironmentFilename();
QString GetPathConfigFilename();

// "major.minor.release"; "88.88.88" when the build carries no version.
QString GetAppVersion();

// True when an argument is "-trace" or "/trace" (case ignored). The list may include the
// program path (QCoreApplication::arguments()).
bool IsTraceSwitchSet(const QStringList &i_Args);

// Creates gLog with the provider "<title> [<version>]".
void CreateEventLog(const QString &i_StrTitle);

} // namespace Globals
