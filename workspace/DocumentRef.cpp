/*
 * Implements a document as a page-reference list bound to the repository of its company. Page
 * edits go through that list, which also handles the reference counts on sources.
 * TDocumentRefSerializer does the file work: Load reads the .docref, and Save writes it or deletes
 * it depending on whether pages remain.
 */
#include "workspace/DocumentRef.h"

#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManager.h"

// FAssociatedDSM is declared before FPageRefList, so it takes its copy before the list receives
// the moved pointer.
TDocumentRef::TDocumentRef(IDSMPtr i_AssociatedDSM)
    : FAssociatedDSM(i_AssociatedDSM)
    , FPageRefList(std::move(i_AssociatedDSM))
{}

TDocumentRefPtr TDocumentRef::Load(const QString &i_DocumentFilename, const IDSMPtr &i_DSM,
                                   bool i_CreateIfNotExist)
{
    TDocumentRefPtr doc = TDocumentRefSerializer::Deserialize(i_DocumentFilename, i_DSM);
    // A missing .docref and an unreadable one both end up here, and both get a fresh empty
    // document when asked.
    if (!doc && i_CreateIfNotExist)
        doc = std::make_shared<TDocumentRef>(i_DSM);
    return doc;
}

bool TDocumentRef::CheckAvailabilityFor(int i_IndexPage) const
{
    const IPageRefPtr pageRef = FPageRefList.MyGetItem(i_IndexPage);
    // A null entry counts as unavailable, the same as a page whose GUID is empty.
    return pageRef && pageRef->IsValidSourceGUID();
}

IPageRefPtr TDocumentRef::AddPageFrom(const IPageRefPtr &i_PageRefFrom, int i_Index)
{
    return FPageRefList.AddFrom(i_PageRefFrom, i_Index);
}

bool TDocumentRef::MovePage(int i_IndexPageOld, int i_IndexPageNew)
{
    const int count = GetPageCount();
    // Both indexes are checked first, so Move is only reached with positions inside the list.
    if (i_IndexPageOld < 0 || i_IndexPageOld >= count || i_IndexPageNew < 0 ||
        i_IndexPageNew >= count)
        return false;
    FPageRefList.Move(i_IndexPageOld, i_IndexPageNew);
    return true;
}

void TDocumentRef::DeleteAllPages()
{
    // One index write for the whole document; the released copies go after it.
    const TDSMIndexBatch batch(FAssociatedDSM);
    // Deleting from the last page down keeps the indexes still to be visited from shifting.
    for (int i = GetPageCount() - 1; i >= 0; --i)
        FPageRefList.Delete(i);
}

void TDocumentRef::DeletePage(int i_Index)
{
    FPageRefList.Delete(i_Index);
}

TOutcome TDocumentRef::Save(const QString &i_DocumentFilename)
{
    // A document with no page keeps no .docref rather than an empty array.
    if (GetPageCount() == 0)
        return TDocumentRefSerializer::Delete(i_DocumentFilename);
    return TDocumentRefSerializer::Serialize(i_DocumentFilename, this);
}

TOutcome TDocumentRef::Remove(const QString &i_DocumentFilename)
{
    return TDocumentRefSerializer::Delete(i_DocumentFilename);
}

void TDocumentRef::SetAssociatedDSM(const IDSMPtr &i_DSM)
{
    FAssociatedDSM = i_DSM;
    FPageRefList.SetAssociatedDSM(i_DSM);
}
