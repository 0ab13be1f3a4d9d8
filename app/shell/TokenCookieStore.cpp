#include "app/shell/TokenCookieStore.h"

#include <algorithm>

QString TTokenCookieStore::NormalisedPath(const QString &i_StrPath)
{
    return i_StrPath.isEmpty() ? QStringLiteral("/") : i_StrPath;
}

void TTokenCookieStore::Add(const TLoginCookie &i_Cookie)
{
    TLoginCookie cookie = i_Cookie;
    cookie.Path = NormalisedPath(cookie.Path);
    for (TLoginCookie &held : m_Cookies) {
        if (held.Name == cookie.Name &&
            held.Domain.compare(cookie.Domain, Qt::CaseInsensitive) == 0 &&
            held.Path == cookie.Path) {
            held = cookie;
            return;
        }
    }
    m_Cookies.append(cookie);
}

void TTokenCookieStore::Remove(const TLoginCookie &i_Cookie)
{
    const QString path = NormalisedPath(i_Cookie.Path);
    m_Cookies.removeIf([&](const TLoginCookie &held) {
        return held.Name == i_Cookie.Name &&
               held.Domain.compare(i_Cookie.Domain, Qt::CaseInsensitive) == 0 && held.Path == path;
    });
}

bool TTokenCookieStore::BelongsTo(const TLoginCookie &i_Cookie, const QUrl &i_Url)
{
    const QString host = i_Url.host().toLower();
    if (host.isEmpty())
        return false;
    if (i_Cookie.Secure &&
        i_Url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
        return false;

    // Domain match (RFC 6265 5.1.3): a host-only cookie needs the same host; a domain cookie
    // (leading dot) also matches the domain's sub-hosts.
    QString domain = i_Cookie.Domain.toLower();
    bool bDomainCookie = domain.startsWith(QLatin1Char('.'));
    if (bDomainCookie)
        domain = domain.mid(1);
    if (domain.isEmpty())
        return false;
    const bool bHostMatch =
        host == domain || (bDomainCookie && host.endsWith(QLatin1Char('.') + domain));
    if (!bHostMatch)
        return false;

    // Path match (RFC 6265 5.1.4).
    const QString cookiePath = NormalisedPath(i_Cookie.Path);
    QString urlPath = i_Url.path();
    if (urlPath.isEmpty())
        urlPath = QStringLiteral("/");
    if (urlPath == cookiePath)
        return true;
    if (!urlPath.startsWith(cookiePath))
        return false;
    return cookiePath.endsWith(QLatin1Char('/')) ||
           urlPath.at(cookiePath.size()) == QLatin1Char('/');
}

std::optional<TLoginCookie> TTokenCookieStore::FindToken(const QUrl &i_PageUrl,
                                                         const QString &i_StrTokenRoot) const
{
    if (i_StrTokenRoot.isEmpty())
        return std::nullopt;
    const QString host = i_PageUrl.host().toLower();
    for (const TLoginCookie &cookie : m_Cookies) {
        // Of the page's own host: a parent-domain cookie may have been set by a sibling host.
        QString domain = cookie.Domain.toLower();
        if (domain.startsWith(QLatin1Char('.')))
            domain = domain.mid(1);
        if (!cookie.Name.contains(i_StrTokenRoot, Qt::CaseSensitive) || domain != host ||
            !BelongsTo(cookie, i_PageUrl))
            continue;
        TLoginCookie token = cookie;
        const auto blank = std::find_if(token.Value.cbegin(), token.Value.cend(),
                                        [](QChar c) { return c.isSpace(); });
        token.Value.truncate(static_cast<qsizetype>(blank - token.Value.cbegin()));
        return token;
    }
    return std::nullopt;
}
