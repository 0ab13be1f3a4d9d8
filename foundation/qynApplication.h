#pragma once

// Facts about the running program: version, title, folder, process count, restart.

#include <QString>
#include <functional>

class TqynApplication
{
public:
    // "major.minor.release" (plus ".build" when asked) from the build's project version;
    // "???" when the build carries none.
    static QString GetVersion(bool i_bShowBuildNumber);
    // The same rule applied to a version text such as "1.2.3" or "1.2.3.4".
    static QString FormatVersion(const QString &i_StrRawVersion, bool i_bShowBuildNumber);
    // The application title.
    static QString GetName();
    // The executable's folder, ending with '/'.
    static QString GetExeFolder();
    static QString GetDirectory() { return GetExeFolder(); }
    static QString GetPath() { return GetExeFolder(); }
    // Running processes whose executable file name equals i_StrName (ASCII case ignored),
    // read from /proc; 0 when the list cannot be read.
    static int GetProcessCount(const QString &i_StrName);
    // Starts a new instance of this executable with the same arguments, then asks the
    // application to quit. False when the new instance could not start (nothing quits then).
    // A replacement hook (tests of callers, special builds) runs instead when set; an empty
    // function restores the real restart.
    static bool Restart();
    static void SetRestartHook(std::function<bool()> i_Hook);
};
