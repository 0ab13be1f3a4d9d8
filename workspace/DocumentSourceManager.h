#pragma once

// TDocumentSourceManager: the repository of one company's imported files. Each imported file is
// stored once as <repository>/<GUID><ext> and counts the page references that point at it; a
// source whose count falls below 1 is deleted once an index without it is on the disk. The index
// "_Index.dsms" is written after every change of a count (at the end of a running batch) and, on
// destruction, only when a write is pending or the index does not exist yet.
//
// Create it only through Create / Load (it hands itself to the documents it makes).

#include "workspace/DSM.h"
#include "workspace/DocumentSource.h"

#include <QHash>
#include <QStringList>
#include <map>

class TDocumentSourceManager;
using TDocumentSourceManagerPtr = std::shared_ptr<TDocumentSourceManager>;

class TDocumentSourceManager : public IDSM,
                               public std::enable_shared_from_this<TDocumentSourceManager>
{
    struct PrivateTag
    {};

public:
    // Sources by GUID; the index lists them in this (sorted) order.
    using TDictionary = std::map<QString, IDocumentSourcePtr>;

    TDocumentSourceManager(PrivateTag, const QString &i_Repository);
    ~TDocumentSourceManager() override;

    // An empty repository on i_Repository (the folder is created with its parents).
    static TDocumentSourceManagerPtr Create(const QString &i_Repository);
    // The repository read from its index. Without index: a new empty one when
    // i_CreateIfNotExist, else nullptr. An index that cannot be trusted (unreadable, repeated
    // GUID) is never overwritten: with i_CreateIfNotExist it is kept aside under another name and
    // the entries are rebuilt from the <GUID><ext> files of the folder, their counts recounted
    // from every .docref under i_DocumentsRoot (the company's documents folder, trash
    // included; empty = derived from the repository path, see DefaultDocumentsRoot). Negative
    // counts read from the index are recounted the same way.
    static TDocumentSourceManagerPtr Load(const QString &i_Repository, bool i_CreateIfNotExist,
                                          const QString &i_DocumentsRoot = QString());

    // <working>/Temp/<firm>/<company> -> <working>/Documents/<firm>/<company>; empty when the
    // repository path does not have that form.
    static QString DefaultDocumentsRoot(const QString &i_Repository);
    // References per source GUID held by every .docref under i_DocumentsRoot (recursively).
    static QHash<QString, int> CountReferences(const QString &i_DocumentsRoot);

    // IDSM
    void AddRef(const QString &i_GUID) override;
    void DeleteRef(const QString &i_GUID) override;
    QString GetRepository() const override { return FRepository; }
    IDocumentSourcePtr GetDocument(const IPageRefPtr &i_PageRef) const override;
    QString GetSourceFilename(const IPageRefPtr &i_PageRef) const override;
    QString GetSourceFilename(const IDocumentSourcePtr &i_DocumentSource) const override;
    QString GetSourceFilename(const QString &i_GUID) const override;
    QString GetSourceFilenameByRenderFilename(const QString &i_RenderFilename) const override;
    IDocumentRefPtr LoadDocumentRef(const QString &i_DocumentFilename,
                                    int i_PageCountIfNilReference) override;
    IDocumentRefPtr CreateDocumentRef() override;
    IDocumentRefPtr AddAFile(const QString &i_SourceFilename, int i_PageCount, int i_Threshold,
                             const QString &i_DestinationFilename) override;
    void DeletePageRef(const IDocumentRefPtr &i_DocumentRef, int i_Index) override;
    TOutcome DeleteDocumentRef(const QString &i_DocumentFilename) override;
    void DeleteDocumentRef(const IDocumentRefPtr &i_DocumentRef) override;
    TOutcome Save() override;

    // True when the stored copy of every held source exists.
    bool CheckConsistence() const;
    // Forgets every source and recreates the folder empty. Refused (false) for a folder that
    // is empty text or the root.
    bool Armagueddon();
    int GetFileCount() const { return static_cast<int>(FDictionary.size()); }
    const QString &Repository() const { return FRepository; }
    const TDictionary &Dictionary() const { return FDictionary; }
    // Used by the index reader and the recovery; writes nothing (a reader going away must not
    // write its view over the index).
    void AddSource(const IDocumentSourcePtr &i_Source);
    void SetDocumentsRoot(const QString &i_DocumentsRoot) { FDocumentsRoot = i_DocumentsRoot; }
    const QString &DocumentsRoot() const { return FDocumentsRoot; }
    // Sets every count to the number of references found under the documents root.
    void Recount();
    // The repair of a company's opening (no document of it is in use): every count is set to
    // the references that the .docref files under the documents root hold, a stored copy that
    // some document uses and the index lost is listed again, and every source that no
    // document uses is forgotten and its copy deleted once the index without it is on the
    // disk. The index is written only when something changed. Returns the number of sources
    // whose count or presence changed.
    int RepairCounts();

    // Defers index writes while a multi-page operation runs; writes once at its end (batches
    // nest). End it before saving a .docref that uses references counted inside it.
    class TIndexWriteBatch
    {
    public:
        explicit TIndexWriteBatch(TDocumentSourceManager &i_DSM);
        ~TIndexWriteBatch();
        TIndexWriteBatch(const TIndexWriteBatch &) = delete;
        TIndexWriteBatch &operator=(const TIndexWriteBatch &) = delete;

    private:
        TDocumentSourceManager &m_DSM;
    };

private:
    static TDocumentSourceManagerPtr Recover(const QString &i_Repository,
                                             const QString &i_DocumentsRoot);
    // Records a change of a count: the index is written now, or at the end of the batch.
    void CountsChanged();
    // Writes a pending index, then deletes the copies of released sources.
    void Flush();

    QString FRepository;
    QString FDocumentsRoot;
    TDictionary FDictionary;
    int m_iBatchDepth = 0;
    bool m_bIndexDirty = false;
    // False when an untrusted index could not be kept aside: it is then never overwritten.
    bool m_bIndexWritable = true;
    QStringList m_PendingDeletes;
};

// The same batch for a repository known through its interface (does nothing for another
// implementation of IDSM): one index write for a series of page edits.
class TDSMIndexBatch
{
public:
    explicit TDSMIndexBatch(const IDSMPtr &i_DSM);
    ~TDSMIndexBatch();
    TDSMIndexBatch(const TDSMIndexBatch &) = delete;
    TDSMIndexBatch &operator=(const TDSMIndexBatch &) = delete;

private:
    TDocumentSourceManagerPtr m_DSM;
    std::unique_ptr<TDocumentSourceManager::TIndexWriteBatch> m_Batch;
};
