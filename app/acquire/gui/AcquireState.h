#pragma once

// The window's state that is not the model's (company, trays and documents live in
// TAcquireModel), in one struct per concern; each controller is given the parts it reads.

#include "app/acquire/MainWindowTypes.h"
#include "workspace/User.h"

#include <QString>

class IChainedObject;

// The connected user (filled by the login) and its document-management access.
struct TAcquireAccountState
{
    TUserInfo FConnectedUser;
    bool m_HasAccessGED = false;
    IChainedObject *m_GEDChainedObject = nullptr;
};

// The area switches.
struct TAcquireAreaState
{
    bool FCanScan = false;
    bool FCanSend = false;
    bool FCanClick = true;
};

// The firm and company choice under way.
struct TAcquireSelectionState
{
    QString m_StrIdCabinetEnCours;
    // The keys of the two hidden lookups: the chosen firm and company.
    QString m_StrLookupCabKey;
    QString m_StrLookupSocieteKey;
    TeTypeItem m_eTypeItemHaveToSelect = TeTypeItem::Unknown;
};

struct TAcquireScanState
{
    bool m_bRectoVersoActuel = false;
    TModeDigitalisation m_eModeDigitalisationActuel = TModeDigitalisation::mdMonoDocument;
    int m_iNbPagesVouluesParDocument = 0;
    int m_iNbPagesNumeriseesDocumentActuel = 0;
    bool m_bPageNumeriseeBlanche = false;
    bool ScannerChanged = false;
    bool m_bScannerFound = false; // the last scanner set-up found a scanner
};

struct TAcquireSendState
{
    bool m_bEnvoiEnCours = false;
};

struct TAcquireState
{
    TAcquireAccountState Account;
    TAcquireAreaState Areas;
    TAcquireSelectionState Selection;
    TAcquireScanState Scan;
    TAcquireSendState Send;
};
