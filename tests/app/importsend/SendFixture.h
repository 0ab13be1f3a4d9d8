#pragma once

// A company ready to send against the stand-in platform: both REST clients logged in, the
// supported-file tables with the real import and send conversions, recording dialogs,
// notifier and window.

#include "ImportSendTestSupport.h"

#include "StandinServer.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/FileImporter.h"
#include "app/importsend/JournalSender.h"
#include "app/shell/RestSendServer.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "scanning/SendConverter.h"
#include "server/f_REST.h"
#include "workspace/CompanyDataWrapper.h"

#include <gtest/gtest.h>
#include <memory>

class SendFixture : public ::testing::Test
{
protected:
    SendFixture();
    ~SendFixture() override;

    // Imports files written under <root>/drop into a tray (GED when i_StrTray is "GED").
    QList<TImportedDocument> Import(const QStringList &i_Names, const QString &i_StrTray);
    QString Dropped(const QString &i_StrName) const
    {
        return m_Company.Root() + "/drop/" + i_StrName;
    }
    // Yes to the question, then the whole send; i_Answers answer the boxes that follow.
    TSendOutcome Send(std::initializer_list<int> i_Answers = {});

    // Uploads to one endpoint, in order.
    std::vector<standin::TUpload> Uploads(const std::string &i_Endpoint) const;
    // "ping", "upload", "ged", "summary" for every request of the log, in order.
    QStringList Traffic() const;
    // The value of a text field of an upload ("" when absent) and the list of field names.
    static QString Field(const standin::TUpload &i_Upload, const std::string &i_Name);
    static QStringList FieldNames(const standin::TUpload &i_Upload);
    // Date folder and time prefix of this send's archive.
    QString DayFolder(const QString &i_StrTray) const;

    // n read-only documents "Doc nn.tif" in a tray, each sent as its stored TIFF source.
    void MakeReadOnlyDocuments(const QString &i_StrTray, int i_iCount);

    void AddFault(const char *i_Method, const char *i_Path, standin::TFaultKind i_Kind,
                  int i_Status = 500, int i_Times = -1);

    TCompanyWorkspace m_Company;
    QHash<QString, TCompanyWorkspace::TDocSnapshot> m_Before;
    standin::TStandinServer m_Server;
    TFrmREST m_Rest;
    TFrmREST m_RestGED;
    TRestSendServer m_SendServer{&m_Rest};
    TRestSendServer m_SendServerGED{&m_RestGED, &m_Rest};
    // The program's one "send running" flag.
    bool m_bEnvoiEnCours = false;
    TRecordingImportSendUI m_UI;
    TQynRecordingNotifier m_Notifier;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TSupportedFileTables m_Tables;
    TSendConverter m_Converter;
    TFileImporter m_Importer;
    TCompanyDataWrapper m_CompanyData{"501", "Boulangerie Martin", "BM001"};
    TSendContext m_Context;
    int m_iRestarts = 0;
    bool m_bSnapshotTaken = false;
};
