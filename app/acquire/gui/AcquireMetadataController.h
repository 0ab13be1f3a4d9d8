#pragma once

// The metadata panels beside the views: the comment panel of the accounting trays and the
// document-management panel with its type-or-folder chooser. The controller fills the panels
// from a document's metadata (without that counting as the user's change), flags the user's
// changes, writes the panels back into a metadata object when the document is committed, and,
// with several documents selected, records the changed fields and applies them to every
// selected document. It owns the panels' widgets (TMetadataUi) and nothing else.

#include "app/acquire/GEDPanelRules.h"
#include "app/acquire/TypingDelay.h"
#include "workspace/MetadataDefaults.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QDateTimeEdit;
class QKeyEvent;
class QWidget;
class TAccountingDocMetadata;
class TDocumentSelection;
class TGEDChooserTrees;
class TGEDDocTypeList;
class TGEDFolderList;
class TGEDMetadataMulti;
class TQynNotifier;
class TTrayDocuments;
struct TMetadataUi;

// What the panels need from the rest of the window.
struct TMetadataPanelServices
{
    std::function<bool()> IsClientProfile;
    std::function<QString()> BoxName;
    std::function<TQynNotifier *()> Notifier; // the warning balloons
    // The file names of the selected documents ("Appliquer").
    std::function<QStringList()> SelectedDocumentFiles;
    // What new documents' metadata take from the connected user; none: no mail, not visible.
    std::function<TMetadataDefaults()> MetadataDefaults;
};

class TAcquireMetadataController : public QObject
{
    Q_OBJECT
public:
    // i_Creation: the window's creation, which bounds the dates.
    TAcquireMetadataController(TMetadataUi &i_Ui, TGEDChooserTrees &i_Trees,
                               TGEDDocTypeList &i_Types, TGEDFolderList &i_Folders,
                               TMetadataPanelServices i_Services, const QDateTime &i_Creation,
                               QObject *i_Parent = nullptr);
    ~TAcquireMetadataController() override;

    // Draws the company's lists into the trees and sets the type label (after a company
    // choice).
    void CompanyListsLoaded();

    // Works on the documents of the current tray as the model's selection picks them: the
    // panel of the current document's tray shows while something is selected, filled from a
    // metadata object of the panel's own when one document is selected (the multi-document
    // form for several); the user's changes mark the document's metadata modified, and its
    // commit writes the panel into a freshly loaded metadata file (in the document-management
    // tray naming the document, which the model renames with its stores, all or nothing). The
    // documents and the selection outlive the controller.
    void BindDocuments(TTrayDocuments &io_Documents, const TDocumentSelection &i_Selection);
    // The document-management panel in its tray, the comment panel in the others, each only
    // with a selected node; i_bMulti for several documents.
    void UpdatePanelVisibility(bool i_bGedTray, bool i_bNodeSelected, bool i_bMulti);
    void SetGEDPanelVisible(bool i_bVisible, bool i_bMulti);
    void SetClassicPanelVisible(bool i_bVisible, bool i_bMulti);
    bool IsMulti() const { return m_bMulti; }

    // Filling: false for nullptr. Nothing is flagged.
    bool GEDMetadataToPanel(const TGEDMetadata *i_Metadata);
    bool ClassicMetadataToPanel(const TAccountingDocMetadata *i_Metadata);

    // The outcome of writing the name.
    enum class TeNameOutcome
    {
        Written,   // the field's name was set
        Unchanged, // the same name as the document's
        Refused    // taken by another document or not a valid name: warned, field reset
    };
    // Writes the panel into the metadata; i_OtherNames are the names of the tray's other
    // documents. False for nullptr.
    bool GEDPanelToMetadata(TGEDMetadata *i_Metadata, bool i_bForceName,
                            const QStringList &i_OtherNames, TeNameOutcome *o_Name = nullptr);
    bool ClassicPanelToMetadata(TAccountingDocMetadata *i_Metadata);

    void ShowGEDChooser(bool i_bVisible);
    void ToggleGEDChooser();
    bool IsChooserVisible() const;
    // "Valider" (also Enter in the chooser): takes the chooser's current node when it may.
    void ValidateChooser();
    const IChainedObjectPtr &Choice() const { return m_GEDChainedObject; }

    // The multi-document set; reset when a document is opened.
    TGEDMetadataMulti &Multi() { return *m_Multi; }
    void ResetMulti();
    // Merges the multi set into each file's metadata (a document without one gets it from its
    // defaults; an unreadable one is skipped); the number of documents written, and in
    // o_FirstFailure why the first one that was not written failed.
    int ApplyToDocuments(const QStringList &i_Files, TOutcome *o_FirstFailure = nullptr);

    // Whether the user changed a field since the last fill or ClearModified.
    bool IsModified() const { return m_bModified; }
    void ClearModified() { m_bModified = false; }

    // The panel's values as the controls hold them.
    GEDPanelRules::TGEDPanelValues PanelValues() const;

signals:
    // The user changed a field of a single document.
    void MetadataModified();
    // "Appliquer" wrote the multi set into that many documents.
    void Applied(int i_iDocuments);

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void Connect();
    // The user's mail and default visibility, for a metadata file made from defaults.
    void SetGEDDefaults(TGEDMetadata &io_Metadata) const;
    void GEDFieldChanged(GEDPanelRules::TeGEDControl i_eControl);
    void ClassicFieldChanged();
    void SetBold(QWidget *i_Control, bool i_bBold);
    void DisplayGEDClassification();
    void UpdateCustomerVisible();
    void VintageClicked(bool i_bByUser);
    void UpdateVintageCover();
    void ClearType();
    void RefilterChooser();
    void SelectCurrentChoiceInChooser();
    void ApplyClicked();
    QWidget *ControlOf(GEDPanelRules::TeGEDControl i_eControl) const;
    // The panels follow the model's selection and current document.
    void FollowSelection();
    void Fill(int i_Index, bool i_bGed);
    TOutcome SaveMetadata(const QString &i_File, bool i_bGed, QString *o_WantedName);
    void RenameRefused(int i_Index, const QString &i_WantedName, const QString &i_Reason);
    void Warn(const QString &i_StrMessage);
    // A key typed in a date picker: the first digit after the cursor moved selects the section
    // under the cursor, so that the digits replace it.
    // True when the key was taken (a digit on the month).
    bool DateKeyPressed(QDateTimeEdit *i_Picker, const QKeyEvent &i_Key);
    bool MonthDigitTyped(QDateTimeEdit *i_Picker, int i_iDigit);

    TMetadataUi &m_Ui;
    TGEDChooserTrees &m_Trees;
    TGEDDocTypeList &m_Types;
    TGEDFolderList &m_Folders;
    TMetadataPanelServices m_Services;
    TTrayDocuments *m_Documents = nullptr;
    const TDocumentSelection *m_Selection = nullptr;
    // The document whose metadata fills the panel (-1: none).
    int m_iFilledFrom = -1;
    // The metadata the panel shows; never shared with the flows that write metadata.
    std::unique_ptr<TGEDMetadata> m_oGEDMetadata;
    std::unique_ptr<TAccountingDocMetadata> m_oAccountingDocMetadata;
    std::unique_ptr<TGEDMetadataMulti> m_Multi;
    IChainedObjectPtr m_GEDChainedObject;
    bool m_bLoading = false;
    // The date picker in which digits are being typed (none once the cursor moved).
    const QDateTimeEdit *m_DigitsTypedIn = nullptr;
    // Digits typed so far on a month, and the picker they were typed in.
    QString m_MonthDigits;
    const QDateTimeEdit *m_MonthDigitsIn = nullptr;
    bool m_bMulti = false;
    bool m_bModified = false;
    TypingDelay m_Typing;
    QTimer m_TypingTimer;
};
