#pragma once

// Document-management ("GED") data: the metadata of a document of the GED tray (TGEDMetadata)
// and the document type and folder trees read from the server's replies.

#include "foundation/QynTreeModel.h"
#include "workspace/MyMetadata.h"
#include "workspace/WorkspaceReporter.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QStandardItem;
class QStandardItemModel;

// ---- Metadata ---------------------------------------------------------------------------------

// Keys after "document[readOnly]", in file order: createdAt, scanDate, vintage, name,
// complement, note, type, folder, isVisible. Every setter records the change for the upload;
// HasVintage alone does not. "document[updatedAt]" and "document[property]" exist only as
// change items.
class TGEDMetadata : public TMyMetadata
{
public:
    enum TeDocumentAccess : quint8
    {
        eAccess_NotVisible, // "false": the firm's staff only
        eAccess_Visible,    // "true": staff, client administrators and client users
        eAccess_ClientAdmin // "clientadmin": staff and client administrators
    };

    static constexpr const char *KeyCreatedAt = "document[createdAt]";
    static constexpr const char *KeyUpdatedAt = "document[updatedAt]";
    static constexpr const char *KeyScanDate = "document[scanDate]";
    static constexpr const char *KeyVintage = "document[vintage]";
    static constexpr const char *KeyName = "document[name]";
    static constexpr const char *KeyComplement = "document[complement]";
    static constexpr const char *KeyNote = "document[note]";
    static constexpr const char *KeyProperty = "document[property]";
    static constexpr const char *KeyType = "document[type]";
    static constexpr const char *KeyFolder = "document[folder]";
    static constexpr const char *KeyIsVisible = "document[isVisible]";

    using TMyMetadata::TMyMetadata;

    // "false", "true", "clientadmin".
    static QString AccessToString(TeDocumentAccess i_Access);
    // "0" or "false" -> NotVisible, "clientadmin" -> ClientAdmin, anything else -> Visible.
    static TeDocumentAccess AccessFromString(const QString &i_StrAccess);

    // Keeps the default visibility of later SetDefaults (the mail is not kept).
    void SetDefaultValues(const QString &i_StrUserMail, TeDocumentAccess i_DefaultAccess);

    TOutcome CloneTo(const QString &i_StrDestinationFilename) override;
    // One "key = value" line per change item.
    void DEBUG_ToStringList(QStringList &zeList) const;

    const QString &StrName() const { return m_StrName; }
    const QDateTime &dtCreatedAt() const { return m_dtCreatedAt; }
    const QDateTime &dtUpdatedAt() const { return m_dtUpdatedAt; }
    const QDateTime &dtScanDate() const { return m_dtScanDate; }
    bool HasVintage() const { return m_bVintage; }
    void SetHasVintage(bool i_Value) { m_bVintage = i_Value; }
    const QDateTime &dtVintage() const { return m_dtVintage; }
    const QString &StrTypeID() const { return m_StrTypeID; }
    const QString &StrFolder() const { return m_StrFolder; }
    const QString &StrComplement() const { return m_StrComplement; }
    TeDocumentAccess Access() const { return FAccess; }
    const QString &StrNote() const { return m_StrNote; }
    const QString &StrProperty() const { return m_StrProperty; }

    void SetStrName(const QString &i_Value);
    void SetStrComplement(const QString &i_Value);
    void SetStrNote(const QString &i_Value);
    void SetStrProperty(const QString &i_Value);
    void SetStrTypeID(const QString &i_Value);
    void SetStrFolder(const QString &i_Value);
    void SetdtCreatedAt(const QDateTime &i_Value);
    void SetdtScanDate(const QDateTime &i_Value);
    void SetdtUpdatedAt(const QDateTime &i_Value);
    void SetdtVintage(const QDateTime &i_Value);
    void SetAccess(TeDocumentAccess i_Value);

protected:
    void SetDefaults() override;
    bool WriteFields() override;
    bool ReadFields() override;

private:
    void SetTextItem(QString &o_Field, const QString &i_StrKey, const QString &i_Value);
    void SetDateItemIf(QDateTime &o_Field, const QString &i_StrKey, bool i_bCondition,
                       const QDateTime &i_Value);

    TeDocumentAccess FDefaultAccess = eAccess_NotVisible;
    QString m_StrName;
    QDateTime m_dtCreatedAt;
    QDateTime m_dtUpdatedAt;
    QDateTime m_dtScanDate;
    bool m_bVintage = false;
    QDateTime m_dtVintage;
    QString m_StrTypeID;
    QString m_StrFolder;
    QString m_StrComplement;
    TeDocumentAccess FAccess = eAccess_NotVisible;
    QString m_StrNote;
    QString m_StrProperty;
};

// ---- Type and folder trees ----------------------------------------------------------------------

// Kind of an item; also the picture index of its tree node. Only eGDT_File can be chosen.
enum TeKindOfGEDDocType : quint8
{
    eGDT_FiscalYear,      // "fy"
    eGDT_FiscalYearMonth, // "fym"
    eGDT_Folder,          // "folder"
    eGDT_File             // "file"
};

enum TeTypeDoc : quint8
{
    eTypeDoc_None,
    eTypeDoc_Dirigeant,
    eTypeDoc_Entreprise
};

class TeKindOfGEDDocTypeHelper
{
public:
    // Lower-cased, then "fy", "fym", "folder", "file"; anything else throws std::runtime_error
    // "Unexpected KindOfGEDDocType (<text>).".
    static TeKindOfGEDDocType FromString(const QString &i_StrKind);
    // Throws std::runtime_error for a value outside 0..3.
    static QString ToString(TeKindOfGEDDocType i_eKind);
};

// Tells types from folders (the class of the implementing object).
enum class TeChainedObjectType
{
    DocType,
    Folder
};

class IChainedObject;
using IChainedObjectPtr = std::shared_ptr<IChainedObject>;
using TChainedObjectVector = std::vector<IChainedObjectPtr>;

class IChainedObject
{
public:
    virtual ~IChainedObject() = default;
    virtual int GetId() const = 0;
    virtual int GetParentId() const = 0;
    virtual QString GetName() const = 0;
    virtual double GetHashCode() const = 0;
    virtual TeKindOfGEDDocType GetKind() const = 0;
    // The text shown in a tree.
    virtual QString ToString() const = 0;
    virtual QString ToDebugString() const = 0;
    virtual TeChainedObjectType _GetObjectType() const = 0;
    // Filled by ToTreeView.
    virtual TChainedObjectVector &GetChildren() = 0;
};

Q_DECLARE_METATYPE(IChainedObjectPtr)

class IChainedObjectList
{
public:
    virtual ~IChainedObjectList() = default;
    virtual IChainedObjectPtr GetObjectById(int i_Id) const = 0;
    virtual int FromJSON(const QByteArray &i_StrStream) = 0;
};

// Common fields of types and folders.
class TGEDChainedObject : public IChainedObject
{
public:
    TGEDChainedObject(int i_Id, int i_ParentId, const QString &i_Name);
    int GetId() const override { return FId; }
    int GetParentId() const override { return FParentId; }
    QString GetName() const override { return FName; }
    double GetHashCode() const override { return FHashCode; }
    QString ToString() const override { return FName; }
    // "id; parent; name; <child ids joined by ", ">"
    QString ToDebugString() const override;
    TChainedObjectVector &GetChildren() override { return FChildren; }

    // The id divided by 10 until it is not above 99.
    static double HashCodeOf(int i_Id);

private:
    int FId;
    int FParentId;
    QString FName;
    double FHashCode;
    TChainedObjectVector FChildren;
};

class TGEDDocType : public TGEDChainedObject
{
public:
    TGEDDocType(int i_iId, int i_iParentId, TeTypeDoc i_eType, const QString &i_StrName,
                const QString &i_StrDescription, const QString &i_StrComplement,
                TeKindOfGEDDocType i_eKind);
    TeKindOfGEDDocType GetKind() const override { return FeKind; }
    TeChainedObjectType _GetObjectType() const override { return TeChainedObjectType::DocType; }
    TeKindOfGEDDocType eKind() const { return FeKind; }
    TeTypeDoc eType() const { return FeType; }
    const QString &Description() const { return FDescription; }
    const QString &Complement() const { return FComplement; }

private:
    TeKindOfGEDDocType FeKind;
    TeTypeDoc FeType;
    QString FDescription;
    QString FComplement;
};

class TGEDFolder : public TGEDChainedObject
{
public:
    TGEDFolder(int i_Id, int i_ParentId, const QString &i_Name);
    TeKindOfGEDDocType GetKind() const override { return eGDT_File; }
    TeChainedObjectType _GetObjectType() const override { return TeChainedObjectType::Folder; }
};

// Ascending id / names compared code unit by code unit.
bool TIChainedObject_ComparerById(const IChainedObjectPtr &a, const IChainedObjectPtr &b);
bool TIChainedObject_ComparerByName(const IChainedObjectPtr &a, const IChainedObjectPtr &b);

// Tree nodes carry their object (a reference) under this role and its kind as their image,
// selected-image and state index; the GUI maps the kind to a picture.
constexpr int ChainedObjectRole = QynTreeModel::DataRole;
constexpr int ChainedObjectKindRole = QynTreeModel::ImageIndexRole;

class TCustomChainedObjectList : public IChainedObjectList
{
public:
    // i_Reporter shows the "invalid tree" error box; nullptr = the process-wide default.
    explicit TCustomChainedObjectList(IWorkspaceReporterPtr i_Reporter = nullptr);
    ~TCustomChainedObjectList() override;
    TCustomChainedObjectList(const TCustomChainedObjectList &) = delete;
    TCustomChainedObjectList &operator=(const TCustomChainedObjectList &) = delete;

    void Clear();
    int Count() const { return static_cast<int>(FContainer.size()); }
    // Throws std::out_of_range outside 0..Count-1.
    IChainedObjectPtr GetObjectByIndex(int Index) const;
    // The first item of that id; nullptr when none.
    IChainedObjectPtr GetObjectById(int i_Id) const override;
    virtual QString DEBUG_Dump() const;

    // The object a tree node carries (nullptr when none).
    static IChainedObjectPtr ObjectOfItem(const QStandardItem *i_Item);
    static IChainedObjectPtr ObjectOfIndex(const QModelIndex &i_Index);
    // The first node, in display order, carrying an object of i_o's class with id i_Id.
    static QStandardItem *FindInTreeView(const QStandardItemModel *zeTreeView,
                                         const IChainedObject *i_o, int i_Id);
    static QStandardItem *FindParentNode(const QStandardItemModel *zeTreeView,
                                         const IChainedObject *i_o);

protected:
    // Reads the reply; i_ReadItem makes one object of an element (throws on invalid data).
    int ReadReply(const QByteArray &i_StrStream,
                  const std::function<IChainedObjectPtr(const TJSONObject &)> &i_ReadItem,
                  bool i_bSortById);
    // Builds the tree of i_Objects (already filtered) under i_NodeParent (top level if null),
    // in time linear in the number of objects (plus sorting each level) and without recursion
    // over the depth of the parents' chains. i_StrTraceName names the list in trace lines.
    int BuildTree(QStandardItemModel *zeTreeView, QStandardItem *i_NodeParent,
                  bool i_bRootsUnderParent, const QString &i_StrTraceName,
                  const TChainedObjectVector &i_Objects);
    void BreakChildLinks();

    TChainedObjectVector FContainer;
    IWorkspaceReporterPtr m_Reporter;
};

class TGEDDocTypeList : public TCustomChainedObjectList
{
public:
    using TCustomChainedObjectList::TCustomChainedObjectList;
    // Appends the types of a server reply; sorted by id. Returns the item count, 0 on error.
    int FromJSON(const QByteArray &i_StrStream) override;
    // Fills the model (emptied first, QynTreeModel::ClearModel) with the types whose owner is the
    // filter or None (all for None). Returns the number of types kept.
    int ToTreeView(QStandardItemModel *zeTreeView, TeTypeDoc i_eTypeDocFilter);
    // "[parent].[id] <name> (kind)" lines, UTF-8, CR LF.
    TOutcome SaveToFile(const QString &i_Filename, TeTypeDoc i_eTypeDocFilter) const;
};

class TGEDFolderList : public TCustomChainedObjectList
{
public:
    using TCustomChainedObjectList::TCustomChainedObjectList;
    // Appends the folders of a server reply; sorted by name.
    int FromJSON(const QByteArray &i_StrStream) override;
    // Roots go under i_NodeParent when given (the model is then not emptied).
    int ToTreeView(QStandardItemModel *zeTreeView, QStandardItem *i_NodeParent);
};
