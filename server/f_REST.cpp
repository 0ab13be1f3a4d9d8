#include "server/f_REST.h"

#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynJSON.h"
#include "foundation/QynRoutine.h"
#include "foundation/QynRunAside.h"
#include "foundation/QynSecretFilter.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynDateTime.h"
#include "foundation/qynFile.h"
#include "foundation/qynMIME.h"
#include "platform/http/CurlHttpTransport.h"
#include "server/RestMessages.h"
#include "server/TransportFailure.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/GED_Data.h"
#include "workspace/User.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <vector>

extern char **environ;

namespace {

const QByteArray kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
const QByteArray kAcceptAll = "*/*";
const QByteArray kAcceptPing = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
// Every request, the ping included, may wait this long for the server's next byte: a ping
// answered late must not abort a send. The transfer callbacks keep the window alive meanwhile.
constexpr int kReadTimeout_ms = 600000;
constexpr int kConnectTimeout_ms = 30000;
// The logout of a program that is ending gets this long in all: a platform that takes it and
// never answers must not keep the closed program's process alive.
constexpr int kEndLogoutBound_ms = 5000;
constexpr qint64 kMaxDocumentSize = 90000000;
// Every reply is read into memory before it is parsed, within the transport's default limit
// (kDefaultMaxReplyBytes): a few megabytes hold the largest user, list page or journal reply
// many times over, and a larger reply fails its request with the request's usual error.
// The document-management types and folders of a company come whole in one reply each: a large
// company's folder tree (a quarter of a million folders at about 60 bytes each) needs more.
constexpr qint64 kMaxTreeReplyBytes = 16 * 1024 * 1024;
// The part of a status line or a reply quoted in an error's detail, which a message box shows
// whole: enough to recognise a server's error, never megabytes.
constexpr qsizetype kMaxDetailText = 2000;
constexpr int kMaxCommentLength = 255;

QString Enc(const QString &i_Text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(i_Text));
}

QString SupportText()
{
    return "\r\n" + qynTr("Nous vous invitons à contacter le Service Support.");
}

// The JSON text of a value for a message, cut: a reply may hold megabytes where one value was
// expected.
std::string Excerpt(const TJSONObject &i_Value)
{
    constexpr size_t kMaxExcerpt = 200;
    std::string text = i_Value.dump(-1, ' ', false, TJSONObject::error_handler_t::replace);
    if (text.size() > kMaxExcerpt) {
        text.resize(kMaxExcerpt);
        text += "...";
    }
    return text;
}

[[noreturn]] void ThrowWrongKind(const char *i_Key, const TJSONObject &i_Value)
{
    throw std::runtime_error(std::string("Unexpected value for \"") + i_Key +
                             "\": " + Excerpt(i_Value));
}

// A member read as text: a string, or a number as its text; missing or null reads as empty.
// Any other kind throws: a reply that puts an object, an array or a Boolean where text belongs
// is unreadable, not empty.
QString TextMember(const TJSONObject &i_Object, const char *i_Key)
{
    const auto it = i_Object.find(i_Key);
    if (it == i_Object.end() || it->is_null())
        return QString();
    if (!it->is_string() && !it->is_number())
        ThrowWrongKind(i_Key, *it);
    return TqynJSON::GetValue(&i_Object, QString::fromLatin1(i_Key), QString());
}

// A member that must be of the kind i_Kind (object or array); nullptr when missing or null.
const TJSONObject *KindMember(const TJSONObject &i_Object, const char *i_Key,
                              TJSONObject::value_t i_Kind)
{
    const auto it = i_Object.find(i_Key);
    if (it == i_Object.end() || it->is_null())
        return nullptr;
    if (it->type() != i_Kind)
        ThrowWrongKind(i_Key, *it);
    return &*it;
}

// Elements of "required" and "roles" must be strings (numbers pass as their text).
QString ElementText(const TJSONObject &i_Value)
{
    if (!i_Value.is_string() && !i_Value.is_number())
        throw std::runtime_error("Invalid element in the user reply: " + Excerpt(i_Value));
    return QString::fromStdString(i_Value.dump());
}

QString LeftCharacters(const QString &i_Text, int i_Count)
{
    if (i_Text.size() <= i_Count)
        return i_Text;
    int n = i_Count;
    if (i_Text.at(n - 1).isHighSurrogate())
        --n; // never cut a character in two
    return i_Text.left(n);
}

QElapsedTimer StartedTimer()
{
    QElapsedTimer timer;
    timer.start();
    return timer;
}

QString gRestartProgram;
QStringList gRestartArguments;
std::atomic<bool> gRestartArmed = false;

} // namespace

TFrmREST::TFrmREST(std::shared_ptr<IHttpTransport> i_Transport)
    : m_Transport(i_Transport ? std::move(i_Transport) : std::make_shared<TCurlHttpTransport>())
    , m_Restart(&TFrmREST::DefaultRestart)
{}

TFrmREST::~TFrmREST()
{
    if (m_StrUserName.isEmpty())
        return;
    try {
        // Traced inside; at the end of the program nothing is left to tell a failed logout.
        (void)REST_Logout();
    } catch (...) {
        // The program is ending: nothing can show a failed logout.
    }
}

void TFrmREST::SetProxy(const TConfigProxy *i_Proxy)
{
    m_oConfigProxy = i_Proxy ? i_Proxy->Clone() : nullptr;
    if (m_oConfigProxy)
        TQynSecretFilter::Register(m_oConfigProxy->Password());
}

void TFrmREST::SetToken(const QString &i_TokenKey, const QString &i_TokenValue)
{
    // The cookies the platform set belong to the login of the token being replaced.
    if (!m_TokenValue.isEmpty() && m_TokenValue != i_TokenValue)
        m_Transport->ClearCookies();
    m_TokenKey = i_TokenKey;
    m_TokenValue = i_TokenValue;
    TQynSecretFilter::Register(i_TokenValue);
}

void TFrmREST::DrainSurvivalInfos(const TFrmREST *i_oSource)
{
    if (!i_oSource)
        return;
    Connection_userId = i_oSource->Connection_userId;
    m_StrUserName = i_oSource->m_StrUserName;
    m_StrUserPassword = i_oSource->m_StrUserPassword;
    m_TokenKey = i_oSource->m_TokenKey;
    m_TokenValue = i_oSource->m_TokenValue;
}

void TFrmREST::SetTransferCallbacks(TFuncParameterizedProcessMessage i_KeepAlive,
                                    TFuncAppClosing i_Closing)
{
    m_KeepAlive = std::move(i_KeepAlive);
    m_Closing = std::move(i_Closing);
}

void TFrmREST::DefaultRestart()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!gRestartArmed) {
        // The new instance starts once this one has shut down (StartAgainIfRequested).
        gRestartArmed = true;
        gRestartProgram = QCoreApplication::applicationFilePath();
        gRestartArguments = QCoreApplication::arguments().mid(1);
        TqynDialog::Warning(qynTr("La connexion avec le serveur a été perdue.") +
                            QLatin1Char('\n') + qynTr("L'application va redémarrer."));
    }
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool TFrmREST::StartAgainIfRequested()
{
    // Once only, though the end of the run and its time budget may both ask.
    if (!gRestartArmed.exchange(false))
        return false;
    // Spawned directly: the application object, which QProcess relies on, is gone by now.
    std::vector<QByteArray> args{QFile::encodeName(gRestartProgram)};
    for (const QString &a : gRestartArguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The new run gets none of this run's descriptors but the standard ones: a socket of the
    // web engine kept open in it would keep this run's helper processes alive.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd"))
                                 .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const int n = fd.toInt();
        if (n > 2)
            ::posix_spawn_file_actions_addclose(&actions, n);
    }
    pid_t pid = 0;
    const bool bStarted =
        ::posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    return bStarted;
}

// ---------------------------------------------------------------------------------------------
// Request frame

THttpRequest TFrmREST::PrepareConnection(TeClient i_Client, const QString &i_Url) const
{
    THttpRequest r;
    r.Url = i_Url;
    r.FollowRedirects = true;
    // A request that starts over TLS never goes on over plain http, not even by a redirect.
    r.HttpsOnly = i_Url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    // An answer from another origin than the one asked is not the platform's.
    r.SameOriginOnly = true;
    r.ExtraCAFile = m_StrExtraCAFile;
    r.ConnectTimeout_ms = kConnectTimeout_ms;
    r.ReadTimeout_ms = kReadTimeout_ms;
    r.Headers.append({"Accept", i_Client == TeClient::Ping ? kAcceptPing : kAcceptAll});
    r.Headers.append({"User-Agent", kUserAgent});
    if (m_oConfigProxy && m_oConfigProxy->Enabled() && m_oConfigProxy->IsDefined()) {
        r.Proxy.Use = true;
        r.Proxy.Host = m_oConfigProxy->Server();
        r.Proxy.Port = m_oConfigProxy->Port();
        if (m_oConfigProxy->IsAuthentified()) {
            r.Proxy.Authenticate = true;
            r.Proxy.User = m_oConfigProxy->Username();
            r.Proxy.Password = m_oConfigProxy->Password();
        }
    }
    if (!m_TokenValue.isEmpty())
        r.Headers.append({"Authorization", "token " + m_TokenValue.toUtf8()});
    r.Headers.append(
        {"user-date", TqynDateTime::ToStringIso(QDateTime::currentDateTime()).toUtf8()});
    if (m_KeepAlive || m_Closing) {
        const TFuncParameterizedProcessMessage keepAlive = m_KeepAlive;
        const TFuncAppClosing closing = m_Closing;
        r.Progress = [keepAlive, closing](qint64 i_Received, qint64 i_Total) {
            // Once the whole answer is in, the caller acts on it at once (a send records an
            // acceptance before anything else): no repaint comes in between.
            if (keepAlive && !(i_Total > 0 && i_Received >= i_Total))
                keepAlive(nullptr);
            // A read run aside for a window that went stops there: its answer is not wanted.
            return !(closing && closing()) && !QynRunAsideCancelled();
        };
    }
    return r;
}

TFrmREST::TWrapResult TFrmREST::WrapMethod(THttpRequest &io_Request, bool i_bLogout)
{
    TWrapResult w;
    if (*m_ConnectionLost && !i_bLogout) {
        // The run ends after a failed connection check: only the logout still goes out.
        w.Raised = true;
        w.Message = qynTr("Non envoyé : la connexion avec le serveur a été perdue.");
        QynTrace(QStringLiteral("%1 %2 : not sent, the connection was lost")
                     .arg(QString::fromLatin1(io_Request.Method), io_Request.Url));
        return w;
    }
    THttpResponse response;
    m_Transport->Perform(io_Request, response);
    w.Cancelled = response.Outcome == THttpOutcome::Aborted;
    m_StrLastTransportFailure.clear();
    m_bLastCertificateRefused = response.Outcome == THttpOutcome::TlsFailed;
    w.Status = response.StatusCode;
    w.StatusLine = response.StatusLine;
    w.Body = response.Body;
    m_LastStatusLine = response.StatusLine;

    // One pass over the format: an address or a status line holding "%2" stays as it is.
    QynTrace(QStringLiteral("%1 %2 : %3, %4")
                 .arg(QString::fromLatin1(io_Request.Method), TQynFileTracer::Field(io_Request.Url),
                      QString::number(w.Status), TQynFileTracer::Field(w.StatusLine)));
    QynTrace(QStringLiteral("==> response stream: %1").arg(TQynFileTracer::Field(w.Body)));

    switch (response.Outcome) {
    case THttpOutcome::Completed:
        if (w.Status >= 400) {
            w.Raised = true;
            w.Protocol = true;
            w.Message = QynRoutine::CutText(QString::fromUtf8(w.StatusLine), kMaxDetailText);
            QynTraceExc("!!!", std::runtime_error(TQynFileTracer::Field(w.Message).toStdString()));
        }
        break;
    case THttpOutcome::ClosedBeforeStatus:
        // Swallowed: the caller sees the status -1 and fails on it.
        QynTraceExc("!!!", std::runtime_error("Connection closed gracefully."));
        w.Status = -1;
        break;
    default:
        w.Raised = true;
        // The user reads what happened in French; the library's own text stays below it (and
        // in the trace) for whoever helps them.
        m_StrLastTransportFailure = TransportFailureText(response.Outcome);
        w.Message = m_StrLastTransportFailure + QStringLiteral("\r\n") +
                    qynTr("Détail technique : ") + response.ErrorText;
        QynTraceExc("!!!",
                    std::runtime_error(TQynFileTracer::Field(response.ErrorText).toStdString()));
        break;
    }
    return w;
}

TFrmREST::TWrapResult TFrmREST::WrapMethod_Get(TeClient i_Client, const QString &i_Url,
                                               qint64 i_MaxReplyBytes)
{
    THttpRequest r = PrepareConnection(i_Client, i_Url);
    r.Method = "GET";
    r.MaxReplyBytes = i_MaxReplyBytes;
    return WrapMethod(r);
}

TFrmREST::TWrapResult TFrmREST::WrapMethod_Patch(const QString &i_Url)
{
    if (i_Url.isEmpty()) {
        TWrapResult misuse;
        misuse.Raised = true;
        misuse.Message = QStringLiteral("Mauvaise utilisation du wrapper REST WrapMethod_Patch()");
        return misuse;
    }
    THttpRequest r = PrepareConnection(TeClient::Main, i_Url);
    r.Method = "PATCH";
    return WrapMethod(r);
}

bool TFrmREST::GetOrRecord(const QString &i_Url, const QString &i_StrText, TWrapResult &o_Result,
                           qint64 i_MaxReplyBytes)
{
    o_Result = WrapMethod_Get(TeClient::Main, i_Url, i_MaxReplyBytes);
    Store(o_Result);
    if (!o_Result.Raised)
        return true;
    SetRestError(i_StrText, &o_Result, &o_Result.Body);
    return false;
}

void TFrmREST::ResetLastError()
{
    m_LastResponseCode = -1;
    LastRESTErrorStr.clear();
    m_StrRestErrorDetail.clear();
    m_StrLastTransportFailure.clear();
    m_bLastCertificateRefused = false;
    m_JSONErrorDetail.clear();
    m_LastStatusLine.clear();
}

bool TFrmREST::HasLastError() const
{
    return !m_StrRestErrorDetail.isEmpty() || !LastRESTErrorStr.isEmpty();
}

void TFrmREST::SetRestError(const QString &i_StrText, const TWrapResult *i_Error,
                            const QByteArray *i_Reply)
{
    LastRESTErrorStr = i_StrText;
    if (i_Error && i_Error->Protocol) {
        m_StrRestErrorDetail = qynTr("Code : ") + QString::number(i_Error->Status) + "\r\n" +
                               qynTr("Message : ") + i_Error->Message;
    } else if (i_Error) {
        m_StrRestErrorDetail = i_Error->Message;
    }
    if (i_Reply && !i_Reply->isEmpty())
        m_JSONErrorDetail = *i_Reply;
}

void TFrmREST::SetInlineError(const QString &i_StrText, const TWrapResult &i_Error)
{
    LastRESTErrorStr = i_StrText;
    if (i_Error.Protocol) {
        m_StrRestErrorDetail = qynTr("Code : ") + QString::number(i_Error.Status) + "\r\n" +
                               qynTr("Message : ") + i_Error.Message + "\r\n" +
                               QynRoutine::CutText(QString::fromUtf8(i_Error.Body), kMaxDetailText);
    } else {
        m_StrRestErrorDetail = i_Error.Message;
    }
}

bool TFrmREST::IsErrorDueToPossibleProxy() const
{
    if (m_bLastCertificateRefused)
        return false;
    return m_LastResponseCode == -1 || m_LastResponseCode == 407 || m_LastResponseCode == 502;
}

TServerErrorInfo TFrmREST::LastError() const
{
    TServerErrorInfo e;
    e.Text = LastRESTErrorStr;
    e.Detail = m_StrRestErrorDetail;
    e.Status = m_LastResponseCode;
    e.StatusLine = m_LastStatusLine;
    e.Body = m_JSONErrorDetail;
    return e;
}

int TFrmREST::ErrorMsgShowModal(IServerResponseView *zeForm) const
{
    if (!zeForm)
        return 0;
    zeForm->SetMessage(TServerResponseModel::ComposeMessage(LastRESTErrorStr, m_StrRestErrorDetail),
                       &m_JSONErrorDetail);
    return zeForm->ShowModal();
}

bool TFrmREST::IsDocumentValid(const QString &i_StrFullFile)
{
    if (!QFileInfo::exists(i_StrFullFile))
        return false;
    return TqynFile::GetSize(i_StrFullFile) < kMaxDocumentSize;
}

QString TFrmREST::GetDocumentStatus(const QString &i_StrTypeJournal)
{
    const QString t = i_StrTypeJournal.toUpper();
    return (t == "A" || t == "BS") ? QStringLiteral("0") : QStringLiteral("1");
}

QString TFrmREST::NextPageAddress(const QString &i_Link, const QString &i_Configured)
{
    if (i_Link.isEmpty())
        return {};
    const QUrl configured(i_Configured);
    const QUrl link = configured.resolved(QUrl(i_Link));
    if (!link.isValid())
        return {};
    const auto defaultPort = [](const QUrl &i_Url) {
        return i_Url.port(i_Url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    if (link.scheme().compare(configured.scheme(), Qt::CaseInsensitive) == 0 &&
        link.host().compare(configured.host(), Qt::CaseInsensitive) == 0 &&
        defaultPort(link) == defaultPort(configured) && link.userInfo().isEmpty())
        return link.toString(QUrl::FullyEncoded);
    // Platforms behind a front end write their links with an inner host name: the page is read
    // on the configured address, where the token may go, instead of cutting the list short.
    QUrl rewritten = link;
    rewritten.setScheme(configured.scheme());
    rewritten.setUserInfo(QString());
    rewritten.setHost(configured.host());
    rewritten.setPort(configured.port());
    rewritten.setFragment(QString());
    const QString address = rewritten.toString(QUrl::FullyEncoded);
    QynTrace(QStringLiteral("Paging: next link %1 read on the configured address as %2")
                 .arg(TQynFileTracer::Field(i_Link), TQynFileTracer::Field(address)));
    return address;
}

// ---------------------------------------------------------------------------------------------
// Readers

std::optional<TJSONObject> TFrmREST::ParseReply(const QByteArray &i_Reply)
{
    try {
        // Decoded first, so that a byte that is not UTF-8 becomes a replacement character.
        TJSONObject json = TqynJSON::Parse(QString::fromUtf8(i_Reply).toUtf8());
        if (json.is_object())
            return json;
        m_StrRestErrorDetail = QStringLiteral("The reply is not a JSON object.");
    } catch (const std::exception &e) {
        m_StrRestErrorDetail = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

bool TFrmREST::ParseUserInfo(const QByteArray &i_Reply, TUserInfo &o_User)
{
    const std::optional<TJSONObject> json = ParseReply(i_Reply);
    if (!json)
        return false;
    const TJSONObject &o = *json;
    // Everything is read, and the kind of every member checked, before anything is kept: a
    // reply with a member of the wrong kind fails whole. A number reads as its text (a name or
    // a label may well be one), ids and texts alike.
    using kind = TJSONObject::value_t;
    const QString userId = TextMember(o, "id");
    const QString email = TextMember(o, "email");
    const QString firstName = TextMember(o, "firstname");
    const QString lastName = TextMember(o, "lastname");
    const TJSONObject *firm = KindMember(o, "accounting_firm", kind::object);
    const QString firmId = firm ? TextMember(*firm, "id") : QString();
    const QString firmName = firm ? TextMember(*firm, "label") : QString();
    const TJSONObject *profile = KindMember(o, "profile", kind::object);
    if (profile) {
        const auto id = profile->find("id");
        if (id != profile->end() && !id->is_null() && !id->is_number())
            ThrowWrongKind("id", *id);
    }
    const TJSONObject *required = KindMember(o, "required", kind::array);
    QStringList requirements;
    for (const auto &e : required ? *required : TJSONObject::array())
        requirements.append(ElementText(e).toLower());
    const TJSONObject *roleArray = KindMember(o, "roles", kind::array);
    QStringList roles;
    for (const auto &e : roleArray ? *roleArray : TJSONObject::array())
        roles.append(ElementText(e).remove('"').toUpper());

    Connection_userId = userId;
    m_StrUserName = email;
    if (firm) {
        o_User.AccountingFirm().SetId(firmId);
        o_User.AccountingFirm().SetName(firmName);
        Connection_accountingfirmId = firmId;
    }
    o_User.SetInfo(firstName, lastName, email);
    o_User.SetProfiletype(profile
                              ? TUserInfo::ProfileTypeFromId(TqynJSON::GetValue(profile, "id", 0))
                              : TeProfileType::Unknown);
    if (required) {
        o_User.SetHasRequirements(!required->empty());
        for (const QString &text : requirements) {
            if (text.contains("sales_terms"))
                o_User.SetIsSalesTermsRequired(true);
            if (text.contains("service_terms"))
                o_User.SetIsServiceTermsRequired(true);
            if (text.contains("mandate"))
                o_User.SetIsMandateRequired(true);
        }
    }
    o_User.Roles() = roles;
    return true;
}

int TFrmREST::ParseAccountingFirms(const QByteArray &i_Reply, std::vector<TAccountingFirm> &zeList,
                                   QString &o_Next)
{
    return ParsePage(
        i_Reply,
        [&zeList](const TJSONObject &i_Item) {
            zeList.emplace_back(TextMember(i_Item, "id"), TextMember(i_Item, "corporate_name"));
        },
        o_Next);
}

int TFrmREST::ParseCompanies(const QByteArray &i_Reply, std::vector<TCompany> &zeList,
                             QString &o_Next)
{
    return ParsePage(
        i_Reply,
        [&zeList](const TJSONObject &i_Item) {
            zeList.emplace_back(TextMember(i_Item, "id"), TextMember(i_Item, "corporate_name"),
                                TextMember(i_Item, "file_number"));
        },
        o_Next);
}

int TFrmREST::ParsePage(const QByteArray &i_Reply,
                        const std::function<void(const TJSONObject &)> &i_AddItem, QString &o_Next)
{
    o_Next.clear();
    const std::optional<TJSONObject> json = ParseReply(i_Reply);
    if (!json)
        return 0;
    const auto items = json->find("items");
    if (items == json->end() || !items->is_array())
        return 0;
    for (const auto &e : *items) {
        // An item that cannot be read ends the page; the items read before it stay in the list.
        if (!e.is_object()) {
            m_StrRestErrorDetail =
                QStringLiteral("Invalid item in a page: ") + QString::fromStdString(Excerpt(e));
            return 0;
        }
        try {
            i_AddItem(e);
        } catch (const std::exception &error) {
            m_StrRestErrorDetail = QString::fromUtf8(error.what());
            return 0;
        }
    }
    const int count = int(items->size());
    const auto links = json->find("links");
    if (count > 0 && links != json->end() && links->is_array()) {
        for (const auto &l : *links) {
            if (l.is_object() && TqynJSON::GetValue(&l, "rel", QString()) == "next") {
                o_Next = TqynJSON::GetValue(&l, "href", QString());
                break;
            }
        }
    }
    return count;
}

int TFrmREST::ParseJournaux(const QByteArray &i_Reply, TTableauJournaux &o_Journaux)
{
    const std::optional<TJSONObject> json = ParseReply(i_Reply);
    if (!json)
        return 0;
    const auto journals = json->find("journals");
    if (journals == json->end() || !journals->is_array())
        return 0;
    TTableauJournaux result;
    for (const auto &e : *journals) {
        if (!e.is_object()) {
            m_StrRestErrorDetail =
                QStringLiteral("Invalid journal item: ") + QString::fromStdString(Excerpt(e));
            return 0;
        }
        RecJournal j;
        try {
            j.id = TextMember(e, "id");
            j.TypeJ = TextMember(e, "type");
            j.Nom = TextMember(e, "client_label");
            const QString label = TextMember(e, "label");
            if (j.Nom.isEmpty())
                j.Nom = label;
        } catch (const std::exception &error) {
            m_StrRestErrorDetail = QString::fromUtf8(error.what());
            return 0;
        }
        result.append(j);
    }
    o_Journaux = result;
    return int(result.size());
}

int TFrmREST::ParsePaginationInfo(const QByteArray &i_Reply, TRecPaginationInfo &o_Info)
{
    o_Info.Reset();
    if (i_Reply.isEmpty())
        return 0;
    const std::optional<TJSONObject> json = TqynJSON::ParseJsonValue(i_Reply);
    if (!json)
        return 1;
    const auto links = json->find("links");
    if (links == json->end() || !links->is_array())
        return 1;
    std::map<QString, QString> byRel;
    for (const auto &l : *links) {
        const QString rel = l.is_object() ? TqynJSON::GetValue(&l, "rel", QString()) : QString();
        if (!byRel
                 .emplace(rel,
                          l.is_object() ? TqynJSON::GetValue(&l, "href", QString()) : QString())
                 .second)
            throw std::runtime_error("Duplicate link relation: " + rel.toStdString());
    }
    auto value = [&byRel](const char *i_Rel) {
        const auto it = byRel.find(i_Rel);
        return it == byRel.end() ? QString() : it->second;
    };
    o_Info.LinkSelf = value("self");
    o_Info.LinkNext = value("next");
    o_Info.LinkLast = value("last");
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Reads

bool TFrmREST::REST_GetUserInfo(TUserInfo &oUserInfo)
{
    ResetLastError();
    const QString url =
        QString(m_oConfigURL.StrGetUserInfo).replace("{userId}", Enc(Connection_userId));
    const TWrapResult r = WrapMethod_Get(TeClient::Main, url);
    Store(r);
    const QString downloadText =
        qynTr("Erreur lors du téléchargement des informations utilisateur !");
    if (r.Raised) {
        SetInlineError(downloadText, r);
        return false;
    }
    if (r.Status != 200)
        return false;
    try {
        if (!ParseUserInfo(r.Body, oUserInfo)) {
            LastRESTErrorStr = qynTr("Il n'y a aucune information associée à l'utilisateur.");
            return false;
        }
    } catch (const std::exception &e) {
        QynTraceExc("!!!", e);
        LastRESTErrorStr = downloadText;
        m_StrRestErrorDetail = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool TFrmREST::REST_GetAccountingFirms(std::vector<TAccountingFirm> &zeAccountingFirmList,
                                       const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                                       const TFuncAppClosing &i_FuncAppClosing,
                                       const TFuncOnError &)
{
    zeAccountingFirmList.clear();
    ResetLastError();
    const QString first = QStringLiteral("%1&max_per_page=%2&page=1")
                              .arg(m_oConfigURL.StrGetCabinets, QString::number(50))
                              .replace("{userId}", Enc(Connection_userId));
    QString url = first;
    QSet<QString> visited;
    bool error = false, fallback403 = false;
    int total = 0, lastStatus = -1;

    while (!url.isEmpty() && !error && !(i_FuncAppClosing && i_FuncAppClosing())) {
        visited.insert(url);
        TRecPaginationInfo pagination;
        if (!zeAccountingFirmList.empty())
            (void)REST_Ping(); // keeps the session alive: the page read next tells a failure
        const TWrapResult r = WrapMethod_Get(TeClient::Main, url);
        lastStatus = r.Status;
        int count = 0;
        if (r.Raised) {
            SetInlineError(qynTr("Erreur lors du téléchargement de la liste des cabinets."), r);
            fallback403 = r.Protocol && r.Status == 403;
            error = true;
            break;
        }
        try {
            if (r.Status == 200) {
                QString unused;
                count = ParseAccountingFirms(r.Body, zeAccountingFirmList, unused);
                ParsePaginationInfo(r.Body, pagination);
            }
        } catch (const std::exception &e) {
            QynTraceExc("!!!", e);
            LastRESTErrorStr = qynTr("Erreur lors du téléchargement de la liste des cabinets.");
            m_StrRestErrorDetail = QString::fromUtf8(e.what());
            error = true;
            break;
        }
        if (count < 1) {
            LastRESTErrorStr =
                qynTr("Il n'y a aucun cabinet associé à votre compte utilisateur.") + SupportText();
            error = true;
            break;
        }
        if (i_FuncProcessMessage) {
            const TRestProcessMessage msg(qynTr("Veuillez patienter durant le traitement..."),
                                          total);
            i_FuncProcessMessage(&msg);
        }
        total += count;
        url = NextPageAddress(pagination.LinkNext, first);
        if (!url.isEmpty() && visited.contains(url)) {
            QynTrace(QStringLiteral("Paging stopped: next link already read (%1)")
                         .arg(TQynFileTracer::Field(url)));
            url.clear();
        }
    }
    m_LastResponseCode = lastStatus;

    if (fallback403) {
        zeAccountingFirmList.emplace_back(Connection_accountingfirmId, QString());
        return true;
    }
    return !error && !zeAccountingFirmList.empty();
}

bool TFrmREST::REST_SwitchAccountingFirm(const QString &i_AccountingFirmId)
{
    Connection_accountingfirmId.clear();
    ResetLastError();
    if (!CheckConnection())
        return false;
    const QString url = QString(m_oConfigURL.StrSwitchCabinet)
                            .replace("{accountingfirmId}", Enc(i_AccountingFirmId));
    const TWrapResult r = WrapMethod_Patch(url);
    Store(r);
    if (r.Raised) {
        SetRestError(qynTr("Exception d'origine imprévue."), &r, &r.Body);
        return false;
    }
    if (r.Status != 204)
        return false;
    Connection_accountingfirmId = i_AccountingFirmId;
    return true;
}

bool TFrmREST::Lazy_GetCompanies(const QString &i_IdCabinet, const QString &i_CompanyName,
                                 std::vector<TCompany> &zeCompanyList,
                                 const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                                 const TFuncAppClosing &i_FuncAppClosing, const TFuncOnError &,
                                 QString &o_NextRequest)
{
    zeCompanyList.clear();
    ResetLastError();
    if (!CheckConnection())
        return false;
    // A listing the caller no longer wants (the end, another search, another firm) is dropped
    // whole: a page of it would be appended to the list that replaced it.
    const auto unwanted = [&i_FuncAppClosing] { return i_FuncAppClosing && i_FuncAppClosing(); };
    if (unwanted())
        return false;

    QString url = o_NextRequest;
    if (url.isEmpty()) {
        m_CompanyPagesRead.clear(); // a new listing starts
        url = QStringLiteral("%1&max_per_page=%2&page=1")
                  .arg(m_oConfigURL.StrGetCompanies, QString::number(100));
        // The search text is one query value: "&" or "=" in it never start a parameter.
        if (!i_CompanyName.isEmpty())
            url += "&q=" + Enc(i_CompanyName);
        url.replace("{userId}", Enc(Connection_userId))
            .replace("{accountingfirmId}", Enc(i_IdCabinet));
    }
    const TWrapResult r = WrapMethod_Get(TeClient::Main, url);
    Store(r);
    if (unwanted())
        return false;
    if (r.Raised) {
        SetInlineError(qynTr("Erreur lors du téléchargement de la liste des dossiers."), r);
        return false;
    }
    QString next;
    int count = 0;
    if (r.Status == 200)
        count = ParseCompanies(r.Body, zeCompanyList, next);
    if (count <= 0) {
        LastRESTErrorStr =
            qynTr("Il n'y a aucun dossier associé à votre compte utilisateur.") + SupportText();
        return false;
    }
    if (i_FuncProcessMessage) {
        const TRestProcessMessage msg(qynTr("Veuillez patienter durant le traitement..."), -1);
        i_FuncProcessMessage(&msg);
    }
    m_CompanyPagesRead.insert(url);
    next = NextPageAddress(next, m_oConfigURL.StrGetCompanies);
    if (!next.isEmpty() && m_CompanyPagesRead.contains(next)) {
        QynTrace(QStringLiteral("Paging stopped: next link already read (%1)")
                     .arg(TQynFileTracer::Field(next)));
        next.clear();
    }
    o_NextRequest = next;
    return true;
}

bool TFrmREST::REST_GetJournaux(const QString &aIdSociete, TTableauJournaux &Journaux)
{
    ResetLastError();
    if (m_oConfigURL.StrGetInfosCompany.isEmpty())
        return true;
    if (!CheckConnection())
        return false;
    const QString url =
        QString(m_oConfigURL.StrGetInfosCompany).replace("{companyId}", Enc(aIdSociete));
    TWrapResult r;
    if (!GetOrRecord(url, qynTr("Erreur lors du téléchargement de la liste des bannettes."), r) ||
        r.Status != 200)
        return false;
    if (ParseJournaux(r.Body, Journaux) > 0)
        return true;
    // Also after a reading failure, whose message the parser left as the detail.
    LastRESTErrorStr =
        qynTr("Il n'y a aucun journal comptable associé au dossier sélectionné.") + SupportText();
    return false;
}

bool TFrmREST::REST_GetUserAccessModule(bool &o_bHasAccess)
{
    o_bHasAccess = false;
    ResetLastError();
    const TWrapResult r = WrapMethod_Get(TeClient::Main, m_oConfigURL.StrGetAccessModule);
    Store(r);
    const QString text = qynTr("Erreur lors du téléchargement des informations utilisateur !");
    if (!r.Raised) {
        if (r.Status < 0) {
            // No answer at all is no verdict about the access.
            LastRESTErrorStr = text;
            return false;
        }
        o_bHasAccess = r.Status == 204;
        return true;
    }
    LastRESTErrorStr = text;
    if (r.Protocol && r.Status == 403)
        return true;
    SetInlineError(text, r);
    return false;
}

bool TFrmREST::REST_GEDGetTypeList(const QString &i_CompanyId, TGEDDocTypeList &zeListTypes)
{
    ResetLastError();
    const QString url =
        QString(m_oConfigURL.StrGetInfosCompany).replace("{companyId}", Enc(i_CompanyId));
    TWrapResult r;
    return GetOrRecord(url,
                       qynTr("Erreur lors du téléchargement des types de documents autorisés."), r,
                       kMaxTreeReplyBytes) &&
           r.Status == 200 && zeListTypes.FromJSON(r.Body) > 0;
}

bool TFrmREST::REST_GEDGetFolderList(const QString &i_AccountingFirmId,
                                     const QString &i_CompanyFileNumber,
                                     TGEDFolderList &zeFolderList)
{
    ResetLastError();
    const QString url = QStringLiteral("%1?accountingFirm=%2&companyFilenumber=%3")
                            .arg(m_oConfigURL.StrGetCompanyFolders, Enc(i_AccountingFirmId),
                                 Enc(i_CompanyFileNumber));
    TWrapResult r;
    return GetOrRecord(url, qynTr("Erreur lors du téléchargement des répertoires du dossier."), r,
                       kMaxTreeReplyBytes) &&
           r.Status == 200 && zeFolderList.FromJSON(r.Body) > 0;
}

// ---------------------------------------------------------------------------------------------
// Sends

namespace {

void Wrap_AddParam(std::vector<THttpFormPart> &o_Form, const QString &i_StrKey,
                   const QString &i_StrValue)
{
    if (i_StrValue.isEmpty())
        return;
    THttpFormPart p;
    p.Name = i_StrKey.toUtf8();
    p.Data = i_StrValue.toUtf8();
    p.ContentType = "text/plain";
    p.Charset = "utf-8";
    p.TransferEncoding = "8bit";
    o_Form.push_back(p);
}

} // namespace

bool TFrmREST::REST_SendImage(const QString &i_StrIdCabinet, const QString &i_StrIdSociete,
                              const QString &i_StrIdJournal, const QString &i_StrTypeJournal,
                              const QString &i_StrFichier,
                              const TAccountingDocMetadata *i_AccountingDocMetadata,
                              const TGEDMetadata *i_oGEDMetadata, bool i_bCheckTokenBefore)
{
    if (i_bCheckTokenBefore && !CheckConnection())
        return false;
    ResetLastError();
    const QString failText =
        qynTr("Erreur lors de l'envoi du fichier %1.").arg(QFileInfo(i_StrFichier).fileName());

    std::vector<THttpFormPart> form;
    if (i_oGEDMetadata) {
        Wrap_AddParam(form, "document[companyId]", i_StrIdSociete);
        Wrap_AddParam(form, "document[accountingFirm]", i_StrIdCabinet);
        Wrap_AddParam(form, "document[source]", "scan");
        Wrap_AddParam(form, "document[author]", m_StrUserName);
        for (int i = 0; i < i_oGEDMetadata->GetCount(); ++i) {
            const TSItemData item = i_oGEDMetadata->GetItem(i);
            Wrap_AddParam(form, item.StrKey, item.ToString());
        }
    } else {
        Wrap_AddParam(form, "document[company]", i_StrIdSociete);
        Wrap_AddParam(form, "document[book]", i_StrIdJournal);
        Wrap_AddParam(form, "document[status]", GetDocumentStatus(i_StrTypeJournal));
        if (i_AccountingDocMetadata)
            Wrap_AddParam(form, "document[comment]",
                          LeftCharacters(i_AccountingDocMetadata->Comment(), kMaxCommentLength));
    }

    QFile probe(i_StrFichier);
    if (!probe.open(QIODevice::ReadOnly)) {
        TWrapResult unreadable;
        unreadable.Raised = true;
        unreadable.Message =
            QStringLiteral("Cannot open file \"%1\". %2").arg(i_StrFichier, probe.errorString());
        QynTraceExc("!!!", std::runtime_error(unreadable.Message.toStdString()));
        SetRestError(failText, &unreadable, nullptr);
        m_LastResponseCode = -1;
        return false;
    }
    probe.close();
    THttpFormPart file;
    file.Name = "document[file]";
    file.FilePath = i_StrFichier;
    file.FileName = QFileInfo(i_StrFichier).fileName();
    file.ContentType = TqynMIME::GetMIMEType(file.FileName).toUtf8();
    form.push_back(file);

    THttpRequest request = PrepareConnection(TeClient::Main, m_oConfigURL.StrSendDocument);
    request.Method = "POST";
    request.Form = std::move(form);
    const TWrapResult r = WrapMethod_Post(request);
    Store(r);
    if (r.Raised) {
        SetRestError(failText, &r, &r.Body);
        return false;
    }
    if (r.Status == 201 || r.Status == 200)
        return true;
    SetRestError(failText, nullptr, &r.Body);
    m_StrRestErrorDetail = qynTr("Code : ") + QString::number(r.Status) + "\r\n" +
                           QynRoutine::CutText(QString::fromUtf8(r.StatusLine), kMaxDetailText);
    return false;
}

bool TFrmREST::REST_SendMail(const TCompanyDataWrapper *i_CompanyData)
{
    ResetLastError();
    const QString failText = qynTr("Erreur lors de l'envoi du mail récapitulatif.");
    if (!i_CompanyData) {
        LastRESTErrorStr = failText;
        m_StrRestErrorDetail = QStringLiteral("Company object is not assigned !");
        return false;
    }
    THttpRequest request = PrepareConnection(TeClient::Main, m_oConfigURL.StrSendAccuse);
    request.Method = "POST";
    request.ContentType = "application/json";
    request.Body = i_CompanyData->ToJSONString().toUtf8();
    const TWrapResult r = WrapMethod_Post(request);
    Store(r);
    if (r.Raised) {
        SetRestError(failText, &r, &r.Body);
        return false;
    }
    if (r.Status == 204)
        return true;
    // Told like a refused answer: the user's question must say what failed.
    SetRestError(failText, nullptr, &r.Body);
    m_StrRestErrorDetail =
        qynTr("Code : ") + QString::number(r.Status) + "\r\n" +
        (r.Status < 0 ? qynTr("La connexion a été fermée par le serveur avant sa réponse.")
                      : QynRoutine::CutText(QString::fromUtf8(r.StatusLine), kMaxDetailText));
    return false;
}

bool TFrmREST::REST_Ping()
{
    ResetLastError();
    const TWrapResult r = WrapMethod_Get(TeClient::Ping, m_oConfigURL.StrPing);
    Store(r);
    m_bLastPingCancelled = r.Cancelled;
    if (r.Raised) {
        SetRestError(qynTr("Erreur lors de l'envoi de ping."), &r, &r.Body);
        return false;
    }
    return r.Status == 200;
}

bool TFrmREST::CheckConnection()
{
    if (m_oConfigURL.StrPing.isEmpty())
        return true;
    if (*m_ConnectionLost) {
        LastRESTErrorStr = qynTr("La connexion avec le serveur a été perdue.");
        return false;
    }
    try {
        if (REST_Ping())
            return true;
        // A ping cut by the end (or a window that went) tells nothing of the connection: the
        // program ends as asked, it does not restart.
        if (m_bLastPingCancelled) {
            QynTrace(QStringLiteral("The connection check was cancelled: no restart."));
            return false;
        }
        *m_ConnectionLost = true;
        QynTrace(QStringLiteral("The connection check failed: the program restarts."), true);
        if (m_Restart)
            m_Restart();
        return false;
    } catch (const std::exception &e) {
        QynTraceExc("!!!", e);
        LastRESTErrorStr = qynTr("La connexion avec le serveur a été perdue.");
        m_StrRestErrorDetail = QString::fromUtf8(e.what());
        return false;
    }
}

bool TFrmREST::REST_Logout(bool i_bKeepUiAlive)
{
    if (m_oConfigURL.StrLogout.isEmpty())
        return true;
    ResetLastError();
    THttpRequest request = PrepareConnection(TeClient::Main, m_oConfigURL.StrLogout);
    request.Method = "GET";
    // The logout is often the last request of a closing program: the closing check would
    // cancel it and leave the token valid on the server, so it runs with its time-outs only,
    // bounded at the end of the run.
    request.Progress = nullptr;
    if (!i_bKeepUiAlive) {
        request.ConnectTimeout_ms = std::min(request.ConnectTimeout_ms, kEndLogoutBound_ms);
        request.TotalTimeout_ms = kEndLogoutBound_ms;
    }
    if (i_bKeepUiAlive && m_KeepAlive) {
        const TFuncParameterizedProcessMessage keepAlive = m_KeepAlive;
        request.Progress = [keepAlive](qint64, qint64) {
            keepAlive(nullptr);
            return true;
        };
    }
    const QElapsedTimer elapsed = StartedTimer();
    const TWrapResult r = WrapMethod(request, true);
    Store(r);
    if (r.Raised) {
        if (!i_bKeepUiAlive && r.Status < 0 && elapsed.elapsed() >= kEndLogoutBound_ms)
            QynTrace(QStringLiteral("The logout was cut short: no answer within %1 ms, the "
                                    "program ends without it")
                         .arg(kEndLogoutBound_ms));
        SetRestError(QString(), &r, &r.Body);
        return false;
    }
    if (r.Status != 200)
        return false;
    ForgetLogin();
    return true;
}

void TFrmREST::ForgetLogin()
{
    // Whatever session the platform opened with cookies ends with the login.
    m_Transport->ClearCookies();
    m_StrUserName.clear();
    m_StrUserPassword.clear();
    m_TokenKey.clear();
    m_TokenValue.clear();
}

QString TFrmREST::OnlineHelp() const
{
    if (m_oConfigURL.StrOnlineHelp.isEmpty())
        return {};
    return QStringLiteral("%1/?token=%2").arg(m_oConfigURL.StrOnlineHelp, Enc(m_TokenValue));
}
