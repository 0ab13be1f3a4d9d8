#include "workspace/WorkspaceManager.h"

#include "foundation/qynFile.h"
#include "workspace/DocumentRefSerializer.h"

#include <QFile>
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
    if (o_DSM && !m_TrashRepository.contains(o_Trash))
        m_TrashRepository.insert(o_Trash, o_DSM->GetRepository());
}

void TWorkspaceManager::Clear()
{
    for (int i = 0; i < FTrashList.Count(); ++i) {
        const TTrash *trash = FTrashList.Item(i);
        // A trash without repository releases nothing: its pages stay counted.
        const IDSMPtr dsm = FDSMList.Find(m_TrashRepository.value(trash));
        if (!dsm)
            continue;
        QStringList docRefs;
        const QStringList extensions{QStringLiteral(".docref")};
        TqynFile::GetListFromPath(docRefs, trash->Dir(), &extensions, false);
        // Last to first. An unreadable .docref, or one that cannot be deleted, is skipped:
        // its pages stay counted (too high is safe, too low would delete a source in use).
        for (auto it = docRefs.crbegin(); it != docRefs.crend(); ++it) {
            const TDocumentRefPtr doc = TDocumentRefSerializer::DeserializeRaw(*it, dsm);
            if (doc && QFile::remove(*it))
                dsm->DeleteDocumentRef(doc);
        }
    }
    m_TrashRepository.clear();
    FDSMList.Clear();
    FTrashList.Clear();
}

void TWorkspaceManager::ClearKeepingTrashes()
{
    for (int i = 0; i < FTrashList.Count(); ++i)
        FTrashList.Item(i)->KeepFolder();
    m_TrashRepository.clear();
    FDSMList.Clear();
    FTrashList.Clear();
}
