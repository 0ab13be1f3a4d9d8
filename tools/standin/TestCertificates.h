#pragma once
// A throw-away certificate authority and a server certificate it signs, made with OpenSSL
// at run time for 127.0.0.1, localhost and two test names. Nothing here is meant for anything but
// tests.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace standin {

struct TX509Deleter
{
    void operator()(X509 *p) const { X509_free(p); }
};
struct TKeyDeleter
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
using TX509Ptr = std::unique_ptr<X509, TX509Deleter>;
using TKeyPtr = std::unique_ptr<EVP_PKEY, TKeyDeleter>;

struct TTestCertificates
{
    TKeyPtr CAKey;
    TX509Ptr CACert;
    TKeyPtr ServerKey;
    TX509Ptr ServerCert;

    // Makes a new CA (valid one day) and a server certificate with the SANs IP:127.0.0.1,
    // DNS:localhost, DNS:platform.test and DNS:sub.platform.test. i_bSelfSigned: the server
    // certificate is its own issuer, signed with its own key (no CA vouches for it, the CA made
    // beside it included). Returns false when OpenSSL fails.
    bool Generate(std::string *o_Error = nullptr, bool i_bSelfSigned = false);
    // Writes the CA certificate (PEM) — the file a client names as its extra CA.
    bool WriteCAPem(const std::string &i_Path) const;
    bool WriteServerPem(const std::string &i_CertPath, const std::string &i_KeyPath) const;
    // Base64 of the SHA-256 of the server key's SubjectPublicKeyInfo (DER): the pin a browser
    // engine can be told to trust for this one key in tests; empty before Generate.
    std::string ServerSpkiSha256Base64() const;
};

} // namespace standin
