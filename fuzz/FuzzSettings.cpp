// The settings files: an INI file (config.cfg, path.cfg) read and rewritten, env.rest, and the
// update manifest. The first input byte chooses the reader.

#include "FuzzSupport.h"
#include "foundation/QynIniFile.h"
#include "server/EnvironmentManager.h"
#include "server/UpdateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *i_Data, size_t i_Size)
{
    if (i_Size == 0)
        return 0;
    const uint8_t kind = i_Data[0] % 3;
    ++i_Data;
    --i_Size;
    if (kind == 0) {
        TQynIniFile ini(fuzzsupport::WriteInput("config.cfg", i_Data, i_Size));
        for (const char *section : {"Configuration", "Ghostscript", "CIPHER", ""}) {
            ini.ReadString(section, "Path", QString());
            ini.ReadInteger(section, "ArchiveDepth", 365);
            ini.ReadFloat(section, "ParamBlanc", 99.3);
            ini.ReadBool(section, "RectoVerso", true);
        }
        // The rewrite is what is fuzzed: a write the disk refuses says nothing of the reader.
        if (!ini.WriteString("Configuration", "Scanner", "test:0"))
            return 0;
        ini.ReadInteger("Configuration", "Scanner", 0);
    } else if (kind == 1) {
        TEnvironmentManager environment;
        environment.LoadFromFile(fuzzsupport::WriteInput("env.rest", i_Data, i_Size));
    } else {
        TUpdateManager::ParseManifest(
            QByteArray(reinterpret_cast<const char *>(i_Data), qsizetype(i_Size)));
    }
    return 0;
}
