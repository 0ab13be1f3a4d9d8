#pragma once

// Pairs, for every company chosen in this run, its source repository with its trash. Clearing
// (and destroying) releases the pages of every trash document through the repository paired
// with that trash and deletes the trash folders.

#include "workspace/DSMList.h"
#include "workspace/Trash.h"

#include <QHash>

class TWorkspaceManager
{
public:
    TWorkspaceManager() = default;
    ~TWorkspaceManager();
    TWorkspaceManager(const TWorkspaceManager &) = delete;
    TWorkspaceManager &operator=(const TWorkspaceManager &) = delete;

    // The pair of a company (repository folder, trash folder), listed once. The company's
    // documents folder, used to recount references when the index must be rebuilt, is the
    // trash folder's parent.
    void AddAWorspace(const QString &i_DSMRepository, const QString &i_TrashDir, IDSMPtr &o_DSM,
                      TTrash *&o_Trash);
    // Empties every trash (releasing its pages), then both lists. Each trash document's
    // .docref is deleted before its pages are released, so a trash folder that survives
    // (undeletable, or a crash on the way) is never released a second time.
    void Clear();
    // Forgets both lists without emptying any trash: every trash folder stays with its
    // documents, their pages stay counted, and each repository writes its index as it goes.
    // For the ways out that keep the trashes for the next run.
    void ClearKeepingTrashes();

    TDSMList &DSMList() { return FDSMList; }
    TTrashList &TrashList() { return FTrashList; }

private:
    TDSMList FDSMList;
    TTrashList FTrashList;
    // The repository folder registered with each trash: the pairs hold even when a call gave
    // no repository or paired a listed folder again.
    QHash<const TTrash *, QString> m_TrashRepository;
};
