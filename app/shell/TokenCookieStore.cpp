/*
 * Keeps the login cookies seen so far and picks the token cookie for a page from them. The store
 * holds at most one cookie per name, case-insensitive domain and normalised path, each stamped
 * with an increasing arrival number. ChooseToken relies on BelongsTo for domain and path matching
 * and keeps only cookies that arrived at or after a given number. It reports either a single token
 * value or the ambiguous set.
 */
#include "app/shell/TokenCookieStore.h"

#include <algorithm>

QString TTokenCookieStore::NormalisedPath(const QString &i_StrPath)
{
    return i_StrPath.isEmpty() ? QStringLiteral("/") : i_StrPath;
}

bool TTokenCookieStore::SameKey(const TLoginCookie &i_A, const TLoginCookie &i_B)
{
    return i_A.Name == i_B.Name && i_A.Domain.compare(i_B.Domain, Qt::CaseInsensitive) == 0 &&
           NormalisedPath(i_A.Path) == NormalisedPath(i_B.Path);
}

void TTokenCookieStore::Add(const TLoginCookie &i_Cookie)
{
    TLoginCookie cookie = i_Cookie;
    cookie.Path = NormalisedPath(cookie.Path);
    // Each Add takes the next arrival number, so a replacing cookie counts as newer than
    // everything held. The old entry with the same key is removed before the append.
    cookie.Arrival = m_iNextArrival++;
    Remove(cookie);
    m_Cookies.append(cookie);
}

void TTokenCookieStore::Remove(const TLoginCookie &i_Cookie)
{
    m_Cookies.removeIf([&](const TLoginCookie &held) { return SameKey(held, i_Cookie); });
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
    // Here urlPath is longer than cookiePath, so the index is in range. The cookie path "/api"
    // matches "/api/x" but not "/apix", and "/api/" matches by its trailing slash.
    return cookiePath.endsWith(QLatin1Char('/')) ||
           urlPath.at(cookiePath.size()) == QLatin1Char('/');
}

TTokenChoice TTokenCookieStore::ChooseToken(const QUrl &i_PageUrl, const QString &i_StrTokenRoot,
                                            quint64 i_iSince) const
{
    TTokenChoice choice;
    // Without a token root, the default-constructed choice is returned.
    if (i_StrTokenRoot.isEmpty())
        return choice;
    const QString host = i_PageUrl.host().toLower();
    QList<TLoginCookie> candidates;
    for (const TLoginCookie &cookie : m_Cookies) {
        // Host-only for the page's host: a Domain= cookie may have been set by a sub-host.
        if (cookie.Arrival < i_iSince || !cookie.Name.contains(i_StrTokenRoot, Qt::CaseSensitive) ||
            cookie.Domain.toLower() != host || !BelongsTo(cookie, i_PageUrl))
            continue;
        TLoginCookie token = cookie;
        // The value is cut at its first whitespace, and a value that is then empty is dropped.
        const auto blank = std::find_if(token.Value.cbegin(), token.Value.cend(),
                                        [](QChar c) { return c.isSpace(); });
        token.Value.truncate(static_cast<qsizetype>(blank - token.Value.cbegin()));
        if (!token.Value.isEmpty())
            candidates.append(token);
    }
    if (candidates.isEmpty())
        return choice;
    // Sorting by arrival means that, when every candidate holds the same value, the earliest one
    // becomes the chosen cookie. Differing values give Ambiguous, with all candidates kept in
    // arrival order.
    std::sort(candidates.begin(), candidates.end(),
              [](const TLoginCookie &a, const TLoginCookie &b) { return a.Arrival < b.Arrival; });
    choice.Candidates = candidates;
    const bool bOneValue =
        std::all_of(candidates.cbegin(), candidates.cend(),
                    [&](const TLoginCookie &c) { return c.Value == candidates.first().Value; });
    choice.Outcome =
        bOneValue ? TTokenChoice::TeOutcome::Token : TTokenChoice::TeOutcome::Ambiguous;
    if (bOneValue)
        choice.Cookie = candidates.first();
    return choice;
}
