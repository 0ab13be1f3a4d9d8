#pragma once

// Helpers shared by the fuzz targets: the input written to a file of a private folder, for
// the readers that take a file name.

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// A private folder that lives as long as the fuzzing process.
QString Folder();
// Writes the input to i_Name inside Folder() and returns its path.
QString WriteInput(const QString &i_Name, const uint8_t *i_Data, size_t i_Size);

} // namespace fuzzsupport
