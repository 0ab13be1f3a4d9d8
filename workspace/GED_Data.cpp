/*
 * Maps GED document metadata onto keyed text items and reads the server's document-type and folder
 * lists into tree models. TGEDMetadata keeps each field both in a member and as an item. Its
 * setters update the two together, removing the item when a text is empty or a date is not to be
 * stored, and ReadFields and WriteFields go through those items after the base class.
 * TCustomChainedObjectList holds shared objects that ReadReply reads from a JSON array and links
 * each one to its parent's children list. It builds QStandardItem trees whose items carry the
 * object itself, which ObjectOfItem, ObjectOfIndex and FindInTreeView read back. The type and
 * folder lists differ in how an element is read, how the list is sorted and where roots go.
 */
#include "workspace/GED_Data.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardItemModel>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <stdexcept>

// ==== Metadata ===================================================================================

QString TGEDMetadata::AccessToString(TeDocumentAccess i_Access)
{
    // Visible, and any value outside the three named ones, falls through to "true".
    switch (i_Access) {
    case eAccess_NotVisible:
        return QStringLiteral("false");
    case eAccess_ClientAdmin:
        return QStringLiteral("clientadmin");
    case eAccess_Visible:
        break;
    }
    return QStringLiteral("true");
}

TGEDMetadata::TeDocumentAccess TGEDMetadata::AccessFromString(const QString &i_StrAccess)
{
    // "0" and "false" both mean not visible and "clientadmin" has its own value; every other text,
    // "true" included, reads as visible, so AccessFromString(AccessToString(x)) gives x back for
    // each of the three values.
    if (i_StrAccess == QLatin1String("0") || i_StrAccess == QLatin1String("false"))
        return eAccess_NotVisible;
    if (i_StrAccess == QLatin1String("clientadmin"))
        return eAccess_ClientAdmin;
    return eAccess_Visible;
}

void TGEDMetadata::SetDefaultValues(const QString &, TeDocumentAccess i_DefaultAccess)
{
    // Only the access is recorded; SetDefaults copies it into FAccess.
    FDefaultAccess = i_DefaultAccess;
}

void TGEDMetadata::SetDefaults()
{
    TMyMetadata::SetDefaults();
    const QDateTime now = QDateTime::currentDateTime();
    // Every date starts at the same current instant, and the vintage flag is off, so that date is
    // not stored.
    m_dtCreatedAt = m_dtUpdatedAt = m_dtScanDate = m_dtVintage = now;
    m_bVintage = false;
    m_StrComplement.clear();
    m_StrProperty.clear();
    m_StrTypeID.clear();
    m_StrFolder.clear();
    m_StrNote.clear();
    // The name defaults to the document's file name without its extension.
    m_StrName = TqynMisc::ExtractFileNameWithoutExt(m_StrDocFullFileName);
    FAccess = FDefaultAccess;
}

bool TGEDMetadata::WriteFields()
{
    if (!TMyMetadata::WriteFields())
        return false;
    try {
        const QString format = QString::fromLatin1(DateFormat);
        // Each write comes before "&& ok", so it still runs after an earlier failure; the result
        // is false if any of them failed.
        bool ok = WriteDate(QString::fromLatin1(KeyCreatedAt), format, m_dtCreatedAt);
        ok = WriteDate(QString::fromLatin1(KeyScanDate), format, m_dtScanDate) && ok;
        // The vintage date is written only while m_bVintage is set.
        ok = WriteDateIf(QString::fromLatin1(KeyVintage), format, m_bVintage, m_dtVintage) && ok;
        ok = WriteString(QString::fromLatin1(KeyName), m_StrName) && ok;
        ok = WriteString(QString::fromLatin1(KeyComplement), m_StrComplement) && ok;
        ok = WriteString(QString::fromLatin1(KeyNote), m_StrNote) && ok;
        ok = WriteString(QString::fromLatin1(KeyType), m_StrTypeID) && ok;
        ok = WriteString(QString::fromLatin1(KeyFolder), m_StrFolder) && ok;
        ok = WriteString(QString::fromLatin1(KeyIsVisible), AccessToString(FAccess)) && ok;
        return ok;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}

bool TGEDMetadata::ReadFields()
{
    if (!TMyMetadata::ReadFields())
        return false;
    try {
        SetdtCreatedAt(ReadDate(QString::fromLatin1(KeyCreatedAt)));
        SetdtScanDate(ReadDate(QString::fromLatin1(KeyScanDate)));
        bool vintageRead = false;
        const QDateTime vintage = ReadDateEx(QString::fromLatin1(KeyVintage), vintageRead);
        // The flag is set from whether the vintage key was read, and set before SetdtVintage,
        // which removes the item when the flag is off.
        m_bVintage = vintageRead;
        SetdtVintage(vintage);
        SetStrName(ReadString(QString::fromLatin1(KeyName)));
        SetStrComplement(ReadString(QString::fromLatin1(KeyComplement)));
        SetStrNote(ReadString(QString::fromLatin1(KeyNote)));
        SetStrTypeID(ReadString(QString::fromLatin1(KeyType)));
        SetStrFolder(ReadString(QString::fromLatin1(KeyFolder)));
        // A text other than "0", "false" or "clientadmin" reads as visible.
        SetAccess(AccessFromString(ReadString(QString::fromLatin1(KeyIsVisible))));
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}

TOutcome TGEDMetadata::CloneTo(const QString &i_StrDestinationFilename)
{
    // The base clone copies first, and its failure is returned as is.
    if (TOutcome cloned = TMyMetadata::CloneTo(i_StrDestinationFilename); !cloned)
        return cloned;
    TGEDMetadata copy(Reporter());
    // An unreadable copy is left as copied rather than overwritten with defaults.
    if (!copy.Load(i_StrDestinationFilename, true))
        return TFailure::Reading(copy.MetadataFullFileName(),
                                 copy.MetadataFullFileName() + QStringLiteral(": not readable"));
    // The copy takes its name from the destination file, so a cloned document shows under its new
    // name rather than the source's.
    copy.SetStrName(TqynMisc::ExtractFileNameWithoutExt(i_StrDestinationFilename));
    return copy.Save();
}

void TGEDMetadata::DEBUG_ToStringList(QStringList &zeList) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const TSItemData item = GetItem(i);
        // One "key = value" line per item, in item order.
        zeList.append(QStringLiteral("%1 = %2").arg(item.StrKey, item.ToString()));
    }
}

void TGEDMetadata::SetTextItem(QString &o_Field, const QString &i_StrKey, const QString &i_Value)
{
    // The member always takes the value; an empty text removes the key, so an empty field and an
    // absent one are stored alike.
    o_Field = i_Value;
    if (i_Value.isEmpty())
        RemoveItem(i_StrKey);
    else
        SetItem(TSItemData(i_StrKey, ItemDataType_String, i_Value));
}

void TGEDMetadata::SetDateItemIf(QDateTime &o_Field, const QString &i_StrKey, bool i_bCondition,
                                 const QDateTime &i_Value)
{
    o_Field = i_Value;
    // The item is removed when the condition is off or the date is zero, and otherwise stored as
    // text in DateFormat; the member keeps the value either way.
    if (!i_bCondition || IsZeroDate(i_Value))
        RemoveItem(i_StrKey);
    else
        SetItem(TSItemData(i_StrKey, ItemDataType_String,
                           i_Value.toString(QString::fromLatin1(DateFormat))));
}

void TGEDMetadata::SetStrName(const QString &i_Value)
{
    SetTextItem(m_StrName, QString::fromLatin1(KeyName), i_Value);
}
void TGEDMetadata::SetStrComplement(const QString &i_Value)
{
    SetTextItem(m_StrComplement, QString::fromLatin1(KeyComplement), i_Value);
}
void TGEDMetadata::SetStrNote(const QString &i_Value)
{
    SetTextItem(m_StrNote, QString::fromLatin1(KeyNote), i_Value);
}
void TGEDMetadata::SetStrProperty(const QString &i_Value)
{
    SetTextItem(m_StrProperty, QString::fromLatin1(KeyProperty), i_Value);
}
void TGEDMetadata::SetStrTypeID(const QString &i_Value)
{
    SetTextItem(m_StrTypeID, QString::fromLatin1(KeyType), i_Value);
}
void TGEDMetadata::SetStrFolder(const QString &i_Value)
{
    SetTextItem(m_StrFolder, QString::fromLatin1(KeyFolder), i_Value);
}
void TGEDMetadata::SetdtCreatedAt(const QDateTime &i_Value)
{
    SetDateItemIf(m_dtCreatedAt, QString::fromLatin1(KeyCreatedAt), true, i_Value);
}
void TGEDMetadata::SetdtScanDate(const QDateTime &i_Value)
{
    SetDateItemIf(m_dtScanDate, QString::fromLatin1(KeyScanDate), true, i_Value);
}
void TGEDMetadata::SetdtUpdatedAt(const QDateTime &i_Value)
{
    SetDateItemIf(m_dtUpdatedAt, QString::fromLatin1(KeyUpdatedAt), true, i_Value);
}
void TGEDMetadata::SetdtVintage(const QDateTime &i_Value)
{
    // The vintage flag decides whether the date is stored, so the flag has to be set before this
    // call.
    SetDateItemIf(m_dtVintage, QString::fromLatin1(KeyVintage), m_bVintage, i_Value);
}
void TGEDMetadata::SetAccess(TeDocumentAccess i_Value)
{
    FAccess = i_Value;
    // Written for every value, Visible included, unlike the text fields, which disappear when
    // empty.
    SetItem(TSItemData(QString::fromLatin1(KeyIsVisible), ItemDataType_String,
                       AccessToString(i_Value)));
}

// ==== Kinds ======================================================================================

TeKindOfGEDDocType TeKindOfGEDDocTypeHelper::FromString(const QString &i_StrKind)
{
    // Case-insensitive: "FY" and "fy" both give eGDT_FiscalYear. Any other text throws, and inside
    // ReadReply that rejects the whole reply.
    const QString kind = i_StrKind.toLower();
    if (kind == QLatin1String("fy"))
        return eGDT_FiscalYear;
    if (kind == QLatin1String("fym"))
        return eGDT_FiscalYearMonth;
    if (kind == QLatin1String("folder"))
        return eGDT_Folder;
    if (kind == QLatin1String("file"))
        return eGDT_File;
    throw std::runtime_error(
        QStringLiteral("Unexpected KindOfGEDDocType (%1).").arg(i_StrKind).toStdString());
}

QString TeKindOfGEDDocTypeHelper::ToString(TeKindOfGEDDocType i_eKind)
{
    switch (i_eKind) {
    case eGDT_FiscalYear:
        return QStringLiteral("fy");
    case eGDT_FiscalYearMonth:
        return QStringLiteral("fym");
    case eGDT_Folder:
        return QStringLiteral("folder");
    case eGDT_File:
        return QStringLiteral("file");
    }
    // Reached only by a value outside the four named kinds.
    throw std::runtime_error(QStringLiteral("Unexpected KindOfGEDDocType (%1).")
                                 .arg(static_cast<int>(i_eKind))
                                 .toStdString());
}

// ==== Chained objects ============================================================================

TGEDChainedObject::TGEDChainedObject(int i_Id, int i_ParentId, const QString &i_Name)
    : FId(i_Id)
    , FParentId(i_ParentId)
    , FName(i_Name)
    , FHashCode(HashCodeOf(i_Id))
{}

// Gives "id; parent; name; <child ids>", e.g. "7; 3; Bank; <12, 15>" for id 7 under 3 with
// children 12 and 15.
QString TGEDChainedObject::ToDebugString() const
{
    QStringList ids;
    for (const IChainedObjectPtr &child : FChildren)
        ids.append(QString::number(child->GetId()));
    return QStringLiteral("%1; %2; %3; <%4>")
        .arg(FId)
        .arg(FParentId)
        .arg(FName, ids.join(QStringLiteral(", ")));
}

double TGEDChainedObject::HashCodeOf(int i_Id)
{
    // Divides by ten until the value is at most 99: 12345 gives 12.345 and 100 gives 10, while 99,
    // 0 or a negative id stay as they are.
    double hash = i_Id;
    while (hash > 99)
        hash /= 10;
    return hash;
}

TGEDDocType::TGEDDocType(int i_iId, int i_iParentId, TeTypeDoc i_eType, const QString &i_StrName,
                         const QString &i_StrDescription, const QString &i_StrComplement,
                         TeKindOfGEDDocType i_eKind)
    : TGEDChainedObject(i_iId, i_iParentId, i_StrName)
    , FeKind(i_eKind)
    , FeType(i_eType)
    , FDescription(i_StrDescription)
    , FComplement(i_StrComplement)
{}

TGEDFolder::TGEDFolder(int i_Id, int i_ParentId, const QString &i_Name)
    : TGEDChainedObject(i_Id, i_ParentId, i_Name)
{}

bool TIChainedObject_ComparerById(const IChainedObjectPtr &a, const IChainedObjectPtr &b)
{
    // Strict less-than on the id, as stable_sort requires.
    return a->GetId() < b->GetId();
}

bool TIChainedObject_ComparerByName(const IChainedObjectPtr &a, const IChainedObjectPtr &b)
{
    return a->GetName() < b->GetName(); // UTF-16 code units, case-sensitive
}

// ==== Lists ======================================================================================

TCustomChainedObjectList::TCustomChainedObjectList(IWorkspaceReporterPtr i_Reporter)
    : m_Reporter(std::move(i_Reporter))
{}

TCustomChainedObjectList::~TCustomChainedObjectList()
{
    Clear();
}

void TCustomChainedObjectList::Clear()
{
    // Links are broken before the container drops its references, so objects held in one another's
    // children lists are released too.
    BreakChildLinks();
    FContainer.clear();
}

void TCustomChainedObjectList::BreakChildLinks()
{
    // Children lists may form reference cycles when the server's parents loop.
    for (const IChainedObjectPtr &object : FContainer)
        object->GetChildren().clear();
}

IChainedObjectPtr TCustomChainedObjectList::GetObjectByIndex(int Index) const
{
    // Unlike GetObjectById, a bad index throws std::out_of_range rather than returning nullptr.
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds");
    return FContainer[static_cast<size_t>(Index)];
}

IChainedObjectPtr TCustomChainedObjectList::GetObjectById(int i_Id) const
{
    // Linear search that returns the first object with that id, or nullptr.
    for (const IChainedObjectPtr &object : FContainer)
        if (object->GetId() == i_Id)
            return object;
    return nullptr;
}

QString TCustomChainedObjectList::DEBUG_Dump() const
{
    QStringList lines;
    for (const IChainedObjectPtr &object : FContainer)
        lines.append(QString::asprintf("[%d][%d] %s (%.6f)", object->GetParentId(), object->GetId(),
                                       object->GetName().toUtf8().constData(),
                                       object->GetHashCode()));
    return lines.join(QLatin1Char('\n'));
}

IChainedObjectPtr TCustomChainedObjectList::ObjectOfItem(const QStandardItem *i_Item)
{
    if (!i_Item)
        return nullptr;
    // Reads the object BuildTree stored under ChainedObjectRole; an item without it gives an empty
    // pointer.
    return i_Item->data(ChainedObjectRole).value<IChainedObjectPtr>();
}

IChainedObjectPtr TCustomChainedObjectList::ObjectOfIndex(const QModelIndex &i_Index)
{
    return i_Index.data(ChainedObjectRole).value<IChainedObjectPtr>();
}

QStandardItem *TCustomChainedObjectList::FindInTreeView(const QStandardItemModel *zeTreeView,
                                                        const IChainedObject *i_o, int i_Id)
{
    if (!zeTreeView || !i_o)
        return nullptr;
    const TeChainedObjectType type = i_o->_GetObjectType();
    // Searches the whole tree, not one level; both the object type and the id must match, so an
    // object of another type with the same id is skipped.
    for (QStandardItem *item : QynTreeModel::Descendants(zeTreeView->invisibleRootItem())) {
        const IChainedObjectPtr object = ObjectOfItem(item);
        if (object && object->_GetObjectType() == type && object->GetId() == i_Id)
            return item;
    }
    return nullptr;
}

QStandardItem *TCustomChainedObjectList::FindParentNode(const QStandardItemModel *zeTreeView,
                                                        const IChainedObject *i_o)
{
    if (!zeTreeView || !i_o)
        return nullptr;
    // The parent is looked up as an object of i_o's type with i_o's parent id, so a root or a
    // parent without a node gives nullptr.
    return FindInTreeView(zeTreeView, i_o, i_o->GetParentId());
}

int TCustomChainedObjectList::ReadReply(
    const QByteArray &i_StrStream,
    const std::function<IChainedObjectPtr(const TJSONObject &)> &i_ReadItem, bool i_bSortById)
{
    QByteArray text = i_StrStream;
    // A UTF-8 byte order mark is dropped before the empty test and the parse.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // Empty or blank text adds nothing and reports nothing.
    if (text.trimmed().isEmpty())
        return 0;
    // Traces the error and reports it to the user, then answers 0 as the count.
    const auto invalid = [this](const std::exception &i_Error) {
        QynTraceExc(QStringLiteral("!!!"), i_Error);
        WorkspaceReporter::ReportError(m_Reporter, qynTr("L'arborescence de la GED est invalide.") +
                                                       QLatin1Char('\n') +
                                                       QString::fromUtf8(i_Error.what()));
        return 0;
    };
    TJSONObject reply;
    try {
        // What follows walks the value, so its depth is checked first.
        TqynJSON::CheckNesting(text);
    } catch (const std::exception &e) {
        return invalid(e);
    }
    try {
        reply = TqynJSON::Parse(text);
    } catch (const std::exception &) {
        return 0; // not JSON at all: no message
    }
    try {
        if (!reply.is_array())
            throw std::runtime_error("the reply is not a JSON array");
        // Elements are appended to what the list already holds. i_ReadItem may throw, for example
        // on an unknown kind, and that is reported like a malformed reply.
        for (const TJSONObject &element : reply) {
            if (!element.is_object())
                throw std::runtime_error("an item of the reply is not an object");
            FContainer.push_back(i_ReadItem(element));
        }
    } catch (const std::exception &e) {
        return invalid(e);
    }
    // stable_sort keeps reply order among equal keys; the whole container is sorted, earlier
    // content included.
    std::stable_sort(FContainer.begin(), FContainer.end(),
                     i_bSortById ? TIChainedObject_ComparerById : TIChainedObject_ComparerByName);
    // The total held, not the number just read.
    return Count();
}

int TCustomChainedObjectList::BuildTree(QStandardItemModel *zeTreeView, QStandardItem *i_NodeParent,
                                        bool i_bRootsUnderParent, const QString &i_StrTraceName,
                                        const TChainedObjectVector &i_Objects)
{
    // Types and folders differ here only in the wording of one trace below.
    const bool isTypes = i_StrTraceName.startsWith(QLatin1String("TGEDDocTypeList"));
    // Objects by id, first of an id kept: the server should never repeat one.
    QHash<int, int> position; // id -> index in objects
    TChainedObjectVector objects;
    for (const IChainedObjectPtr &object : i_Objects) {
        // A repeated id is traced and skipped before any parent is resolved, so parent lookups
        // always see the first object of that id.
        if (position.contains(object->GetId())) {
            QynTrace(QStringLiteral("WARNING: %1, duplicate id %2 ignored for %3")
                         .arg(i_StrTraceName)
                         .arg(object->GetId())
                         .arg(object->ToDebugString()));
            continue;
        }
        position.insert(object->GetId(), static_cast<int>(objects.size()));
        objects.push_back(object);
    }
    const int count = static_cast<int>(objects.size());

    // The parent of each object: its index, or one of these.
    constexpr int kRoot = -1, kMissing = -2, kSelf = -3;
    std::vector<int> parent(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const IChainedObjectPtr &object = objects[static_cast<size_t>(i)];
        const int parentId = object->GetParentId();
        // A parent id of 0 or below marks a root. For example, ids 1 (parent 0), 2 (parent 1) and
        // 3 (parent 9) give parent = {kRoot, 0, kMissing}.
        parent[static_cast<size_t>(i)] = parentId < 1                  ? kRoot
                                         : parentId == object->GetId() ? kSelf
                                         : position.contains(parentId) ? position.value(parentId)
                                                                       : kMissing;
    }

    // Objects whose chain of parents comes back to them: each object has one parent, so every
    // walk up stops at a root, a missing parent, an object already judged, or a loop closing on
    // the walk itself. Each object is walked once.
    enum : quint8
    {
        eUnseen,
        eOnWalk,
        eDone
    };
    std::vector<quint8> state(static_cast<size_t>(count), eUnseen);
    std::vector<bool> inLoop(static_cast<size_t>(count), false);
    std::vector<int> walk;
    for (int start = 0; start < count; ++start) {
        walk.clear();
        int at = start;
        // Climbs while the objects are unseen, marking them as on this walk. The climb stops at
        // any negative marker, kSelf included, or at a judged object, so a self-parented object
        // ends its own walk.
        while (at >= 0 && state[static_cast<size_t>(at)] == eUnseen) {
            state[static_cast<size_t>(at)] = eOnWalk;
            walk.push_back(at);
            at = parent[static_cast<size_t>(at)];
        }
        // Stopping on an object of the current walk means a loop, and the walk is marked back from
        // its end down to that object. For A with parent B, B with parent C and C with parent B,
        // the walk is A, B, C; it stops on B, and only C and B are marked.
        if (at >= 0 && state[static_cast<size_t>(at)] == eOnWalk)
            for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
                inLoop[static_cast<size_t>(*it)] = true;
                if (*it == at)
                    break;
            }
        // Marking the whole walk done keeps each object from being climbed again, so the pass
        // stays linear.
        for (int visited : walk)
            state[static_cast<size_t>(visited)] = eDone;
    }

    // Linking; a new build starts from empty children lists.
    BreakChildLinks();
    for (int i = 0; i < count; ++i) {
        const IChainedObjectPtr &object = objects[static_cast<size_t>(i)];
        const int p = parent[static_cast<size_t>(i)];
        // Objects in a loop and self-parented ones are left out of their parent's children list,
        // so this linking adds no cycle; an unknown parent is only traced.
        if (p == kMissing)
            QynTrace(QStringLiteral("WARNING: %1, there's no chained item with id: %2 (needed "
                                    "for %3)")
                         .arg(i_StrTraceName)
                         .arg(object->GetParentId())
                         .arg(object->ToDebugString()));
        else if (p >= 0 && !inLoop[static_cast<size_t>(i)])
            objects[static_cast<size_t>(p)]->GetChildren().push_back(object);
    }

    // Which objects get a node: all but those that are their own parent, those in a loop and
    // those whose parent is unknown. A child of an object without a node goes to the top.
    std::vector<bool> hasNode(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const IChainedObjectPtr &object = objects[static_cast<size_t>(i)];
        const int p = parent[static_cast<size_t>(i)];
        // These three cases leave hasNode false. In the A, B, C example, A keeps a node while B
        // and C do not.
        if (p == kSelf)
            QynTrace(isTypes ? QStringLiteral("WARNING: %1.RecurseCreateTreeNode(), there's a "
                                              "potiential error with the following item: %2. so "
                                              "ignored !")
                                   .arg(i_StrTraceName, object->ToDebugString())
                             : QStringLiteral("WARNING: %1.RecurseCreateTreeNode(), there's a "
                                              "potiential error with the following item: %2. So "
                                              "ignored !")
                                   .arg(i_StrTraceName, object->ToDebugString()));
        else if (inLoop[static_cast<size_t>(i)])
            QynTrace(QStringLiteral("WARNING: %1.RecurseCreateTreeNode(), the parents of the "
                                    "following item loop back to it: %2. So ignored !")
                         .arg(i_StrTraceName, object->ToDebugString()));
        else if (p == kMissing)
            QynTrace(QStringLiteral("WARNING: %1.RecurseCreateTreeNode(), there's no parent with "
                                    "id:%2 defined for %3")
                         .arg(i_StrTraceName)
                         .arg(object->GetParentId())
                         .arg(object->ToDebugString()));
        else
            hasNode[static_cast<size_t>(i)] = true;
    }

    // Children of each object, of the caller's node and of the top level.
    std::vector<std::vector<int>> children(static_cast<size_t>(count));
    std::vector<int> underNodeParent;
    std::vector<int> atTop;
    // Roots go under the caller's node only when asked and when a node is given; otherwise they go
    // to the top level.
    const bool rootsUnderParent = i_bRootsUnderParent && i_NodeParent;
    for (int i = 0; i < count; ++i) {
        if (!hasNode[static_cast<size_t>(i)])
            continue;
        const int p = parent[static_cast<size_t>(i)];
        // An object whose parent has no node, like A, whose parent B lies in a loop, is placed at
        // the top rather than dropped.
        if (p == kRoot)
            (rootsUnderParent ? underNodeParent : atTop).push_back(i);
        else if (hasNode[static_cast<size_t>(p)])
            children[static_cast<size_t>(p)].push_back(i);
        else
            atTop.push_back(i);
    }

    // Each level sorted by text as the user's locale orders words; equal texts keep the list
    // order. The nodes are built apart from the model, each joining its parent while still
    // childless (Qt walks the subtree of an item that joins a parent), and the finished trees
    // join the model at once.
    QCollator collator;
    // Sorts a group in place and creates one item per object in that order, so the group and the
    // returned list stay index-aligned for queue.
    const auto sortedItems = [&](std::vector<int> &io_Group) {
        std::stable_sort(io_Group.begin(), io_Group.end(), [&](int a, int b) {
            return collator.compare(objects[static_cast<size_t>(a)]->ToString(),
                                    objects[static_cast<size_t>(b)]->ToString()) < 0;
        });
        QList<QStandardItem *> items;
        items.reserve(static_cast<qsizetype>(io_Group.size()));
        for (int i : io_Group) {
            const IChainedObjectPtr &object = objects[static_cast<size_t>(i)];
            auto *item = new QStandardItem(object->ToString()); // owned by its parent or model
            item->setEditable(false);
            // The object is kept in the item so that ObjectOfItem and FindInTreeView can find it;
            // the kind doubles as image, selected-image and state index.
            item->setData(QVariant::fromValue(object), ChainedObjectRole);
            const int kind = static_cast<int>(object->GetKind());
            for (int role : {QynTreeModel::ImageIndexRole, QynTreeModel::SelectedImageIndexRole,
                             QynTreeModel::StateIndexRole})
                item->setData(kind, role);
            items.append(item);
        }
        return items;
    };
    // Items whose children are still to be built, each paired with its object's index; it is used
    // as a stack, so the tree is filled depth first.
    std::vector<std::pair<int, QStandardItem *>> pending;
    const auto queue = [&pending](const std::vector<int> &i_Group,
                                  const QList<QStandardItem *> &i_Items) {
        for (size_t k = 0; k < i_Group.size(); ++k)
            pending.emplace_back(i_Group[k], i_Items[static_cast<qsizetype>(k)]);
    };
    const QList<QStandardItem *> underParentItems = sortedItems(underNodeParent);
    queue(underNodeParent, underParentItems);
    const QList<QStandardItem *> topItems = sortedItems(atTop);
    queue(atTop, topItems);
    while (!pending.empty()) {
        const auto [i, item] = pending.back();
        pending.pop_back();
        std::vector<int> &group = children[static_cast<size_t>(i)];
        // A leaf needs nothing more.
        if (group.empty())
            continue;
        const QList<QStandardItem *> items = sortedItems(group);
        // The children join while they have no rows of their own, then are queued to receive
        // theirs.
        item->appendRows(items);
        queue(group, items);
    }
    // The finished subtrees join the caller's node only now, in one call.
    if (!underParentItems.isEmpty())
        i_NodeParent->appendRows(underParentItems);
    QStandardItem *top = zeTreeView->invisibleRootItem();
    if (!topItems.isEmpty()) {
        // The top level is sorted with what it already held (the caller's node).
        QList<QStandardItem *> rows;
        // Takes every row out of the top level, keeping each row's first-column item.
        while (top->rowCount() > 0)
            rows.prepend(top->takeRow(top->rowCount() - 1).value(0));
        rows.append(topItems);
        std::stable_sort(rows.begin(), rows.end(), [&](QStandardItem *a, QStandardItem *b) {
            return collator.compare(a->text(), b->text()) < 0;
        });
        rows.removeAll(nullptr);
        top->appendRows(rows);
    }
    // Returns the number of distinct ids, counting objects that got no node.
    return count;
}

// ---- Types ------------------------------------------------------------------------------------

namespace {

// "id" of a type: a JSON number, or a text holding an integer (any other text is an error).
int TypeId(const TJSONObject &i_Element)
{
    // An id given as text is trimmed and parsed: " 42 " gives 42, while "4x" throws, which
    // ReadReply reports as an invalid reply.
    const auto it = i_Element.find("id");
    if (it != i_Element.end() && it->is_string()) {
        const QString text = QString::fromStdString(it->get<std::string>());
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error("'" + text.toStdString() + "' is not a valid integer value");
        return id;
    }
    // A numeric or absent id goes through GetValue, with -1 as the default.
    return TqynJSON::GetValue(&i_Element, QStringLiteral("id"), -1);
}

} // namespace

int TGEDDocTypeList::FromJSON(const QByteArray &i_StrStream)
{
    // Type lists are sorted by id.
    return ReadReply(
        i_StrStream,
        [](const TJSONObject &i_Element) -> IChainedObjectPtr {
            // Types are read from translatedName, pathName and type, and every one is created as
            // eTypeDoc_Entreprise.
            const int id = TypeId(i_Element);
            const int parentId = TqynJSON::GetValue(&i_Element, QStringLiteral("parentId"), -1);
            const QString name =
                TqynJSON::GetValue(&i_Element, QStringLiteral("translatedName"), QString());
            const QString description =
                TqynJSON::GetValue(&i_Element, QStringLiteral("pathName"), QString());
            const TeKindOfGEDDocType kind = TeKindOfGEDDocTypeHelper::FromString(
                TqynJSON::GetValue(&i_Element, QStringLiteral("type"), QString()));
            return std::make_shared<TGEDDocType>(id, parentId, eTypeDoc_Entreprise, name,
                                                 description, QString(), kind);
        },
        true);
}

int TGEDDocTypeList::ToTreeView(QStandardItemModel *zeTreeView, TeTypeDoc i_eTypeDocFilter)
{
    if (!zeTreeView)
        return 0;
    // The model is emptied even when there are no types, so an empty read leaves a blank tree.
    QynTreeModel::ClearModel(zeTreeView);
    if (FContainer.empty())
        return 0;
    TChainedObjectVector kept;
    for (const IChainedObjectPtr &object : FContainer) {
        const auto *type = static_cast<const TGEDDocType *>(object.get());
        // eTypeDoc_None as the filter keeps every type; otherwise a type passes when it matches or
        // has no type of its own.
        if (i_eTypeDocFilter == eTypeDoc_None || type->eType() == i_eTypeDocFilter ||
            type->eType() == eTypeDoc_None)
            kept.push_back(object);
    }
    // Roots always go to the top level here.
    return BuildTree(zeTreeView, nullptr, false,
                     QStringLiteral("TGEDDocTypeList.ToTreeView(filter:%1)")
                         .arg(static_cast<int>(i_eTypeDocFilter)),
                     kept);
}

TOutcome TGEDDocTypeList::SaveToFile(const QString &i_Filename, TeTypeDoc i_eTypeDocFilter) const
{
    // An empty name or an empty list fails; a list with no type matching the filter writes an
    // empty file.
    if (i_Filename.isEmpty() || FContainer.empty())
        return TOutcome::Failed(QStringLiteral("no document type to write"));
    QByteArray text;
    for (const IChainedObjectPtr &object : FContainer) {
        const auto *type = static_cast<const TGEDDocType *>(object.get());
        // Exact match only: unlike ToTreeView, eTypeDoc_None as the filter keeps just the types
        // that have no type of their own.
        if (type->eType() != i_eTypeDocFilter)
            continue;
        // One CRLF-ended line per type; for example, parent 3, id 12, name Bank and kind folder
        // give "[3].[12] <Bank> (folder)".
        text += QStringLiteral("[%1].[%2] <%3> (%4)\r\n")
                    .arg(type->GetParentId())
                    .arg(type->GetId())
                    .arg(type->GetName(), TeKindOfGEDDocTypeHelper::ToString(type->eKind()))
                    .toUtf8();
    }
    return TqynFile::WriteFileAtomic(i_Filename, text);
}

// ---- Folders ----------------------------------------------------------------------------------

int TGEDFolderList::FromJSON(const QByteArray &i_StrStream)
{
    // Folders are read from id, parent and name, and are sorted by name.
    return ReadReply(
        i_StrStream,
        [](const TJSONObject &i_Element) -> IChainedObjectPtr {
            return std::make_shared<TGEDFolder>(
                TqynJSON::GetValue(&i_Element, QStringLiteral("id"), -1),
                TqynJSON::GetValue(&i_Element, QStringLiteral("parent"), -1),
                TqynJSON::GetValue(&i_Element, QStringLiteral("name"), QString()));
        },
        false);
}

int TGEDFolderList::ToTreeView(QStandardItemModel *zeTreeView, QStandardItem *i_NodeParent)
{
    if (!zeTreeView)
        return 0;
    // The model is cleared only for a top-level build; with a parent node, its other content stays
    // and the folders root under that node.
    if (!i_NodeParent)
        QynTreeModel::ClearModel(zeTreeView);
    if (FContainer.empty())
        return 0;
    return BuildTree(zeTreeView, i_NodeParent, true, QStringLiteral("TGEDFolderList.ToTreeView()"),
                     FContainer);
}
