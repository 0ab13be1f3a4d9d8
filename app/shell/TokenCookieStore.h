#pragma once

// The cookies the login's web view has received, as the browser profile reports them (HttpOnly
// ones included), and the choice of the login token among them.
//
// Cookies arrive one by one and again for every response that sets them, so they are keyed by
// name, domain and path: a repeated cookie replaces its earlier value in place and counts as
// arrived anew. Browsers isolate cookies neither by port nor by scheme, so another port of the
// platform's host, a plain http page there or a sub-host (through Domain=) can plant a cookie
// named like the token; the login's cookie guard keeps the other origins of the host out of the
// store, and a sub-host's cookie is no candidate here. The token is chosen among the
// candidates only: cookies whose name contains the token root (case-sensitive), host-only for
// the success page's host (no Domain= cookie, even of the host itself), that its address would
// be sent (path and scheme match), with a value, and that arrived since a given point (the start
// of the navigation that ended on the success page). Their flags (Secure, HttpOnly) give no
// preference: a planter can set them as well. When the candidates differ in value, no token is
// taken.

#include <QList>
#include <QString>
#include <QUrl>

struct TLoginCookie
{
    QString Name;
    QString Value;
    QString Domain; // as the browser reports it: "host" (host-only) or ".example.com"
    QString Path;   // "/" when empty
    bool Secure = false;
    bool HttpOnly = false;
    quint64 Arrival = 0; // set by the store: its rank among the arrivals
};

struct TTokenChoice
{
    enum class TeOutcome
    {
        None,     // no candidate yet
        Token,    // one token (Cookie)
        Ambiguous // candidates with different values: taking either could log in someone else
    };
    TeOutcome Outcome = TeOutcome::None;
    TLoginCookie Cookie; // with Outcome Token: the token cookie, value cut at its first blank
    QList<TLoginCookie> Candidates; // in arrival order, values cut as the token's
};

class TTokenCookieStore
{
public:
    // Adds or replaces (same name, domain and path) one cookie; it gets the next arrival rank.
    void Add(const TLoginCookie &i_Cookie);
    // Removes the cookie of that name, domain and path, if held.
    void Remove(const TLoginCookie &i_Cookie);
    void Clear() { m_Cookies.clear(); }
    const QList<TLoginCookie> &Cookies() const { return m_Cookies; }
    // The arrival rank the next cookie will get.
    quint64 NextArrival() const { return m_iNextArrival; }

    // The token for a page address among the cookies that arrived at i_iSince or later; none
    // with an empty root or an address without host. A value is cut at its first blank, as the
    // login has always read it; a cookie whose value is then empty is no candidate.
    TTokenChoice ChooseToken(const QUrl &i_PageUrl, const QString &i_StrTokenRoot,
                             quint64 i_iSince = 0) const;

    // Whether a cookie would be sent with a request to that address.
    static bool BelongsTo(const TLoginCookie &i_Cookie, const QUrl &i_Url);

private:
    static QString NormalisedPath(const QString &i_StrPath);
    static bool SameKey(const TLoginCookie &i_A, const TLoginCookie &i_B);
    QList<TLoginCookie> m_Cookies;
    quint64 m_iNextArrival = 1;
};
