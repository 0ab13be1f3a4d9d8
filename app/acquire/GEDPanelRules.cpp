/*
 * Panel rules kept apart from widgets: they take plain values and give plain values back.
 * MetadataToPanel reads a metadata object into a TGEDPanelValues, and the panel edits those
 * values. PanelToMetadata then writes them back for one document, while MarkMulti records one
 * control at a time into a multi-document set. Name checks run on the text SavedName gives, and
 * NameCheckMessage turns a failed check into its warning. ValidateChoice and ClassificationText
 * drive the type-or-folder chooser, where the box's node stands for no choice.
 */
#include "app/acquire/GEDPanelRules.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"
#include "workspace/GEDMetadataMulti.h"

#include <QRegularExpression>

namespace GEDPanelRules {

QStringList AccessItems()
{
    // The list index is the item index that AccessFromItemIndex and ItemIndexFromAccess translate,
    // from the widest audience at 0 to collaborators only at 2.
    return {qynTr("Collab., Admin. Client, Utilisateur Client"),
            qynTr("Collaborateur, Administrateur Client"), qynTr("Collaborateur")};
}

TGEDMetadata::TeDocumentAccess AccessFromItemIndex(int i_iItem)
{
    // The default branch also takes -1, the value held when no item is chosen, so a panel without
    // a choice saves as not visible.
    switch (i_iItem) {
    case 0:
        return TGEDMetadata::eAccess_Visible;
    case 1:
        return TGEDMetadata::eAccess_ClientAdmin;
    default:
        return TGEDMetadata::eAccess_NotVisible;
    }
}

int ItemIndexFromAccess(int i_iAccess)
{
    switch (i_iAccess) {
    case TGEDMetadata::eAccess_Visible:
        return 0;
    case TGEDMetadata::eAccess_ClientAdmin:
        return 1;
    case TGEDMetadata::eAccess_NotVisible:
        return 2;
    default:
        return -1;
    }
}

QString MemoText(const QString &i_StrPlainText)
{
    // CRLF is tried first so that it counts as one break, not as a CR then an LF that would leave
    // an empty part; the Unicode line and paragraph separators also break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QStringList lines = i_StrPlainText.split(lineBreak);
    // Only parts that are exactly empty go: "a\n\n b" splits into "a", "" and " b" and joins as "a
    // b", the inner blank kept.
    lines.removeAll(QString());
    return lines.join(QLatin1Char(' '));
}

QDateTime MonthStart(const QDate &i_Date)
{
    if (!i_Date.isValid())
        return QDateTime();
    // Day forced to 1 and time to midnight, so every day of a month gives the same value.
    return QDateTime(QDate(i_Date.year(), i_Date.month(), 1), QTime(0, 0));
}

QDateTime DateMinimum()
{
    return QDateTime(QDate(1875, 1, 1), QTime(0, 0));
}

QDateTime DateMaximum(const QDateTime &i_Creation)
{
    return i_Creation.addMonths(60);
}

bool IsNameCharAllowed(QChar i_Char)
{
    switch (i_Char.unicode()) {
    case 34:
    case 42:
    case 47:
    case 58:
    case 60:
    case 62:
    case 92:
    case 124:
        return false;
    default:
        return true;
    }
}

QChar RefusedNameCharacter(const QString &i_StrName)
{
    // Scans left to right and stops at the first hit; codes below 32 and 127 are refused on top of
    // the list in IsNameCharAllowed.
    for (const QChar c : i_StrName)
        if (!IsNameCharAllowed(c) || c.unicode() < 32 || c.unicode() == 127)
            return c;
    return {};
}

QString RefusedCharacterMessage(QChar i_Char)
{
    // A control character has no glyph: it is named by its code.
    const QString shown =
        i_Char.unicode() < 32 || i_Char.unicode() == 127
            ? QStringLiteral("U+%1").arg(i_Char.unicode(), 4, 16, QLatin1Char('0'))
            : QString(i_Char);
    // For a tab, shown is U+0009, hexadecimal padded to four digits, and it fills the %s of the
    // translated text.
    return TMessageFormat::Fill(
        qynTr("Un nom de document ne peut pas contenir le caractère « %s » : choisissez-en un "
              "autre."),
        {shown});
}

TeNameCheck CheckName(const QString &i_StrName)
{
    // trimmed() also drops tabs and line breaks, so a name made only of those reports Empty rather
    // than RefusedCharacter.
    if (i_StrName.trimmed().isEmpty())
        return TeNameCheck::Empty;
    if (!RefusedNameCharacter(i_StrName).isNull())
        return TeNameCheck::RefusedCharacter;
    if (i_StrName == QLatin1String(".") || i_StrName == QLatin1String(".."))
        return TeNameCheck::Invalid;
    return TeNameCheck::Ok;
}

QString SavedName(const QString &i_StrFieldText)
{
    return i_StrFieldText.trimmed();
}

QString NameCheckMessage(TeNameCheck i_eCheck, const QString &i_StrName)
{
    switch (i_eCheck) {
    case TeNameCheck::Empty:
        return qynTr("Le nom du document ne peut pas être vide.");
    case TeNameCheck::RefusedCharacter:
        // The character is looked up again in i_StrName; with the default empty name none is found
        // and the general message listing the refused characters is used.
        if (const QChar c = RefusedNameCharacter(i_StrName); !c.isNull())
            return RefusedCharacterMessage(c);
        return qynTr("Le nom du document ne peut contenir aucun des caractères \" * / : < > \\ |.");
    case TeNameCheck::Invalid:
        return qynTr("Ce nom de document n'est pas valide.");
    case TeNameCheck::Ok:
        break;
    }
    return QString();
}

bool IsDocumentNameFree(const QStringList &i_OtherNames, const QString &i_StrName)
{
    // Exact, case-sensitive comparison: "Facture" is free next to "facture", and an empty list
    // always gives true.
    return !i_OtherNames.contains(i_StrName, Qt::CaseSensitive);
}

bool CustomerVisibleShown(bool i_bClientProfile, const IChainedObject *i_Choice)
{
    return !i_bClientProfile &&
           (!i_Choice || i_Choice->_GetObjectType() == TeChainedObjectType::Folder);
}

TChooserValidation ValidateChoice(bool i_bNodeSelected, const IChainedObjectPtr &i_NodeObject,
                                  bool i_bClientProfile)
{
    TChooserValidation v;
    if (!i_bNodeSelected)
        return v;
    v.act = true;
    v.choice = i_NodeObject;
    // A node without object is the box itself: as "Effacer le type".
    if (!i_NodeObject || i_NodeObject->GetKind() == eGDT_File) {
        v.shownAndFlagged = true;
        v.close = true;
    }
    v.customerVisibleShown = CustomerVisibleShown(i_bClientProfile, i_NodeObject.get());
    // Nothing or a folder chosen on a non-Client profile preselects Collaborateur; otherwise the
    // item stays -1 and Visible par is left as it is.
    if (v.customerVisibleShown)
        v.customerVisibleItem = kCollaboratorItem;
    return v;
}

TClassificationText ClassificationText(const IChainedObject *i_Choice, const QString &i_StrBoxName)
{
    TClassificationText t;
    if (!i_Choice) {
        t.text = i_StrBoxName;
    } else {
        t.text = i_Choice->GetName();
        // A folder's hint is rooted at the box, the box name then " > " then the folder's
        // ToString; a type's hint is its ToString alone, and no choice leaves the hint empty.
        t.hint = i_Choice->_GetObjectType() == TeChainedObjectType::Folder
                     ? i_StrBoxName + QStringLiteral(" > ") + i_Choice->ToString()
                     : i_Choice->ToString();
    }
    // Added after the hint is built, so only the shown text carries the leading blank.
    t.text.prepend(QLatin1Char(' '));
    return t;
}

QString TypeLabel(bool i_bClientProfile, const QString &i_StrBoxName)
{
    return i_bClientProfile ? TMessageFormat::Fill(qynTr("Dossier dans %s"), {i_StrBoxName})
                            : qynTr("Type de pièce");
}

TGEDPanelLayout PanelLayout(bool i_bMulti, bool i_bClientProfile)
{
    TGEDPanelLayout layout;
    layout.nameShown = !i_bMulti;
    layout.applyShown = i_bMulti;
    layout.noteShown = !i_bClientProfile;
    return layout;
}

bool MarkMulti(TeGEDControl i_eControl, const TGEDPanelValues &i_Values,
               TGEDMetadataMulti &io_Multi)
{
    switch (i_eControl) {
    case TeGEDControl::Type:
        // Both fields are cleared first so that afterwards only the one matching the new choice
        // holds a value.
        io_Multi.TypeID().Clear();
        io_Multi.Folder().Clear();
        if (!i_Values.choice)
            io_Multi.TypeID() = QString(); // applying removes the documents' type
        else if (i_Values.choice->_GetObjectType() == TeChainedObjectType::Folder)
            io_Multi.Folder() = QString::number(i_Values.choice->GetId());
        else
            io_Multi.TypeID() = QString::number(i_Values.choice->GetId());
        return true;
    case TeGEDControl::Complement:
        io_Multi.Complement() = MemoText(i_Values.complementText);
        return true;
    case TeGEDControl::CreatedAt:
        io_Multi.CreatedAt() = i_Values.createdAt;
        return true;
    case TeGEDControl::Vintage:
        io_Multi.HasVintage() = i_Values.hasVintage;
        // Flag and month are recorded together, the month reduced to its first day; an invalid
        // month records an invalid date.
        io_Multi.VintageDate() = MonthStart(i_Values.vintageMonth);
        return true;
    case TeGEDControl::Note:
        io_Multi.Note() = MemoText(i_Values.noteText);
        return true;
    case TeGEDControl::CustomerVisible:
        io_Multi.Access() = AccessFromItemIndex(i_Values.customerVisibleItem);
        return true;
    case TeGEDControl::Name:
    case TeGEDControl::ScanDate:
        break;
    }
    return false;
}

void PanelToMetadata(const TGEDPanelValues &i_Values, bool i_bWriteName, TGEDMetadata &io_Metadata)
{
    if (i_bWriteName)
        io_Metadata.SetStrName(i_Values.name);
    io_Metadata.SetdtCreatedAt(i_Values.createdAt);
    io_Metadata.SetHasVintage(i_Values.hasVintage);
    io_Metadata.SetdtVintage(MonthStart(i_Values.vintageMonth));
    // Emptied before the choice is written, so the metadata ends with at most one of type and
    // folder, and a null choice leaves both empty.
    io_Metadata.SetStrTypeID(QString());
    io_Metadata.SetStrFolder(QString());
    if (i_Values.choice) {
        const QString id = QString::number(i_Values.choice->GetId());
        if (i_Values.choice->_GetObjectType() == TeChainedObjectType::Folder)
            io_Metadata.SetStrFolder(id);
        else
            io_Metadata.SetStrTypeID(id);
    }
    io_Metadata.SetStrComplement(MemoText(i_Values.complementText));
    io_Metadata.SetStrNote(MemoText(i_Values.noteText));
    io_Metadata.SetAccess(AccessFromItemIndex(i_Values.customerVisibleItem));
    io_Metadata.SetdtScanDate(i_Values.scanDate);
}

TGEDPanelValues MetadataToPanel(const TGEDMetadata &i_Metadata, const IChainedObjectList &i_Types,
                                const IChainedObjectList &i_Folders)
{
    TGEDPanelValues v;
    v.name = i_Metadata.StrName();
    v.createdAt = i_Metadata.dtCreatedAt();
    v.vintageMonth = i_Metadata.dtVintage().date();
    v.hasVintage = i_Metadata.HasVintage();
    bool ok = false;
    // A non-empty type id wins even when it does not parse: "12a" fails toInt, the folder id is
    // then never read and the choice stays null. The folder id is used only when the type id is
    // empty.
    if (!i_Metadata.StrTypeID().isEmpty()) {
        const int id = i_Metadata.StrTypeID().toInt(&ok);
        if (ok)
            v.choice = i_Types.GetObjectById(id);
    } else if (!i_Metadata.StrFolder().isEmpty()) {
        const int id = i_Metadata.StrFolder().toInt(&ok);
        if (ok)
            v.choice = i_Folders.GetObjectById(id);
    }
    v.complementText = i_Metadata.StrComplement();
    v.noteText = i_Metadata.StrNote();
    v.customerVisibleItem = ItemIndexFromAccess(i_Metadata.Access());
    v.scanDate = i_Metadata.dtScanDate();
    return v;
}

} // namespace GEDPanelRules
