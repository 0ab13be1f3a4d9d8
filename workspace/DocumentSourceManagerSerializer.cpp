/*
 * Stores the list of a repository's document sources as an index file inside the repository folder
 * and reads it back; it also deletes that file and can wipe the whole folder. Deserialize and
 * Serialize share the per-entry keys guid, ext, page_count and ref_count, so an index written by
 * one is read by the other. Deserialize builds every source into a separate vector before any
 * manager exists. Through TIndexReadStatus it then tells the caller whether to trust the result,
 * recount references or rebuild. Armagueddon removes the folder and recreates it empty.
 */
#include "workspace/DocumentSourceManagerSerializer.h"

#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
#include "workspace/JsonArrayFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <set>
#include <stdexcept>
#include <vector>

QString TDocumentSourceManagerSerializer::IndexFilename(const QString &i_Repository)
{
    // The separator is added only when missing: "/repo" and "/repo/" both give
    // "/repo/_Index.dsms".
    const QString name = QStringLiteral("_Index.dsms");
    return i_Repository.endsWith(QLatin1Char('/')) ? i_Repository + name
                                                   : i_Repository + QLatin1Char('/') + name;
}

TDocumentSourceManagerPtr TDocumentSourceManagerSerializer::Deserialize(const QString &i_Repository,
                                                                        TIndexReadStatus *o_Status)
{
    // Stays Missing, with a null manager, when Read gives no value.
    TIndexReadStatus status = TIndexReadStatus::Missing;
    TDocumentSourceManagerPtr dsm;
    try {
        const QString indexFile = IndexFilename(i_Repository);
        const std::optional<TJSONObject> array = JsonArrayFile::Read(indexFile);
        if (array) {
            // Filled apart first: a half-read index never becomes a repository that would
            // write itself over the file.
            std::vector<IDocumentSourcePtr> sources;
            std::set<QString> guids;
            // Set once any kept entry has a negative reference count; an absent ref_count reads as
            // -1 and so counts as negative.
            bool negativeCount = false;
            for (const TJSONObject &element : *array) {
                if (!element.is_object())
                    throw std::runtime_error("index entry is not an object");
                const QString guid = JsonArrayFile::GetString(element, "guid", QString());
                const QString ext = JsonArrayFile::GetString(element, "ext", QString());
                const int pageCount =
                    TqynJSON::GetValue(&element, QStringLiteral("page_count"), -1);
                const int refCount = TqynJSON::GetValue(&element, QStringLiteral("ref_count"), -1);
                // An entry whose guid or ext fails validation is dropped alone, and the rest of
                // the index is still used.
                if (!TDocumentSource::IsValidGUID(guid) ||
                    !TDocumentSource::IsValidExtension(ext)) {
                    QynTrace(QStringLiteral("%1: entry skipped, guid \"%2\" ext \"%3\" cannot "
                                            "name a stored source")
                                 .arg(indexFile, guid, ext));
                    continue;
                }
                // Checked only among kept entries: a second valid entry with the same GUID throws,
                // and the catch turns that into Unreadable for the whole index.
                if (!guids.insert(guid).second)
                    throw std::runtime_error("GUID listed twice: " + guid.toStdString());
                negativeCount = negativeCount || refCount < 0;
                sources.push_back(
                    std::make_shared<TDocumentSource>(guid, ext, pageCount, refCount));
            }
            // The manager is created only after every entry has passed, so a throw in the loop
            // above leaves dsm null.
            dsm = TDocumentSourceManager::Create(i_Repository);
            for (const IDocumentSourcePtr &source : sources)
                dsm->AddSource(source);
            status = negativeCount ? TIndexReadStatus::NeedsRecount : TIndexReadStatus::Read;
        }
    } catch (const std::exception &e) {
        // Answered Unreadable: the caller rebuilds the index from the page references.
        QynTraceExc(QStringLiteral("!!! %1 unreadable").arg(IndexFilename(i_Repository)), e);
        // Also covers a throw from Create or AddSource after dsm was assigned, so Unreadable
        // always comes with a null manager.
        dsm.reset();
        status = TIndexReadStatus::Unreadable;
    }
    // o_Status is optional, but the returned pointer alone cannot tell Missing from Unreadable.
    if (o_Status)
        *o_Status = status;
    return dsm;
}

TOutcome
TDocumentSourceManagerSerializer::Serialize(const QString &i_Repository,
                                            const TDocumentSourceManager *i_DocumentSourceManager)
{
    if (!i_DocumentSourceManager)
        return TOutcome::Failed(QStringLiteral("no repository to write the index of"));
    try {
        TJSONObject array = TJSONObject::array();
        // Each source becomes one object with the four keys Deserialize reads; a negative
        // reference count is written as it is, so it reads back as NeedsRecount.
        for (const auto &[guid, source] : i_DocumentSourceManager->Dictionary()) {
            TJSONObject item = TJSONObject::object();
            TqynJSON::AddString(&item, QStringLiteral("guid"), source->GetGUID());
            TqynJSON::AddString(&item, QStringLiteral("ext"), source->GetFileExtension());
            TqynJSON::AddInteger(&item, QStringLiteral("page_count"), source->GetPageCount());
            TqynJSON::AddInteger(&item, QStringLiteral("ref_count"), source->GetRefCount());
            array.push_back(std::move(item));
        }
        return JsonArrayFile::Write(IndexFilename(i_Repository), array);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!! repository index not written"), e);
        // The exception text becomes the failure message.
        return TOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
}

TOutcome TDocumentSourceManagerSerializer::Delete(const QString &i_Repository)
{
    QFile index(IndexFilename(i_Repository));
    // An index that does not exist counts as deleted; only a failed removal reports the file name
    // and the QFile error text.
    if (!index.exists() || index.remove())
        return {};
    return TFailure::Writing(index.fileName(), index.errorString());
}

bool TDocumentSourceManagerSerializer::Armagueddon(const QString &i_Repository)
{
    // cleanPath drops a trailing slash and dot segments, so "/data/repo/" becomes "/data/repo"
    // before the root test.
    const QString clean = QDir::cleanPath(i_Repository);
    // An empty path or a filesystem root is refused before anything is removed.
    if (i_Repository.isEmpty() || QDir(clean).isRoot())
        return false;
    // A repository that cannot be emptied is not a fresh one.
    if (TOutcome removed =
            QFileInfo::exists(clean) ? TqynFile::RemoveDirWithContent(clean) : TOutcome();
        !removed) {
        QynTrace(
            QStringLiteral("!!! repository %1 not emptied: %2").arg(clean, removed.TraceText()));
        return false;
    }
    // mkpath also creates missing parents and answers true when the folder already exists.
    return QDir().mkpath(clean);
}
