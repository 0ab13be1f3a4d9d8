/*
 * Reads the working-folder name from an ini file into FWorkingDir; nothing is written.
 */
#include "app/shell/PathManager.h"

#include "foundation/QynIniFile.h"

bool TPathManager::LoadFromFile(const QString &i_Filename)
{
    const TQynIniFile ini(i_Filename);
    FWorkingDir = ini.ReadString(QStringLiteral("PATH"), QStringLiteral("WorkingDir"), QString());
    return true;
}
