#pragma once

// What a send asks of one REST client (the accounting platform's or the document-management
// server's): uploads, the summary, the pings, the server-error window over the last failure and
// the restart of the program once a lost login was found. The program hands the senders an
// adapter over the real clients (TRestSendServer); a test may hand them a fake.

#include <QString>

class IServerResponseView;
class TAccountingDocMetadata;
class TCompanyDataWrapper;
class TGEDMetadata;

// One upload: the accounting fields (journal id and type, accounting metadata) or the
// document-management fields (its metadata), and the file.
struct TUploadRequest
{
    QString StrIdCabinet;
    QString StrIdSociete;
    QString StrIdJournal;
    QString StrTypeJournal;
    QString StrFile;
    const TAccountingDocMetadata *AccountingDocMetadata = nullptr;
    const TGEDMetadata *GEDMetadata = nullptr;
    // The login token is verified before the upload.
    bool bCheckTokenBefore = false;
};

class ISendServer
{
public:
    enum class TeUpload
    {
        Sent,
        Failed,
        // The token check before the upload failed: the send stops, then the program restarts.
        LoginLost
    };

    virtual ~ISendServer() = default;

    [[nodiscard]] virtual bool Ping() = 0;
    virtual TeUpload SendImage(const TUploadRequest &i_Request) = 0;
    enum class TeSummary
    {
        Sent,
        Failed,
        // Refused for the login (401) or not sent since the connection was found lost: asking
        // the user to try again cannot help.
        LoginLost
    };
    // The per-journal counts of a send.
    virtual TeSummary SendSummary(const TCompanyDataWrapper *i_CompanyData) = 0;
    // Fills the server-error window with the last failure and shows it: its modal result, 0
    // without a window.
    virtual int ShowLastError(IServerResponseView *i_Window) = 0;
    virtual QString LastRESTErrorStr() const = 0;
    virtual QString GetRestErrorDetail() const = 0;
    // What a lost login asks for, run once the send has ended.
    virtual void Restart() = 0;
};
