#pragma once

// The rules of the metadata panels, apart from their widgets: the "Visible par" items, memo
// text, the classification month, the document name's characters and checks, the chooser's
// validation, the text shown for the chosen type or folder, which controls show for a
// profile, the date limits, and which fields a multi-document edit marks.

#include "workspace/GED_Data.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TGEDMetadataMulti;

namespace GEDPanelRules {

// ---- "Visible par" -----------------------------------------------------------------------------

// The three items, in order: access 1 "true", 2 "clientadmin", 0 "false".
QStringList AccessItems();
// Item 0 -> eAccess_Visible, 1 -> eAccess_ClientAdmin, 2 -> eAccess_NotVisible; any other item
// (none chosen) -> eAccess_NotVisible, the narrowest visibility.
TGEDMetadata::TeDocumentAccess AccessFromItemIndex(int i_iItem);
// The reverse; an access value outside 0..2 gives -1 (no item).
int ItemIndexFromAccess(int i_iAccess);
// The item "Collaborateur" that choosing a folder selects.
constexpr int kCollaboratorItem = 2;

// ---- Memos and dates ---------------------------------------------------------------------------

// The memo's non-empty lines joined with one blank.
QString MemoText(const QString &i_StrPlainText);
// The first day of the date's month at 00:00; an invalid date gives an invalid value.
QDateTime MonthStart(const QDate &i_Date);
// Limits of "Emis le" and of the classification month: 1875-01-01 00:00 up to 60 months after
// the window's creation.
QDateTime DateMinimum();
QDateTime DateMaximum(const QDateTime &i_Creation);
inline constexpr const char *kVintageFormat = "MM/yyyy";
// "Emis le": day, month name in the program's language, year, then the time.
inline constexpr const char *kCreatedAtFormat = "d MMM yyyy HH:mm";

// ---- Document name -----------------------------------------------------------------------------

// False for " * / : < > \ | (codes 34, 42, 47, 58, 60, 62, 92, 124); ? and characters above 255
// pass.
bool IsNameCharAllowed(QChar i_Char);
// The first character of the text that a name cannot hold (refused or a control character);
// a null QChar when there is none.
QChar RefusedNameCharacter(const QString &i_StrName);
// The warning that names the character a document name cannot hold.
QString RefusedCharacterMessage(QChar i_Char);

enum class TeNameCheck
{
    Ok,
    Empty,            // nothing but blanks
    RefusedCharacter, // a refused or control character
    Invalid           // "." or ".."
};
// The whole name, checked when it is saved (after SavedName).
TeNameCheck CheckName(const QString &i_StrName);
// The name as it is saved: without leading and trailing blanks.
QString SavedName(const QString &i_StrFieldText);
// The warning for a refused name i_StrName (empty for Ok); a refused character is named.
QString NameCheckMessage(TeNameCheck i_eCheck, const QString &i_StrName = {});
// True when none of the other documents of the tray has exactly that name.
bool IsDocumentNameFree(const QStringList &i_OtherNames, const QString &i_StrName);

// ---- Type-or-folder choice ---------------------------------------------------------------------

// "Visible par" shows for a profile other than Client when nothing or a folder is chosen.
bool CustomerVisibleShown(bool i_bClientProfile, const IChainedObject *i_Choice);

// What validating the chooser does with its selected node.
struct TChooserValidation
{
    bool act = false;             // false: no node selected, nothing happens
    IChainedObjectPtr choice;     // the new choice (nullptr: none, the box itself)
    bool shownAndFlagged = false; // the choice is shown and the change flagged
    bool close = false;
    bool customerVisibleShown = false;
    int customerVisibleItem = -1; // item to select in "Visible par", -1 to leave it
};
// i_bNodeSelected: the chooser tree has a selected node; i_NodeObject: its object (nullptr for
// the box's node). Only a document type of kind "file" or a folder closes the chooser.
TChooserValidation ValidateChoice(bool i_bNodeSelected, const IChainedObjectPtr &i_NodeObject,
                                  bool i_bClientProfile);

// What the type panel shows for a choice, and its hint.
struct TClassificationText
{
    QString text;
    QString hint;
};
TClassificationText ClassificationText(const IChainedObject *i_Choice, const QString &i_StrBoxName);
// The label of the type row: "Type de pièce", or "Dossier dans <box>" for a Client profile.
QString TypeLabel(bool i_bClientProfile, const QString &i_StrBoxName);

// ---- Panel layout ------------------------------------------------------------------------------

struct TGEDPanelLayout
{
    bool nameShown = true;   // "Nom du fichier": single document only
    bool applyShown = false; // "Appliquer": multi-document edit only
    bool noteShown = true;   // "Note confidentielle": hidden for the Client profile
};
TGEDPanelLayout PanelLayout(bool i_bMulti, bool i_bClientProfile);

// ---- Multi-document edit -----------------------------------------------------------------------

// The controls whose change a multi-document edit records.
enum class TeGEDControl
{
    Type, // the chooser's validation, "Effacer le type"
    Complement,
    CreatedAt,
    Vintage, // the box or the month picker
    Note,
    CustomerVisible,
    Name,
    ScanDate
};

// What the panel's controls hold.
struct TGEDPanelValues
{
    QString name;
    IChainedObjectPtr choice;
    QDateTime createdAt;
    bool hasVintage = false;
    QDate vintageMonth;
    QString complementText; // the memos' plain text
    QString noteText;
    int customerVisibleItem = -1;
    QDateTime scanDate;
};

// Records the control's value into the multi set; true when the control is then marked (shown
// in bold). The name and the scan date are never recorded.
bool MarkMulti(TeGEDControl i_eControl, const TGEDPanelValues &i_Values,
               TGEDMetadataMulti &io_Multi);

// Writes the panel into the metadata (the name only when i_bWriteName).
void PanelToMetadata(const TGEDPanelValues &i_Values, bool i_bWriteName, TGEDMetadata &io_Metadata);
// The panel's values for a metadata object; the choice is the type of that id, else the folder
// of that id (nullptr when neither exists).
TGEDPanelValues MetadataToPanel(const TGEDMetadata &i_Metadata, const IChainedObjectList &i_Types,
                                const IChainedObjectList &i_Folders);

} // namespace GEDPanelRules
