#pragma once

// Firm, company and journal ids received from the server become folder names. Only decimal
// ids (1 to 19 ASCII digits) may: anything else could walk out of the working folder.

#include <QString>

class TServerId
{
public:
    TServerId() = delete;
    static bool IsValidPathComponent(const QString &i_StrId);
};
