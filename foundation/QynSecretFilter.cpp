#include "foundation/QynSecretFilter.h"
void TQynSecretFilter::Register(const QString &) {}
void TQynSecretFilter::Unregister(const QString &) {}
void TQynSecretFilter::UnregisterAll() {}
QString TQynSecretFilter::Mask(const QString &i_Text)
{
    return i_Text;
}
