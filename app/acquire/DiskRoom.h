#pragma once

// Whether the disk of a folder has room for what a scan or an edit is about to write, checked
// before it starts: on a full disk the user is told at once, and nothing is half done. The
// writes themselves still check every step; a folder whose free space cannot be read is taken
// as having room (its writes tell then).

#include "foundation/FailureReason.h"

#include <QString>
#include <optional>

namespace DiskRoom {

// What a scan needs free before it starts: its first pages, their references and metadata.
inline constexpr qint64 kScanBytes = 8 * 1024 * 1024;
// What an edit of i_StrFile needs: a new copy of it beside the old one, with its small files.
qint64 ForEditOf(const QString &i_StrFile);

// A full disk when the disk of i_StrFolder has less than i_iBytes free.
[[nodiscard]] std::optional<TFailure> Check(const QString &i_StrFolder, qint64 i_iBytes);
// Check(), telling the user in an error box (i_StrLead, then why) when there is no room; false
// then.
[[nodiscard]] bool Ask(const QString &i_StrLead, const QString &i_StrFolder, qint64 i_iBytes);

// The leads of the boxes.
QString ScanLead();
QString EditLead();

} // namespace DiskRoom
