#pragma once

// The decisions the shell takes before any window exists: the early title derived from the
// executable, the working folder below the local application-data folder, the interface
// language. Pure functions, so that every rule can be checked without starting the program.

#include <QString>

namespace ShellStartup {

// The title the program has before it is named: the executable's file name without folder,
// cut at its first dot, its first character unchanged and the others in lower case
// ("MyApp.Test" gives "Myapp", "folianta" gives "folianta").
QString EarlyTitle(const QString &i_StrExecutablePath);

// Whether a WorkingDir setting is a relative path that stays below its base: not absolute,
// no drive or "~", no "." or ".." component. '\' counts as a separator (settings written for
// the platform where it is one).
bool IsSafeWorkingDirName(const QString &i_StrWorkingDir);

// The working folder: base + '/' + WorkingDir, or base + '/' + early title when WorkingDir is
// empty or unsafe (o_bRefused tells the caller to trace the refusal). Backslashes of the
// setting become '/'; the result has no trailing '/'.
QString WorkingFolder(const QString &i_StrAppDataBase, const QString &i_StrWorkingDir,
                      const QString &i_StrEarlyTitle, bool *o_bRefused = nullptr);

// The language: the configured one unchanged when not empty, else "en_GB" for the English
// edition and "fr_FR" otherwise.
QString Language(const QString &i_StrConfigured, bool i_bEnglishEdition);

} // namespace ShellStartup
