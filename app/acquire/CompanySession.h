#pragma once

// The company the main window works on: firm and company ids, the company's three folders,
// its trays as data, the current tray, its repository of sources and its trash. No widget
// reads or keeps any of this elsewhere: the tray column draws Trays(), the document side loads
// CurrentTray(), the senders take MakeSendContext().
//
// What callers may rely on:
// - Open() first forgets the previous company (Reset() is emitted with IsOpen() false), then
//   either refuses (ids that are no decimal ids: nothing is created, IsOpen() stays false; a
//   company another running copy of the program holds: nothing is touched) or
//   creates the folders, lists the trays in column order, registers repository and trash with
//   the workspace manager, archives what the platform accepted in a run that ended before
//   archiving it (TSendRecord), counts every tray and emits Reset() again with IsOpen() true.
// - Tray indexes are positions in Trays() and stay valid until the next Reset().
// - CurrentTrayChanged and CountChanged come after the data changed; CountChanged carries the
//   tray's index. Counts never go below 0.
// - Before the company is left, AboutToLeave() is emitted while the old company is still
//   open: the documents of the current tray commit their pending changes there.
// - The leave guard (the document area's commit gate) is asked before the tray changes and
//   before the company is closed; when it answers false nothing changes and SetCurrentTray and
//   Close answer false. Open does not ask it: its caller commits the pending edit first.

#include "app/acquire/CompanyFolderLayout.h"
#include "app/acquire/CompanyLock.h"
#include "app/acquire/TraySet.h"
#include "workspace/DSM.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class TCompanyDataWrapper;
class TListSupportedFile;
class TSupportedFileTables;
class TTrash;
class TWorkspaceManager;
struct TSendContext;

// One tray of the column, as data.
struct TrayInfo
{
    TrayKind Kind = TrayKind::Unclassified;
    QString Id;         // the journal's id; empty for the other trays
    QString FolderName; // sub-folder of the company's documents folder
    QString Label;      // the caption shown
    int Count = 0;      // documents in the folder, of the tray's file types
};

// Why Open() refused a company; true when it opened.
struct [[nodiscard]] TCompanyOpenOutcome
{
    enum class TeRefusal
    {
        None,
        InvalidIds, // ids that are no decimal ids
        InUse,      // another running copy of the program holds the company: Holder
        NoLock,     // the company's lock file cannot be made
        DiskFull,   // the company's lock file cannot be made: the disk is full
        StaleLock,  // a stale lock can be neither taken over nor removed: StrLockPath
        // The leave guard refused (and told the user why): the open company stays as it was.
        Kept,
    };
    TeRefusal Refusal = TeRefusal::None;
    TLockHolder Holder{};
    QString StrLockPath{};

    explicit operator bool() const { return Refusal == TeRefusal::None; }
    // The user's text for a refusal; "%s" stands for the company's name, then for what the
    // refusal names (the holder's program and pid, the lock's path). Empty for Kept, which the
    // leave guard told.
    QString Text() const;
    // That text filled.
    QString Message(const QString &i_StrCompanyName) const;
};

// What opening a company needs: the working folder, the choice, the server's journals.
struct CompanyChoice
{
    QString WorkingDir;
    QString FirmId;
    QString CompanyId;
    QString CompanyName;
    QString FileNumber;
    QList<TrayJournal> Journals; // in the server's order, unchecked
    bool bGedTray = false;       // document management enabled and allowed to the user
    QString GedCaption;
};

class TCompanySession : public QObject
{
    Q_OBJECT
public:
    // Both outlive the session.
    TCompanySession(TWorkspaceManager &io_Workspaces, const TSupportedFileTables &i_Tables,
                    QObject *i_Parent = nullptr);
    ~TCompanySession() override;

    // Opens a company (see the header comment); refused for ids that are no decimal ids, and
    // for a company that another running copy of the program holds: a company opened here is
    // held (a lock file in its documents folder) until this session ends, since its
    // repository and trash stay registered with the workspace manager until then. A lock left
    // by a process that no longer runs is taken over.
    // The leave guard is asked first: when it refuses, nothing changes (Kept).
    TCompanyOpenOutcome Open(const CompanyChoice &i_Choice);
    // Leaves the company: AboutToLeave, repository index written, Reset with nothing open;
    // false (nothing left) when the leave guard refused.
    bool Close();
    // Asked before the tray or the company changes; none: always allowed.
    void SetLeaveGuard(std::function<bool()> i_Guard) { m_LeaveGuard = std::move(i_Guard); }
    bool IsOpen() const { return m_bOpen; }
    // Writes what this process holds for every company's send record after a failed write, and
    // tells the user of each that still cannot be written. The session's end does it; an end of
    // the run that skips the session's destruction calls it.
    static void WriteHeldRecords();

    const QString &FirmId() const { return m_Choice.FirmId; }
    const QString &CompanyId() const { return m_Choice.CompanyId; }
    const QString &CompanyName() const { return m_Choice.CompanyName; }
    const QString &FileNumber() const { return m_Choice.FileNumber; }
    const CompanyFolders &Folders() const { return m_Folders; }
    // The journals that got a tray, and those refused (for a notice), of the last Open().
    const QList<TrayJournal> &AcceptedJournals() const { return m_Plan.AcceptedJournals; }
    const QList<TrayJournal> &SkippedJournals() const { return m_Plan.SkippedJournals; }
    TCompanyDataWrapper *CompanyData() const { return m_CompanyData.get(); }

    // Trays in column order: unclassified, journals, document management (when allowed), trash.
    const QList<TrayInfo> &Trays() const { return m_Trays; }
    // -1 when there is none of that kind (journals: the first).
    int IndexOf(TrayKind i_Kind) const;
    int IndexOfFolder(const QString &i_FolderName) const;
    // Full folder of a tray; empty for a bad index.
    QString TrayFolder(int i_Index) const;
    // The file types a tray counts and accepts (document-management table for GED and trash).
    const TListSupportedFile &SupportedFilesOf(int i_Index) const;
    static bool UsesGedTable(TrayKind i_Kind);

    int CurrentTray() const { return m_iCurrent; }
    const TrayInfo *Current() const;
    QString CurrentFolder() const { return TrayFolder(m_iCurrent); }
    bool IsCurrentGed() const;
    // -1 clears; a bad index is ignored. False when the leave guard refused.
    bool SetCurrentTray(int i_Index);

    // Counting: from the folder (i_Index -1: every tray), or by a delta.
    void Recount(int i_Index = -1);
    void AddToCount(int i_Index, int i_iDelta);

    const IDSMPtr &Repository() const { return m_Repository; }
    TTrash *Trash() const { return m_Trash; }

    // Everything a send needs of this company; journal ids in tray order.
    TSendContext MakeSendContext() const;

signals:
    void AboutToLeave();
    void Reset();
    void CurrentTrayChanged(int i_Index);
    void CountChanged(int i_Index);

private:
    // Writes what this process holds for the open company's send record after a failed write;
    // tells the user when it still cannot.
    void WriteHeldRecord() const;
    void SetCount(int i_Index, int i_iCount);
    void Forget();
    // Takes the company's lock for the rest of the session (kept when held already).
    TCompanyOpenOutcome Hold(const QString &i_StrDocumentsFolder);
    bool MayLeave() const { return !m_LeaveGuard || m_LeaveGuard(); }

    TWorkspaceManager &m_Workspaces;
    const TSupportedFileTables &m_Tables;
    CompanyChoice m_Choice;
    CompanyFolders m_Folders;
    TraySetPlan m_Plan;
    QList<TrayInfo> m_Trays;
    int m_iCurrent = -1;
    bool m_bOpen = false;
    IDSMPtr m_Repository;
    TTrash *m_Trash = nullptr; // owned by the workspace manager
    std::unique_ptr<TCompanyDataWrapper> m_CompanyData;
    std::map<QString, std::unique_ptr<TCompanyLockFile>> m_Locks; // by documents folder
    std::function<bool()> m_LeaveGuard;
};
