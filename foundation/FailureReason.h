#pragma once

// Why a file operation failed, as the user is told it: the reason in the program's words by its
// kind (missing file, no permission, disk full, name too long, unreadable page), and the
// library's or system's own text kept apart for the trace and for the line that follows
// "Détail technique :". Lower layers report their raw text; the layer that shows a failure
// classifies it here, from that text and from what the file system says afterwards.

#include <QString>

struct TDurableOutcome;

enum class TeFailureKind
{
    MissingFile,
    NoPermission,
    DiskFull,
    NameTooLong,
    UnreadablePage,
    Other,
};

struct TFailure
{
    TeFailureKind Kind = TeFailureKind::Other;
    QString Detail; // the library's or system's own text; may be empty

    // A file (or folder) i_StrPath that could not be read.
    static TFailure Reading(const QString &i_StrPath, const QString &i_StrDetail);
    // A file (or folder) i_StrPath that could not be made or written.
    static TFailure Writing(const QString &i_StrPath, const QString &i_StrDetail);
    // A system call's error number (errno) on i_StrPath.
    static TFailure OfErrno(int i_iErrno, const QString &i_StrPath);
    // A durable write, copy or rename that failed (its step, path and error number).
    static TFailure OfDurable(const TDurableOutcome &i_Outcome);
    static TFailure Of(TeFailureKind i_eKind, const QString &i_StrDetail)
    {
        return {i_eKind, i_StrDetail};
    }

    // The reason in the program's language, one sentence.
    QString Reason() const;
    // The reason, then "Détail technique : " and the raw text on its own line when there is one
    // (not for a full disk: the plain words say all there is to do).
    QString UserText() const;
    // The line for the trace: the kind and the raw text.
    QString TraceText() const;
};
