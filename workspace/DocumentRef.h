#pragma once

// TDocumentRef: one document of a tray as its ordered page references, bound to the
// repository of its company. Its .docref lies beside the rendering (see TDocumentRefSerializer).

#include "workspace/DSM.h"
#include "workspace/PageRef.h"

#include <vector>

class TDocumentRef;
using TDocumentRefPtr = std::shared_ptr<TDocumentRef>;
// Documents read from a folder, in the order of the folder listing.
using TDocumentRefList = std::vector<IDocumentRefPtr>;

class TDocumentRef : public IDocumentRef
{
public:
    explicit TDocumentRef(IDSMPtr i_AssociatedDSM);

    // The document read from the .docref of i_DocumentFilename and bound to i_DSM; when there is
    // none (or it cannot be read) a new empty one if i_CreateIfNotExist, else nullptr.
    static TDocumentRefPtr Load(const QString &i_DocumentFilename, const IDSMPtr &i_DSM,
                                bool i_CreateIfNotExist);

    int GetPageCount() const override { return FPageRefList.Count(); }
    TPageRefListBase &GetPageRefList() override { return FPageRefList; }
    bool CheckAvailabilityFor(int i_IndexPage) const override;
    IPageRefPtr AddPageFrom(const IPageRefPtr &i_PageRefFrom, int i_Index) override;
    bool MovePage(int i_IndexPageOld, int i_IndexPageNew) override;
    void DeleteAllPages() override;
    void DeletePage(int i_Index) override;
    TOutcome Save(const QString &i_DocumentFilename) override;
    TOutcome Remove(const QString &i_DocumentFilename) override;

    // Sets the repository of the document and of its page list (counts nothing).
    void SetAssociatedDSM(const IDSMPtr &i_DSM);
    const IDSMPtr &AssociatedDSM() const { return FAssociatedDSM; }
    TPageRefList &PageRefList() { return FPageRefList; }
    const TPageRefList &PageRefList() const { return FPageRefList; }

private:
    IDSMPtr FAssociatedDSM;
    TPageRefList FPageRefList;
};
