#include "foundation/QynIniFile.h"
TQynIniFile::TQynIniFile(QString i_Path)
    : FPath(std::move(i_Path))
{}
QString TQynIniFile::ReadString(const QString &, const QString &, const QString &d) const
{
    return d;
}
void TQynIniFile::WriteString(const QString &, const QString &, const QString &) {}
int TQynIniFile::ReadInteger(const QString &, const QString &, int d) const
{
    return d;
}
void TQynIniFile::WriteInteger(const QString &, const QString &, int) {}
bool TQynIniFile::ReadBool(const QString &, const QString &, bool d) const
{
    return d;
}
void TQynIniFile::WriteBool(const QString &, const QString &, bool) {}
double TQynIniFile::ReadFloat(const QString &, const QString &, double d) const
{
    return d;
}
void TQynIniFile::WriteFloat(const QString &, const QString &, double) {}
bool TQynIniFile::SectionExists(const QString &) const
{
    return false;
}
bool TQynIniFile::ValueExists(const QString &, const QString &) const
{
    return false;
}
void TQynIniFile::EraseSection(const QString &) {}
void TQynIniFile::DeleteKey(const QString &, const QString &) {}
QStringList TQynIniFile::ReadSection(const QString &) const
{
    return {};
}
QStringList TQynIniFile::ReadSections() const
{
    return {};
}
bool TQynIniFile::UpdateFile()
{
    return true;
}
