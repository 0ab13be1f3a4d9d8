/*
 * Accepts an id only when it has 1 to 19 characters, each an ASCII digit between '0' and '9'.
 */
#include "workspace/ServerId.h"

bool TServerId::IsValidPathComponent(const QString &i_StrId)
{
    if (i_StrId.isEmpty() || i_StrId.size() > 19)
        return false;
    // QChar comparison rejects digits from other scripts, since they fall outside '0'..'9'.
    for (const QChar c : i_StrId)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
