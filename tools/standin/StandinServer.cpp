#include "StandinServer.h"

#include "TestCertificates.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace standin {

// Fixed at build time by a macro; Start falls back to it when the options give neither inline JSON
// nor a data file.
std::string DefaultDemoDataPath()
{
    return FOLIANTA_STANDIN_DEMO_JSON;
}

namespace {

// Draws i_Bytes bytes from OpenSSL's generator and writes each as two lowercase hex digits, so the
// result is twice as long: RandomHex(20) gives a 40-character token, RandomHex(12) a 24-character
// ticket.
std::string RandomHex(size_t i_Bytes)
{
    std::string raw(i_Bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), int(i_Bytes));
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        // High nibble first, so the byte 0xA7 becomes "a7".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// EVP_Digest sets len to the digest size, 16 for MD5, so the result is 32 lowercase hex digits;
// update.ini uppercases it, InstallerMD5 returns it as is.
std::string Md5Hex(const std::string &i_Data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(i_Data.data(), i_Data.size(), md, &len, EVP_md5(), nullptr);
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += digits[md[i] >> 4];
        out += digits[md[i] & 15];
    }
    return out;
}

// A user's e-mail as text: the platform may send a number where a text is expected.
std::string EmailOf(const json &i_User)
{
    // A missing "email" gives an empty text; a number such as 42 is dumped to "42", so lookups
    // compare it as that text.
    const json email = i_User.value("email", json(""));
    return email.is_string() ? email.get<std::string>() : email.dump();
}

// Goes through unsigned char because passing a negative char to tolower is undefined; bytes of
// multibyte UTF-8 characters are left as they are in the default locale.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Decodes '+' to a space and "%XX" to its byte; a '%' without two following hex digits is kept
// literally. Example: "a%2Fb+c" gives "a/b c", while a trailing "%4" stays "%4".
std::string UrlDecode(const std::string &i_Text)
{
    std::string out;
    for (size_t i = 0; i < i_Text.size(); ++i) {
        if (i_Text[i] == '+') {
            out += ' ';
        } else if (i_Text[i] == '%' && i + 2 < i_Text.size() &&
                   std::isxdigit(static_cast<unsigned char>(i_Text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(i_Text[i + 2]))) {
            // Only two characters are consumed and they are known hex digits, so stoi cannot throw
            // here.
            out += char(std::stoi(i_Text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += i_Text[i];
        }
    }
    return out;
}

// Splits on '&' and decodes each side; an item without '=' maps to an empty value, and for a
// repeated name the last item wins. An empty body gives an empty map.
std::map<std::string, std::string> ParseForm(const std::string &i_Body)
{
    std::map<std::string, std::string> out;
    std::stringstream ss(i_Body);
    std::string item;
    while (std::getline(ss, item, '&')) {
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            out[UrlDecode(item)] = "";
        else
            out[UrlDecode(item.substr(0, eq))] = UrlDecode(item.substr(eq + 1));
    }
    return out;
}

// Every byte but the unreserved ones as %XX: the text can stand as one query value.
std::string PercentEncoded(const std::string &i_Text)
{
    // Keeps only RFC 3986 unreserved characters and writes all others in uppercase %XX, so
    // "/a?b=1" becomes "%2Fa%3Fb%3D1" and can sit in a query value without its '?', '&' or '='
    // being read as separators.
    static const char *kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : i_Text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Escapes the four characters that matter in element text and in double-quoted attribute values,
// which is where every caller in this file puts the result; a single quote passes through.
std::string HtmlEscape(const std::string &i_Text)
{
    std::string out;
    for (char c : i_Text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Hides credentials in logged headers. The name is compared lowercased. For Authorization the
// scheme word survives: "token abc" becomes "token ***", a value without a space becomes "***".
// For Cookie each ';'-separated pair keeps its name and '=': "a=1; b=2" becomes "a=***; b=***",
// with the space after ';' kept because items are not trimmed. Other headers pass unchanged.
std::string MaskHeader(const std::string &i_Name, const std::string &i_Value)
{
    const std::string name = Lower(i_Name);
    if (name == "authorization" || name == "proxy-authorization") {
        const auto blank = i_Value.find(' ');
        return blank == std::string::npos ? "***" : i_Value.substr(0, blank) + " ***";
    }
    if (name == "cookie") {
        std::string out;
        std::stringstream ss(i_Value);
        std::string item;
        while (std::getline(ss, item, ';')) {
            const auto eq = item.find('=');
            if (!out.empty())
                out += ";";
            out += (eq == std::string::npos ? item : item.substr(0, eq + 1) + "***");
        }
        return out;
    }
    return i_Value;
}

// A login form body with its password and one-time code masked, for the request log.
std::string MaskLoginForm(const std::string &i_Body)
{
    // Only the value is replaced and only for the names _password and _otp, compared after
    // decoding; every other item, and the item order, stay as sent. Example:
    // "_username=a%40b&_password=s" becomes "_username=a%40b&_password=***".
    std::string out;
    std::stringstream ss(i_Body);
    std::string item;
    while (std::getline(ss, item, '&')) {
        const auto eq = item.find('=');
        // With eq == npos, substr(0, npos) takes the whole item as the name, and the condition
        // below then leaves the item untouched.
        const std::string name = UrlDecode(item.substr(0, eq));
        if (!out.empty())
            out += '&';
        out += (eq != std::string::npos && (name == "_password" || name == "_otp"))
                   ? item.substr(0, eq + 1) + "***"
                   : item;
    }
    return out;
}

// Answers nothing at all: the client sees the connection closed before any status line.
void CloseWithoutAnswer(const httplib::Request &i_Req)
{
    // Over TLS the closing alert is sent first. The request carries no descriptor, so the
    // connection's socket is found by its port pair below.
    if (i_Req.ssl)
        SSL_shutdown(const_cast<SSL *>(i_Req.ssl));
    // Starts at 3, past the standard streams. Descriptors that are not connected sockets fail
    // getsockname or getpeername and are skipped.
    for (int fd = 3; fd < 65536; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t llen = sizeof(local), plen = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &llen) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &plen) != 0)
            continue;
        // Port in host order for IPv4 or IPv6; any other family gives -1, which never equals a
        // request's port.
        auto portOf = [](const sockaddr_storage &a) {
            if (a.ss_family == AF_INET)
                return int(ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port));
            if (a.ss_family == AF_INET6)
                return int(ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port));
            return -1;
        };
        // shutdown ends the connection in both directions without closing the descriptor, which
        // stays with the server's connection code to close.
        if (portOf(local) == i_Req.local_port && portOf(peer) == i_Req.remote_port) {
            shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

const char *kPageStyle =
    "<style>body{font-family:sans-serif;margin:3em}label{display:block;margin:.5em 0}"
    "</style>";

// Title and body go in as given, without escaping, so callers pass fixed titles and body HTML they
// have already escaped.
std::string Page(const std::string &i_Title, const std::string &i_Body)
{
    return "<!DOCTYPE html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" + i_Title +
           "</title>" + kPageStyle + "</head><body><h1>" + i_Title + "</h1>" + i_Body +
           "</body></html>";
}

} // namespace

// All state of one server. Opt, Data, Port, CAPath, Spki, Uploads and Installer are set before
// listening starts; the containers below them change while serving and are touched under M by the
// worker threads and by TStandinServer's public methods.
struct TStandinServer::TImpl
{
    // What a token stands for: the user's e-mail and the firm it currently works in, which starts
    // as the user's accounting_firm id and changes with switch_accounting_firm.
    struct TSession
    {
        std::string Email;
        std::string FirmId;
    };
    // Every token issued, live or not: who for, and how ("login", "control", "fixed").
    struct TIssued
    {
        std::string Token;
        std::string Email;
        std::string IssuedBy;
    };

    TStandinOptions Opt;
    // The demo data object; keys read include "users", "firms", "companies", "journals",
    // "ged_types", "ged_folders" and "update".
    json Data;
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    // Chosen in Start when binding; Base() and every link built from it depend on it.
    int Port = 0;
    std::string CAPath;
    std::string Spki;
    std::string Uploads;
    // Generated in the constructor; served at /update/setup.exe and hashed for update.ini.
    std::string Installer;
    mutable std::mutex M;
    // Token to session. Logout erases the entry, which is how /__standin/sessions tells a live
    // token from a dead one.
    std::map<std::string, TSession> Sessions;
    std::vector<TIssued> Issued;
    std::map<std::string, std::string> OtpTickets;     // ticket → mail, between password and code
    std::map<std::string, std::string> SuccessTickets; // ticket → token, until the success page
    std::vector<TFault> Faults;
    std::vector<TLoggedRequest> Log;
    std::vector<TUpload> UploadLog;
    // Numbers both upload folders and the ids returned, from 1; ClearLog does not reset it, so
    // folders of later uploads never reuse a number.
    int UploadSeq = 0;
    // Open only when a log file was given; each request then adds one JSON line.
    std::ofstream LogStream;
    std::string OwnWorkDir; // made by the server, removed with it

    std::string Scheme() const { return Opt.Https ? "https" : "http"; }
    std::string Base() const { return Scheme() + "://" + Opt.Host + ":" + std::to_string(Port); }

    // Case-insensitive e-mail match over Data["users"], first match wins; returns a pointer into
    // Data, or null when there is no users array or no match. Callers hold M.
    const json *User(const std::string &i_Email) const
    {
        const auto users = Data.find("users");
        if (users == Data.end() || !users->is_array())
            return nullptr;
        for (const auto &u : *users)
            if (u.is_object() && Lower(EmailOf(u)) == Lower(i_Email))
                return &u;
        return nullptr;
    }

    // Registers a fresh 40-hex-digit token in both Sessions and Issued; callers hold M. The firm
    // id is dumped and stripped of quotes so that "7" and 7 both give 7; a user without
    // accounting_firm, or without its id, gets an empty firm.
    std::string NewToken(const json &i_User, const std::string &i_IssuedBy = "control")
    {
        std::string token = RandomHex(20);
        std::string firm;
        if (i_User.contains("accounting_firm"))
            firm = i_User["accounting_firm"].value("id", json("")).dump();
        firm.erase(std::remove(firm.begin(), firm.end(), '"'), firm.end());
        Sessions[token] = {EmailOf(i_User), firm};
        Issued.push_back({token, EmailOf(i_User), i_IssuedBy});
        return token;
    }

    void Handle(const httplib::Request &i_Req, httplib::Response &o_Res,
                const httplib::ContentReader *i_Reader);
    bool Control(const httplib::Request &i_Req, const std::string &i_Body,
                 httplib::Response &o_Res);
    void Route(const httplib::Request &i_Req, const std::string &i_Body,
               const std::vector<httplib::MultipartFormData> &i_Parts, httplib::Response &o_Res);
    // Finds the fault for one request and updates its counters; see its definition.
    bool TakeFault(const std::string &i_Method, const std::string &i_Path, TFault &o_Fault);
    void Record(const httplib::Request &i_Req, const std::string &i_Body, int i_Status);

    // Web login
    void LoginPage(httplib::Response &o_Res, const std::string &i_Error);
    void OtpPage(httplib::Response &o_Res, const std::string &i_Ticket, const std::string &i_Error);

    // REST
    const json *Authenticate(const httplib::Request &i_Req, TSession **o_Session);
    json Paged(const httplib::Request &i_Req, const json &i_Items, int i_DefaultPerPage);
    void Upload(const httplib::Request &i_Req,
                const std::vector<httplib::MultipartFormData> &i_Parts,
                const std::vector<std::string> &i_Required, httplib::Response &o_Res);
};

namespace {

// Sets status and a compact JSON body with a UTF-8 content type.
void SendJson(httplib::Response &o_Res, int i_Status, const json &i_Body)
{
    o_Res.status = i_Status;
    o_Res.set_content(i_Body.dump(), "application/json; charset=utf-8");
}

// The error body is {"code": status, "message": text}.
void SendError(httplib::Response &o_Res, int i_Status, const std::string &i_Message)
{
    SendJson(o_Res, i_Status, json{{"code", i_Status}, {"message", i_Message}});
}

// Ids may come as strings or numbers; both reduce to the same text, so "12" and 12 compare equal
// as "12".
std::string IdText(const json &i_Value)
{
    return i_Value.is_string() ? i_Value.get<std::string>() : i_Value.dump();
}

} // namespace

// Scans faults in the order they were added. A fault applies when Times is not zero (a negative
// Times never runs out), its method is empty or equal, and its pattern matches the whole path.
// Skip lets that many matching requests through first: with skip 1 and times 1 the first match
// passes, the second gets the fault, later ones pass. While a fault is skipping, the scan goes on
// to later faults, so one of them may still take the request.
bool TStandinServer::TImpl::TakeFault(const std::string &i_Method, const std::string &i_Path,
                                      TFault &o_Fault)
{
    std::lock_guard lock(M);
    for (auto &f : Faults) {
        if (f.Times == 0 || (!f.Method.empty() && f.Method != i_Method))
            continue;
        try {
            // The pattern is compiled on each call; one that fails to compile never matches.
            if (!std::regex_match(i_Path, std::regex(f.PathPattern)))
                continue;
        } catch (const std::regex_error &) {
            continue;
        }
        if (f.Skip > 0) {
            --f.Skip;
            continue;
        }
        if (f.Times > 0)
            --f.Times;
        // The copy carries the already-decremented Times.
        o_Fault = f;
        return true;
    }
    return false;
}

// Builds the entry with masked credentials outside the lock, then writes the console line, the
// log-file line and the in-memory entry under M, so lines of concurrent requests do not
// interleave. A status of -1 marks a connection closed by a fault.
void TStandinServer::TImpl::Record(const httplib::Request &i_Req, const std::string &i_Body,
                                   int i_Status)
{
    TLoggedRequest r;
    r.Method = i_Req.method;
    r.Target = i_Req.target;
    r.Path = i_Req.path;
    for (const auto &[name, value] : i_Req.headers)
        r.Headers.push_back({name, MaskHeader(name, value)});
    r.Body =
        (i_Req.path == "/login" || i_Req.path == "/login/otp") ? MaskLoginForm(i_Body) : i_Body;
    r.Status = i_Status;
    std::lock_guard lock(M);
    if (Opt.Verbose)
        std::cerr << r.Method << " " << r.Target << " -> " << r.Status << std::endl;
    if (LogStream.is_open()) {
        // The file line carries method, target, status and masked headers, but neither path nor
        // body.
        json line{{"method", r.Method}, {"target", r.Target}, {"status", r.Status}};
        json headers = json::object();
        for (const auto &h : r.Headers)
            headers[h.Name] = h.Value;
        line["headers"] = headers;
        LogStream << line.dump() << std::endl;
    }
    Log.push_back(std::move(r));
}

// GET handlers get no reader and use i_Req.body as is. For POST, PATCH and DELETE the body is read
// here through the reader: multipart parts are gathered, each chunk appended to the part begun
// last, and any other body is appended to body.
void TStandinServer::TImpl::Handle(const httplib::Request &i_Req, httplib::Response &o_Res,
                                   const httplib::ContentReader *i_Reader)
{
    std::string body = i_Req.body;
    std::vector<httplib::MultipartFormData> parts;
    if (i_Reader) {
        if (i_Req.is_multipart_form_data()) {
            (*i_Reader)(
                [&](const httplib::MultipartFormData &f) {
                    parts.push_back(f);
                    return true;
                },
                [&](const char *data, size_t n) {
                    parts.back().content.append(data, n);
                    return true;
                });
        } else {
            (*i_Reader)([&](const char *data, size_t n) {
                body.append(data, n);
                return true;
            });
        }
    }
    // Control paths bypass faults; a path Control does not know gets 404.
    if (i_Req.path.rfind("/__standin/", 0) == 0) {
        if (!Control(i_Req, body, o_Res))
            SendError(o_Res, 404, "Not found");
        // The pages a browser visits are logged like the platform's; the test's own calls not.
        if (i_Req.path == "/__standin/lure" || i_Req.path == "/__standin/frame" ||
            i_Req.path == "/__standin/slow")
            Record(i_Req, body, o_Res.status);
        return;
    }

    TFault fault;
    // Faults are applied before routing, so they also hit the login pages and paths that would
    // otherwise be 404.
    if (TakeFault(i_Req.method, i_Req.path, fault)) {
        switch (fault.Kind) {
        case TFaultKind::Delay:
            // Delay breaks rather than returns: the request is then routed normally and gets its
            // ordinary answer, only late.
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.DelayMs));
            break;
        case TFaultKind::Close:
            // Logged with -1 before the socket goes; the 500 set afterwards cannot reach the
            // client, whose connection is already shut.
            Record(i_Req, body, -1);
            CloseWithoutAnswer(i_Req);
            o_Res.status = 500;
            return;
        case TFaultKind::Malformed:
            o_Res.status = 200;
            // A 200 whose JSON is cut off in the middle of an object, for testing parse failures.
            o_Res.set_content(R"({"items": [ {"id": 1, "corporate_name": )", "application/json");
            Record(i_Req, body, 200);
            return;
        case TFaultKind::Redirect: {
            // "{target}" in the location stands for this request's own path and query,
            // percent-encoded (a redirect chain can then come back to where it started).
            std::string location = fault.Body;
            // Example: a location "/login?next={target}" for a request to "/api/me.json?x=1"
            // becomes "/login?next=%2Fapi%2Fme.json%3Fx%3D1". Only the first "{target}" is
            // replaced; 8 is the length of "{target}".
            const auto at = location.find("{target}");
            if (at != std::string::npos)
                location.replace(at, 8, PercentEncoded(i_Req.target));
            o_Res.status = fault.Status;
            o_Res.set_header("Location", location);
            Record(i_Req, body, fault.Status);
            return;
        }
        case TFaultKind::Status:
            o_Res.status = fault.Status;
            // With no body given, the standard error JSON carries the injected status as its code.
            if (fault.Body.empty())
                SendError(o_Res, fault.Status, "Injected fault");
            else
                o_Res.set_content(fault.Body, "application/json");
            Record(i_Req, body, fault.Status);
            return;
        }
    }
    // Logged after routing so the entry holds the final status.
    Route(i_Req, body, parts, o_Res);
    Record(i_Req, body, o_Res.status);
}

// Returns true when it handled the path and method, having set the response; false leaves Handle
// to answer 404.
bool TStandinServer::TImpl::Control(const httplib::Request &i_Req, const std::string &i_Body,
                                    httplib::Response &o_Res)
{
    const std::string &p = i_Req.path;
    if (p == "/__standin/requests" && i_Req.method == "GET") {
        json out = json::array();
        std::lock_guard lock(M);
        for (const auto &r : Log) {
            json headers = json::array();
            // Headers go out as [name, value] pairs, not an object, so repeated headers and their
            // order survive.
            for (const auto &h : r.Headers)
                headers.push_back({h.Name, h.Value});
            out.push_back({{"method", r.Method},
                           {"target", r.Target},
                           {"path", r.Path},
                           {"headers", headers},
                           {"body", r.Body},
                           {"status", r.Status}});
        }
        SendJson(o_Res, 200, out);
        return true;
    }
    if (p == "/__standin/uploads" && i_Req.method == "GET") {
        json out = json::array();
        std::lock_guard lock(M);
        for (const auto &u : UploadLog) {
            json fields = json::array();
            for (const auto &f : u.Fields)
                fields.push_back({{"name", f.Name},
                                  {"value", f.Value},
                                  {"filename", f.FileName},
                                  {"content_type", f.ContentType}});
            out.push_back({{"endpoint", u.Endpoint},
                           {"fields", fields},
                           {"stored_file", u.StoredFile},
                           {"size", u.FileContent.size()}});
        }
        SendJson(o_Res, 200, out);
        return true;
    }
    // DELETE clears all faults; POST adds one parsed from the body; any other method on this path
    // is a 400.
    if (p == "/__standin/faults") {
        if (i_Req.method == "DELETE") {
            std::lock_guard lock(M);
            Faults.clear();
            o_Res.status = 204;
            return true;
        }
        TFault f;
        // Parsing without exceptions gives a discarded value on bad JSON, which FaultFromJson
        // rejects as not an object.
        json j = json::parse(i_Body, nullptr, false);
        if (i_Req.method != "POST" || !FaultFromJson(j, f)) {
            SendError(o_Res, 400, "Bad fault");
            return true;
        }
        std::lock_guard lock(M);
        Faults.push_back(f);
        o_Res.status = 204;
        return true;
    }
    // Empties both logs; faults, sessions and the upload counter stay.
    if (p == "/__standin/log" && i_Req.method == "DELETE") {
        std::lock_guard lock(M);
        Log.clear();
        UploadLog.clear();
        o_Res.status = 204;
        return true;
    }
    if (p == "/__standin/lure" && i_Req.method == "GET") {
        // Stands for a page of another site, or of another port or sub-host of this one,
        // reached by a link or a redirect: it plants a cookie (by default named after the
        // token root) with the value given in "token". Options: "name", "path", "domain"
        // (Domain= attribute), "secure=1", "script=1" (set by the page's script through
        // document.cookie instead of a Set-Cookie header), "then" (answer with a redirect
        // there once the cookie is set).
        auto param = [&i_Req](const char *i_Name, const std::string &i_Default) {
            // Falls back to the default only when the parameter is absent; a given empty value is
            // kept. The token is read directly, so a missing "token" gives an empty cookie value.
            return i_Req.has_param(i_Name) ? i_Req.get_param_value(i_Name) : i_Default;
        };
        // Example: with token root "ft", token "abc" and no other options the cookie is
        // "ft_session=abc; Path=/".
        std::string cookie = param("name", Opt.TokenRoot + "_session") + "=" +
                             i_Req.get_param_value("token") + "; Path=" + param("path", "/");
        if (i_Req.has_param("domain"))
            cookie += "; Domain=" + i_Req.get_param_value("domain");
        if (param("secure", "") == "1")
            cookie += "; Secure";
        std::string body = "<p id=\"lure\">Une autre page.</p>";
        // json dump makes a quoted JavaScript string with its quotes and backslashes escaped.
        // HttpOnly and SameSite are added only to the header form, since document.cookie cannot
        // set HttpOnly.
        if (param("script", "") == "1")
            body += "<script>document.cookie = " + json(cookie).dump() + ";</script>";
        else
            o_Res.set_header("Set-Cookie", cookie + "; HttpOnly; SameSite=Lax");
        // The 302 carries the Set-Cookie header but no page body.
        if (i_Req.has_param("then")) {
            o_Res.status = 302;
            o_Res.set_header("Location", i_Req.get_param_value("then"));
            return true;
        }
        o_Res.status = 200;
        o_Res.set_content(Page("Ailleurs", body), "text/html; charset=utf-8");
        return true;
    }
    if (p == "/__standin/sessions" && i_Req.method == "GET") {
        // Every token issued so far (values left out): for whom, how, and whether it is still
        // valid (not logged out).
        json out = json::array();
        std::lock_guard lock(M);
        for (const auto &t : Issued)
            out.push_back({{"email", t.Email},
                           {"issued_by", t.IssuedBy},
                           {"live", Sessions.count(t.Token) > 0}});
        SendJson(o_Res, 200, out);
        return true;
    }
    if (p == "/__standin/frame" && i_Req.method == "GET") {
        // Stands for a page that shows another site's page ("src") in a full-size frame and,
        // once the frame has loaded "after" times, navigates to "go" and, while that
        // navigation is under way, fetches "fetch" from its own origin.
        const int after =
            i_Req.has_param("after") ? std::atoi(i_Req.get_param_value("after").c_str()) : 3;
        // "go" and "fetch" are embedded as JSON-quoted JavaScript strings. The fetch starts 300 ms
        // after navigation begins, sends credentials, and on success sets the title to "planted",
        // which a test can look for.
        const std::string script =
            "var loads=0;function loaded(){if(++loads!==" + std::to_string(after) +
            ")return;location.href=" + json(i_Req.get_param_value("go")).dump() +
            ";setTimeout(function(){fetch(" + json(i_Req.get_param_value("fetch")).dump() +
            ",{credentials:'include'}).then(function(){document.title='planted';});},300);}";
        const std::string body =
            "<style>html,body{margin:0;height:100%}iframe{border:0;width:100%;height:100%}"
            "</style><iframe id=\"frame\" onload=\"loaded()\" src=\"" +
            HtmlEscape(i_Req.get_param_value("src")) + "\"></iframe><script>" + script +
            "</script>";
        o_Res.status = 200;
        o_Res.set_content(Page("Cadre", body), "text/html; charset=utf-8");
        return true;
    }
    if (p == "/__standin/slow" && i_Req.method == "GET") {
        // Answers after "delay_ms" with a redirect to "to".
        const int delay = i_Req.has_param("delay_ms")
                              ? std::atoi(i_Req.get_param_value("delay_ms").c_str())
                              : 2500;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        o_Res.status = 302;
        o_Res.set_header("Location", i_Req.get_param_value("to"));
        return true;
    }
    // Tokens from here are marked "control". The lock is taken before the lookup because NewToken
    // changes Sessions and Issued.
    if (p == "/__standin/token" && i_Req.method == "POST") {
        json j = json::parse(i_Body, nullptr, false);
        std::lock_guard lock(M);
        // A body that is not a JSON object, or whose e-mail matches no user, gives 404.
        const json *u = j.is_object() ? User(j.value("email", "")) : nullptr;
        if (!u) {
            SendError(o_Res, 404, "Unknown user");
            return true;
        }
        SendJson(o_Res, 200, json{{"token", NewToken(*u)}});
        return true;
    }
    return false;
}

// Each display sets a new random standin_sid cookie of 16 hex digits; the error text is escaped
// before it is shown.
void TStandinServer::TImpl::LoginPage(httplib::Response &o_Res, const std::string &i_Error)
{
    std::string body;
    if (!i_Error.empty())
        body += "<p class=\"error\" id=\"error\">" + HtmlEscape(i_Error) + "</p>";
    body +=
        "<form method=\"post\" action=\"/login\">"
        "<label>Adresse e-mail <input type=\"email\" id=\"_username\" name=\"_username\"></label>"
        "<label>Mot de passe <input type=\"password\" id=\"_password\" name=\"_password\"></label>"
        "<button type=\"submit\" id=\"_submit\">Se connecter</button></form>";
    o_Res.status = 200;
    o_Res.set_header("Set-Cookie", "standin_sid=" + RandomHex(8) + "; Path=/");
    o_Res.set_content(Page("Connexion", body), "text/html; charset=utf-8");
}

// The ticket travels in a hidden field and comes back with the code, tying the code to the
// password step.
void TStandinServer::TImpl::OtpPage(httplib::Response &o_Res, const std::string &i_Ticket,
                                    const std::string &i_Error)
{
    std::string body;
    if (!i_Error.empty())
        body += "<p class=\"error\" id=\"error\">" + HtmlEscape(i_Error) + "</p>";
    body +=
        "<p>Saisissez le code à usage unique reçu.</p><form method=\"post\" action=\"/login/otp\">"
        "<input type=\"hidden\" name=\"ticket\" value=\"" +
        HtmlEscape(i_Ticket) +
        "\">"
        "<label>Code <input type=\"text\" id=\"_otp\" name=\"_otp\" "
        "autocomplete=\"one-time-code\"></label>"
        "<button type=\"submit\" id=\"_submit\">Valider</button></form>";
    o_Res.status = 200;
    o_Res.set_content(Page("Vérification en deux étapes", body), "text/html; charset=utf-8");
}

// The header must start with "token " exactly, lowercase with one space; the rest is the token.
// Callers hold M, and *o_Session points into Sessions, valid while M is held and the entry stays.
// Null for a missing or unknown token, or when the token's e-mail no longer matches a user.
const json *TStandinServer::TImpl::Authenticate(const httplib::Request &i_Req, TSession **o_Session)
{
    const std::string auth = i_Req.get_header_value("Authorization");
    if (auth.rfind("token ", 0) != 0)
        return nullptr;
    auto it = Sessions.find(auth.substr(6));
    if (it == Sessions.end())
        return nullptr;
    *o_Session = &it->second;
    return User(it->second.Email);
}

// One page of i_Items with "items" and "links" (self, first, next when there is one, last).
json TStandinServer::TImpl::Paged(const httplib::Request &i_Req, const json &i_Items,
                                  int i_DefaultPerPage)
{
    // Values below 1 become 1; text that stoi cannot read keeps the value set so far, since the
    // catch stops only the remaining parsing.
    int perPage = i_DefaultPerPage, page = 1;
    try {
        if (i_Req.has_param("max_per_page"))
            perPage = std::max(1, std::stoi(i_Req.get_param_value("max_per_page")));
        if (i_Req.has_param("page"))
            page = std::max(1, std::stoi(i_Req.get_param_value("page")));
    } catch (const std::exception &) {
    }
    const int total = int(i_Items.size());
    // Ceiling division, never below 1: 120 items at 50 per page give last 3, and page 3 holds
    // items 100 to 119. An empty list still has one page, and a page past the last gives no items
    // but still its links.
    const int last = std::max(1, (total + perPage - 1) / perPage);
    json items = json::array();
    for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(i_Items[size_t(i)]);

    // Links keep the query as the client sent it, with only the page number changed.
    const auto q = i_Req.target.find('?');
    const std::string path = i_Req.target.substr(0, q);
    std::vector<std::string> query;
    if (q != std::string::npos) {
        std::stringstream ss(i_Req.target.substr(q + 1));
        std::string item;
        // Every item starting with "page=" is dropped and the rest are kept verbatim, undecoded.
        // Example: "/api/x.json?q=a&page=2&max_per_page=10" gives a next link of Base() +
        // "/api/x.json?q=a&max_per_page=10&page=3".
        while (std::getline(ss, item, '&'))
            if (item.rfind("page=", 0) != 0)
                query.push_back(item);
    }
    auto link = [&](const std::string &i_Rel, int i_Page) {
        // Links use the server's own base URL, not the Host the client sent.
        std::string href = Base() + path + "?";
        for (const auto &item : query)
            href += item + "&";
        return json{{"rel", i_Rel}, {"href", href + "page=" + std::to_string(i_Page)}};
    };
    json links = json::array({link("self", page), link("first", 1)});
    if (page < last)
        links.push_back(link("next", page + 1));
    links.push_back(link("last", last));
    return json{{"items", items}, {"total", total}, {"links", links}};
}

// Validates a multipart document upload, stores the file and its fields under the upload folder,
// logs it and answers 201 with the new id. The caller holds M. Checks go in order: multipart body,
// each required field present with non-empty content, then a file part named "document[file]" with
// a file name; the first failure answers 400 and stores nothing.
void TStandinServer::TImpl::Upload(const httplib::Request &i_Req,
                                   const std::vector<httplib::MultipartFormData> &i_Parts,
                                   const std::vector<std::string> &i_Required,
                                   httplib::Response &o_Res)
{
    if (!i_Req.is_multipart_form_data()) {
        SendError(o_Res, 400, "multipart/form-data expected");
        return;
    }
    TUpload up;
    up.Endpoint = i_Req.path;
    up.Authorization = MaskHeader("Authorization", i_Req.get_header_value("Authorization"));
    const httplib::MultipartFormData *file = nullptr;
    for (const auto &p : i_Parts) {
        // Value is logged only for plain fields; for a file part it stays empty and the name, file
        // name and type are kept.
        TFormField f{p.name, p.filename.empty() ? p.content : "", p.filename, p.content_type};
        up.Fields.push_back(f);
        // When several parts share this name, the last one is taken.
        if (p.name == "document[file]")
            file = &p;
    }
    for (const auto &name : i_Required) {
        const bool present = std::any_of(i_Parts.begin(), i_Parts.end(), [&](const auto &p) {
            return p.name == name && !p.content.empty();
        });
        if (!present) {
            SendError(o_Res, 400, "Missing field " + name);
            return;
        }
    }
    if (!file || file->filename.empty()) {
        SendError(o_Res, 400, "Missing file");
        return;
    }
    up.FileContent = file->content;

    // The caller holds M.
    const int seq = ++UploadSeq;
    const fs::path dir = fs::path(Uploads) / std::to_string(seq);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Only the last component of the client's file name is used, and never a dot-only name.
    std::string name = fs::path(file->filename).filename().string();
    if (name.empty() || name == "." || name == "..")
        name = "document.bin";
    up.StoredFile = (dir / name).string();
    std::ofstream(up.StoredFile, std::ios::binary) << up.FileContent;
    // Ordered JSON keeps "endpoint" before "fields" in fields.json.
    ojson meta{{"endpoint", up.Endpoint}, {"fields", ojson::array()}};
    for (const auto &f : up.Fields)
        meta["fields"].push_back({{"name", f.Name},
                                  {"value", f.Value},
                                  {"filename", f.FileName},
                                  {"content_type", f.ContentType}});
    std::ofstream(dir / "fields.json") << meta.dump(2);
    UploadLog.push_back(std::move(up));
    SendJson(o_Res, 201, json{{"id", seq}});
}

// Dispatches non-control requests: first the pages that need no token, then 404 for anything
// outside /api/, then the token check, then the API endpoints. From the token check on, M is held
// until the answer is built, Upload included.
void TStandinServer::TImpl::Route(const httplib::Request &i_Req, const std::string &i_Body,
                                  const std::vector<httplib::MultipartFormData> &i_Parts,
                                  httplib::Response &o_Res)
{
    const std::string &m = i_Req.method;
    const std::string &p = i_Req.path;
    std::smatch match;

    // Pages that need no token: login, update, help, store.
    if (m == "GET" && (p == "/" || p == "/login")) {
        LoginPage(o_Res, "");
        return;
    }
    // Unknown users and wrong passwords get the same message. The password is checked only when
    // the user has a "password" member, so a user without one logs in with any password.
    if (m == "POST" && p == "/login") {
        const auto form = ParseForm(i_Body);
        std::lock_guard lock(M);
        const auto user = form.count("_username") ? User(form.at("_username")) : nullptr;
        const std::string password = form.count("_password") ? form.at("_password") : "";
        if (!user || (user->contains("password") && user->value("password", "") != password)) {
            LoginPage(o_Res, "Identifiants invalides.");
            return;
        }
        // The ticket maps to the user's e-mail until a correct code is given.
        const std::string ticket = RandomHex(12);
        OtpTickets[ticket] = EmailOf(*user);
        OtpPage(o_Res, ticket, "");
        return;
    }
    if (m == "POST" && p == "/login/otp") {
        const auto form = ParseForm(i_Body);
        std::lock_guard lock(M);
        const std::string ticket = form.count("ticket") ? form.at("ticket") : "";
        auto it = OtpTickets.find(ticket);
        // An unknown ticket, including one already used, sends the browser back to the login page.
        if (it == OtpTickets.end()) {
            LoginPage(o_Res, "Session expirée.");
            return;
        }
        const json *user = User(it->second);
        const std::string code = form.count("_otp") ? form.at("_otp") : "";
        // A user without "otp" accepts "123456". A wrong code keeps the ticket, so the form can be
        // sent again.
        if (!user || user->value("otp", "123456") != code) {
            OtpPage(o_Res, ticket, "Code invalide.");
            return;
        }
        // The ticket is used once. The token goes into a second single-use ticket, so the redirect
        // URL never carries the token itself.
        OtpTickets.erase(it);
        const std::string success = RandomHex(12);
        SuccessTickets[success] = NewToken(*user, "login");
        o_Res.status = 302;
        o_Res.set_header("Location", "/login/success?ticket=" + success);
        return;
    }
    // Turns the success ticket into the session cookie named after the token root, once; a second
    // visit gets the "Session expirée" page, still with status 200.
    if (m == "GET" && p == "/login/success") {
        std::lock_guard lock(M);
        auto it = SuccessTickets.find(i_Req.get_param_value("ticket"));
        if (it == SuccessTickets.end()) {
            o_Res.status = 200;
            o_Res.set_content(Page("Session expirée", "<p>Veuillez vous reconnecter.</p>"),
                              "text/html; charset=utf-8");
            return;
        }
        o_Res.set_header("Set-Cookie", Opt.TokenRoot + "_session=" + it->second +
                                           "; Path=/; HttpOnly; SameSite=Lax");
        SuccessTickets.erase(it);
        o_Res.status = 200;
        o_Res.set_content(Page("Connexion réussie", "<p id=\"success\">Vous êtes connecté.</p>"),
                          "text/html; charset=utf-8");
        return;
    }
    if (m == "GET" && p == "/update/update.ini") {
        // Version comes from the option, then Data's update.version, then "0.0.1".
        const std::string version =
            !Opt.UpdateVersion.empty()
                ? Opt.UpdateVersion
                : Data.value("update", json::object()).value("version", "0.0.1");
        std::string md5 = Opt.UpdateMD5;
        if (md5.empty()) {
            md5 = Md5Hex(Installer);
            std::transform(md5.begin(), md5.end(), md5.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
        }
        o_Res.status = 200;
        // Three CRLF-ended lines; FILE points back at this server's installer.
        o_Res.set_content("FILE=" + Base() + "/update/setup.exe\r\nMD5=" + md5 +
                              "\r\nVERSION=" + version + "\r\n",
                          "text/plain; charset=utf-8");
        return;
    }
    if (m == "GET" && p == "/update/setup.exe") {
        o_Res.status = 200;
        o_Res.set_content(Installer, "application/octet-stream");
        return;
    }
    if (m == "GET" && (p == "/help" || p == "/help/" || p == "/store")) {
        o_Res.status = 200;
        o_Res.set_content(
            Page(p == "/store" ? "Boutique" : "Aide en ligne", "<p>Page de démonstration.</p>"),
            "text/html; charset=utf-8");
        return;
    }
    // Everything else outside /api/ is 404, answered without looking at the token.
    if (p.rfind("/api/", 0) != 0) {
        SendError(o_Res, 404, "Not found");
        return;
    }

    std::lock_guard lock(M);
    TSession *session = nullptr;
    // 401 for a missing, unknown or logged-out token, or a user no longer in the data.
    const json *user = Authenticate(i_Req, &session);
    if (!user) {
        SendError(o_Res, 401, "Invalid token");
        return;
    }
    const std::string userId = IdText(user->value("id", json("")));

    if (m == "GET" && p == "/api/v1/users/ping.json") {
        SendJson(o_Res, 200, json{{"status", "ok"}});
    } else if (m == "GET" && p == "/api/me.json") {
        // Missing members get defaults: empty text, a profile id of 0, empty arrays;
        // accounting_firm is copied whole only when present.
        json me{{"id", user->value("id", json(""))},
                {"email", user->value("email", json(""))},
                {"firstname", user->value("firstname", json(""))},
                {"lastname", user->value("lastname", json(""))},
                {"profile", {{"id", user->value("profile", 0)}}},
                {"required", user->value("required", json::array())},
                {"roles", user->value("roles", json::array())}};
        if (user->contains("accounting_firm"))
            me["accounting_firm"] = (*user)["accounting_firm"];
        SendJson(o_Res, 200, me);
    } else if (m == "GET" && p == "/api/v1/users/logout") {
        // Authenticate has ensured the "token " prefix, so substr(6) is the token. Erasing it
        // makes the token fail from then on and show as not live in /__standin/sessions.
        Sessions.erase(i_Req.get_header_value("Authorization").substr(6));
        SendJson(o_Res, 200, json{{"status", "logged out"}});
    } else if (m == "GET" && p == "/api/v1/accounting_firms.json") {
        // A "firms" array on the user limits the list to those ids; without one, every firm is
        // listed. 50 per page unless the query says otherwise.
        const json allowed = user->value("firms", json());
        json firms = json::array();
        for (const auto &f : Data.value("firms", json::array())) {
            const std::string id = IdText(f.value("id", json("")));
            if (!allowed.is_array() || std::any_of(allowed.begin(), allowed.end(),
                                                   [&](const json &a) { return IdText(a) == id; }))
                firms.push_back(f);
        }
        SendJson(o_Res, 200, Paged(i_Req, firms, 50));
    } else if (m == "PATCH" &&
               std::regex_match(
                   p, match, std::regex(R"(/api/v1/users/switch_accounting_firm/([^/]+)\.json)"))) {
        // 404 when no firm in the data has this id, 403 when it exists but the user's "firms"
        // array leaves it out; otherwise only this token's session moves to the firm, which then
        // scopes the companies list.
        const std::string id = match[1];
        const json allowed = user->value("firms", json());
        const bool known =
            std::any_of(Data["firms"].begin(), Data["firms"].end(),
                        [&](const json &f) { return IdText(f.value("id", json(""))) == id; });
        const bool mayUse =
            !allowed.is_array() || std::any_of(allowed.begin(), allowed.end(),
                                               [&](const json &a) { return IdText(a) == id; });
        if (!known || !mayUse) {
            SendError(o_Res, known ? 403 : 404, "Accounting firm not available");
            return;
        }
        session->FirmId = id;
        o_Res.status = 204;
    } else if (m == "GET" &&
               std::regex_match(p, match,
                                std::regex(R"(/api/v1/access/users/([^/]+)/companies\.json)"))) {
        // The user id in the path must be the token's user, compared as text.
        if (match[1] != userId) {
            SendError(o_Res, 403, "Forbidden");
            return;
        }
        const std::string q = Lower(i_Req.get_param_value("q"));
        json companies = json::array();
        for (const auto &c : Data.value("companies", json::array())) {
            // Only companies of the session's current firm; "q" keeps those whose corporate name
            // contains it, ignoring case, and the "firm" member is removed from each item
            // returned. 100 per page by default.
            if (IdText(c.value("firm", json(""))) != session->FirmId)
                continue;
            if (!q.empty() && Lower(c.value("corporate_name", "")).find(q) == std::string::npos)
                continue;
            json item = c;
            item.erase("firm");
            companies.push_back(item);
        }
        SendJson(o_Res, 200, Paged(i_Req, companies, 100));
    } else if (m == "GET" &&
               std::regex_match(p, match, std::regex(R"(/api/v5/book/list/([^/]+))"))) {
        const json journals = Data.value("journals", json::object());
        // Journals are keyed by the company id exactly as written in the path.
        if (!journals.contains(match[1].str())) {
            SendError(o_Res, 404, "Unknown company");
            return;
        }
        SendJson(o_Res, 200, json{{"journals", journals[match[1].str()]}});
    } else if (m == "GET" &&
               std::regex_match(
                   p, match, std::regex(R"(/api/v1/module_accesses/(\d+)/check_access\.json)"))) {
        // 204 only for the configured GED module id and a user with ged_access true; every other
        // case is 403. A number too large for int makes stoi throw, which the exception handler
        // turns into a 500.
        if (std::stoi(match[1]) == Opt.GEDModuleId && user->value("ged_access", false))
            o_Res.status = 204;
        else
            SendError(o_Res, 403, "No access to this module");
    } else if (m == "GET" &&
               std::regex_match(p, match, std::regex(R"(/api/v2/company/([^/]+)/types\.json)"))) {
        const auto companies = Data.value("companies", json::array());
        if (!std::any_of(companies.begin(), companies.end(), [&](const json &c) {
                return IdText(c.value("id", json(""))) == match[1].str();
            })) {
            SendError(o_Res, 404, "Unknown company");
            return;
        }
        SendJson(o_Res, 200, Data.value("ged_types", json::array()));
    } else if (m == "GET" && p == "/api/v2/folders.json") {
        // accountingFirm only has to be present; its value is not checked. The company is found by
        // file_number equal to companyFilenumber.
        const std::string number = i_Req.get_param_value("companyFilenumber");
        const auto companies = Data.value("companies", json::array());
        if (!i_Req.has_param("accountingFirm") ||
            !std::any_of(companies.begin(), companies.end(),
                         [&](const json &c) { return c.value("file_number", "") == number; })) {
            SendError(o_Res, 404, "Unknown company");
            return;
        }
        SendJson(o_Res, 200, Data.value("ged_folders", json::array()));
    } else if (m == "POST" && p == "/api/v5/documents") {
        // The two upload endpoints differ only in the fields they require.
        Upload(i_Req, i_Parts, {"document[company]", "document[book]", "document[status]"}, o_Res);
    } else if (m == "POST" && p == "/api/v2/documents.json") {
        Upload(i_Req, i_Parts, {"document[companyId]", "document[accountingFirm]"}, o_Res);
    } else if (m == "POST" && p == "/api/v5/actions/send-documents.json") {
        const json summary = json::parse(i_Body, nullptr, false);
        // Checks the summary's shape only, with an integer company id and a books array; nothing
        // is stored, and the answer is 204 or 400.
        const bool valid =
            i_Req.get_header_value("Content-Type").rfind("application/json", 0) == 0 &&
            summary.is_object() && summary.contains("company") && summary["company"].is_object() &&
            summary["company"].contains("id") && summary["company"]["id"].is_number_integer() &&
            summary.contains("books") && summary["books"].is_array();
        if (!valid)
            SendError(o_Res, 400, "Invalid summary");
        else
            o_Res.status = 204;
    } else {
        SendError(o_Res, 404, "Not found");
    }
}

TStandinServer::TStandinServer(TStandinOptions i_Options)
    : d(std::make_unique<TImpl>())
{
    d->Opt = std::move(i_Options);
    // The installer is "MZ" followed by a fixed byte pattern, so its bytes and MD5 are the same on
    // every run.
    std::string bytes = "MZ";
    for (int i = 0; i < 96 * 1024; ++i)
        bytes += char((i * 131 + 7) & 0xFF);
    d->Installer = bytes;
}

// Stops first, so no handler thread is still using the state; the work folder is removed only when
// the server created it and was not told to keep it, and removal errors are ignored.
TStandinServer::~TStandinServer()
{
    Stop();
    if (!d->OwnWorkDir.empty()) {
        std::error_code ec;
        fs::remove_all(d->OwnWorkDir, ec);
    }
}

// Loads the data, prepares folders, log file, fixed tokens and, for HTTPS, the certificates, then
// binds and starts listening; each failure returns false with a message through o_Error when
// given. Called again while a server exists, it fails with "already started".
bool TStandinServer::Start(std::string *o_Error)
{
    auto fail = [o_Error](const std::string &i_What) {
        if (o_Error)
            *o_Error = i_What;
        return false;
    };
    if (d->Server)
        return fail("already started");
    try {
        // Inline JSON wins over a data file, which wins over the built-in demo data; parse errors
        // are caught and reported with a "demo data: " prefix.
        if (!d->Opt.DataJson.empty()) {
            d->Data = json::parse(d->Opt.DataJson);
        } else {
            const std::string path =
                d->Opt.DataFile.empty() ? DefaultDemoDataPath() : d->Opt.DataFile;
            std::ifstream in(path);
            if (!in)
                return fail("cannot read " + path);
            d->Data = json::parse(in);
        }
    } catch (const std::exception &e) {
        return fail(std::string("demo data: ") + e.what());
    }
    if (!d->Data.is_object())
        return fail("demo data: an object is expected");

    std::error_code ec;
    std::string work = d->Opt.WorkDir;
    if (work.empty()) {
        // With no folder given, a new temporary one named "folianta-standin-" plus 12 hex digits
        // is used.
        work = (fs::temp_directory_path() / ("folianta-standin-" + RandomHex(6))).string();
        if (!d->Opt.KeepWorkDir)
            d->OwnWorkDir = work;
    }
    fs::create_directories(work, ec);
    d->Uploads =
        d->Opt.UploadDir.empty() ? (fs::path(work) / "uploads").string() : d->Opt.UploadDir;
    fs::create_directories(d->Uploads, ec);
    // ec is checked only after the second create_directories.
    if (ec)
        return fail("cannot create " + d->Uploads);
    if (!d->Opt.LogFile.empty())
        d->LogStream.open(d->Opt.LogFile, std::ios::app);

    // Users may carry a fixed token, handy when the program runs against the stand-in by hand.
    for (const auto &u : d->Data.value("users", json::array())) {
        if (!u.contains("token") || !u["token"].is_string())
            continue;
        const std::string issued = d->NewToken(u, "fixed");
        d->Sessions[u["token"].get<std::string>()] = d->Sessions[issued];
        d->Sessions.erase(issued);
        d->Issued.back().Token = u["token"].get<std::string>();
    }

    if (d->Opt.Https) {
        TTestCertificates certs;
        std::string error;
        if (!certs.Generate(&error, d->Opt.SelfSigned))
            return fail(error);
        // The test CA is written to the work folder for clients to trust; Spki is the base64
        // SHA-256 pin of the server key.
        d->CAPath = (fs::path(work) / "standin-ca.pem").string();
        if (!certs.WriteCAPem(d->CAPath))
            return fail("cannot write " + d->CAPath);
        d->Spki = certs.ServerSpkiSha256Base64();
        auto server =
            std::make_unique<httplib::SSLServer>(certs.ServerCert.get(), certs.ServerKey.get());
        if (!server->is_valid())
            return fail("TLS server set-up failed");
        d->Server = std::move(server);
    } else {
        d->Server = std::make_unique<httplib::Server>();
    }

    // The handlers keep a raw pointer to the state; the destructor calls Stop before d is freed,
    // so it outlives every handler.
    TImpl *impl = d.get();
    auto plain = [impl](const httplib::Request &req, httplib::Response &res) {
        impl->Handle(req, res, nullptr);
    };
    auto withBody = [impl](const httplib::Request &req, httplib::Response &res,
                           const httplib::ContentReader &reader) {
        impl->Handle(req, res, &reader);
    };
    // One catch-all pattern per method: GET, POST, PATCH and DELETE all reach Handle, the last
    // three with a content reader so bodies and multipart parts are read there.
    d->Server->Get(".*", plain);
    d->Server->Post(".*", withBody);
    d->Server->Patch(".*", withBody);
    d->Server->Delete(".*", withBody);
    d->Server->set_keep_alive_max_count(20);
    // Turns any exception escaping a handler into a console line and a 500 JSON error. Record is
    // then skipped, so such requests are absent from the request log.
    d->Server->set_exception_handler(
        [impl](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception &e) {
                what = e.what();
            } catch (...) {
            }
            std::cerr << "folianta-standin: " << req.method << " " << req.target << ": " << what
                      << std::endl;
            SendError(res, 500, what);
        });

    // A given port is bound as is, giving -1 on failure; port 0 lets the system pick one, and that
    // port is what Port() reports.
    d->Port = d->Opt.Port > 0
                  ? (d->Server->bind_to_port(d->Opt.Host, d->Opt.Port) ? d->Opt.Port : -1)
                  : d->Server->bind_to_any_port(d->Opt.Host);
    if (d->Port <= 0) {
        d->Server.reset();
        return fail("cannot listen on " + d->Opt.Host);
    }
    // Waits at most 500 rounds of 2 ms, about one second, for the listener to run, and returns
    // true even if it has not started by then.
    d->Thread = std::thread([impl] { impl->Server->listen_after_bind(); });
    for (int i = 0; i < 500 && !d->Server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

// Does nothing when not started. Sessions, logs and faults stay in place after stopping.
void TStandinServer::Stop()
{
    if (!d->Server)
        return;
    d->Server->stop();
    if (d->Thread.joinable())
        d->Thread.join();
    d->Server.reset();
}

int TStandinServer::Port() const
{
    return d->Port;
}

std::string TStandinServer::BaseUrl() const
{
    return d->Base();
}

std::string TStandinServer::CAFile() const
{
    return d->CAPath;
}

std::string TStandinServer::SpkiSha256() const
{
    return d->Spki;
}

std::string TStandinServer::UploadDir() const
{
    return d->Uploads;
}

// The same name the success page and /__standin/lure use for their cookie.
std::string TStandinServer::TokenCookieName() const
{
    return d->Opt.TokenRoot + "_session";
}

// Builds {"env": {...}} with every service URL on this server; call after Start so the URLs
// include the port. ca_file is present only with HTTPS.
ojson TStandinServer::EnvJson() const
{
    const std::string base = BaseUrl();
    ojson env;
    env["context"] = d->Opt.Context;
    env["special_login"] = "";
    for (const char *key :
         {"auth", "cred", "buro", "marketplace", "interop", "interop_upload", "ged"})
        env[key] = base;
    env["ged_module_id"] = d->Opt.GEDModuleId;
    env["help"] = base + "/help";
    env["manifest_file"] = base + "/update/update.ini";
    env["online_store"] = base + "/store";
    env["success_login"] = base + "/login/success";
    env["token_root"] = d->Opt.TokenRoot;
    // Optional member read by the program: the test CA to trust besides the system's.
    if (!d->CAPath.empty())
        env["ca_file"] = d->CAPath;
    return ojson{{"env", env}};
}

// Creates the parent folders, truncates the file, and returns the stream's state after writing.
bool TStandinServer::WriteEnvFile(const std::string &i_Path) const
{
    std::error_code ec;
    if (fs::path(i_Path).has_parent_path())
        fs::create_directories(fs::path(i_Path).parent_path(), ec);
    std::ofstream out(i_Path, std::ios::binary | std::ios::trunc);
    out << EnvJson().dump(2) << "\n";
    return bool(out);
}

// Empty text when no user has this e-mail; otherwise a live token marked "control".
std::string TStandinServer::IssueToken(const std::string &i_Email)
{
    std::lock_guard lock(d->M);
    const json *user = d->User(i_Email);
    return user ? d->NewToken(*user) : std::string();
}

void TStandinServer::AddFault(const TFault &i_Fault)
{
    std::lock_guard lock(d->M);
    d->Faults.push_back(i_Fault);
}

void TStandinServer::ClearFaults()
{
    std::lock_guard lock(d->M);
    d->Faults.clear();
}

// Returns copies taken under M, so callers read them without holding the lock.
std::vector<TLoggedRequest> TStandinServer::Requests() const
{
    std::lock_guard lock(d->M);
    return d->Log;
}

std::vector<TUpload> TStandinServer::Uploads() const
{
    std::lock_guard lock(d->M);
    return d->UploadLog;
}

void TStandinServer::ClearLog()
{
    std::lock_guard lock(d->M);
    d->Log.clear();
    d->UploadLog.clear();
}

std::string TStandinServer::InstallerBytes() const
{
    return d->Installer;
}

// Lowercase, whereas update.ini writes the same hash uppercase.
std::string TStandinServer::InstallerMD5() const
{
    return Md5Hex(d->Installer);
}

// Reads "METHOD:PATH=KIND" with an optional "*N"; KIND is close, malformed, delay:MS or a
// three-digit status. Example: "POST:/api/v5/documents=503*2" gives a status fault 503 for POST,
// applied twice. An empty method matches any method, the path pattern cannot contain '=', and
// without "*N" Times keeps TFault's default. Redirects cannot be written this way.
bool ParseFaultSpec(const std::string &i_Spec, TFault &o_Fault)
{
    static const std::regex re(
        R"(^([A-Z]*):([^=]+)=(close|malformed|delay:(\d+)|(\d{3}))(?:\*(\d+))?$)");
    std::smatch m;
    if (!std::regex_match(i_Spec, m, re))
        return false;
    TFault f;
    f.Method = m[1];
    f.PathPattern = m[2];
    const std::string kind = m[3];
    if (kind == "close")
        f.Kind = TFaultKind::Close;
    else if (kind == "malformed")
        f.Kind = TFaultKind::Malformed;
    else if (kind.rfind("delay:", 0) == 0)
        f.Kind = TFaultKind::Delay, f.DelayMs = std::stoi(m[4]);
    else
        f.Kind = TFaultKind::Status, f.Status = std::stoi(m[5]);
    if (m[6].matched)
        f.Times = std::stoi(m[6]);
    o_Fault = f;
    return true;
}

// Requires an object with a string "path"; kind defaults to "status" and an unknown kind is
// rejected. Defaults: status 500, delay 0, times -1 (unlimited), skip 0. For redirects Body holds
// "location", otherwise "body".
bool FaultFromJson(const nlohmann::json &i_Json, TFault &o_Fault)
{
    if (!i_Json.is_object() || !i_Json.contains("path") || !i_Json["path"].is_string())
        return false;
    TFault f;
    f.Method = i_Json.value("method", "");
    f.PathPattern = i_Json["path"].get<std::string>();
    const std::string kind = i_Json.value("kind", "status");
    if (kind == "close")
        f.Kind = TFaultKind::Close;
    else if (kind == "malformed")
        f.Kind = TFaultKind::Malformed;
    else if (kind == "delay")
        f.Kind = TFaultKind::Delay;
    else if (kind == "status")
        f.Kind = TFaultKind::Status;
    else if (kind == "redirect")
        f.Kind = TFaultKind::Redirect;
    else
        return false;
    f.Status = i_Json.value("status", 500);
    f.DelayMs = i_Json.value("delay_ms", 0);
    f.Times = i_Json.value("times", -1);
    f.Skip = i_Json.value("skip", 0);
    f.Body =
        f.Kind == TFaultKind::Redirect ? i_Json.value("location", "") : i_Json.value("body", "");
    o_Fault = f;
    return true;
}

} // namespace standin
