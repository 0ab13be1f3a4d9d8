#pragma once
// The raw server environment read from env.rest: base addresses, module number, web pages.

#include "server/EnvironmentContext.h"

#include <QString>

class TEnvironment
{
public:
    // Kept as a plain number: a value outside the enumeration (e.g. 7) is stored as it is.
    int Context() const { return FContext; }
    void SetContext(int i_Value) { FContext = i_Value; }
    const QString &SpecialLogin() const { return FSpecialLogin; }
    void SetSpecialLogin(const QString &i_Value) { FSpecialLogin = i_Value; }
    const QString &Auth() const { return FAuth; }
    void SetAuth(const QString &i_Value) { FAuth = i_Value; }
    const QString &Cred() const { return FCred; }
    void SetCred(const QString &i_Value) { FCred = i_Value; }
    const QString &Buro() const { return FBuro; }
    void SetBuro(const QString &i_Value) { FBuro = i_Value; }
    const QString &Marketplace() const { return FMarketplace; }
    void SetMarketplace(const QString &i_Value) { FMarketplace = i_Value; }
    const QString &Interop() const { return FInterop; }
    void SetInterop(const QString &i_Value) { FInterop = i_Value; }
    const QString &InteropUpload() const { return FInteropUpload; }
    void SetInteropUpload(const QString &i_Value) { FInteropUpload = i_Value; }
    const QString &GED() const { return FGED; }
    void SetGED(const QString &i_Value) { FGED = i_Value; }
    int GEDModuleId() const { return FGEDModuleId; }
    void SetGEDModuleId(int i_Value) { FGEDModuleId = i_Value; }
    const QString &Help() const { return FHelp; }
    void SetHelp(const QString &i_Value) { FHelp = i_Value; }
    const QString &ManifestFile() const { return FManifestFile; }
    void SetManifestFile(const QString &i_Value) { FManifestFile = i_Value; }
    const QString &OnlineStore() const { return FOnlineStore; }
    void SetOnlineStore(const QString &i_Value) { FOnlineStore = i_Value; }
    const QString &SuccessLoginPage() const { return FSuccessLoginPage; }
    void SetSuccessLoginPage(const QString &i_Value) { FSuccessLoginPage = i_Value; }
    const QString &TokenRoot() const { return FTokenRoot; }
    void SetTokenRoot(const QString &i_Value) { FTokenRoot = i_Value; }
    // Extra certificate authority (PEM file) trusted besides the system's store, from the
    // optional "ca_file" member; empty when absent. Private test platforms use it.
    const QString &CAFile() const { return FCAFile; }
    void SetCAFile(const QString &i_Value) { FCAFile = i_Value; }

    // The login page is the authentication server's base address.
    const QString &InitialLoginPage() const { return FAuth; }

private:
    int FContext = tsDev;
    QString FSpecialLogin;
    QString FAuth;
    QString FCred;
    QString FBuro;
    QString FMarketplace;
    QString FInterop;
    QString FInteropUpload;
    QString FGED;
    int FGEDModuleId = 0;
    QString FHelp;
    QString FManifestFile;
    QString FOnlineStore;
    QString FSuccessLoginPage;
    QString FTokenRoot;
    QString FCAFile;
};
