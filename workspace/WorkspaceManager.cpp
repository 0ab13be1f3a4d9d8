#include "workspace/WorkspaceManager.h"

#include "workspace/DocumentRefSerializer.h"

#include <QFileInfo>

TWorkspaceManager::~TWorkspaceManager()
{
    Clear();
}

void TWorkspaceManager::AddAWorspace(const QString &i_DSMRepository, const QString &i_TrashDir,
                                     IDSMPtr &o_DSM, TTrash *&o_Trash)
{
    const QString documentsRoot =
        i_TrashDir.isEmpty() ? QString() : QFileInfo(i_TrashDir).absolutePath();
    o_DSM = FDSMList.AddADSM(i_DSMRepository, documentsRoot);
    o_Trash = FTrashList.AddATrash(i_TrashDir, 0);
}

void TWorkspaceManager::Clear()
{
    // Pairs are positional; a trash without repository (never expected) releases nothing.
    for (int i = 0; i < FTrashList.Count(); ++i) {
        const IDSMPtr dsm = FDSMList.Item(i);
        if (!dsm)
            continue;
        TDocumentRefList docs =
            TDocumentRefSerializer::DeserializeList(FTrashList.Item(i)->Dir(), dsm);
        for (auto it = docs.rbegin(); it != docs.rend(); ++it)
            dsm->DeleteDocumentRef(*it);
    }
    FDSMList.Clear();
    FTrashList.Clear();
}
