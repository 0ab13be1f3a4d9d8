#include "platform/http/CurlHttpTransport.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

void GlobalInitOnce()
{
    static std::once_flag flag;
    std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TSlist
{
    curl_slist *List = nullptr;
    ~TSlist() { curl_slist_free_all(List); }
    void Add(const QByteArray &i_Line) { List = curl_slist_append(List, i_Line.constData()); }
};

// Creates the download file fresh: a link planted at the path is removed, not followed, and
// a file that reappears between the removal and the creation makes the creation fail.
bool OpenFreshFile(const QString &i_Path, QFile &o_File)
{
    const QByteArray path = QFile::encodeName(i_Path);
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return false;
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!o_File.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

struct TMime
{
    curl_mime *Mime = nullptr;
    ~TMime() { curl_mime_free(Mime); }
};

// State shared with the callbacks of one exchange.
struct TExchange
{
    const THttpRequest *Request = nullptr;
    THttpResponse *Response = nullptr;
    QFile *Download = nullptr;
    bool WriteFailed = false;
    bool AbortedByCaller = false;
    bool TooLarge = false;
    bool RedirectRefused = false;
    qint64 HeaderBytes = 0;
    CURL *Curl = nullptr;
    int Status = 0;      // of the response whose headers are being read
    QByteArray Location; // its Location header
    std::chrono::steady_clock::time_point LastProgress = std::chrono::steady_clock::now();
};

// The longest the caller's progress callback waits between two calls, also while the server is
// silent: the callback turns the program's event loop, and a window manager's close must not
// wait on a slow answer. libcurl itself calls it only about once a second in a silent stretch.
constexpr std::chrono::milliseconds kProgressInterval(100);

size_t OnBody(char *i_Data, size_t i_Size, size_t i_Count, void *i_User)
{
    auto *x = static_cast<TExchange *>(i_User);
    const size_t n = i_Size * i_Count;
    if (x->Download) {
        if (x->Download->write(i_Data, qint64(n)) != qint64(n)) {
            x->WriteFailed = true;
            return 0;
        }
    } else {
        if (x->Response->Body.size() + qint64(n) > x->Request->MaxReplyBytes) {
            x->TooLarge = true;
            return 0; // ends the transfer
        }
        x->Response->Body.append(i_Data, qsizetype(n));
    }
    return n;
}

// Scheme, host and port of an address, the port made explicit.
QString OriginOf(const QUrl &i_Url)
{
    const QString scheme = i_Url.scheme().toLower();
    const int port = i_Url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + i_Url.host().toLower() + QLatin1Char(':') +
           QString::number(port);
}

// Whether the response whose headers just ended is a redirect that libcurl would follow to
// another origin than the request's.
bool LeavesOrigin(const TExchange &i_Exchange)
{
    const THttpRequest &r = *i_Exchange.Request;
    if (!r.SameOriginOnly || !r.FollowRedirects || i_Exchange.Status / 100 != 3 ||
        i_Exchange.Location.isEmpty())
        return false;
    const char *current = nullptr;
    curl_easy_getinfo(i_Exchange.Curl, CURLINFO_EFFECTIVE_URL, &current);
    const QUrl base(QString::fromUtf8(current ? current : ""));
    const QUrl target = base.resolved(QUrl::fromEncoded(i_Exchange.Location));
    return OriginOf(target) != OriginOf(QUrl(r.Url));
}

// Keeps the status line and headers of the last response (after redirects and proxy tunnels).
size_t OnHeader(char *i_Data, size_t i_Size, size_t i_Count, void *i_User)
{
    auto *x = static_cast<TExchange *>(i_User);
    const size_t n = i_Size * i_Count;
    x->HeaderBytes += qint64(n);
    if (x->HeaderBytes > kMaxReplyHeaderBytes) {
        x->TooLarge = true;
        return 0; // ends the transfer
    }
    const QByteArray line = QByteArray(i_Data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        x->Response->StatusLine = line;
        x->Response->Headers.clear();
        x->Status = line.split(' ').value(1).toInt();
        x->Location.clear();
    } else if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            const QByteArray name = line.left(colon).trimmed();
            x->Response->Headers.append({name, line.mid(colon + 1).trimmed()});
            if (name.compare("Location", Qt::CaseInsensitive) == 0)
                x->Location = line.mid(colon + 1).trimmed();
        }
    } else if (LeavesOrigin(*x)) {
        // End of a redirect's headers: libcurl would follow it once this returns.
        x->RedirectRefused = true;
        return 0;
    }
    return n;
}

int OnProgress(void *i_User, curl_off_t i_DlTotal, curl_off_t i_DlNow, curl_off_t, curl_off_t)
{
    auto *x = static_cast<TExchange *>(i_User);
    x->LastProgress = std::chrono::steady_clock::now();
    if (x->Request->Progress && !x->Request->Progress(qint64(i_DlNow), qint64(i_DlTotal))) {
        x->AbortedByCaller = true;
        return 1;
    }
    return 0;
}

// The progress callback as libcurl calls it, with the exchange's counts of the moment.
int ProgressNow(CURL *i_Curl, TExchange &io_Exchange)
{
    curl_off_t total = -1, now = 0;
    curl_easy_getinfo(i_Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    curl_easy_getinfo(i_Curl, CURLINFO_SIZE_DOWNLOAD_T, &now);
    return OnProgress(&io_Exchange, total < 0 ? 0 : total, now, 0, 0);
}

// Runs the exchange as curl_easy_perform does, through a multi handle woken at least every
// kProgressInterval, so that the progress callback runs that often whatever the server does.
CURLcode PerformInSteps(CURL *i_Curl, TExchange &io_Exchange)
{
    struct TMulti
    {
        CURLM *Multi = curl_multi_init();
        ~TMulti() { curl_multi_cleanup(Multi); }
    } m;
    if (!m.Multi || curl_multi_add_handle(m.Multi, i_Curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    CURLcode rc = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m.Multi, &running) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
        int left = 0;
        bool bDone = running == 0;
        while (const CURLMsg *msg = curl_multi_info_read(m.Multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == i_Curl) {
                rc = msg->data.result;
                bDone = true;
            }
        }
        if (bDone)
            break;
        curl_multi_poll(m.Multi, nullptr, 0, int(kProgressInterval.count()), nullptr);
        if (std::chrono::steady_clock::now() - io_Exchange.LastProgress >= kProgressInterval &&
            ProgressNow(i_Curl, io_Exchange) != 0) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    curl_multi_remove_handle(m.Multi, i_Curl);
    return rc;
}

THttpOutcome OutcomeOf(CURLcode i_Code)
{
    switch (i_Code) {
    case CURLE_OK:
        return THttpOutcome::Completed;
    case CURLE_GOT_NOTHING:
        return THttpOutcome::ClosedBeforeStatus;
    case CURLE_ABORTED_BY_CALLBACK:
        return THttpOutcome::Aborted;
    case CURLE_OPERATION_TIMEDOUT:
        return THttpOutcome::TimedOut;
    case CURLE_COULDNT_CONNECT:
        return THttpOutcome::ConnectFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return THttpOutcome::HostNotFound;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return THttpOutcome::ConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return THttpOutcome::TlsFailed;
    default:
        return THttpOutcome::Failed;
    }
}

// A handshake that the other end (or a proxy, a firewall on the way) broke off by resetting or
// closing the connection, as opposed to one that TLS itself refused. OpenSSL reports a bare
// close as SSL_ERROR_SYSCALL (or an unexpected end of file) with no error of the system.
bool HandshakeCutOff(CURL *i_Curl, const char *i_ErrorText)
{
    long osErrno = 0;
    curl_easy_getinfo(i_Curl, CURLINFO_OS_ERRNO, &osErrno);
    if (osErrno == ECONNRESET || osErrno == EPIPE || osErrno == ECONNABORTED)
        return true;
    const QByteArray text = QByteArray(i_ErrorText).toLower();
    return text.contains("ssl_error_syscall") || text.contains("unexpected eof") ||
           text.contains("connection reset");
}

bool BuildForm(CURL *i_Curl, const std::vector<THttpFormPart> &i_Parts, curl_mime *o_Mime)
{
    for (const auto &p : i_Parts) {
        curl_mimepart *part = curl_mime_addpart(o_Mime);
        curl_mime_name(part, p.Name.constData());
        if (!p.FilePath.isEmpty()) {
            if (curl_mime_filedata(part, QFile::encodeName(p.FilePath).constData()) != CURLE_OK)
                return false;
        } else {
            curl_mime_data(part, p.Data.constData(), size_t(p.Data.size()));
        }
        // Set after the data: curl_mime_filedata names the part after the file on disk.
        curl_mime_filename(part, p.FileName.isEmpty() ? nullptr : p.FileName.toUtf8().constData());
        QByteArray type = p.ContentType;
        if (!p.Charset.isEmpty())
            type += "; charset=" + p.Charset;
        if (!type.isEmpty())
            curl_mime_type(part, type.constData());
        if (!p.TransferEncoding.isEmpty()) {
            // curl only knows a few encoders; "8bit"/"binary" add the header without recoding.
            curl_mime_encoder(part, p.TransferEncoding.constData());
        }
    }
    (void)i_Curl;
    return true;
}

} // namespace

// The transport's cookies live in a share handle; every exchange runs on an easy handle of its
// own that uses it. A fresh handle starts with no option of the previous exchange, and libcurl
// frees the cookie engine's file list with it (a reset of a kept handle would leak that list).
struct TCurlHttpTransport::TImpl
{
    CURLSH *Share = nullptr;
    // The share is used by whatever thread runs an exchange or clears the cookies.
    std::mutex Locks[CURL_LOCK_DATA_LAST];

    static void Lock(CURL *, curl_lock_data i_Data, curl_lock_access, void *i_Impl)
    {
        static_cast<TImpl *>(i_Impl)->Locks[i_Data].lock();
    }
    static void Unlock(CURL *, curl_lock_data i_Data, void *i_Impl)
    {
        static_cast<TImpl *>(i_Impl)->Locks[i_Data].unlock();
    }

    struct TEasyDeleter
    {
        void operator()(CURL *i_Curl) const { curl_easy_cleanup(i_Curl); }
    };
    using TEasy = std::unique_ptr<CURL, TEasyDeleter>;

    // A handle on the shared cookies with the in-memory cookie engine on; null on failure.
    TEasy NewHandle() const
    {
        if (!Share)
            return nullptr;
        TEasy easy(curl_easy_init());
        if (easy && (curl_easy_setopt(easy.get(), CURLOPT_SHARE, Share) != CURLE_OK ||
                     curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "") != CURLE_OK))
            easy.reset();
        return easy;
    }
};

TCurlHttpTransport::TCurlHttpTransport()
    : d(std::make_unique<TImpl>())
{
    GlobalInitOnce();
    d->Share = curl_share_init();
    if (d->Share &&
        (curl_share_setopt(d->Share, CURLSHOPT_LOCKFUNC, &TImpl::Lock) != CURLSHE_OK ||
         curl_share_setopt(d->Share, CURLSHOPT_UNLOCKFUNC, &TImpl::Unlock) != CURLSHE_OK ||
         curl_share_setopt(d->Share, CURLSHOPT_USERDATA, d.get()) != CURLSHE_OK ||
         curl_share_setopt(d->Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)) {
        curl_share_cleanup(d->Share);
        d->Share = nullptr;
    }
}

TCurlHttpTransport::~TCurlHttpTransport()
{
    if (d->Share)
        curl_share_cleanup(d->Share);
}

void TCurlHttpTransport::ClearCookies()
{
    if (const TImpl::TEasy easy = d->NewHandle())
        curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

bool TCurlHttpTransport::Perform(const THttpRequest &i_Request, THttpResponse &o_Response)
{
    o_Response = THttpResponse{};
    const TImpl::TEasy easy = d->NewHandle();
    CURL *c = easy.get();
    if (!c) {
        o_Response.ErrorText = QStringLiteral("libcurl could not be initialised");
        return false;
    }

    TExchange x;
    x.Request = &i_Request;
    x.Response = &o_Response;
    x.Curl = c;
    QFile download;
    if (!i_Request.DownloadFile.isEmpty()) {
        if (!OpenFreshFile(i_Request.DownloadFile, download)) {
            o_Response.ErrorText = QStringLiteral("cannot write %1").arg(i_Request.DownloadFile);
            return false;
        }
        x.Download = &download;
    }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = i_Request.Url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    const char *protocols = i_Request.HttpsOnly ? "https" : "http,https";
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, i_Request.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, nullptr);

    // TLS: always verified, TLS 1.2 at least; an extra CA file adds to the system store.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    const QByteArray caFile = QFile::encodeName(i_Request.ExtraCAFile);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }

    // Proxy only from the settings: an empty proxy also disables the environment variables.
    QByteArray proxyUrl, proxyUser, proxyPassword;
    if (i_Request.Proxy.Use && !i_Request.Proxy.Host.isEmpty()) {
        const QByteArray host = i_Request.Proxy.Host.toUtf8();
        // An IPv6 address needs its brackets inside the proxy URL.
        proxyUrl =
            "http://" + (host.contains(':') && !host.startsWith('[') ? "[" + host + "]" : host);
        curl_easy_setopt(c, CURLOPT_PROXY, proxyUrl.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPORT,
                         long(i_Request.Proxy.Port > 0 ? i_Request.Proxy.Port : 8080));
        curl_easy_setopt(c, CURLOPT_NOPROXY, "");
        if (i_Request.Proxy.Authenticate) {
            proxyUser = i_Request.Proxy.User.toUtf8();
            proxyPassword = i_Request.Proxy.Password.toUtf8();
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }

    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(i_Request.ConnectTimeout_ms));
    if (i_Request.TotalTimeout_ms > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(i_Request.TotalTimeout_ms));
    if (i_Request.ReadTimeout_ms > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long((i_Request.ReadTimeout_ms + 999) / 1000));
    }

    TSlist headers;
    for (const auto &h : i_Request.Headers)
        headers.Add(h.first + ": " + h.second);
    headers.Add("Expect:");

    TMime mime;
    const QByteArray &method = i_Request.Method;
    if (!i_Request.Form.empty()) {
        mime.Mime = curl_mime_init(c);
        if (!BuildForm(c, i_Request.Form, mime.Mime)) {
            o_Response.ErrorText = QStringLiteral("cannot read the file to send");
            return false;
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.Mime);
    } else if (method == "POST" || method == "PATCH") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(i_Request.Body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, i_Request.Body.constData());
        // Without a type of its own the body goes out untyped, not as a url-encoded form.
        headers.Add(i_Request.ContentType.isEmpty() ? QByteArray("Content-Type:")
                                                    : "Content-Type: " + i_Request.ContentType);
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    if (method != "GET" && method != "POST")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.List);

    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = PerformInSteps(c, x);

    long status = 0, connectStatus = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    if (status > 0) {
        o_Response.StatusCode = int(status);
    } else if (connectStatus > 0 && (connectStatus < 200 || connectStatus > 299)) {
        // The proxy refused the tunnel (407, 502...): its answer is the request's answer.
        o_Response.StatusCode = int(connectStatus);
        o_Response.FromProxy = true;
    } else {
        // No answer from the server; an open tunnel ("200 Connection established") is none.
        o_Response.StatusLine.clear();
        o_Response.Headers.clear();
    }
    if (x.Download)
        download.close();

    o_Response.Outcome = OutcomeOf(rc);
    if (rc == CURLE_SSL_CONNECT_ERROR && HandshakeCutOff(c, errorBuffer))
        o_Response.Outcome = THttpOutcome::ConnectionReset;
    if (o_Response.FromProxy && rc != CURLE_OK)
        o_Response.Outcome = THttpOutcome::Completed;
    if (x.AbortedByCaller)
        o_Response.Outcome = THttpOutcome::Aborted;
    if (x.RedirectRefused) {
        o_Response.Outcome = THttpOutcome::RedirectRefused;
        o_Response.Body.clear();
    }
    if (x.TooLarge) {
        o_Response.Outcome = THttpOutcome::TooLarge;
        o_Response.Body.clear();
        o_Response.Body.squeeze();
    }
    if (rc != CURLE_OK) {
        o_Response.ErrorText =
            QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        if (x.WriteFailed)
            o_Response.ErrorText = QStringLiteral("cannot write %1").arg(i_Request.DownloadFile);
        if (x.RedirectRefused)
            o_Response.ErrorText = QStringLiteral("redirect to another origin refused: %1")
                                       .arg(QString::fromUtf8(x.Location));
        if (x.TooLarge)
            o_Response.ErrorText =
                QStringLiteral("reply refused: larger than %1 bytes")
                    .arg(x.HeaderBytes > kMaxReplyHeaderBytes ? kMaxReplyHeaderBytes
                                                              : i_Request.MaxReplyBytes);
    }
    // Reset the pointers into this frame before the handle outlives it.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    return o_Response.Outcome == THttpOutcome::Completed;
}
