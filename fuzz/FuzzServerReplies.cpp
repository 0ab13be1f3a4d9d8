// Server replies as a hostile or broken server would send them: every read of the REST client
// gets the input as its body (status 200), and the error window's detail and the
// document-management trees parse it too.

#include "FuzzSupport.h"
#include "platform/http/HttpTransport.h"
#include "server/EnvironmentManager.h"
#include "server/ServerResponseModel.h"
#include "server/f_REST.h"
#include "workspace/AccountingFirm.h"
#include "workspace/Company.h"
#include "workspace/GED_Data.h"
#include "workspace/User.h"

#include <memory>

namespace {

// Answers every request with the current input.
class TReplayTransport : public IHttpTransport
{
public:
    QByteArray Body;
    bool Perform(const THttpRequest &, THttpResponse &o_Response) override
    {
        o_Response = THttpResponse{};
        o_Response.Outcome = THttpOutcome::Completed;
        o_Response.StatusCode = 200;
        o_Response.StatusLine = "HTTP/1.1 200 OK";
        o_Response.Body = Body;
        return true;
    }
    void ClearCookies() override {}
};

TConfigURL Urls()
{
    const QByteArray env =
        R"({"env":{"context":1,"auth":"http://127.0.0.1:9","cred":"http://127.0.0.1:9",)"
        R"("buro":"http://127.0.0.1:9","interop":"http://127.0.0.1:9",)"
        R"("interop_upload":"http://127.0.0.1:9","ged":"http://127.0.0.1:9",)"
        R"("ged_module_id":7,"token_root":"tok"}})";
    TEnvironmentManager environment;
    environment.LoadFromFile(fuzzsupport::WriteInput(
        "env.rest", reinterpret_cast<const uint8_t *>(env.constData()), size_t(env.size())));
    return environment.URLScan();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *i_Data, size_t i_Size)
{
    static const TConfigURL urls = Urls();
    auto transport = std::make_shared<TReplayTransport>();
    transport->Body = QByteArray(reinterpret_cast<const char *>(i_Data), qsizetype(i_Size));
    TFrmREST client(transport);
    client.SetURL(urls);
    client.SetRestartHook([] {});
    client.SetToken("tok", "secret");

    // Every read runs on the same reply whatever the one before answered: the readers are what
    // is fuzzed, not their answers.
    TUserInfo user;
    (void)client.REST_GetUserInfo(user);
    std::vector<TAccountingFirm> firms;
    (void)client.REST_GetAccountingFirms(firms, {}, [] { return false; }, {});
    std::vector<TCompany> companies;
    QString next;
    (void)client.Lazy_GetCompanies(
        "1", QString(), companies, {}, [] { return false; }, {}, next);
    TTableauJournaux journals;
    (void)client.REST_GetJournaux("1", journals);
    bool access = false;
    (void)client.REST_GetUserAccessModule(access);
    TGEDDocTypeList types;
    (void)client.REST_GEDGetTypeList("1", types);
    TGEDFolderList folders;
    (void)client.REST_GEDGetFolderList("1", "F1", folders);

    TServerResponseModel::ParseDetail(transport->Body);
    TGEDDocTypeList moreTypes;
    moreTypes.FromJSON(transport->Body);
    return 0;
}
