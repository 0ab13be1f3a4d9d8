#pragma once

// Pairs, for every company chosen in this run, its source repository with its trash. Clearing
// (and destroying) releases the pages of every trash document through the paired repository
// and deletes the trash folders.

#include "workspace/DSMList.h"
#include "workspace/Trash.h"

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
    // Empties every trash (releasing its pages), then both lists.
    void Clear();

    TDSMList &DSMList() { return FDSMList; }
    TTrashList &TrashList() { return FTrashList; }

private:
    TDSMList FDSMList;
    TTrashList FTrashList;
};
