#pragma once

#include <QDateTime>
#include <QString>

// Date-time helpers; an invalid QDateTime stands for "no date".
class TqynDateTime
{
public:
    static bool IsEmpty(const QDateTime &i_dt) { return !i_dt.isValid(); }
    // "yyyy-MM-ddThh:mm:ss" (request time stamps).
    static QString ToStringIso(const QDateTime &i_dt);
};
