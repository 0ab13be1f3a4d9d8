/*
 * Delegates ISO formatting to TqynJSON::DateTimeToStr, so both share one format.
 */
#include "foundation/qynDateTime.h"

#include "foundation/QynJSON.h"

QString TqynDateTime::ToStringIso(const QDateTime &i_dt)
{
    return TqynJSON::DateTimeToStr(i_dt);
}
