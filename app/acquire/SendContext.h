#pragma once

// What a send needs to know about the chosen company: its folders, ids, journals, books and
// repository, and whether the document-management tray goes too.

#include "foundation/MessageFormat.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/DSM.h"

#include <QString>
#include <QStringList>

struct TSendContext
{
    QString StrRepertoireSociete;   // company documents folder (one sub-folder per tray)
    QString StrRepertoireTemp;      // company temporary folder (conversions)
    QString StrRepertoireArchivage; // company archive folder
    QString StrIdCabinetEnCours;    // firm id
    QString StrCompanyId;
    QString StrCompanyName;
    QStringList JournalIds;                       // journal trays, in the main window's order
    TCompanyDataWrapper *CompanyDataW = nullptr;  // per-journal counts of the summary
    IDSMPtr CurrentDSM;                           // the company's repository
    bool bSendGEDTray = false;                    // GED enabled and the user has access
    QString StrGEDFolder = QStringLiteral("GED"); // the document-management tray's folder
    // The send's balloons: "<company> : <text>", i_StrText already translated.
    QString CompanyNotice(const QString &i_StrText) const
    {
        return CompanyNotice(StrCompanyName, i_StrText);
    }
    static QString CompanyNotice(const QString &i_StrCompanyName, const QString &i_StrText)
    {
        return TMessageFormat::Fill(QStringLiteral("%s : %s"), {i_StrCompanyName, i_StrText});
    }
};
