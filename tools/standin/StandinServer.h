#pragma once
// The stand-in platform: a local HTTP(S) server that answers the accounting platform's and the
// document-management server's REST API, serves the web login pages, the update manifest and
// the installer, from demo data. Used by the tests of every subsystem and to run the program
// on a machine with no platform.
//
// In-process use from a GoogleTest fixture (link `folianta_standin`):
//
//     standin::TStandinOptions o;
//     o.DataFile = standin::DefaultDemoDataPath();   // tools/standin/demo.json
//     o.WorkDir = tmp.path().toStdString();           // uploads, CA file, env.rest go here
//     o.Https = true;                                 // optional: test CA made on the fly
//     standin::TStandinServer server(o);
//     ASSERT_TRUE(server.Start());                    // binds 127.0.0.1 on a free port
//     server.WriteEnvFile(dir + "/env.rest");         // env.rest pointing at the server
//     std::string token = server.IssueToken("anne.durand@example.test"); // skip the web login
//     server.AddFault({"POST", "/api/v5/documents", standin::TFaultKind::Close});
//     ... run the client ...
//     auto log = server.Requests();                   // method, target, headers, body, status
//     auto ups = server.Uploads();                    // every upload with its fields in order
//     server.Stop();                                  // also done by the destructor
//
// Child-process use: see StandinProcess.h (`folianta-standin` executable).
//
// Endpoints (every base address of env.rest is the server's own URL):
//   web login   GET /  (input "_username" and "_password") → POST /login → one-time-code page
//               (input "_otp") → POST /login/otp → 302 → GET /login/success, which sets the
//               token in an HttpOnly cookie "<token root>_session" (decoy cookie "standin_sid").
//   REST        everything under /api/ needs "Authorization: token <token>" (401 otherwise).
//   update      GET /update/update.ini (FILE, MD5, VERSION) and GET /update/setup.exe.
//   help        GET /help?token=...
//   control     /__standin/requests, /__standin/uploads (GET), /__standin/faults (POST a JSON
//               fault, DELETE to clear), /__standin/token (POST {"email":...}): for child use.
// Every request is logged (Authorization and cookie values masked).

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// Path of the demo data shipped with the sources (tools/standin/demo.json).
std::string DefaultDemoDataPath();

struct TStandinOptions
{
    std::string DataFile;     // demo data; empty: DataJson, or DefaultDemoDataPath()
    std::string DataJson;     // demo data given inline (takes precedence over DataFile)
    std::string WorkDir;      // uploads/, test CA; empty: a new folder under the system temp folder
    bool KeepWorkDir = false; // keep a work folder made by the server after it is destroyed
    std::string UploadDir;    // empty: WorkDir/uploads
    std::string Host = "127.0.0.1";
    int Port = 0; // 0: a free port is chosen
    bool Https = false;
    bool SelfSigned =
        false; // with Https: a self-signed server certificate, which no CA vouches for
    std::string TokenRoot = "FOLIANTA_TOKEN";
    int GEDModuleId = 42;
    int Context = 2;           // env.rest "context" (2: demonstration server)
    std::string UpdateVersion; // manifest VERSION; empty: the demo data's, else "0.0.1"
    std::string UpdateMD5;     // manifest MD5 as given; empty: the real digest, upper case
    std::string LogFile;       // optional: one JSON line per request
    bool Verbose = false;      // one line per request on stderr
};

enum class TFaultKind
{
    Status,    // answer Status with Body (default body: a JSON error object)
    Malformed, // answer 200 with a body that is not valid JSON
    Close,     // read the request, then close the connection before any status line
    Delay,     // wait DelayMs, then answer normally
    Redirect   // answer Status (a 3xx) with the address in Body as its Location
};

struct TFault
{
    std::string Method;      // "" matches any method
    std::string PathPattern; // ECMAScript regex, full match on the decoded path (no query)
    TFaultKind Kind = TFaultKind::Status;
    int Status = 500;
    int DelayMs = 0;
    int Times = -1; // how many requests it hits; -1: until cleared
    std::string Body{};
    int Skip = 0; // matching requests let through before it hits
};

struct THeaderLine
{
    std::string Name;
    std::string Value;
};

struct TLoggedRequest
{
    std::string Method;
    std::string Target;               // path and query as sent
    std::string Path;                 // decoded path
    std::vector<THeaderLine> Headers; // secrets masked
    std::string Body;                 // empty for multipart bodies (see Uploads)
    int Status = 0;                   // -1: connection closed without an answer
};

struct TFormField
{
    std::string Name;
    std::string Value;       // text fields; for the file part: empty
    std::string FileName;    // file part only
    std::string ContentType; // as sent (e.g. "text/plain; charset=utf-8")
};

struct TUpload
{
    std::string Endpoint; // path it was posted to
    std::string Authorization;
    std::vector<TFormField> Fields; // in the order sent, file part included
    std::string FileContent;        // bytes of the file part
    std::string StoredFile;         // where the file was stored
};

class TStandinServer
{
public:
    explicit TStandinServer(TStandinOptions i_Options = {});
    ~TStandinServer();
    TStandinServer(const TStandinServer &) = delete;
    TStandinServer &operator=(const TStandinServer &) = delete;

    bool Start(std::string *o_Error = nullptr);
    void Stop();

    int Port() const;
    std::string BaseUrl() const; // e.g. "https://127.0.0.1:40123" (no trailing slash)
    std::string CAFile() const;  // PEM of the test CA when Https, else empty
    // With Https: base64 SHA-256 of the server key's SubjectPublicKeyInfo, for a browser
    // engine under test (Chromium's --ignore-certificate-errors-spki-list trusts that one
    // key and nothing else; see README.md). Empty without Https.
    std::string SpkiSha256() const;
    std::string UploadDir() const;

    // env.rest content: every base address points at this server; with Https, "ca_file"
    // names the test CA (the program trusts it besides the system's store).
    nlohmann::ordered_json EnvJson() const;
    bool WriteEnvFile(const std::string &i_Path) const;

    // A valid token for a demo user (the web login does the same); empty for an unknown mail.
    std::string IssueToken(const std::string &i_Email);
    std::string TokenCookieName() const;

    void AddFault(const TFault &i_Fault);
    void ClearFaults();

    std::vector<TLoggedRequest> Requests() const;
    std::vector<TUpload> Uploads() const;
    void ClearLog();

    // The installer served at /update/setup.exe and its MD5 (lower-case hex).
    std::string InstallerBytes() const;
    std::string InstallerMD5() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Parses a fault given on the command line: "METHOD:/path/regex=KIND" with KIND one of
// <status>, "close", "malformed", "delay:<ms>", optionally followed by "*<times>".
// Example: "POST:/api/v5/documents=close*1". Returns false for a text it cannot read.
bool ParseFaultSpec(const std::string &i_Spec, TFault &o_Fault);
// The same fault as JSON ({"method","path","kind","status","delay_ms","times","body"}).
bool FaultFromJson(const nlohmann::json &i_Json, TFault &o_Fault);

} // namespace standin
