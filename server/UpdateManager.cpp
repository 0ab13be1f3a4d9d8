/*
 * Checks a manifest for a newer program version, then downloads, verifies and keeps the installer
 * it names. ReadManifest fetches the manifest into update.ini through My_DownloadFile,
 * ParseManifest fills m_SManifest_Server, and IsNewerVersion compares it with the program's
 * version. DownloadSetup reads the installer address and digest from that same manifest, so a
 * successful CheckForUdpate or SetServerManifest must come first. The installer lands in a .part
 * file and replaces update.exe only after its MD5 matches and it is synced. Every transfer resets
 * m_StrLastFailureReason for the window.
 */
#include "server/UpdateManager.h"

#include "foundation/Globals.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "platform/http/CurlHttpTransport.h"
#include "server/TransportFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

TVersionNumber ParseVersionNumber(const QString &i_StrVersion)
{
    TVersionNumber v;
    const QStringList fields = i_StrVersion.split('.');
    int values[3] = {0, 0, 0};
    try {
        if (fields.size() < 3)
            throw std::invalid_argument("version needs three fields: " +
                                        i_StrVersion.toStdString());
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            values[i] = fields[i].toInt(&ok);
            // toInt fails on "3a" or an empty field. Negatives are refused as well, so "1.-2.0" is
            // invalid.
            if (!ok || values[i] < 0)
                throw std::invalid_argument("not a version field: " + fields[i].toStdString());
        }
    } catch (const std::exception &e) {
        // An invalid version is never newer: no update is offered, the program goes on.
        QynTraceExc("!!! version unreadable", e);
        return v;
    }
    v.Major = values[0];
    v.Minor = values[1];
    v.Release = values[2];
    v.Valid = true;
    return v;
}

// Reads the file through QIODevice in one pass; an unopenable or unreadable file gives "", which
// DownloadSetup treats as a digest mismatch.
QString GetFileMD5(const QString &i_StrFileName)
{
    QFile f(i_StrFileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&f))
        return {};
    // Upper-case hex, so comparing with the manifest's digest after toUpper ignores case.
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// Without an injected transport, the curl transport is used. A trailing '/' is added when missing,
// so "C:/w/Update" gives "C:/w/Update/update.exe".
TUpdateManager::TUpdateManager(const QString &i_StrUpdateDir, const QString &i_StrManifestUrl,
                               std::shared_ptr<IHttpTransport> i_Transport)
    : m_Transport(i_Transport ? std::move(i_Transport) : std::make_shared<TCurlHttpTransport>())
    , m_StrDirUpdate(i_StrUpdateDir.endsWith('/') ? i_StrUpdateDir : i_StrUpdateDir + '/')
    , m_StrURLExeInfo(i_StrManifestUrl)
    , m_StrProgramVersion(Globals::GetAppVersion())
{
    m_StrFileNameUpdateExe = m_StrDirUpdate + "update.exe";
    m_StrFileNameUpdateInfo = m_StrDirUpdate + "update.ini";
}

QString TUpdateManager::DefaultUpdateDir()
{
    // Inside the program's one working folder (whose name follows path.cfg and the
    // executable), not in a second folder named after the application title.
    return gWorkingDir + "/Update/";
}

bool TUpdateManager::PrepareFolder()
{
    // Leftovers of a previous run are removed. Their removal result is ignored because a later
    // download replaces them anyway.
    if (QFileInfo(m_StrDirUpdate).isDir()) {
        QFile::remove(m_StrFileNameUpdateExe);
        QFile::remove(m_StrFileNameUpdateInfo);
        return true;
    }
    return QDir().mkpath(m_StrDirUpdate);
}

TSManifest TUpdateManager::ParseManifest(const QByteArray &i_Text)
{
    TSManifest m;
    bool haveVersion = false, haveMD5 = false, haveFile = false;
    QString text = QString::fromUtf8(i_Text);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a byte-order mark is no part of the first name
    // Splitting on '\n' and chopping '\r' accepts both LF and CR LF files.
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        // Lines without '=' are skipped, such as blank lines or section headers.
        if (eq < 0)
            continue;
        // Only the name is upper-cased; the value after the first '=' is kept as written,
        // including further '=' or spaces. "Version=1.2.3" sets the version, and a later
        // "VERSION=9.9.9" is ignored.
        const QString name = line.left(eq).toUpper();
        const QString value = line.mid(eq + 1);
        if (name == "VERSION" && !haveVersion)
            m.StrVersion = value, haveVersion = true;
        else if (name == "MD5" && !haveMD5)
            m.StrMD5 = value, haveMD5 = true;
        else if (name == "FILE" && !haveFile)
            m.StrSetupFileName = value, haveFile = true;
    }
    return m;
}

bool TUpdateManager::ReadManifest(const std::function<bool()> &i_IsCancelled)
{
    // Cleared first, so every failure below leaves an empty version, and IsNewerVersion then
    // answers false.
    m_SManifest_Server.Init();
    const QString scheme = QUrl(m_StrURLExeInfo).scheme().toLower();
    if (scheme != "https" && !(m_bPlainHttpAllowed && scheme == "http")) {
        QynTrace(QStringLiteral("Update manifest address refused (https only): %1")
                     .arg(m_StrURLExeInfo));
        return false;
    }
    // A manifest is a few lines: a larger answer is cut off and refused.
    if (!My_DownloadFile(m_StrURLExeInfo, m_StrFileNameUpdateInfo, {}, i_IsCancelled,
                         MaxManifestBytes)) {
        QynTrace(QStringLiteral("Impossible de se connecter au serveur."), true);
        return false;
    }
    QFile f(m_StrFileNameUpdateInfo);
    // The size is checked again on the saved file, because the progress limit depends on the sizes
    // the transport reports.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxManifestBytes) {
        QynTrace(QStringLiteral("Impossible de récupérer les informations sur le serveur."), true);
        return false;
    }
    m_SManifest_Server = ParseManifest(f.readAll());
    return true;
}

bool TUpdateManager::IsNewerVersion() const
{
    const TVersionNumber server = ParseVersionNumber(m_SManifest_Server.StrVersion);
    const TVersionNumber program = ParseVersionNumber(m_StrProgramVersion);
    // An invalid program version compares as 0.0.0, so any valid server version above it is newer.
    // Server "1.4.0" against program "1.3.9" compares (1,4,0) with (1,3,9) and answers true.
    return server.Valid && server > program;
}

bool TUpdateManager::CheckForUdpate(const std::function<bool()> &i_IsCancelled)
{
    try {
        // The version is compared only after the manifest was read.
        return ReadManifest(i_IsCancelled) && IsNewerVersion();
    } catch (const std::exception &e) {
        // The update check is a convenience: without it the program goes on as it is.
        QynTraceExc("!!! update check failed", e);
        return false;
    }
}

// The installer comes over https; plain http only when allowed and the manifest address itself
// was configured so (a local test platform).
bool TUpdateManager::IsAllowedInstallerUrl(const QString &i_Url) const
{
    const QString scheme = QUrl(i_Url).scheme().toLower();
    if (scheme == "https")
        return true;
    // Plain http needs both the permission and an http manifest address.
    return m_bPlainHttpAllowed && scheme == "http" &&
           QUrl(m_StrURLExeInfo).scheme().toLower() == "http";
}

bool TUpdateManager::My_DownloadFile(const QString &i_SrcUrl, const QString &i_DestFile,
                                     const std::function<void(int)> &i_Progress,
                                     const std::function<bool()> &i_IsCancelled, qint64 i_MaxBytes)
{
    if (i_SrcUrl.isEmpty())
        return false;
    THttpRequest r;
    r.Url = i_SrcUrl;
    // Only https transfers are marked https-only and follow redirects; a plain http test transfer
    // never follows one.
    r.HttpsOnly = i_SrcUrl.startsWith("https");
    r.FollowRedirects = r.HttpsOnly;
    r.ExtraCAFile = m_StrExtraCAFile;
    r.DownloadFile = i_DestFile;
    // The lambda holds references to the callbacks, which live until Perform returns. Returning
    // false stops the transfer. With a limit of 65536, a reported total of 70000 stops it before
    // any percent is sent. 512 of 2048 bytes gives 25; an unknown total gives -1.
    r.Progress = [&i_Progress, &i_IsCancelled, i_MaxBytes](qint64 i_Received, qint64 i_Total) {
        if (i_MaxBytes >= 0 && (i_Received > i_MaxBytes || i_Total > i_MaxBytes))
            return false;
        if (i_Progress)
            i_Progress(i_Total > 0 ? int(100 * i_Received / i_Total) : -1);
        return !(i_IsCancelled && i_IsCancelled());
    };
    THttpResponse response;
    // A transfer counts only when the transport succeeded and the status is 2xx; a 404 is a
    // failure even with a full body.
    const bool ok = m_Transport->Perform(r, response) && response.StatusCode >= 200 &&
                    response.StatusCode < 300;
    m_StrLastFailureReason.clear();
    // Only transport failures get a reason. A server that answered with an error status, or a
    // transfer stopped by a callback, leaves it empty.
    if (!ok && response.Outcome != THttpOutcome::Completed &&
        response.Outcome != THttpOutcome::Aborted)
        m_StrLastFailureReason = TransportFailureText(response.Outcome);
    if (!ok) {
        QynTrace(QStringLiteral("GET %1 : %2, %3 %4")
                     .arg(TQynFileTracer::Field(i_SrcUrl), QString::number(response.StatusCode),
                          TQynFileTracer::Field(response.StatusLine),
                          TQynFileTracer::Field(response.ErrorText)));
        // A failed destination is removed, so no partial or error body is left under the target
        // name.
        QFile::remove(i_DestFile);
    }
    return ok;
}

TUpdateManager::TeDownloadResult
TUpdateManager::DownloadSetup(const std::function<void(int)> &i_Progress,
                              const std::function<bool()> &i_IsCancelled)
{
    const QString url = m_SManifest_Server.StrSetupFileName;
    const QString partial = m_StrFileNameUpdateExe + ".part";
    auto cancelled = [&i_IsCancelled] { return i_IsCancelled && i_IsCancelled(); };
    if (!IsAllowedInstallerUrl(url)) {
        QynTrace(QStringLiteral("Installer address refused: %1").arg(url));
        return TeDownloadResult::Failed;
    }
    // The installer goes to a .part file so a failed or cut transfer never touches the existing
    // update.exe.
    const bool downloaded = My_DownloadFile(url, partial, i_Progress, i_IsCancelled);
    // Cancellation is checked before the transfer result, so a close during the download reports
    // Cancelled even when the transfer also failed.
    if (cancelled()) {
        QFile::remove(partial);
        return TeDownloadResult::Cancelled;
    }
    if (!downloaded)
        return TeDownloadResult::Failed;
    // A reported success without a file is told apart from a failure.
    if (!QFileInfo::exists(partial))
        return TeDownloadResult::Interrupted;
    if (!IsPlainFile(partial)) {
        // Replaced behind the download's back: whatever it points to is not the installer.
        QynTrace(QStringLiteral("Installer refused: %1 is no longer a plain file").arg(partial));
        QFile::remove(partial);
        return TeDownloadResult::Failed;
    }
    const QString digest = GetFileMD5(partial);
    // An empty manifest digest never matches a real file's digest, so the installer is then
    // deleted.
    if (digest.isEmpty() || digest != m_SManifest_Server.StrMD5.toUpper()) {
        QynTrace(QStringLiteral("Installer digest mismatch: the file is deleted."));
        QFile::remove(partial);
        return TeDownloadResult::DigestMismatch;
    }
    // On the disk, then over the old installer in one step.
    TDurableOutcome placed = TDurableFile::Sync(partial);
    if (placed)
        placed = TDurableFile::Rename(partial, m_StrFileNameUpdateExe, true);
    if (!placed) {
        QynTrace(QStringLiteral("Installer not kept: %1").arg(placed.Detail()));
        QFile::remove(partial);
        return TeDownloadResult::Failed;
    }
    return TeDownloadResult::Downloaded;
}

bool TUpdateManager::IsPlainFile(const QString &i_Path)
{
    const QFileInfo info(i_Path);
    // The symbolic-link test comes first because isFile follows links.
    return !info.isSymLink() && info.isFile();
}

bool TUpdateManager::StartInstaller() const
{
    // Checked again right before the hand-over, since the file may have changed after the
    // download.
    if (!IsPlainFile(m_StrFileNameUpdateExe)) {
        QynTrace(QStringLiteral("Installer not started: %1 is not a plain file")
                     .arg(m_StrFileNameUpdateExe));
        return false;
    }
    return qynSystem::ShellExecuteFile(m_StrFileNameUpdateExe);
}

QString TUpdateManager::TextInterrupted()
{
    return qynTr("Téléchargement interrompu.");
}

QString TUpdateManager::TextCannotDownload()
{
    return qynTr("Impossible de télécharger la nouvelle version.");
}

QString TUpdateManager::TextAbandoned()
{
    return qynTr("Processus abandonné.");
}

QString TUpdateManager::WarnDownloadFailed(const QString &i_StrReason)
{
    // The reason, when given, sits between the error line and the advice, each separated by CR LF.
    QString text =
        qynTr("Une erreur est survenue lors du téléchargement du paquetage d'installation.");
    if (!i_StrReason.isEmpty())
        text += "\r\n" + i_StrReason;
    return text + "\r\n" + qynTr("Il est recommandé de réessayer ultérieurement.");
}

QString TUpdateManager::WarnInstallerNotOpened(const QString &i_StrFile)
{
    // The path is shown with native separators so the user can find the folder.
    return qynTr("Le paquetage d'installation a été téléchargé dans « %1 », mais il n'a pas pu "
                 "être ouvert : aucun programme de ce poste ne sait l'ouvrir.")
               .arg(QDir::toNativeSeparators(i_StrFile)) +
           "\r\n" + qynTr("Ouvrez-le depuis ce dossier ou contactez le Service Support.");
}

QString TUpdateManager::WarnCorrupted()
{
    return qynTr("Le paquetage d'installation semble corrompu.") + "\r\n" +
           qynTr("Nous vous invitons à contacter le Service Support.");
}

QString TUpdateManager::WarnTitle()
{
    return qynTr("Recherche de mises à jour");
}
