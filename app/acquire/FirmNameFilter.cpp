/*
 * Runs one containment test per firm name, ignoring letter case, with no pattern syntax.
 */
#include "app/acquire/FirmNameFilter.h"

bool FirmNameFilter::Matches(const QString &i_StrName, const QString &i_StrSearch)
{
    if (i_StrSearch.isEmpty())
        return true;
    return i_StrName.contains(i_StrSearch, Qt::CaseInsensitive);
}
