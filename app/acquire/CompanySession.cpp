/*
 * Opens, holds and leaves one company at a time for the window. Open takes the company's folder
 * lock, cleans leftovers, builds the trays from the journal plan, registers the repository and
 * trash with the workspace manager, settles accepted sends and counts each tray's files. Forget
 * and Close write the held send record and the repository index before they drop the company's
 * state, and emit Reset so that listeners redraw. Tray counts go through SetCount, which keeps the
 * trash's own count in step.
 */
#include "app/acquire/CompanySession.h"

#include "app/acquire/RunLeftovers.h"

#include "app/acquire/SendContext.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayFileCounter.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/Trash.h"
#include "workspace/WorkspaceManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

TCompanySession::TCompanySession(TWorkspaceManager &io_Workspaces,
                                 const TSupportedFileTables &i_Tables, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Workspaces(io_Workspaces)
    , m_Tables(i_Tables)
{}

TCompanySession::~TCompanySession()
{
    // Destruction writes the record of every company still behind, not only that of the open one,
    // which is all Forget writes.
    WriteHeldRecords();
}

void TCompanySession::WriteHeldRecord() const
{
    if (m_Folders.Documents.isEmpty())
        return;
    const TOutcome written = TSendRecord::WriteHeld(m_Folders.Documents);
    if (written)
        return;
    QynTrace(QStringLiteral("!!! send record of %1 still behind what was sent: %2")
                 .arg(m_Folders.Documents, written.TraceText()));
    // A failure is traced and shown to the user with the company's name; it does not stop the
    // leave.
    TqynDialog::Error(written.Told(TMessageFormat::Fill(
        qynTr("Le registre des envois de la société %s n'a pas pu être mis à jour. Le "
              "programme réessaiera à sa fermeture ; libérez d'ici là de la place sur le disque "
              "ou vérifiez vos droits sur le dossier de la société, sans quoi un document déjà "
              "reçu par la plateforme pourra être envoyé à nouveau, ou manquer au "
              "récapitulatif."),
        {m_Choice.CompanyName})));
}

void TCompanySession::WriteHeldRecords()
{
    // Every company this run left with its record behind, not only the open one.
    for (const QString &folder : TSendRecord::HeldFolders()) {
        // A folder removed since its send is skipped with a trace and no dialog.
        if (!QFileInfo(folder).isDir()) {
            QynTrace(
                QStringLiteral("send record of %1 not written: the folder is gone").arg(folder));
            continue;
        }
        const TOutcome written = TSendRecord::WriteHeld(folder);
        if (written)
            continue;
        QynTrace(QStringLiteral("!!! send record of %1 behind what was sent at the end of the "
                                "run: %2")
                     .arg(folder, written.TraceText()));
        TqynDialog::Error(written.Told(TMessageFormat::Fill(
            qynTr("Le registre des envois %s n'a pas pu être mis à jour avant la fermeture du "
                  "programme : un document déjà reçu par la plateforme pourra être envoyé à "
                  "nouveau, ou manquer au récapitulatif. Vérifiez sur la plateforme les "
                  "derniers documents envoyés."),
            {QDir::toNativeSeparators(folder + QLatin1Char('/') + TSendRecord::FileName)})));
    }
}

void TCompanySession::Forget()
{
    // AboutToLeave goes out only for an open company, before anything of it is dropped.
    if (m_bOpen)
        emit AboutToLeave();
    // The send record and the index are written while m_Folders and m_Repository still name the
    // company; the resets below lose both.
    WriteHeldRecord();
    // An index that cannot be written here is not lost: the next opening of the company recounts
    // the references from its documents (RepairCounts).
    if (m_Repository) {
        if (TOutcome saved = m_Repository->Save(); !saved)
            QynTrace(QStringLiteral("!!! repository index of %1 not written when the company was "
                                    "left: %2")
                         .arg(m_Folders.Documents, saved.TraceText()));
    }
    // From here the session is empty: no tray is current and Current() answers nullptr.
    m_bOpen = false;
    m_iCurrent = -1;
    m_Trays.clear();
    m_Plan = {};
    m_Folders = {};
    m_Choice = {};
    m_Repository.reset();
    m_Trash = nullptr;
    m_CompanyData.reset();
}

bool TCompanySession::Close()
{
    // A closed session always closes; an open one stays when MayLeave refuses, and nothing is
    // reset.
    if (m_bOpen && !MayLeave())
        return false;
    Forget();
    emit Reset();
    return true;
}

QString TCompanyOpenOutcome::Text() const
{
    // Each text carries the %s slots that Message fills: the company name first, then the program
    // and pid for InUse, or the lock path for StaleLock; default gives the invalid-id text.
    switch (Refusal) {
    case TeRefusal::Kept:
        return {};
    case TeRefusal::InUse:
        return qynTr("Le dossier \"%s\" est déjà ouvert dans une autre fenêtre du programme "
                     "(%s, processus %s). Fermez cette fenêtre, puis choisissez à nouveau ce "
                     "dossier.");
    case TeRefusal::NoLock:
        return qynTr("Le dossier \"%s\" ne peut pas être ouvert : son dossier de travail n'est "
                     "pas accessible en écriture.");
    case TeRefusal::DiskFull:
        return qynTr("Le dossier \"%s\" ne peut pas être ouvert : le disque de son dossier de "
                     "travail est plein. Libérez de la place, puis choisissez à nouveau ce "
                     "dossier.");
    case TeRefusal::StaleLock:
        return qynTr("Le dossier \"%s\" ne peut pas être ouvert : le verrou \"%s\", laissé par "
                     "un programme qui ne fonctionne plus, ne peut être ni repris ni supprimé. "
                     "Supprimez-le, puis choisissez à nouveau ce dossier.");
    default:
        return qynTr("Le dossier \"%s\" ne peut pas être ouvert : son identifiant n'est pas "
                     "valide.");
    }
}

QString TCompanyOpenOutcome::Message(const QString &i_StrCompanyName) const
{
    // The arguments follow the slots of Text(): InUse with program "scan" and pid 4242 gives the
    // name, "scan" and "4242".
    QStringList args{i_StrCompanyName};
    if (Refusal == TeRefusal::InUse)
        args << Holder.StrProgram << QString::number(Holder.iPid);
    else if (Refusal == TeRefusal::StaleLock)
        args << StrLockPath;
    return TMessageFormat::Fill(Text(), args);
}

TCompanyOpenOutcome TCompanySession::Open(const CompanyChoice &i_Choice)
{
    using TeRefusal = TCompanyOpenOutcome::TeRefusal;
    // A pending edit that cannot be written keeps its company open.
    if (m_bOpen && !MayLeave())
        return {TeRefusal::Kept};
    // The previous company is left before the new one is checked, so a refused choice leaves no
    // company open.
    Forget();
    emit Reset();
    // Server ids become folder names: a company whose ids are no decimal ids is refused.
    const auto folders =
        CompanyFolderLayout::For(i_Choice.WorkingDir, i_Choice.FirmId, i_Choice.CompanyId);
    if (!folders) {
        QynTrace(QStringLiteral("company refused, invalid id: firm '%1', company '%2'")
                     .arg(i_Choice.FirmId, i_Choice.CompanyId));
        return {TeRefusal::InvalidIds, {}, {}};
    }
    // A folder that was not made is only traced: the lock step below then fails and its refusal
    // tells why.
    if (!CompanyFolderLayout::Create(*folders))
        QynTrace(QStringLiteral("company folders could not all be created under %1")
                     .arg(i_Choice.WorkingDir));
    // Held before anything of the company is read or cleaned: two copies of the program on one
    // company would overwrite each other's index, journal and documents.
    if (TCompanyOpenOutcome held = Hold(folders->Documents); !held)
        return held;
    // The choice and folders are kept only once the lock holds; a refusal above leaves them empty
    // from Forget.
    m_Choice = i_Choice;
    m_Folders = *folders;
    RunLeftovers::CleanCompany(m_Folders, RunLeftovers::RunStart());
    m_CompanyData = std::make_unique<TCompanyDataWrapper>(i_Choice.CompanyId, i_Choice.CompanyName,
                                                          i_Choice.FileNumber);
    m_Plan = TraySet::Build(i_Choice.Journals, i_Choice.bGedTray, i_Choice.GedCaption);
    for (const TrayJournal &j : m_Plan.AcceptedJournals)
        m_CompanyData->BookList().Add(j.Id, j.Name, j.Type);
    for (const TrayJournal &j : m_Plan.SkippedJournals)
        QynTrace(QStringLiteral("journal skipped, invalid id '%1'").arg(j.Id));
    for (const TrayDescriptor &t : m_Plan.Trays)
        m_Trays.append({t.Kind, t.JournalId, t.FolderName, t.Caption, 0});

    // The trash is registered before it is counted, so that the count lands on this
    // company's trash and not on the previous one.
    m_Workspaces.AddAWorspace(
        m_Folders.Temp,
        CompanyFolderLayout::TrayFolder(m_Folders.Documents, CompanyFolderLayout::kTrashFolder),
        m_Repository, m_Trash);
    // Each tray folder is made if missing; the result is not checked.
    for (int i = 0; i < m_Trays.size(); ++i)
        QDir().mkpath(TrayFolder(i));
    m_bOpen = true;
    // Documents the platform accepted in a run that ended before archiving them leave their
    // trays now, without a new upload.
    // A record that cannot be read waits for the next send, which stops and tells why.
    TSendRecord record(m_Folders.Documents);
    if (!record.ReadRefusal().isEmpty())
        QynTrace(QStringLiteral("send record of %1 not read at the opening: %2")
                     .arg(m_Folders.Documents, record.LastError()));
    // MakeSendContext needs m_Repository and m_CompanyData, both set above, so the archive step
    // works on this company's repository.
    if (!record.Accepted().isEmpty())
        record.ArchiveAccepted(MakeSendContext());
    // A run cut short between a document's .docref and the index leaves a count too high (its
    // source then stays for ever) or too low: the documents on the disk say what is used.
    if (const auto repository = std::dynamic_pointer_cast<TDocumentSourceManager>(m_Repository))
        repository->RepairCounts();
    for (int i = 0; i < m_Trays.size(); ++i)
        m_Trays[i].Count = TrayFileCounter::Count(TrayFolder(i), [&] {
            QStringList extensions;
            SupportedFilesOf(i).ExtensionList(&extensions);
            return extensions;
        }());
    // The last tray is read as the trash, and its count is also handed to the trash object.
    if (m_Trash)
        m_Trash->SetFileCount(m_Trays.last().Count);
    // This second Reset follows the first one of this call, now with the trays and counts filled
    // in.
    emit Reset();
    return {};
}

namespace {

// Below this, a folder or file that could not be made is taken for a full disk.
constexpr qint64 kNearlyFull_bytes = 256 * 1024;

// A lock that could not be made for want of room (the folders before it may not have been made
// either: the disk decides then).
bool IsDiskFull(const TCompanyLockTake &i_Take)
{
    // ENOSPC or EDQUOT settle it; otherwise the free space of the nearest existing folder decides.
    if (i_Take.Errno == ENOSPC || i_Take.Errno == EDQUOT)
        return true;
    QFileInfo folder(QFileInfo(i_Take.StrPath).absolutePath());
    // Walks up to an existing folder: for /w/Documents/12/345/.folianta.lock with only /w present,
    // it reaches /w, and less than 256 KiB free there means DiskFull.
    while (!folder.exists() && !folder.isRoot())
        folder.setFile(folder.absolutePath());
    const QStorageInfo storage(folder.absoluteFilePath());
    return storage.isValid() && storage.bytesAvailable() < kNearlyFull_bytes;
}

} // namespace

TCompanyOpenOutcome TCompanySession::Hold(const QString &i_StrDocumentsFolder)
{
    using TeRefusal = TCompanyOpenOutcome::TeRefusal;
    using TeResult = TCompanyLockTake::TeResult;
    // A folder this session already locked counts as held: a second flock through a new descriptor
    // would meet this process's own lock and report InUse.
    if (m_Locks.count(i_StrDocumentsFolder))
        return {};
    TCompanyLockTake take = CompanyLock::Take(CompanyFolderLayout::LockFile(i_StrDocumentsFolder));
    if (take.Result == TeResult::Taken) {
        // The lock is kept here, not in the company's state, so Forget does not release it.
        m_Locks.emplace(i_StrDocumentsFolder, std::move(take.Lock));
        return {};
    }
    QynTrace(QStringLiteral("company %1 not opened: lock %2 (process %3 of %4 on %5)")
                 .arg(i_StrDocumentsFolder)
                 .arg(static_cast<int>(take.Result))
                 .arg(take.Holder.iPid)
                 .arg(take.Holder.StrProgram, take.Holder.StrHost));
    TCompanyOpenOutcome refused;
    // InUse and Blocked map directly; NotMade becomes DiskFull or NoLock by the disk's state, and
    // Taken never reaches here.
    refused.Refusal = take.Result == TeResult::InUse     ? TeRefusal::InUse
                      : take.Result == TeResult::Blocked ? TeRefusal::StaleLock
                      : IsDiskFull(take)                 ? TeRefusal::DiskFull
                                                         : TeRefusal::NoLock;
    refused.Holder = take.Holder;
    refused.StrLockPath = take.StrPath;
    return refused;
}

int TCompanySession::IndexOf(TrayKind i_Kind) const
{
    for (int i = 0; i < m_Trays.size(); ++i) {
        if (m_Trays[i].Kind == i_Kind)
            return i;
    }
    return -1;
}

int TCompanySession::IndexOfFolder(const QString &i_FolderName) const
{
    for (int i = 0; i < m_Trays.size(); ++i) {
        if (m_Trays[i].FolderName == i_FolderName)
            return i;
    }
    return -1;
}

QString TCompanySession::TrayFolder(int i_Index) const
{
    // Empty for an index out of range or when no company is open.
    if (i_Index < 0 || i_Index >= m_Trays.size() || m_Folders.Documents.isEmpty())
        return {};
    return CompanyFolderLayout::TrayFolder(m_Folders.Documents, m_Trays[i_Index].FolderName);
}

bool TCompanySession::UsesGedTable(TrayKind i_Kind)
{
    return i_Kind == TrayKind::Ged || i_Kind == TrayKind::Trash;
}

// An index out of range, such as -1, reads the classic table.
const TListSupportedFile &TCompanySession::SupportedFilesOf(int i_Index) const
{
    const bool ged =
        i_Index >= 0 && i_Index < m_Trays.size() && UsesGedTable(m_Trays[i_Index].Kind);
    return m_Tables.OfTray(ged);
}

const TrayInfo *TCompanySession::Current() const
{
    return m_iCurrent >= 0 && m_iCurrent < m_Trays.size() ? &m_Trays[m_iCurrent] : nullptr;
}

bool TCompanySession::IsCurrentGed() const
{
    const TrayInfo *t = Current();
    return t && t->Kind == TrayKind::Ged;
}

bool TCompanySession::SetCurrentTray(int i_Index)
{
    // Out of range or already current: true with no change and no signal; -1 clears the current
    // tray.
    if (i_Index < -1 || i_Index >= m_Trays.size() || i_Index == m_iCurrent)
        return true;
    // A pending edit that MayLeave refuses keeps the current tray, and false tells the caller.
    if (!MayLeave())
        return false;
    m_iCurrent = i_Index;
    emit CurrentTrayChanged(i_Index);
    return true;
}

void TCompanySession::SetCount(int i_Index, int i_iCount)
{
    // The index is not checked here: the caller passes a valid one, as AddToCount and Recount do.
    TrayInfo &t = m_Trays[i_Index];
    // Negative totals clamp to 0, so 3 plus a delta of -5 stores 0.
    t.Count = qMax(0, i_iCount);
    if (t.Kind == TrayKind::Trash && m_Trash)
        m_Trash->SetFileCount(t.Count);
    emit CountChanged(i_Index);
}

void TCompanySession::Recount(int i_Index)
{
    for (int i = 0; i < m_Trays.size(); ++i) {
        // -1 recounts every tray; any other index recounts only that one.
        if (i_Index != -1 && i != i_Index)
            continue;
        QStringList extensions;
        SupportedFilesOf(i).ExtensionList(&extensions);
        SetCount(i, TrayFileCounter::Count(TrayFolder(i), extensions));
    }
}

void TCompanySession::AddToCount(int i_Index, int i_iDelta)
{
    if (i_Index < 0 || i_Index >= m_Trays.size())
        return;
    SetCount(i_Index, m_Trays[i_Index].Count + i_iDelta);
}

TSendContext TCompanySession::MakeSendContext() const
{
    TSendContext c;
    c.StrRepertoireSociete = m_Folders.Documents;
    c.StrRepertoireTemp = m_Folders.Temp;
    c.StrRepertoireArchivage = m_Folders.Archive;
    c.StrIdCabinetEnCours = m_Choice.FirmId;
    c.StrCompanyId = m_Choice.CompanyId;
    c.StrCompanyName = m_Choice.CompanyName;
    // Journal ids are listed in tray order; GED and trash trays are left out.
    for (const TrayInfo &t : m_Trays) {
        if (t.Kind == TrayKind::Journal)
            c.JournalIds.append(t.Id);
    }
    // CompanyDataW is a raw pointer into m_CompanyData and is only good until Forget resets it.
    c.CompanyDataW = m_CompanyData.get();
    c.CurrentDSM = m_Repository;
    // The GED tray is sent only when the plan built one.
    c.bSendGEDTray = IndexOf(TrayKind::Ged) >= 0;
    c.StrGEDFolder = CompanyFolderLayout::kGedFolder;
    return c;
}
