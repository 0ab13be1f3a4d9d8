/*
 * Every name maps to DefaultType; the table is empty, with zero rows.
 */
#include "foundation/qynMIME.h"
QString TqynMIME::GetFileMIMEType(const QString &)
{
    return DefaultType;
}
void TqynMIME::MIMETypeDictionnaryToStrings(QStringList &o)
{
    o.clear();
}
int TqynMIME::RowCount()
{
    return 0;
}
