#pragma once

#include <QString>

// The firm search of the selection popup: a plain case-insensitive substring test on the
// firm's name. Quotes, backslashes and percent signs in the search are ordinary characters.
class FirmNameFilter
{
public:
    // An empty search keeps every firm.
    static bool Matches(const QString &i_StrName, const QString &i_StrSearch);
};
