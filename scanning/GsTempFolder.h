#pragma once

// Where Ghostscript keeps its own work files (gs_XXXXXX) during this run: a private folder
// "<system temporary folder>/folianta-gs-<pid>-run-XXXXXX", made on first use (owner only) and
// removed when the program ends. A run that is killed leaves it behind; the start-up clean-up of
// a later run removes it with the other "folianta-gs-*" leftovers. Every Ghostscript process the
// program starts gets it as its TMPDIR (and TEMP, TMP).

#include <QProcessEnvironment>
#include <QString>

namespace GsTempFolder {

// The folder, empty when it cannot be made (Ghostscript then uses the system's).
QString Path();
// The program's environment with the temporary-folder variables pointing at Path().
QProcessEnvironment Environment();

} // namespace GsTempFolder
