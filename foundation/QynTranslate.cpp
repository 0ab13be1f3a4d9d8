#include "foundation/QynTranslate.h"
QString qynTr(const char *s)
{
    return QString::fromUtf8(s);
}
bool QynLoadLanguage(const QString &)
{
    return false;
}
QString QynCurrentLanguage()
{
    return QStringLiteral("fr_FR");
}
