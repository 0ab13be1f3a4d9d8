/*
 * Builds, from the platform's pages, a list of their origins and a list of their lowercased hosts,
 * then answers per origin whether cookies may be used. An origin on a host outside the platform
 * passes, and so does one equal to a platform origin. Any other scheme or port on a platform host
 * is refused and recorded once. Only the refusal list is touched after construction, so only it is
 * guarded by the mutex.
 */
#include "app/shell/LoginCookieGuard.h"

#include <QMutexLocker>

TLoginCookieGuard::TLoginCookieGuard(const QList<QUrl> &i_PlatformPages)
{
    for (const QUrl &page : i_PlatformPages) {
        if (!page.isValid() || page.host().isEmpty())
            continue;
        const QString origin = Origin(page);
        if (!m_PlatformOrigins.contains(origin))
            m_PlatformOrigins.append(origin);
        const QString host = page.host().toLower();
        if (!m_PlatformHosts.contains(host))
            m_PlatformHosts.append(host);
    }
}

QString TLoginCookieGuard::Origin(const QUrl &i_Url)
{
    const QString scheme = i_Url.scheme().toLower();
    // An http or https address with no port gets its scheme's default, so an https page written
    // without a port and the same page written with :443 give the same origin; any other scheme
    // without a port gives -1.
    const int iDefaultPort = scheme == QLatin1String("https")  ? 443
                             : scheme == QLatin1String("http") ? 80
                                                               : -1;
    return QStringLiteral("%1://%2:%3")
        .arg(scheme, i_Url.host().toLower())
        .arg(i_Url.port(iDefaultPort));
}

bool TLoginCookieGuard::Allows(const QUrl &i_Origin)
{
    if (!m_PlatformHosts.contains(i_Origin.host().toLower()))
        return true;
    const QString origin = Origin(i_Origin);
    if (m_PlatformOrigins.contains(origin))
        return true;
    // The platform lists are read without the lock because they never change after the
    // constructor; only m_Refused is shared with the window's thread.
    const QMutexLocker lock(&m_Mutex);
    if (!m_Refused.contains(origin))
        m_Refused.append(origin);
    return false;
}

QStringList TLoginCookieGuard::RefusedOrigins() const
{
    const QMutexLocker lock(&m_Mutex);
    return m_Refused;
}

void TLoginCookieGuard::Forget()
{
    const QMutexLocker lock(&m_Mutex);
    m_Refused.clear();
}

QStringList TLoginCookieGuard::PlatformOrigins() const
{
    return m_PlatformOrigins;
}
