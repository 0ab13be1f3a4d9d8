#include "TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>

namespace standin {
namespace {

TKeyPtr NewKey()
{
    // EVP_EC_gen yields null on failure, which Generate checks for both keys before building any
    // certificate.
    return TKeyPtr(EVP_EC_gen("P-256"));
}

bool AddExt(X509 *i_Cert, X509 *i_Issuer, int i_Nid, const char *i_Value)
{
    // Giving the context both issuer and subject lets "hash" read the subject's key and "keyid"
    // copy the issuer's subject key identifier. So the CA must already carry that identifier
    // before the server's authority key identifier is added.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, i_Issuer, i_Cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, i_Nid, i_Value);
    if (!ext)
        return false;
    // The certificate keeps its own copy of the extension, so the local one is freed whether or
    // not adding succeeded.
    const bool ok = X509_add_ext(i_Cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

TX509Ptr NewCert(EVP_PKEY *i_Key, const char *i_CommonName, long i_Serial)
{
    TX509Ptr cert(X509_new());
    // Version value 2 is X.509 v3, which the extensions below require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), i_Serial);
    // Valid from one hour before generation, which absorbs small clock differences, to two days
    // after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600);
    X509_set_pubkey(cert.get(), i_Key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Folianta stand-in"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(i_CommonName), -1, -1, 0);
    return cert;
}

bool WritePem(const std::string &i_Path, const std::function<int(FILE *)> &i_Write)
{
    FILE *f = std::fopen(i_Path.c_str(), "wb");
    if (!f)
        return false;
    // The file is closed even when the PEM writer fails. The result is true only if the writer
    // returned 1 and the close succeeded.
    const bool ok = i_Write(f) == 1;
    return std::fclose(f) == 0 && ok;
}

// localhost and two names that tests map to 127.0.0.1 in the browser (a host and a sub-host of
// it, for cookies set for a parent domain).
const char *const kServerNames =
    "IP:127.0.0.1,DNS:localhost,DNS:platform.test,DNS:sub.platform.test";

} // namespace

bool TTestCertificates::Generate(std::string *o_Error, bool i_bSelfSigned)
{
    auto fail = [o_Error](const char *i_What) {
        if (o_Error)
            *o_Error = i_What;
        return false;
    };
    CAKey = NewKey();
    ServerKey = NewKey();
    if (!CAKey || !ServerKey)
        return fail("key generation failed");

    CACert = NewCert(CAKey.get(), "Folianta stand-in test CA", 1);
    // The CA is self-issued: its issuer name is its own subject.
    X509_set_issuer_name(CACert.get(), X509_get_subject_name(CACert.get()));
    if (!AddExt(CACert.get(), CACert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExt(CACert.get(), CACert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExt(CACert.get(), CACert.get(), NID_subject_key_identifier, "hash"))
        return fail("CA extensions failed");
    if (X509_sign(CACert.get(), CAKey.get(), EVP_sha256()) == 0)
        return fail("CA signature failed");

    ServerCert = NewCert(ServerKey.get(), "127.0.0.1", 2);
    // When self-signed, the server certificate is its own issuer and signs with its own key. The
    // authority key identifier is skipped, since this certificate has no subject key identifier
    // for "keyid" to copy.
    X509 *issuer = i_bSelfSigned ? ServerCert.get() : CACert.get();
    EVP_PKEY *issuerKey = i_bSelfSigned ? ServerKey.get() : CAKey.get();
    X509_set_issuer_name(ServerCert.get(), X509_get_subject_name(issuer));
    if (!AddExt(ServerCert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExt(ServerCert.get(), issuer, NID_key_usage, "critical,digitalSignature") ||
        !AddExt(ServerCert.get(), issuer, NID_ext_key_usage, "serverAuth") ||
        (!i_bSelfSigned &&
         !AddExt(ServerCert.get(), issuer, NID_authority_key_identifier, "keyid")) ||
        !AddExt(ServerCert.get(), issuer, NID_subject_alt_name, kServerNames))
        return fail("server extensions failed");
    if (X509_sign(ServerCert.get(), issuerKey, EVP_sha256()) == 0)
        return fail("server signature failed");
    return true;
}

bool TTestCertificates::WriteCAPem(const std::string &i_Path) const
{
    return CACert && WritePem(i_Path, [this](FILE *f) { return PEM_write_X509(f, CACert.get()); });
}

bool TTestCertificates::WriteServerPem(const std::string &i_CertPath,
                                       const std::string &i_KeyPath) const
{
    return ServerCert && ServerKey &&
           WritePem(i_CertPath, [this](FILE *f) { return PEM_write_X509(f, ServerCert.get()); }) &&
           WritePem(i_KeyPath, [this](FILE *f) {
               return PEM_write_PrivateKey(f, ServerKey.get(), nullptr, nullptr, 0, nullptr,
                                           nullptr);
           });
}

std::string TTestCertificates::ServerSpkiSha256Base64() const
{
    if (!ServerKey)
        return {};
    unsigned char *der = nullptr;
    // i2d_PUBKEY allocates the DER SubjectPublicKeyInfo into der, which is freed once hashed.
    const int len = i2d_PUBKEY(ServerKey.get(), &der);
    if (len <= 0)
        return {};
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, size_t(len), digest);
    OPENSSL_free(der);
    // Base64 of 32 bytes takes 4 × ((32 + 2) / 3) = 44 characters, plus the terminating zero
    // EVP_EncodeBlock writes, so 45 bytes.
    unsigned char text[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1] = {};
    const int n = EVP_EncodeBlock(text, digest, SHA256_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char *>(text), size_t(n));
}

} // namespace standin
