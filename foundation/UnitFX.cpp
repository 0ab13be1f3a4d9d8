#include "foundation/UnitFX.h"
namespace UnitFX {
QString GetSpecialFolderPath(int)
{
    return {};
}
QString ExtractJSONValue(const QString &, const QString &)
{
    return {};
}
QString UnescapeJSONString(const QByteArray &)
{
    return {};
}
} // namespace UnitFX
