/*
 * Converts a TEnvironment to and from the JSON object stored under one key of the environment
 * file. ReadText and ReadInt read single members with tolerant fallbacks. ReadEnvironment uses
 * them to fill every setter from an existing object. WriteEnvironment builds a fresh object and
 * stores it under the key.
 */
#include "server/EnvironmentSerializer.h"

#include "foundation/QynFileTracer.h"

#include <limits>

namespace EnvironmentSerializer {
namespace {

// A string member: missing or null gives "", a number or boolean its JSON text.
QString ReadText(const TJSONObject &i_Env, const char *i_Key)
{
    // A missing member and a JSON null both give the empty string.
    const auto it = i_Env.find(i_Key);
    if (it == i_Env.end() || it->is_null())
        return {};
    // Only a real JSON string is taken as text. Any other type goes through dump(), so 42 gives
    // "42" and true gives "true", instead of the read throwing.
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// An integer member: a JSON number's integer value, else the default.
int ReadInt(const TJSONObject &i_Env, const char *i_Key, int i_Default)
{
    const auto it = i_Env.find(i_Key);
    // Strings, booleans and null are not numbers, so "8" as a string also falls back to the
    // default.
    if (it == i_Env.end() || !it->is_number())
        return i_Default;
    // A value outside the 32-bit range would wrap (or be undefined for a fraction).
    const double value = it->get<double>();
    // The test is written as a negated range, so any value that is not inside the int range falls
    // back to the default; 3000000000 gives i_Default.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return i_Default;
    // A fraction is truncated toward zero (2.9 gives 2). An integer is read as 64 bits and
    // narrowed only after the range test has passed.
    return it->is_number_float() ? static_cast<int>(value) : static_cast<int>(it->get<qint64>());
}

} // namespace

bool ReadEnvironment(TEnvironment &o_Environment, const TJSONObject *i_oJSONObject,
                     const QString &i_StrKey)
{
    // A null pointer or a non-object root is refused before any lookup, and o_Environment stays
    // unchanged.
    if (!i_oJSONObject || !i_oJSONObject->is_object())
        return false;
    // The Qt key is converted to std::string because the JSON library looks members up by standard
    // strings.
    const auto it = i_oJSONObject->find(i_StrKey.toStdString());
    if (it == i_oJSONObject->end() || !it->is_object())
        return false;
    const TJSONObject &env = *it;
    try {
        // A missing or non-numeric "context" falls back to tsProd.
        o_Environment.SetContext(ReadInt(env, "context", tsProd));
        o_Environment.SetSpecialLogin(ReadText(env, "special_login"));
        o_Environment.SetAuth(ReadText(env, "auth"));
        o_Environment.SetCred(ReadText(env, "cred"));
        o_Environment.SetBuro(ReadText(env, "buro"));
        o_Environment.SetMarketplace(ReadText(env, "marketplace"));
        o_Environment.SetInterop(ReadText(env, "interop"));
        o_Environment.SetInteropUpload(ReadText(env, "interop_upload"));
        o_Environment.SetGED(ReadText(env, "ged"));
        // A missing module id reads as 0.
        o_Environment.SetGEDModuleId(ReadInt(env, "ged_module_id", 0));
        o_Environment.SetHelp(ReadText(env, "help"));
        o_Environment.SetManifestFile(ReadText(env, "manifest_file"));
        o_Environment.SetOnlineStore(ReadText(env, "online_store"));
        o_Environment.SetSuccessLoginPage(ReadText(env, "success_login"));
        o_Environment.SetTokenRoot(ReadText(env, "token_root"));
        // The CA file path is stored exactly as written in the file.
        o_Environment.SetCAFile(ReadText(env, "ca_file"));
    } catch (const std::exception &e) {
        // Answered false: the caller refuses the environment and says so.
        QynTraceExc("!!! environment unreadable", e);
        return false;
    }
    return true;
}

bool WriteEnvironment(const TEnvironment &i_Environment, TJSONObject *i_oJSONObject,
                      const QString &i_StrKey)
{
    // With no target object nothing is written and false is returned.
    if (!i_oJSONObject)
        return false;
    // A fresh object is built, so members that are no longer written do not survive from an
    // earlier content of the key.
    TJSONObject env = TJSONObject::object();
    bool ok = true;
    try {
        // Context and module id are written as JSON numbers, the form ReadInt accepts.
        env["context"] = i_Environment.Context();
        TqynJSON::AddString(&env, "auth", i_Environment.Auth());
        TqynJSON::AddString(&env, "cred", i_Environment.Cred());
        TqynJSON::AddString(&env, "buro", i_Environment.Buro());
        TqynJSON::AddString(&env, "marketplace", i_Environment.Marketplace());
        TqynJSON::AddString(&env, "interop", i_Environment.Interop());
        TqynJSON::AddString(&env, "interop_upload", i_Environment.InteropUpload());
        TqynJSON::AddString(&env, "ged", i_Environment.GED());
        env["ged_module_id"] = i_Environment.GEDModuleId();
        TqynJSON::AddString(&env, "help", i_Environment.Help());
        TqynJSON::AddString(&env, "manifest_file", i_Environment.ManifestFile());
        TqynJSON::AddString(&env, "online_store", i_Environment.OnlineStore());
        TqynJSON::AddString(&env, "success_login", i_Environment.SuccessLoginPage());
        TqynJSON::AddString(&env, "token_root", i_Environment.TokenRoot());
        // An empty CA file is left out of the object; it reads back as "" through ReadText.
        if (!i_Environment.CAFile().isEmpty())
            TqynJSON::AddString(&env, "ca_file", i_Environment.CAFile());
    } catch (const std::exception &e) {
        // Answered false: the save refuses to write a half-made environment.
        QynTraceExc("!!! environment not put in JSON", e);
        ok = false;
    }
    (*i_oJSONObject)[i_StrKey.toStdString()] = env;
    return ok;
}

} // namespace EnvironmentSerializer
