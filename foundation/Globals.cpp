#include "foundation/Globals.h"
QString gWorkingDir;
namespace Globals {
bool IsGEDEnabled()
{
    return true;
}
bool IsUpdateCheckEnabled()
{
    return true;
}
bool IsDebugMode()
{
    return false;
}
int GetEditionIndex()
{
    return 0;
}
int GetEditionIndexForTitle(const QString &)
{
    return 0;
}
bool IsEnglishEdition()
{
    return false;
}
QString GetConfigFilename()
{
    return gWorkingDir + QStringLiteral("/config.cfg");
}
QString GetProxyConfigFilename()
{
    return gWorkingDir + QStringLiteral("/proxy.cfg");
}
QString GetProgramFolder()
{
    return {};
}
QString GetLanguageConfigFilename()
{
    return {};
}
QString GetEnvironmentFilename()
{
    return {};
}
QString GetPathConfigFilename()
{
    return {};
}
QString GetAppVersion()
{
    return {};
}
bool IsTraceSwitchSet(const QStringList &)
{
    return false;
}
void CreateEventLog(const QString &) {}
} // namespace Globals
