#pragma once

// The cookies the login's web view has received, as the browser profile reports them (HttpOnly
// ones included), and the choice of the login token among them.
//
// Cookies arrive one by one and again for every response that sets them, so they are keyed by
// name, domain and path: a repeated cookie replaces its earlier value in place, keeping its
// first arrival rank. The token is the first cookie, in arrival order, set for the success
// page's own host (host-only or ".host", not a parent domain), that its address would be sent
// (path and scheme match) and whose name contains the token root (case-sensitive). Cookies set
// for other hosts never qualify.

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

struct TLoginCookie
{
    QString Name;
    QString Value;
    QString Domain; // as the browser reports it: "host" (host-only) or ".example.com"
    QString Path;   // "/" when empty
    bool Secure = false;
    bool HttpOnly = false;
};

class TTokenCookieStore
{
public:
    // Adds or replaces (same name, domain and path) one cookie.
    void Add(const TLoginCookie &i_Cookie);
    // Removes the cookie of that name, domain and path, if held.
    void Remove(const TLoginCookie &i_Cookie);
    void Clear() { m_Cookies.clear(); }
    const QList<TLoginCookie> &Cookies() const { return m_Cookies; }

    // The token cookie for a page address; nothing with an empty root or an address without
    // host. The value is cut at its first blank, as the login has always read it; it may be
    // empty (the caller then has no token yet).
    std::optional<TLoginCookie> FindToken(const QUrl &i_PageUrl,
                                          const QString &i_StrTokenRoot) const;

    // Whether a cookie would be sent with a request to that address.
    static bool BelongsTo(const TLoginCookie &i_Cookie, const QUrl &i_Url);

private:
    static QString NormalisedPath(const QString &i_StrPath);
    QList<TLoginCookie> m_Cookies;
};
