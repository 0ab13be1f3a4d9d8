#pragma once

// What runs that ended abruptly (a crash, a kill) leave behind, and its removal. Private work
// folders and partial files are named by their writers with a fixed prefix:
//   Temp/<firm>/<company>/.send-*            conversions for sending
//   <tray>/.import-*, .edit-*, .raster-*,     import renderings, document edits, rasterising
//   <tray>/.threshold-*, .tiff-*.part         threshold previews, TIFF files being written
//   Archivage/.../.archiving-*               archive copies being made
//   Temp/..., <tray>/.~*.tmp                  durable writes (TDurableFile) being made
//   <system temporary folder>/folianta-gs-*, pdf-pages-*   Ghostscript and PDF page work
//   <system temporary folder>/folianta-help-*               the help's forwarding pages
//   <tray>/<stem>.docref and its metadata, with no document of that stem: an import cut
//   short before its rendering took its tray name (the rendering is taken last)
// Only entries last changed before this run started are removed: a running conversion of this
// run is never touched.

#include "app/acquire/CompanyFolderLayout.h"

#include <QDateTime>
#include <QString>

namespace RunLeftovers {

// When this run started (taken once, when the program is loaded).
QDateTime RunStart();

// Removes the leftovers of a company's folders (its Temp folder, each tray folder and the
// archive's day folders); the number of entries removed.
int CleanCompany(const CompanyFolders &i_Folders, const QDateTime &i_dtRunStart);

// Every company of the working folder (Documents/<firm>/<company> and the matching Temp and
// Archivage folders) that no other running copy of the program holds, and the system
// temporary folder; the number of entries removed.
int CleanAtStart(const QString &i_StrWorkingDir, const QString &i_StrSystemTemp,
                 const QDateTime &i_dtRunStart);

} // namespace RunLeftovers
