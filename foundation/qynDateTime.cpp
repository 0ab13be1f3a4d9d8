#include "foundation/qynDateTime.h"
QString TqynDateTime::ToStringIso(const QDateTime &)
{
    return {};
}
