#pragma once
// The update check and the installer download behind the update window: reads the manifest
// (FILE, MD5, VERSION) from the environment's address, compares versions, downloads the
// installer to a temporary file and keeps it as update.exe only when its MD5 matches. The
// installer is then handed to the desktop's handler for the file, never run directly.
//
// The window (server/gui) calls, in order: PrepareFolder at creation, CheckForUdpate, and when
// the user agrees DownloadSetup (with its progress bar and close button), then StartInstaller
// when the result is Downloaded.

#include "foundation/QynCallbacks.h"
#include "platform/http/HttpTransport.h"

#include <QString>

#include <functional>
#include <memory>
#include <tuple>

struct TSManifest
{
    QString StrVersion;
    QString StrMD5;
    QString StrSetupFileName;
    void Init() { *this = TSManifest(); }
    void Init(const QString &i_StrVersion, const QString &i_StrMD5,
              const QString &i_StrSetupFileName)
    {
        StrVersion = i_StrVersion;
        StrMD5 = i_StrMD5;
        StrSetupFileName = i_StrSetupFileName;
    }
};

// major.minor.release, compared field by field (no packing, so no field overflows another).
struct TVersionNumber
{
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    bool Valid = false; // false: a field is missing or not a number; compares as 0.0.0
    auto operator<=>(const TVersionNumber &i_Other) const
    {
        return std::tie(Major, Minor, Release) <=>
               std::tie(i_Other.Major, i_Other.Minor, i_Other.Release);
    }
    bool operator==(const TVersionNumber &i_Other) const = default;
};

// First three "."-separated fields as non-negative integers; a fourth (build) is ignored.
TVersionNumber ParseVersionNumber(const QString &i_StrVersion);
// Upper-case hexadecimal MD5 of a file; empty when it cannot be read.
QString GetFileMD5(const QString &i_StrFileName);

class TUpdateManager
{
public:
    enum class TeDownloadResult
    {
        Downloaded,    // update.exe is there and its digest matches
        Cancelled,     // the user closed the window
        Failed,        // transfer failed (status, network, refused address)
        Interrupted,   // transfer reported success but no file came
        DigestMismatch // the file was deleted
    };

    // i_StrUpdateDir: the update folder (DefaultUpdateDir() in the program).
    TUpdateManager(const QString &i_StrUpdateDir, const QString &i_StrManifestUrl,
                   std::shared_ptr<IHttpTransport> i_Transport = {});

    // "<working folder>/Update/".
    static QString DefaultUpdateDir();

    // Deletes update.exe and update.ini when the folder exists, creates it otherwise.
    bool PrepareFolder();
    // True when the manifest announces a newer version than the program's. Silent: failures
    // are traced and give false. i_IsCancelled returning true stops the transfer (false then);
    // it is asked from the thread that runs the check.
    bool CheckForUdpate(const std::function<bool()> &i_IsCancelled = {});
    TeDownloadResult DownloadSetup(const std::function<void(int i_Percent)> &i_Progress,
                                   const std::function<bool()> &i_IsCancelled);
    // Opens update.exe with the desktop's handler; false when none could take it or when
    // update.exe is not a plain file (a symbolic link is never handed over).
    bool StartInstaller() const;

    const TSManifest &ServerManifest() const { return m_SManifest_Server; }
    // Replaces the manifest read from the server (tests, diagnostics).
    void SetServerManifest(const TSManifest &i_Manifest) { m_SManifest_Server = i_Manifest; }
    QString InstallerFile() const { return m_StrFileNameUpdateExe; }
    QString ManifestFile() const { return m_StrFileNameUpdateInfo; }
    void SetExtraCAFile(const QString &i_File) { m_StrExtraCAFile = i_File; }
    // Manifest and installer come over https only: over plain http anyone on the path could
    // supply the installer and its digest. Tests against a local platform without TLS allow
    // plain http explicitly (both addresses must then be http).
    void SetPlainHttpAllowed(bool i_bAllowed) { m_bPlainHttpAllowed = i_bAllowed; }
    // The program's version (default: the build's); tests set their own.
    void SetProgramVersion(const QString &i_Version) { m_StrProgramVersion = i_Version; }

    // Downloads one address into a file (replaced). i_Progress gets percents, or -1 when the
    // size is unknown (marquee); i_IsCancelled returning true stops the transfer, and so does
    // a transfer beyond i_MaxBytes when it is not negative.
    bool My_DownloadFile(const QString &i_SrcUrl, const QString &i_DestFile,
                         const std::function<void(int)> &i_Progress,
                         const std::function<bool()> &i_IsCancelled, qint64 i_MaxBytes = -1);
    // The largest update manifest read.
    static constexpr qint64 MaxManifestBytes = 64 * 1024;

    // An existing regular file that is no symbolic link.
    static bool IsPlainFile(const QString &i_Path);

    // Parses manifest text: NAME=value lines, names without regard to case, first one wins.
    static TSManifest ParseManifest(const QByteArray &i_Text);

    // Texts of the window.
    static QString TextInterrupted();
    static QString TextCannotDownload();
    static QString TextAbandoned();
    // i_StrReason: why the exchange failed (LastFailureReason()), told between the two lines.
    static QString WarnDownloadFailed(const QString &i_StrReason = {});
    // Why the last download got no usable answer (time-out, refusal, refused certificate...),
    // in French; empty when the server answered or nothing failed.
    QString LastFailureReason() const { return m_StrLastFailureReason; }
    // The installer is on the disk, checked, but the desktop has no program to open it.
    static QString WarnInstallerNotOpened(const QString &i_StrFile);
    static QString WarnCorrupted();
    static QString WarnTitle();

private:
    bool ReadManifest(const std::function<bool()> &i_IsCancelled);
    bool IsNewerVersion() const;
    bool IsAllowedInstallerUrl(const QString &i_Url) const;

    std::shared_ptr<IHttpTransport> m_Transport;
    QString m_StrLastFailureReason;
    TSManifest m_SManifest_Server;
    QString m_StrDirUpdate;
    QString m_StrFileNameUpdateExe;
    QString m_StrFileNameUpdateInfo;
    QString m_StrURLExeInfo;
    QString m_StrExtraCAFile;
    QString m_StrProgramVersion;
    bool m_bPlainHttpAllowed = false;
};
