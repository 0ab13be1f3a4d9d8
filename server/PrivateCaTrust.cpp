/*
 * Checks a server certificate chain against a private set of certificate authorities with OpenSSL.
 * A store is built from the authority DER blobs, the leaf and intermediates are decoded, and a
 * verification context is set up for server authentication and the expected host. Ownership of
 * every OpenSSL object is held by unique_ptr deleters, so each early return frees what was made.
 */
#include "server/PrivateCaTrust.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// Each deleter calls the matching OpenSSL free function, so unique_ptr can own the raw handles.
struct TX509Free
{
    void operator()(X509 *p) const { X509_free(p); }
};
struct TStoreFree
{
    void operator()(X509_STORE *p) const { X509_STORE_free(p); }
};
struct TStoreCtxFree
{
    void operator()(X509_STORE_CTX *p) const { X509_STORE_CTX_free(p); }
};
struct TStackFree
{
    // Frees the stack together with every certificate still pushed on it.
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
using TX509 = std::unique_ptr<X509, TX509Free>;

// Decodes one DER certificate; malformed bytes give a null pointer, which every caller treats as
// refusal.
TX509 FromDer(const QByteArray &i_Der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(i_Der.constData());
    return TX509(d2i_X509(nullptr, &p, static_cast<long>(i_Der.size())));
}

} // namespace

bool PrivateCaTrust::IsChainTrusted(const QList<QByteArray> &i_ChainDer, const QString &i_StrHost,
                                    const QList<QByteArray> &i_AuthoritiesDer)
{
    // All three inputs are required; a missing host would leave the name unchecked.
    if (i_ChainDer.isEmpty() || i_AuthoritiesDer.isEmpty() || i_StrHost.isEmpty())
        return false;

    // A store with the private authorities only: no default paths, no system certificates.
    std::unique_ptr<X509_STORE, TStoreFree> store(X509_STORE_new());
    if (!store)
        return false;
    // One unreadable authority refuses the whole check instead of silently trusting fewer. The
    // store takes its own reference to each certificate, so ca may be freed at the end of the
    // iteration.
    for (const QByteArray &der : i_AuthoritiesDer) {
        const TX509 ca = FromDer(der);
        if (!ca || X509_STORE_add_cert(store.get(), ca.get()) != 1)
            return false;
    }

    // The first DER entry is the leaf; a chain of one has no intermediates.
    const TX509 leaf = FromDer(i_ChainDer.first());
    std::unique_ptr<STACK_OF(X509), TStackFree> intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return false;
    for (qsizetype i = 1; i < i_ChainDer.size(); ++i) {
        TX509 cert = FromDer(i_ChainDer.at(i));
        if (!cert || !sk_X509_push(intermediates.get(), cert.get()))
            return false;
        // After a successful push the stack owns the certificate, so the local owner must give it
        // up to avoid a double free.
        cert.release(); // owned by the stack now
    }

    std::unique_ptr<X509_STORE_CTX, TStoreCtxFree> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(ctx.get());
    // Requires the leaf to be fit for TLS server authentication.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    const QByteArray host = i_StrHost.toUtf8();
    // a2i_IPADDRESS gives non-null only for a textual IPv4 or IPv6 address. It serves here only to
    // choose the check and is freed at once.
    ASN1_OCTET_STRING *ip = a2i_IPADDRESS(host.constData());
    const bool bIsIp = ip != nullptr;
    ASN1_OCTET_STRING_free(ip);
    // An address is matched against the certificate's IP entries, and a DNS name against its host
    // names.
    const bool bHostSet = bIsIp
                              ? X509_VERIFY_PARAM_set1_ip_asc(param, host.constData()) == 1
                              : X509_VERIFY_PARAM_set1_host(param, host.constData(),
                                                            static_cast<size_t>(host.size())) == 1;
    // Trusted only when the host could be set and the chain builds up to one of the store's
    // authorities.
    return bHostSet && X509_verify_cert(ctx.get()) == 1;
}
