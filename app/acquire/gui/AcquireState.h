#pragma once

// The fields every flow of the main window reads: the current firm and company with their
// folders, the current tray, repository and trash, the current document, the account's access
// to document management, the running scan or send. Each controller of the window works on
// this one state; none keeps a copy.

#include "app/acquire/MainWindowTypes.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/DSM.h"
#include "workspace/User.h"

#include <QString>
#include <memory>

class QTreeWidgetItem;
class TTrash;
class TQynCyFlatGriddedButton;
class TGEDDocTypeList;
class TGEDFolderList;
class TGEDMetadata;
class TGEDMetadataMulti;
class TAccountingDocMetadata;
class IChainedObject;

struct TAcquireState
{
    // Firm and company (selection).
    QString m_StrIdCabinetEnCours;
    std::unique_ptr<TCompanyDataWrapper> m_CompanyDataW;
    QString m_StrCompanyName;
    QString m_StrCompanyFileNumber;
    QString m_StrRepertoireSociete;   // documents folder; each tray is a sub-folder
    QString m_StrRepertoireArchivage; // archive folder
    QString m_StrRepertoireTemp;      // source repository and temporary send files
    // The keys of the two hidden lookups: the chosen firm and company.
    QString m_StrLookupCabKey;
    QString m_StrLookupSocieteKey;

    // Trays.
    TQynCyFlatGriddedButton *m_BtClasseurActuel = nullptr; // nullptr before a company is chosen
    TTrash *m_pCurrentTrash = nullptr;                     // owned by the workspace manager
    IDSMPtr m_CurrentDSM;

    // Current document (tree and views).
    TeModeAffichage m_eModeAffichage = TeModeAffichage::None;
    QTreeWidgetItem *m_TreeNDocumentActuel = nullptr;
    IDocumentRefPtr m_CurrentDocRef;
    TSStatusDocument m_SStatusDocSelected;
    bool m_Loading = false;

    // Document management.
    bool m_HasAccessGED = false;
    IChainedObject *m_GEDChainedObject = nullptr;

    // Scanning and sending.
    bool m_bEnvoiEnCours = false;
    bool m_bRectoVersoActuel = false;
    TModeDigitalisation m_eModeDigitalisationActuel = TModeDigitalisation::mdMonoDocument;
    int m_iNbPagesVouluesParDocument = 0;
    int m_iNbPagesNumeriseesDocumentActuel = 0;
    bool m_bPageNumeriseeBlanche = false;
    bool ScannerChanged = false;
    bool m_bScannerFound = false; // the last scanner set-up found a scanner

    // Selection popup.
    TeTypeItem m_eTypeItemHaveToSelect = TeTypeItem::Unknown;

    // Area switches.
    bool FCanScan = false;
    bool FCanSend = false;
    bool FCanClick = true;

    // The connected user, filled by the login.
    TUserInfo FConnectedUser;
};
