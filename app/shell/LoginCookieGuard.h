#pragma once

// Which origins may use the login browser's cookies. Browsers isolate cookies neither by port
// nor by scheme: any port of the platform's host could set (or read) the cookie that carries
// the login token. The guard answers the web engine's cookie filter: an origin (scheme, host,
// port) whose host is the platform's but which is none of the platform's own origins (those of
// its login and success pages) may neither set nor read cookies; every other origin may (the
// login may pass through a sign-in service of another host, whose cookies do not qualify as the
// token anyway). The web engine asks for every response's Set-Cookie, every request's cookies
// and every script's document.cookie.
//
// Allows() runs on the web engine's network thread; the rest on the window's thread.

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QUrl>

class TLoginCookieGuard
{
public:
    // The platform's own addresses (login page, success page); invalid ones are ignored.
    explicit TLoginCookieGuard(const QList<QUrl> &i_PlatformPages);

    // Whether a page or resource of this origin may use cookies. A refusal is remembered.
    bool Allows(const QUrl &i_Origin);

    // The origins refused since the last Forget(), each once, as "scheme://host:port".
    QStringList RefusedOrigins() const;
    void Forget();

    // The platform's origins, as "scheme://host:port".
    QStringList PlatformOrigins() const;

    // "scheme://host:port" of an address, the scheme's own port when none is given.
    static QString Origin(const QUrl &i_Url);

private:
    QStringList m_PlatformOrigins;
    QStringList m_PlatformHosts;
    mutable QMutex m_Mutex;
    QStringList m_Refused;
};
