/*
 * Keeps a repository's stored copies and their reference counts in a GUID-sorted dictionary, and
 * writes the index through the serializer. Every count change goes through CountsChanged, which
 * marks the index dirty and calls Flush unless a TIndexWriteBatch is open. Flush saves the index
 * first and only then removes the copies queued in m_PendingDeletes. Load reads the index; when
 * the index is missing or unreadable, it may fall back to Recover, which rebuilds the entries from
 * the <GUID><ext> files of the folder. Recount and RepairCounts take their counts from the .docref
 * files under the documents root.
 */
#include "workspace/DocumentSourceManager.h"

#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManagerSerializer.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace {

QString JoinPath(const QString &i_Dir, const QString &i_Name)
{
    // Adds a slash only when the folder text lacks one: "C:/Repo" with "a.pdf" gives
    // "C:/Repo/a.pdf", and "C:/Repo/" gives the same.
    return i_Dir.endsWith(QLatin1Char('/')) ? i_Dir + i_Name : i_Dir + QLatin1Char('/') + i_Name;
}

// Moves the untrusted index aside under a name that does not exist yet.
bool KeepAside(const QString &i_IndexFile, QString &o_NewName)
{
    o_NewName = i_IndexFile + QStringLiteral(".bad");
    // When an earlier .bad file exists, the current time down to milliseconds is inserted before
    // ".bad", so the earlier kept index is not replaced.
    if (QFileInfo::exists(o_NewName))
        o_NewName = i_IndexFile + QLatin1Char('.') +
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz")) +
                    QStringLiteral(".bad");
    // Reports only whether the move succeeded; o_NewName holds the chosen name either way.
    return TDurableFile::Rename(i_IndexFile, o_NewName, false).Ok();
}

} // namespace

// ---- Index write batching -----------------------------------------------------------------------

TDocumentSourceManager::TIndexWriteBatch::TIndexWriteBatch(TDocumentSourceManager &i_DSM)
    : m_DSM(i_DSM)
{
    // Batches nest through this counter alone; writes are deferred while it is above 0.
    ++m_DSM.m_iBatchDepth;
}

TDocumentSourceManager::TIndexWriteBatch::~TIndexWriteBatch()
{
    // Only the outermost batch writes. With two nested batches, the inner end takes the depth from
    // 2 to 1 and does nothing; the outer end takes it from 1 to 0 and flushes.
    if (--m_DSM.m_iBatchDepth == 0)
        m_DSM.Flush();
}

TDSMIndexBatch::TDSMIndexBatch(const IDSMPtr &i_DSM)
    : m_DSM(std::dynamic_pointer_cast<TDocumentSourceManager>(i_DSM))
{
    // For any other IDSM the cast yields null, so no batch opens and the destructor has nothing to
    // end.
    if (m_DSM)
        m_Batch = std::make_unique<TDocumentSourceManager::TIndexWriteBatch>(*m_DSM);
}

TDSMIndexBatch::~TDSMIndexBatch()
{
    m_Batch.reset(); // writes before the repository reference goes
}

// ---- Construction and loading -------------------------------------------------------------------

TDocumentSourceManager::TDocumentSourceManager(PrivateTag, const QString &i_Repository)
    : FRepository(i_Repository)
    , FDocumentsRoot(DefaultDocumentsRoot(i_Repository))
{
    // Empty repository text creates no folder; mkpath also creates missing parent folders.
    if (!FRepository.isEmpty())
        QDir().mkpath(FRepository);
}

TDocumentSourceManager::~TDocumentSourceManager()
{
    // Every count change is already on the disk: only a pending write, or an index that does
    // not exist yet, is written. Another object read from the same folder (a check, a second
    // reader) therefore never puts its older view over the index when it goes.
    Flush();
    if (!QFileInfo::exists(TDocumentSourceManagerSerializer::IndexFilename(FRepository))) {
        // Nothing is lost without it: the next opening rebuilds the index from the .docref files.
        if (TOutcome saved = Save(); !saved)
            QynTrace(QStringLiteral("!!! index of %1 not written: %2")
                         .arg(FRepository, saved.TraceText()));
    }
}

TDocumentSourceManagerPtr TDocumentSourceManager::Create(const QString &i_Repository)
{
    return std::make_shared<TDocumentSourceManager>(PrivateTag{}, i_Repository);
}

TDocumentSourceManagerPtr TDocumentSourceManager::Load(const QString &i_Repository,
                                                       bool i_CreateIfNotExist,
                                                       const QString &i_DocumentsRoot)
{
    // An empty i_DocumentsRoot means the root derived from the repository path, and that root can
    // itself be empty.
    const QString root =
        i_DocumentsRoot.isEmpty() ? DefaultDocumentsRoot(i_Repository) : i_DocumentsRoot;
    TIndexReadStatus status = TIndexReadStatus::Missing;
    TDocumentSourceManagerPtr dsm =
        TDocumentSourceManagerSerializer::Deserialize(i_Repository, &status);
    // Only Read and NeedsRecount use the returned object; Missing and Unreadable fall through to
    // recovery or nullptr.
    switch (status) {
    case TIndexReadStatus::Read:
        dsm->SetDocumentsRoot(root);
        return dsm;
    case TIndexReadStatus::NeedsRecount:
        dsm->SetDocumentsRoot(root);
        // Replaces every count, not only the negative ones, with the references found under root.
        dsm->Recount();
        QynTrace(QStringLiteral("Repository %1: negative reference counts recounted from %2")
                     .arg(i_Repository, root));
        // Not written: the counts in memory are right, and the next load recounts again.
        if (TOutcome saved = dsm->Save(); !saved)
            QynTrace(QStringLiteral("!!! Repository %1: recounted index not written: %2")
                         .arg(i_Repository, saved.TraceText()));
        return dsm;
    case TIndexReadStatus::Missing:
    case TIndexReadStatus::Unreadable:
        break;
    }
    if (!i_CreateIfNotExist)
        return nullptr;
    // Handles both a missing and an unreadable index; an index file that exists is moved aside
    // before the rebuild.
    return Recover(i_Repository, root);
}

TDocumentSourceManagerPtr TDocumentSourceManager::Recover(const QString &i_Repository,
                                                          const QString &i_DocumentsRoot)
{
    TDocumentSourceManagerPtr dsm = Create(i_Repository);
    dsm->SetDocumentsRoot(i_DocumentsRoot);

    const QString indexFile = TDocumentSourceManagerSerializer::IndexFilename(i_Repository);
    if (QFileInfo::exists(indexFile)) {
        QString keptAs;
        // When the move fails, m_bIndexWritable is cleared. Save then always fails, so Flush keeps
        // the index dirty and the deletions queued for this object's whole life.
        if (KeepAside(indexFile, keptAs)) {
            QynTrace(QStringLiteral("Repository %1: unreadable index kept as %2")
                         .arg(i_Repository, keptAs));
        } else {
            // Never overwrite an index that could not be kept.
            dsm->m_bIndexWritable = false;
            QynTrace(QStringLiteral("Repository %1: unreadable index could not be kept aside; "
                                    "the index will not be written")
                         .arg(i_Repository));
        }
    }

    // Every stored copy left in the folder is a source again.
    QStringList files;
    const QDir dir(i_Repository);
    // Lists files sorted by name, hidden ones included. A name such as "<36-character GUID>.pdf"
    // splits into the GUID and ".pdf"; a shorter name gives a GUID that fails IsValidGUID.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = info.fileName();
        const QString guid = name.left(36);
        const QString ext = name.mid(36);
        if (!TDocumentSource::IsValidGUID(guid) || !TDocumentSource::IsValidExtension(ext))
            continue;
        // With two copies of one GUID, the first in name order is kept: "X.doc" wins over "X.pdf".
        if (dsm->FDictionary.count(guid)) {
            QynTrace(QStringLiteral("Repository %1: second file for source %2 ignored: %3")
                         .arg(i_Repository, guid, name));
            continue;
        }
        // The page count is unknown here (-1), and the count stays 0 until Recount.
        dsm->AddSource(std::make_shared<TDocumentSource>(guid, ext, -1, 0));
    }
    // Nothing is written here; the destructor writes the index when no index file exists.
    if (dsm->FDictionary.empty())
        return dsm; // nothing to rebuild: a new repository
    dsm->Recount();
    QynTrace(QStringLiteral("Repository %1: index rebuilt with %2 sources, references "
                            "recounted from %3")
                 .arg(i_Repository, QString::number(dsm->GetFileCount()), i_DocumentsRoot));
    // Not written: the index in memory is right, and the next load rebuilds it again.
    if (TOutcome saved = dsm->Save(); !saved)
        QynTrace(QStringLiteral("!!! Repository %1: rebuilt index not written: %2")
                     .arg(i_Repository, saved.TraceText()));
    return dsm;
}

QString TDocumentSourceManager::DefaultDocumentsRoot(const QString &i_Repository)
{
    // cleanPath turns separators into '/' and drops a trailing slash, so "W/Temp/F/C/" splits into
    // [..., "Temp", "F", "C"].
    QStringList parts = QDir::cleanPath(i_Repository).split(QLatin1Char('/'));
    // Needs at least four parts, with exactly "Temp" (case-sensitive) third from last:
    // "W/Temp/F/C" gives "W/Documents/F/C", while "Temp/F/C" has only three parts and gives empty
    // text.
    if (parts.size() < 4 || parts.at(parts.size() - 3) != QLatin1String("Temp"))
        return QString();
    parts[parts.size() - 3] = QStringLiteral("Documents");
    return parts.join(QLatin1Char('/'));
}

QHash<QString, int> TDocumentSourceManager::CountReferences(const QString &i_DocumentsRoot)
{
    QHash<QString, int> counts;
    // Without a folder there are no counts, so every GUID reads as 0 for the callers.
    if (i_DocumentsRoot.isEmpty() || !QFileInfo(i_DocumentsRoot).isDir())
        return counts;
    QDirIterator it(i_DocumentsRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The comparison ignores case, so ".DOCREF" files count as well.
        if (!file.endsWith(QLatin1String(".docref"), Qt::CaseInsensitive))
            continue;
        // Read unbound, so reading counts no reference; unreadable files are skipped.
        const TDocumentRefPtr doc = TDocumentRefSerializer::DeserializeRaw(file, nullptr);
        if (!doc)
            continue;
        // Each valid page adds one to its source's GUID, so a document with two pages of the same
        // source adds 2.
        for (const IPageRefPtr &page : doc->PageRefList())
            if (page && page->IsValidSourceGUID())
                ++counts[page->GetSourceGUID()];
    }
    return counts;
}

void TDocumentSourceManager::Recount()
{
    if (FDocumentsRoot.isEmpty())
        QynTrace(QStringLiteral("Repository %1: no documents folder known, references counted "
                                "as 0")
                     .arg(FRepository));
    const QHash<QString, int> counts = CountReferences(FDocumentsRoot);
    // Each entry is replaced by a new TDocumentSource with the same extension and page count; a
    // GUID found nowhere gets 0. Objects handed out earlier keep their old count, and no source is
    // dropped here even at 0.
    for (auto &[guid, source] : FDictionary)
        source = std::make_shared<TDocumentSource>(guid, source->GetFileExtension(),
                                                   source->GetPageCount(), counts.value(guid, 0));
    m_bIndexDirty = true; // written by the next save, at the latest on destruction
}

int TDocumentSourceManager::RepairCounts()
{
    if (FDocumentsRoot.isEmpty() || !QFileInfo(FDocumentsRoot).isDir())
        return 0; // without the documents, a count of 0 would free sources still in use
    const QHash<QString, int> counts = CountReferences(FDocumentsRoot);
    int iChanged = 0;
    // Iterates by hand because erase returns the next position; an entry whose count already
    // matches just advances.
    for (auto it = FDictionary.begin(); it != FDictionary.end();) {
        const int count = counts.value(it->first, 0);
        if (count == it->second->GetRefCount()) {
            ++it;
            continue;
        }
        ++iChanged;
        QynTrace(QStringLiteral("Repository %1: source %2 counted %3, used by %4 page(s)")
                     .arg(FRepository, it->first)
                     .arg(it->second->GetRefCount())
                     .arg(count));
        // A source that no document uses leaves the dictionary at once, but its copy is only
        // queued; it is deleted after Flush has saved the index.
        if (count < 1) {
            m_PendingDeletes.append(GetSourceFilename(it->second));
            it = FDictionary.erase(it);
            continue;
        }
        it->second = std::make_shared<TDocumentSource>(it->first, it->second->GetFileExtension(),
                                                       it->second->GetPageCount(), count);
        ++it;
    }
    // Copies the index does not list: listed again when a document uses them, else deleted.
    const QDir dir(FRepository);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString guid = info.fileName().left(36);
        const QString ext = info.fileName().mid(36);
        // Skips names that are not <GUID><ext>, sources already listed, and copies queued for
        // deletion by the loop above.
        if (!TDocumentSource::IsValidGUID(guid) || !TDocumentSource::IsValidExtension(ext) ||
            FDictionary.count(guid) || m_PendingDeletes.contains(info.filePath()))
            continue;
        ++iChanged;
        const int count = counts.value(guid, 0);
        QynTrace(QStringLiteral("Repository %1: unlisted copy %2 used by %3 page(s)")
                     .arg(FRepository, info.fileName())
                     .arg(count));
        // An unlisted copy used by 2 pages is listed again with count 2 and page count -1; one
        // used by no page is queued for deletion.
        if (count > 0)
            AddSource(std::make_shared<TDocumentSource>(guid, ext, -1, count));
        else
            m_PendingDeletes.append(info.filePath());
    }
    // When the save inside Flush fails, the queued copies stay on the disk and the index stays
    // dirty.
    if (iChanged > 0) {
        m_bIndexDirty = true;
        Flush();
    }
    return iChanged;
}

void TDocumentSourceManager::AddSource(const IDocumentSourcePtr &i_Source)
{
    // A null source is ignored; a GUID already present is replaced by the new object.
    if (i_Source)
        FDictionary[i_Source->GetGUID()] = i_Source;
}

// ---- Counting -------------------------------------------------------------------------------

void TDocumentSourceManager::AddRef(const QString &i_GUID)
{
    const auto it = FDictionary.find(i_GUID);
    // Unknown GUIDs change no count and trigger no index write.
    if (it == FDictionary.end())
        return;
    it->second->IncRefCount();
    CountsChanged();
}

void TDocumentSourceManager::DeleteRef(const QString &i_GUID)
{
    const auto it = FDictionary.find(i_GUID);
    if (it == FDictionary.end())
        return;
    it->second->DecRefCount();
    // A count of 1 released to 0 erases the entry; the copy still waits in the queue.
    if (it->second->GetRefCount() < 1) {
        // The copy goes only once an index without it is on the disk.
        m_PendingDeletes.append(GetSourceFilename(it->second));
        FDictionary.erase(it);
    }
    CountsChanged();
}

void TDocumentSourceManager::CountsChanged()
{
    m_bIndexDirty = true;
    // Inside a batch only the flag is set, and the outermost batch end flushes once.
    if (m_iBatchDepth == 0)
        Flush();
}

void TDocumentSourceManager::Flush()
{
    if (m_bIndexDirty) {
        if (TOutcome saved = Save(); !saved) {
            // The copies stay until their removal is recorded; the next change writes again.
            QynTrace(QStringLiteral("!!! index of %1 not written: %2")
                         .arg(FRepository, saved.TraceText()));
            // Returning here keeps both the dirty flag and the queued deletions, so the next Flush
            // retries both.
            return;
        }
        m_bIndexDirty = false;
    }
    for (const QString &file : std::as_const(m_PendingDeletes))
        QFile::remove(file); // a locked or missing copy is forgotten all the same
    m_PendingDeletes.clear();
}

TOutcome TDocumentSourceManager::Save()
{
    // Cleared only by Recover, when an untrusted index could not be moved aside.
    if (!m_bIndexWritable)
        return TOutcome::Failed(QStringLiteral("index of %1 not writable").arg(FRepository));
    TOutcome saved = TDocumentSourceManagerSerializer::Serialize(FRepository, this);
    // The dirty flag is cleared only on success, also for saves called from outside Flush.
    if (saved)
        m_bIndexDirty = false;
    return saved;
}

// ---- Look-ups -------------------------------------------------------------------------------

IDocumentSourcePtr TDocumentSourceManager::GetDocument(const IPageRefPtr &i_PageRef) const
{
    if (!i_PageRef)
        return nullptr;
    const auto it = FDictionary.find(i_PageRef->GetSourceGUID());
    return it == FDictionary.end() ? nullptr : it->second;
}

QString TDocumentSourceManager::GetSourceFilename(const IPageRefPtr &i_PageRef) const
{
    return i_PageRef ? GetSourceFilename(i_PageRef->GetSourceGUID()) : QString();
}

QString TDocumentSourceManager::GetSourceFilename(const IDocumentSourcePtr &i_DocumentSource) const
{
    if (!i_DocumentSource)
        return QString();
    return JoinPath(FRepository,
                    i_DocumentSource->GetGUID() + i_DocumentSource->GetFileExtension());
}

QString TDocumentSourceManager::GetSourceFilename(const QString &i_GUID) const
{
    const auto it = FDictionary.find(i_GUID);
    // An unknown GUID gives empty text rather than a path built from the GUID.
    return it == FDictionary.end() ? QString() : GetSourceFilename(it->second);
}

QString
TDocumentSourceManager::GetSourceFilenameByRenderFilename(const QString &i_RenderFilename) const
{
    try {
        // Unbound: reading the first page counts nothing.
        const TDocumentRefPtr doc = TDocumentRef::Load(i_RenderFilename, nullptr, false);
        if (!doc)
            return QString();
        // The source of the first page names the file for the whole rendering.
        return GetSourceFilename(doc->PageRefList().MyGetItem(0));
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return QString();
    }
}

// ---- Documents ------------------------------------------------------------------------------

IDocumentRefPtr TDocumentSourceManager::LoadDocumentRef(const QString &i_DocumentFilename,
                                                        int i_PageCountIfNilReference)
{
    TDocumentRefPtr doc = TDocumentRef::Load(i_DocumentFilename, shared_from_this(), true);
    // Pads with pages that have no source: a document read with 1 page and a request of 3 gets 2
    // pages (nullptr, -1) added.
    while (doc->GetPageCount() < i_PageCountIfNilReference)
        doc->AddPageFrom(nullptr, -1);
    return doc;
}

IDocumentRefPtr TDocumentSourceManager::CreateDocumentRef()
{
    // shared_from_this needs shared ownership, which Create and Load provide; PrivateTag keeps
    // other code from calling the constructor.
    return std::make_shared<TDocumentRef>(shared_from_this());
}

IDocumentRefPtr TDocumentSourceManager::AddAFile(const QString &i_SourceFilename, int i_PageCount,
                                                 int i_Threshold,
                                                 const QString &i_DestinationFilename)
{
    const QFileInfo source(i_SourceFilename);
    if (!source.isFile())
        return nullptr;
    // An extension longer than 16 characters, or with characters other than letters and digits, is
    // refused before anything is copied.
    const QString ext = TqynMisc::ExtensionOf(i_SourceFilename);
    if (!TDocumentSource::IsValidExtension(ext)) {
        QynTrace(QStringLiteral("AddAFile: extension of %1 cannot name a stored source")
                     .arg(i_SourceFilename));
        return nullptr;
    }
    // A fresh GUID names each copy, so the same file imported twice is stored twice.
    const QString guid = TDocumentSource::NewGUID();
    const QString stored = JoinPath(FRepository, guid + ext);
    // A failed copy leaves the dictionary untouched.
    if (const TDurableOutcome copied = TDurableFile::Copy(i_SourceFilename, stored, false);
        !copied) {
        QynTrace(QStringLiteral("AddAFile: cannot copy %1 to %2: %3")
                     .arg(i_SourceFilename, stored, copied.Detail()));
        return nullptr;
    }

    IDocumentRefPtr doc;
    {
        // The index (with the new counts) reaches the disk before the .docref that uses them.
        TIndexWriteBatch batch(*this);
        // Listed with count 0 before the pages are added, so an AddRef for guid during the loop
        // finds its entry instead of being ignored.
        AddSource(std::make_shared<TDocumentSource>(guid, ext, i_PageCount, 0));
        doc = CreateDocumentRef();
        for (int i = 0; i < i_PageCount; ++i)
            doc->GetPageRefList().Add(std::make_shared<TPageRef>(guid, i, 0, i_Threshold));
        // Marks the index dirty even for 0 pages, so the end of the batch writes an index that
        // lists the new source.
        CountsChanged();
    }
    // A file without pages touches no .docref (another document may share its stem). Without
    // its .docref nothing would ever release these pages: they are released now, and the
    // stored copy goes with them.
    if (TOutcome saved = i_PageCount > 0 ? doc->Save(i_DestinationFilename) : TOutcome(); !saved) {
        QynTrace(QStringLiteral("AddAFile: page references of %1 not written: %2")
                     .arg(i_DestinationFilename, saved.TraceText()));
        DeleteDocumentRef(doc);
        return nullptr;
    }
    return doc;
}

void TDocumentSourceManager::DeletePageRef(const IDocumentRefPtr &i_DocumentRef, int i_Index)
{
    // For a null document or an out-of-range index nothing is deleted, yet the index is still
    // marked dirty and written.
    if (i_DocumentRef && i_Index >= 0 && i_Index < i_DocumentRef->GetPageCount())
        i_DocumentRef->DeletePage(i_Index);
    CountsChanged(); // written now, or at the end of a running batch
}

TOutcome TDocumentSourceManager::DeleteDocumentRef(const QString &i_DocumentFilename)
{
    // Bound to this repository so that its pages can be released here; a missing or unreadable
    // .docref returns at once, and nothing is deleted.
    const TDocumentRefPtr doc =
        TDocumentRefSerializer::Deserialize(i_DocumentFilename, shared_from_this());
    if (!doc)
        return {};
    // The .docref goes first: a crash then leaves counts too high, never too low. One that
    // stays keeps its pages counted, so that no source it names is deleted.
    if (TOutcome deleted = TDocumentRefSerializer::Delete(i_DocumentFilename); !deleted)
        return deleted;
    // The batch opens only after the file is gone, and its end, on return, writes the index once
    // for all released pages.
    TIndexWriteBatch batch(*this);
    doc->DeleteAllPages();
    CountsChanged();
    return {};
}

void TDocumentSourceManager::DeleteDocumentRef(const IDocumentRefPtr &i_DocumentRef)
{
    if (!i_DocumentRef)
        return;
    // Unlike the overload that takes a file name, this deletes no .docref; the batch only joins
    // the page releases into one index write.
    TIndexWriteBatch batch(*this);
    i_DocumentRef->DeleteAllPages();
}

// ---- Maintenance ------------------------------------------------------------------------------

bool TDocumentSourceManager::CheckConsistence() const
{
    // Stops at the first missing copy; an empty repository counts as consistent.
    for (const auto &[guid, source] : FDictionary)
        if (!QFileInfo::exists(GetSourceFilename(source)))
            return false;
    return true;
}

bool TDocumentSourceManager::Armagueddon()
{
    // The serializer decides refusal and recreation; the dictionary and the queue are cleared only
    // when it succeeds.
    if (!TDocumentSourceManagerSerializer::Armagueddon(FRepository))
        return false;
    FDictionary.clear();
    // The queued paths go with the dictionary, so a later Flush deletes nothing from the recreated
    // folder.
    m_PendingDeletes.clear();
    return true;
}
