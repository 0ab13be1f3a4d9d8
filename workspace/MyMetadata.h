#pragma once

// The metadata file of one document: <document folder>/metadatas/<document file name>.mdt,
// UTF-8 with BOM, one compact JSON object of string values, no line break at the end, written
// atomically. TMyMetadata holds the read-only flag and the list of changed fields
// (TSItemData) that an upload sends as form fields; subclasses add their fields.

#include "foundation/Outcome.h"
#include "foundation/QynJSON.h"
#include "workspace/WorkspaceReporter.h"

#include <QDateTime>
#include <QVariant>
#include <memory>
#include <vector>

enum TItemDataType : quint8
{
    ItemDataType_Unknown,
    ItemDataType_Boolean,
    ItemDataType_Integer,
    ItemDataType_Date,
    ItemDataType_String,
    ItemDataType_Choice
};

// One changed metadata field, sent as a form field named StrKey.
struct TSItemData
{
    QString StrKey;
    TItemDataType DataType = ItemDataType_Unknown;
    QVariant Data;

    TSItemData() = default;
    TSItemData(const QString &i_StrKey, TItemDataType i_DataType, const QVariant &i_Data)
        : StrKey(i_StrKey)
        , DataType(i_DataType)
        , Data(i_Data)
    {}
    // Dates as "yyyy-MM-dd hh:mm:ss", everything else as the value's plain text.
    QString ToString() const;
};

class TMyMetadata
{
public:
    // Dates in metadata files and form fields.
    static constexpr const char *DateFormat = "yyyy-MM-dd hh:mm:ss";
    static constexpr const char *KeyReadOnly = "document[readOnly]";

    // i_Reporter shows the load error box; nullptr = the process-wide default.
    explicit TMyMetadata(IWorkspaceReporterPtr i_Reporter = nullptr);
    virtual ~TMyMetadata();
    TMyMetadata(const TMyMetadata &) = delete;
    TMyMetadata &operator=(const TMyMetadata &) = delete;

    // <folder>/metadatas/<file name>.mdt
    static QString GetMetadataFilename(const QString &i_StrFolder, const QString &i_StrFileName);
    // The metadata file of the document file i_StrFile (path and name).
    static QString MetadataFileOf(const QString &i_StrFile);
    // True for an invalid date and for 1899-12-30 00:00 (the empty date).
    static bool IsZeroDate(const QDateTime &i_dt);

    // Binds to a document and reads its metadata file (when i_bLoadData). The change list
    // starts empty. True when the file was read; false (defaults set) when there is no file or
    // loading is not asked; false with the error box when the file cannot be read.
    virtual bool Load(const QString &i_StrDocFullFileName, bool i_bLoadData);
    // Writes the metadata file (atomically, creating "metadatas"); a failure when nothing was
    // written.
    virtual TOutcome Save();
    // Moves the metadata file to follow its document moved to i_StrDirDest (the document's own
    // folder when empty) under i_StrShortDocName; a failure (nothing changed) when the move
    // fails or the target exists.
    virtual TOutcome SaveAs(const QString &i_StrShortDocName, const QString &i_StrDirDest);
    // Copies the metadata file for the document i_StrDestinationFilename.
    virtual TOutcome CloneTo(const QString &i_StrDestinationFilename);
    // Deletes the metadata file; a missing one is no failure.
    TOutcome DeleteFile();

    int GetCount() const { return static_cast<int>(m_lstItemData.size()); }
    // The item at Index, or an empty item when out of range.
    TSItemData GetItem(int Index) const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool i_Value) { FReadOnly = i_Value; }
    const QString &MetadataFullFileName() const { return m_StrMetadataFullFileName; }
    const QString &DocFullFileName() const { return m_StrDocFullFileName; }

protected:
    virtual void SetDefaults();
    virtual bool WriteFields();
    virtual bool ReadFields();

    // The change list holds at most one item per key (exact comparison).
    void SetItem(const TSItemData &i_Item);
    void RemoveItem(const QString &i_StrKey);
    int IndexOfItem(const QString &i_StrKey) const;
    void ClearItems() { m_lstItemData.clear(); }

    // Field writers (false when no JSON document is open).
    bool WriteString(const QString &i_StrKey, const QString &i_StrValue);
    bool WriteInteger(const QString &i_StrKey, int i_iValue);
    bool WriteBoolean(const QString &i_StrKey, bool i_bValue);
    bool WriteDateIf(const QString &i_StrKey, const QString &i_StrFormat, bool i_bCondition,
                     const QDateTime &i_dt);
    bool WriteDate(const QString &i_StrKey, const QString &i_StrFormat, const QDateTime &i_dt);

    // Field readers (missing keys and null give the default). ReadInteger throws
    // std::invalid_argument for a text that is no integer.
    QString ReadString(const QString &i_StrKey) const;
    int ReadInteger(const QString &i_StrKey) const;
    bool ReadBoolean(const QString &i_StrKey) const;
    // Parses "yyyy-MM-dd[ hh:mm[:ss]]"; the current local time with o_bOk false otherwise.
    QDateTime ReadDateEx(const QString &i_StrKey, bool &o_bOk) const;
    QDateTime ReadDate(const QString &i_StrKey) const;

    const IWorkspaceReporterPtr &Reporter() const { return m_Reporter; }

    QString m_StrMetadataFullFileName;
    QString m_StrDocFullFileName;
    std::unique_ptr<TJSONObject> m_oJSON;

private:
    std::vector<TSItemData> m_lstItemData;
    bool FReadOnly = false;
    IWorkspaceReporterPtr m_Reporter;
};
