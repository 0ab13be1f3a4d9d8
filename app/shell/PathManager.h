#pragma once

// Reads path.cfg (program folder): section PATH, key WorkingDir, the name of the working folder
// below the local application-data folder. The file is only read, never written; a missing
// file, section or key reads as the empty text.

#include <QString>

class TPathManager
{
public:
    // Reads PATH/WorkingDir; a missing file is no failure. Always true.
    bool LoadFromFile(const QString &i_Filename);

    QString WorkingDir() const { return FWorkingDir; }

private:
    QString FWorkingDir;
};
