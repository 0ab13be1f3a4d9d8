#pragma once
// Reading and writing TEnvironment as the JSON object stored under a key of env.rest.

#include "foundation/QynJSON.h"
#include "server/Environment.h"

namespace EnvironmentSerializer {
// False when the object is null or the key's member is missing, null or not an object (the
// environment is then untouched); members are read with the file's defaults.
[[nodiscard]] bool ReadEnvironment(TEnvironment &o_Environment, const TJSONObject *i_oJSONObject,
                     const QString &i_StrKey);
// Adds the environment under the key ("special_login" is never written).
[[nodiscard]] bool WriteEnvironment(const TEnvironment &i_Environment, TJSONObject *i_oJSONObject,
                      const QString &i_StrKey);
} // namespace EnvironmentSerializer
