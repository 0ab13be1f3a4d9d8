#pragma once
// One synchronous HTTP exchange, described as plain data so that the REST client never sees
// the library underneath. IHttpTransport is implemented over libcurl (TCurlHttpTransport) and
// by fakes in tests.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

// Proxy to go through; with Use false no proxy at all is used (the environment's
// http_proxy/https_proxy variables are never consulted).
struct THttpProxy
{
    bool Use = false;
    QString Host;
    int Port = 0;
    bool Authenticate = false; // basic authentication with User/Password
    QString User;
    QString Password;
};

// One part of a multipart/form-data body. A text field has Data; a file part has FilePath
// (read while sending) and FileName. Empty ContentType/Charset/TransferEncoding add no header.
struct THttpFormPart
{
    QByteArray Name;
    QByteArray Data;
    QString FilePath;
    QString FileName;
    QByteArray ContentType;
    QByteArray Charset;
    QByteArray TransferEncoding;
};

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A reply body kept in memory stops at this size unless the request sets another: a server
// must not be able to make the program hold whatever it sends.
constexpr qint64 kDefaultMaxReplyBytes = 4 * 1024 * 1024;
// The status lines and headers of one exchange (redirects included) stop at this size.
constexpr qint64 kMaxReplyHeaderBytes = 256 * 1024;

struct THttpRequest
{
    QByteArray Method = "GET"; // GET, POST, PATCH
    QString Url;
    THttpHeaders Headers; // sent in this order after the library's Host line
    QByteArray Body;      // POST/PATCH raw body (ignored when Form is not empty)
    QByteArray ContentType;
    std::vector<THttpFormPart> Form; // non-empty: multipart/form-data POST
    bool FollowRedirects = true;
    bool HttpsOnly = false; // refuse plain http, also for redirects
    // A redirect to another origin (scheme, host or port) ends the exchange with
    // RedirectRefused before anything is sent there.
    bool SameOriginOnly = false;
    THttpProxy Proxy;
    QString ExtraCAFile; // trusted in addition to the system's certificate store
    int ConnectTimeout_ms = 30000;
    int ReadTimeout_ms = 600000; // no byte received for this long ends the request
    int TotalTimeout_ms = 0;     // 0: no limit on the whole exchange
    // Non-empty: the body is written to this file, not kept. The file is always created anew
    // (owner-only): whatever stood at that path, a file or a symbolic link, is removed first
    // and never written through; a path that cannot be created fresh fails the request.
    QString DownloadFile;
    // A larger body kept in memory ends the exchange with TooLarge (no limit on DownloadFile).
    qint64 MaxReplyBytes = kDefaultMaxReplyBytes;
    // Called about once a second and whenever data moves; returning false aborts.
    std::function<bool(qint64 i_Received, qint64 i_ExpectedTotal)> Progress;
};

enum class THttpOutcome
{
    Completed,          // a status line was read (whatever the status)
    ClosedBeforeStatus, // the server closed the connection without answering
    Aborted,            // the progress callback asked to stop
    TimedOut,
    ConnectFailed,   // refused or unreachable
    HostNotFound,    // the server's (or the proxy's) name could not be resolved
    ConnectionReset, // the connection broke while sending or receiving
    TlsFailed,       // certificate or host-name verification failed (a handshake broken off
                     // by a reset or close is ConnectionReset; another TLS refusal is Failed)
    TooLarge,        // the body or the headers passed their limit; nothing of the body is kept
    RedirectRefused, // a redirect named another origin (SameOriginOnly); nothing is kept
    Failed           // any other transport failure (file unreadable, body cut short...)
};

struct THttpResponse
{
    THttpOutcome Outcome = THttpOutcome::Failed;
    int StatusCode = -1;   // -1 when no status line was read
    QByteArray StatusLine; // e.g. "HTTP/1.1 404 Not Found" (no line break)
    THttpHeaders Headers;  // of the final response
    QByteArray Body;
    QString ErrorText;      // transport error, empty when Completed
    bool FromProxy = false; // the status is the proxy's answer to a tunnel request

    QByteArray Header(const QByteArray &i_Name) const;
};

class IHttpTransport
{
public:
    virtual ~IHttpTransport() = default;
    // Runs one exchange; returns true when Outcome is Completed. Never throws.
    virtual bool Perform(const THttpRequest &i_Request, THttpResponse &o_Response) = 0;
    // Forgets the cookies the servers set.
    virtual void ClearCookies() = 0;
};
