/*
 * Reads and writes a document's .docref. The file is a JSON array of page objects with "guid",
 * "index", "rotation" and "threshold", kept beside the rendering under the same base name. Reading
 * builds the document unbound, then binds it to the repository, so loading changes no reference
 * counts. Delete and Rename act on the .docref file only. Failures come back as nullptr or a
 * failed TOutcome, and exceptions are traced.
 */
#include "workspace/DocumentRefSerializer.h"

#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "workspace/JsonArrayFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

QString TDocumentRefSerializer::DocRefFilename(const QString &i_DocumentFilename)
{
    // The last extension is that of the file name, never a dot of a folder name.
    const int slash = i_DocumentFilename.lastIndexOf(QLatin1Char('/'));
    const int dot = i_DocumentFilename.lastIndexOf(QLatin1Char('.'));
    // Example: "/a.b/scan.pdf" gives "/a.b/scan.docref". "/a.b/scan" has its last dot before the
    // last slash, so it becomes "/a.b/scan.docref" by appending. "x.tar.gz" becomes
    // "x.tar.docref".
    if (dot > slash)
        return i_DocumentFilename.left(dot) + QStringLiteral(".docref");
    return i_DocumentFilename + QStringLiteral(".docref");
}

TDocumentRefPtr TDocumentRefSerializer::Deserialize(const QString &i_DocumentFilename,
                                                    const IDSMPtr &i_DSM)
{
    // An empty name would read ".docref" of the current folder.
    if (i_DocumentFilename.isEmpty())
        return nullptr;
    return DeserializeRaw(DocRefFilename(i_DocumentFilename), i_DSM);
}

TDocumentRefPtr TDocumentRefSerializer::DeserializeRaw(const QString &i_RawFilename,
                                                       const IDSMPtr &i_DSM)
{
    try {
        const std::optional<TJSONObject> array = JsonArrayFile::Read(i_RawFilename);
        // When no array is read, the result is nullptr, the same answer as for a document without
        // a .docref.
        if (!array)
            return nullptr;
        // Unbound while pages are added: reading a document counts nothing.
        auto doc = std::make_shared<TDocumentRef>(nullptr);
        for (const TJSONObject &element : *array) {
            // One non-object element rejects the whole file through the catch below, instead of
            // skipping that page.
            if (!element.is_object())
                throw std::runtime_error("page reference is not an object");
            // Missing keys take the empty-reference values. Example: {"guid":"G"} becomes page G,
            // index -1, rotation 0, threshold -1, appended at the end.
            doc->AddPageFrom(std::make_shared<TPageRef>(
                                 JsonArrayFile::GetString(element, "guid", QString()),
                                 TqynJSON::GetValue(&element, QStringLiteral("index"), -1),
                                 TqynJSON::GetValue(&element, QStringLiteral("rotation"), 0),
                                 TqynJSON::GetValue(&element, QStringLiteral("threshold"), -1)),
                             -1);
        }
        // Binding only after every page is in keeps the load from counting references on the
        // sources.
        doc->SetAssociatedDSM(i_DSM);
        return doc;
    } catch (const std::exception &e) {
        // Answered nullptr: an unreadable page-reference file counts as none, and the sources
        // it names are kept (a recount never deletes a source it cannot account for).
        QynTraceExc(QStringLiteral("!!! %1 unreadable").arg(i_RawFilename), e);
        return nullptr;
    }
}

TDocumentRefList TDocumentRefSerializer::DeserializeList(const QString &i_WorkingDir,
                                                         const IDSMPtr &i_DSM)
{
    TDocumentRefList result;
    QStringList files;
    const QStringList extensions{QStringLiteral(".docref")};
    // Files are taken in the order of the listing, which becomes the order of the result.
    TqynFile::GetListFromPath(files, i_WorkingDir, &extensions, false);
    for (const QString &file : files) {
        // Unreadable files are left out silently here (DeserializeRaw traces them), so the result
        // can be shorter than the file list.
        if (TDocumentRefPtr doc = DeserializeRaw(file, i_DSM))
            result.push_back(doc);
    }
    return result;
}

TOutcome TDocumentRefSerializer::Serialize(const QString &i_DocumentFilename,
                                           const TDocumentRef *i_DocumentRef)
{
    // An empty name would put ".docref" in the current folder.
    if (!i_DocumentRef || i_DocumentFilename.isEmpty())
        return TOutcome::Failed(QStringLiteral("no document to write page references for"));
    try {
        TJSONObject array = TJSONObject::array();
        const TPageRefList &pages = i_DocumentRef->PageRefList();
        for (int i = 0; i < pages.Count(); ++i) {
            TJSONObject item = TJSONObject::object();
            // A null page still gets an empty object, {}, which reads back as the empty reference,
            // so page positions are kept.
            if (const IPageRefPtr page = pages.MyGetItem(i)) {
                TqynJSON::AddString(&item, QStringLiteral("guid"), page->GetSourceGUID());
                TqynJSON::AddInteger(&item, QStringLiteral("index"), page->GetSourceIndex());
                TqynJSON::AddInteger(&item, QStringLiteral("rotation"), page->GetRotation_deg());
                TqynJSON::AddInteger(&item, QStringLiteral("threshold"), page->GetThreshold());
            }
            array.push_back(std::move(item));
        }
        // The .docref name comes from the rendering name, the same derivation Deserialize uses.
        return JsonArrayFile::Write(DocRefFilename(i_DocumentFilename), array);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!! page references not written"), e);
        return TOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
}

TOutcome TDocumentRefSerializer::Delete(const QString &i_DocumentFilename)
{
    // An empty name is answered as success with nothing done.
    if (i_DocumentFilename.isEmpty())
        return {};
    QFile file(DocRefFilename(i_DocumentFilename));
    // A missing .docref counts as success; only a failing remove is reported.
    if (!file.exists() || file.remove())
        return {};
    return TFailure::Writing(file.fileName(),
                             file.fileName() + QStringLiteral(": ") + file.errorString());
}

TOutcome TDocumentRefSerializer::Rename(const QString &i_DocumentFilename_old,
                                        const QString &i_DocumentFilename_new)
{
    const QString oldName = DocRefFilename(i_DocumentFilename_old);
    const QString newName = DocRefFilename(i_DocumentFilename_new);
    // Both checks come before the rename. A missing old file gives MissingFile, and an existing
    // new one gives EEXIST, so an existing .docref is never replaced.
    if (!QFileInfo::exists(oldName))
        return TFailure::Of(TeFailureKind::MissingFile, oldName);
    if (QFileInfo::exists(newName))
        return TFailure::OfErrno(EEXIST, newName);
    return TOutcome::OfDurable(TDurableFile::Rename(oldName, newName, false));
}
