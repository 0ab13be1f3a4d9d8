#pragma once

// A scripted accounting platform for window tests: firms with their companies, journals per
// company, the firm the server works for, and a log of what the window asked.

#include "app/acquire/MainWindowServer.h"

#include <QMap>
#include <QStringList>

class FakeMainWindowServer : public IMainWindowServer
{
public:
    struct Company
    {
        QString Id, Name, FileNumber;
    };

    QString FirmId;                          // the server's current firm
    QMap<QString, QList<Company>> Companies; // by firm id
    QMap<QString, QList<TrayJournal>> Journals;
    int JournalStatus = 200;
    bool GedAccess = false;
    bool SwitchOk = true;
    // Document-management lists: empty ones by default; a failed read gives these texts.
    QString GedTypesError, GedFoldersError, GedErrorDetail;

    QStringList Switches;      // firm ids asked for
    QStringList CompanySearch; // search text of each first-page request ("" without)
    int PageRequests = 0;
    int Pings = 0;

    bool Ping() override { return ++Pings, true; }
    QString OnlineHelp() const override { return {}; }
    QString CurrentFirmId() const override { return FirmId; }
    bool SwitchAccountingFirm(const QString &i_FirmId) override
    {
        AnswerOwnRequest();
        Switches << i_FirmId;
        FirmId = SwitchOk ? i_FirmId : QString();
        return SwitchOk;
    }
    bool GetCompaniesPage(const QString &i_FirmId, const QString &i_Search,
                          std::vector<TCompany> &o_Companies, QString &io_NextRequest,
                          const TFuncParameterizedProcessMessage &, const TFuncAppClosing &,
                          const TFuncOnError &) override
    {
        AnswerOwnRequest();
        ++PageRequests;
        o_Companies.clear();
        int page = 1;
        QString search = i_Search;
        if (io_NextRequest.isEmpty()) {
            CompanySearch << i_Search;
        } else {
            const QStringList parts = io_NextRequest.split(u'|');
            page = parts.value(0).toInt();
            search = parts.value(1);
        }
        QList<Company> matching;
        for (const Company &c : Companies.value(i_FirmId)) {
            if (search.isEmpty() || c.Name.contains(search, Qt::CaseInsensitive))
                matching << c;
        }
        const int first = (page - 1) * 100;
        for (int i = first; i < qMin(first + 100, int(matching.size())); ++i)
            o_Companies.emplace_back(matching[i].Id, matching[i].Name, matching[i].FileNumber);
        io_NextRequest = first + 100 < matching.size()
                             ? QStringLiteral("%1|%2").arg(page + 1).arg(search)
                             : QString();
        return !o_Companies.empty();
    }
    bool GetJournals(const QString &i_CompanyId, QList<TrayJournal> &o_Journals) override
    {
        AnswerOwnRequest();
        if (JournalStatus != 200)
            return false;
        o_Journals = Journals.value(i_CompanyId);
        return true;
    }
    int LastResponseCode() const override { return JournalStatus; }
    QString LastRESTErrorStr() const override { return m_LastError; }
    QString GetRestErrorDetail() const override { return m_LastDetail; }
    bool GetUserAccessModule(bool &o_bHasAccess) override
    {
        o_bHasAccess = GedAccess;
        return true;
    }
    // Like the REST client: an empty list is no success, but only a failed read has a text.
    bool GetGEDTypeList(const QString &, TGEDDocTypeList &) override
    {
        m_LastError = GedTypesError;
        m_LastDetail = GedTypesError.isEmpty() ? QString() : GedErrorDetail;
        return false;
    }
    bool GetGEDFolderList(const QString &, const QString &, TGEDFolderList &) override
    {
        m_LastError = GedFoldersError;
        m_LastDetail = GedFoldersError.isEmpty() ? QString() : GedErrorDetail;
        return false;
    }

private:
    // The texts of a failure of the accounting requests.
    void AnswerOwnRequest()
    {
        m_LastError = kServerError;
        m_LastDetail.clear();
    }
    static inline const QString kServerError = QStringLiteral("Erreur du serveur");
    QString m_LastError = kServerError;
    QString m_LastDetail;
};
