/*
 * Keeps one document's metadata: where its .mdt file lives under the sibling "metadatas" folder,
 * the read-only flag read from and written to that file, and a list of changed fields with at most
 * one item per key. Load binds the object to a document, empties the change list and fills the
 * fields through ReadFields. Save builds a fresh JSON object through WriteFields and writes it.
 * The JSON object exists only while Load or Save runs and is reset afterwards, so the field
 * writers and readers work only inside ReadFields and WriteFields. SaveAs, CloneTo and DeleteFile
 * then act on the bound file.
 */
#include "workspace/MyMetadata.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <exception>
#include <stdexcept>

QString TSItemData::ToString() const
{
    // Dates use the class-wide DateFormat so the text matches what metadata files hold; any other
    // type falls back to the QVariant's own text conversion.
    if (DataType == ItemDataType_Date)
        return Data.toDateTime().toString(QString::fromLatin1(TMyMetadata::DateFormat));
    return Data.toString();
}

TMyMetadata::TMyMetadata(IWorkspaceReporterPtr i_Reporter)
    : m_Reporter(std::move(i_Reporter))
{}

TMyMetadata::~TMyMetadata() = default;

QString TMyMetadata::GetMetadataFilename(const QString &i_StrFolder, const QString &i_StrFileName)
{
    // Adds a slash only when one is missing. For example ("/w", "a.pdf") and ("/w/", "a.pdf") both
    // give "/w/metadatas/a.pdf.mdt". An empty folder gives the relative "metadatas/a.pdf.mdt".
    QString folder = i_StrFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("metadatas/") + i_StrFileName + QStringLiteral(".mdt");
}

QString TMyMetadata::MetadataFileOf(const QString &i_StrFile)
{
    // A bare name has the path ".", so "a.pdf" maps to "./metadatas/a.pdf.mdt".
    const QFileInfo info(i_StrFile);
    return GetMetadataFilename(info.path(), info.fileName());
}

bool TMyMetadata::IsZeroDate(const QDateTime &i_dt)
{
    // An invalid date counts as zero too, so WriteDateIf drops both kinds instead of writing them.
    return !i_dt.isValid() || i_dt == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// ---- Load and save ------------------------------------------------------------------------------

bool TMyMetadata::Load(const QString &i_StrDocFullFileName, bool i_bLoadData)
{
    m_StrDocFullFileName = i_StrDocFullFileName;
    m_StrMetadataFullFileName.clear();
    // Fields recorded for an earlier document must never travel with this one.
    ClearItems();
    // No document means no metadata path, so Save, SaveAs and CloneTo later refuse with
    // NoMetadataFile.
    if (m_StrDocFullFileName.isEmpty())
        return false;
    const QFileInfo doc(m_StrDocFullFileName);
    m_StrMetadataFullFileName = GetMetadataFilename(doc.path(), doc.fileName());

    // Defaults also cover a missing file. This is not an error, so no error box is shown.
    if (!i_bLoadData || !QFileInfo::exists(m_StrMetadataFullFileName)) {
        SetDefaults();
        return false;
    }
    std::optional<TJSONObject> json = TqynJSON::FromFile(m_StrMetadataFullFileName);
    bool ok = false;
    if (json) {
        m_oJSON = std::make_unique<TJSONObject>(std::move(*json));
        // ReadFields is virtual, so subclasses read their own keys while the JSON object is set.
        // Any exception they catch turns into false here.
        ok = ReadFields();
        m_oJSON.reset();
    }
    // A file that cannot be parsed and a field that cannot be read both end in the same error box.
    if (!ok)
        WorkspaceReporter::ReportError(
            m_Reporter, qynTr("Impossible de charger les données associées au fichier."));
    return ok;
}

namespace {

// The "metadatas" folder of i_StrFile, made when missing.
TOutcome MakeFolderOf(const QString &i_StrFile)
{
    const QString folder = QFileInfo(i_StrFile).path();
    // mkpath also succeeds when the folder already exists, so calling this before each write costs
    // nothing.
    if (QDir().mkpath(folder))
        return {};
    // Something other than a folder in its place is the usual cause, and says most.
    const QFileInfo there(folder);
    if (there.exists() && !there.isDir())
        return TFailure::OfErrno(ENOTDIR, folder);
    return TFailure::Writing(folder, folder + QStringLiteral(": cannot create the folder"));
}

TOutcome NoMetadataFile()
{
    return TOutcome::Failed(QStringLiteral("no document bound to the metadata"));
}

} // namespace

TOutcome TMyMetadata::Save()
{
    if (m_StrMetadataFullFileName.isEmpty())
        return NoMetadataFile();
    // Starts from an empty object, so keys that WriteFields no longer writes disappear from the
    // file.
    m_oJSON = std::make_unique<TJSONObject>(TJSONObject::object());
    TOutcome saved =
        WriteFields()
            ? TOutcome()
            : TOutcome::Failed(
                  QStringLiteral("fields of %1 not written").arg(m_StrMetadataFullFileName));
    // Each step runs only if the previous one succeeded, so a failed field write creates no folder
    // and writes no file.
    if (saved)
        saved = MakeFolderOf(m_StrMetadataFullFileName);
    if (saved)
        saved = TqynJSON::ToFile(m_StrMetadataFullFileName, *m_oJSON, QByteArray());
    // Reset on every path after creation, so writers called outside Save return false again.
    m_oJSON.reset();
    return saved;
}

TOutcome TMyMetadata::SaveAs(const QString &i_StrShortDocName, const QString &i_StrDirDest)
{
    if (m_StrMetadataFullFileName.isEmpty() || i_StrShortDocName.isEmpty())
        return NoMetadataFile();
    // An empty destination keeps the document's current folder, so only the name changes.
    const QString targetDir =
        i_StrDirDest.isEmpty() ? QFileInfo(m_StrDocFullFileName).path() : i_StrDirDest;
    const QString newFile = GetMetadataFilename(targetDir, i_StrShortDocName);
    if (TOutcome made = MakeFolderOf(newFile); !made)
        return made;
    TOutcome moved =
        TOutcome::OfDurable(TDurableFile::Rename(m_StrMetadataFullFileName, newFile, false));
    // A rename whose folder could not be flushed did move the file: this object follows it,
    // so that a caller that undoes the move finds it where it is.
    const bool bMovedAnyway =
        !QFileInfo::exists(m_StrMetadataFullFileName) && QFileInfo::exists(newFile);
    if (!moved && !bMovedAnyway)
        return moved;
    m_StrMetadataFullFileName = newFile;
    // The document path is rebuilt from the same folder and name, so it stays consistent with the
    // new metadata path.
    m_StrDocFullFileName = QDir(targetDir).filePath(i_StrShortDocName);
    return moved;
}

TOutcome TMyMetadata::CloneTo(const QString &i_StrDestinationFilename)
{
    if (m_StrMetadataFullFileName.isEmpty() || i_StrDestinationFilename.isEmpty())
        return NoMetadataFile();
    const QFileInfo dest(i_StrDestinationFilename);
    // A name without a slash is placed next to the current document. For example, with "/w/a.pdf"
    // bound, CloneTo("b.pdf") targets "/w/metadatas/b.pdf.mdt".
    const QString targetDir = i_StrDestinationFilename.contains(QLatin1Char('/'))
                                  ? dest.path()
                                  : QFileInfo(m_StrDocFullFileName).path();
    const QString newFile = GetMetadataFilename(targetDir, dest.fileName());
    // Copying a file onto itself is treated as success and nothing is touched.
    if (QFileInfo(newFile).absoluteFilePath() ==
        QFileInfo(m_StrMetadataFullFileName).absoluteFilePath())
        return {};
    QFile source(m_StrMetadataFullFileName);
    if (!source.open(QIODevice::ReadOnly))
        return TFailure::Reading(source.fileName(),
                                 source.fileName() + QStringLiteral(": ") + source.errorString());
    // The whole file is read before the target folder is made, so an unreadable source creates no
    // folder.
    const QByteArray bytes = source.readAll();
    if (TOutcome made = MakeFolderOf(newFile); !made)
        return made;
    return TqynFile::WriteFileAtomic(newFile, bytes);
}

TOutcome TMyMetadata::DeleteFile()
{
    QFile file(m_StrMetadataFullFileName);
    // Unbound, missing or removed all count as success, so deleting twice is harmless.
    if (m_StrMetadataFullFileName.isEmpty() || !file.exists() || file.remove())
        return {};
    return TFailure::Writing(file.fileName(),
                             file.fileName() + QStringLiteral(": ") + file.errorString());
}

TSItemData TMyMetadata::GetItem(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return TSItemData();
    // Returns a copy, so callers cannot edit the list through it.
    return m_lstItemData[static_cast<size_t>(Index)];
}

// ---- Fields -------------------------------------------------------------------------------------

void TMyMetadata::SetDefaults()
{
    // Only the read-only flag is reset. The change list is emptied by Load itself.
    FReadOnly = false;
}

bool TMyMetadata::WriteFields()
{
    if (!m_oJSON)
        return false;
    try {
        // Written as the text "1" or "0" through WriteInteger, to match the string-only JSON
        // object.
        return WriteBoolean(QString::fromLatin1(KeyReadOnly), FReadOnly);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}

bool TMyMetadata::ReadFields()
{
    if (!m_oJSON)
        return false;
    try {
        // A missing key reads as "-1", which is not 1, so the flag is false. A text such as "yes"
        // throws, is caught below and fails Load.
        FReadOnly = ReadBoolean(QString::fromLatin1(KeyReadOnly));
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}

// ---- Change list --------------------------------------------------------------------------------

void TMyMetadata::SetItem(const TSItemData &i_Item)
{
    // Replacing in place keeps the item's position, so the order of first changes is preserved.
    const int index = IndexOfItem(i_Item.StrKey);
    if (index >= 0)
        m_lstItemData[static_cast<size_t>(index)] = i_Item;
    else
        m_lstItemData.push_back(i_Item);
}

void TMyMetadata::RemoveItem(const QString &i_StrKey)
{
    // Stops after the first match. SetItem keeps one item per key, so that match is the only one.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_lstItemData[static_cast<size_t>(i)].StrKey == i_StrKey) {
            m_lstItemData.erase(m_lstItemData.begin() + i);
            return;
        }
}

int TMyMetadata::IndexOfItem(const QString &i_StrKey) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_lstItemData[static_cast<size_t>(i)].StrKey == i_StrKey)
            return i;
    return -1;
}

// ---- Writers and readers ------------------------------------------------------------------------

bool TMyMetadata::WriteString(const QString &i_StrKey, const QString &i_StrValue)
{
    if (!m_oJSON)
        return false;
    try {
        // An empty key or value writes nothing yet reports success, so an absent field reads back
        // as the reader's default.
        if (!i_StrKey.isEmpty() && !i_StrValue.isEmpty())
            TqynJSON::AddString(m_oJSON.get(), i_StrKey, i_StrValue);
        return true;
    } catch (const std::exception &e) {
        // Answered false to the metadata's writer, which does not save what it could not build.
        QynTraceExc(QStringLiteral("!!! metadata field not written"), e);
        return false;
    }
}

bool TMyMetadata::WriteInteger(const QString &i_StrKey, int i_iValue)
{
    // Numbers are stored as decimal text, matching what ReadInteger parses.
    return WriteString(i_StrKey, QString::number(i_iValue));
}

bool TMyMetadata::WriteBoolean(const QString &i_StrKey, bool i_bValue)
{
    return WriteInteger(i_StrKey, i_bValue ? 1 : 0);
}

bool TMyMetadata::WriteDateIf(const QString &i_StrKey, const QString &i_StrFormat,
                              bool i_bCondition, const QDateTime &i_dt)
{
    if (!m_oJSON)
        return false;
    try {
        // Removes the key from the object being built instead of writing an empty or zero date.
        if (!i_bCondition || IsZeroDate(i_dt)) {
            m_oJSON->erase(i_StrKey.toStdString());
            return true;
        }
        return WriteString(i_StrKey, i_dt.toString(i_StrFormat));
    } catch (const std::exception &e) {
        // Answered false to the metadata's writer, which does not save what it could not build.
        QynTraceExc(QStringLiteral("!!! metadata field not written"), e);
        return false;
    }
}

bool TMyMetadata::WriteDate(const QString &i_StrKey, const QString &i_StrFormat,
                            const QDateTime &i_dt)
{
    return WriteDateIf(i_StrKey, i_StrFormat, true, i_dt);
}

QString TMyMetadata::ReadString(const QString &i_StrKey) const
{
    // Delegates missing-key and null handling to TqynJSON and falls back to an empty string.
    return TqynJSON::GetValue(m_oJSON.get(), i_StrKey, QString());
}

int TMyMetadata::ReadInteger(const QString &i_StrKey) const
{
    // "-1" is the fallback for a missing key. It parses cleanly, so only present non-numeric text
    // throws.
    const QString text = TqynJSON::GetValue(m_oJSON.get(), i_StrKey, QStringLiteral("-1"));
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

bool TMyMetadata::ReadBoolean(const QString &i_StrKey) const
{
    // Only 1 counts as true. "0", "-1" and any other integer give false.
    return ReadInteger(i_StrKey) == 1;
}

QDateTime TMyMetadata::ReadDateEx(const QString &i_StrKey, bool &o_bOk) const
{
    const QString text = ReadString(i_StrKey);
    // An empty or unparsable text gives an invalid QDateTime, which is then detected through
    // isValid.
    const QDateTime value = TqynJSON::StrToDateTime(text, QDateTime());
    o_bOk = value.isValid();
    // The current time is returned on failure, so callers that need to know must use o_bOk rather
    // than the value.
    return o_bOk ? value : QDateTime::currentDateTime();
}

QDateTime TMyMetadata::ReadDate(const QString &i_StrKey) const
{
    bool ok = false;
    // The success flag is discarded, so an unreadable date reads as the current time.
    return ReadDateEx(i_StrKey, ok);
}
