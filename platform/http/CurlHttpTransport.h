#pragma once
// IHttpTransport over libcurl. One instance keeps its own cookie store for its whole life
// (one per REST client). Every exchange is HTTP/1.1 without "Expect: 100-continue", verifies
// TLS peers and host names (TLS 1.2 or later) and opens a fresh connection.

#include "platform/http/HttpTransport.h"

#include <memory>

class TCurlHttpTransport : public IHttpTransport
{
public:
    TCurlHttpTransport();
    ~TCurlHttpTransport() override;
    TCurlHttpTransport(const TCurlHttpTransport &) = delete;
    TCurlHttpTransport &operator=(const TCurlHttpTransport &) = delete;

    bool Perform(const THttpRequest &i_Request, THttpResponse &o_Response) override;
    void ClearCookies() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
