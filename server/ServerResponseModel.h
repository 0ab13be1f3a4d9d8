#pragma once
// What the server-error window shows and answers, without the window: the message composed
// from a REST client's last error, the reply body as a JSON document when it is one, the text
// of the copy command, and the modal results. The window (server/gui) implements
// IServerResponseView; TFrmREST::ErrorMsgShowModal drives it.

#include "foundation/QynJSON.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Modal results shared by the window and its callers.
namespace ServerResponse {
constexpr int mrNone = 0;
constexpr int mrOk = 1; // close mode
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
} // namespace ServerResponse

// Everything known about the last failed request.
struct TServerErrorInfo
{
    QString Text;          // user-facing text (already translated)
    QString Detail;        // technical detail ("Code : 404\r\nMessage : HTTP/1.1 404 Not Found"...)
    int Status = -1;       // HTTP status; -1 when no status line was read
    QByteArray StatusLine; // e.g. "HTTP/1.1 404 Not Found"
    QByteArray Body;       // the reply body kept for the JSON tree
};

class IServerResponseView
{
public:
    virtual ~IServerResponseView() = default;
    // Fills the window (resets its result first); i_JSONDetail may be null or empty.
    virtual void SetMessage(const QString &i_StrMsg, const QByteArray *i_JSONDetail) = 0;
    virtual int ShowModal() = 0;
};

class TServerResponseModel
{
public:
    // Text, then CR LF and the detail when there is one, then CR LF and the retry question.
    static QString ComposeMessage(const QString &i_StrText, const QString &i_StrDetail);
    // The body as a JSON document to show as a tree; nullopt for anything that is not JSON
    // (an HTML error page, an empty body): the window then hides its tree.
    static std::optional<nlohmann::ordered_json> ParseDetail(const QByteArray &i_Body);
    // "Libellé : <label>\r\nDétail : <body as received>" for the clipboard.
    static QString CopyText(const QString &i_StrLabel, const QByteArray &i_Body);
};
