#include "app/acquire/FreeFileName.h"

#include "foundation/QynFileTracer.h"
#include "platform/files/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// Position of the extension's dot in the file-name part, or -1.
qsizetype ExtensionDot(const QString &i_StrPath)
{
    const qsizetype slash = i_StrPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = i_StrPath.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? dot : -1;
}

} // namespace

QString TFreeFileName::NextFreeName(const QString &i_StrPath)
{
    const qsizetype dot = ExtensionDot(i_StrPath);
    const QString stem = dot < 0 ? i_StrPath : i_StrPath.left(dot);
    const QString ext = dot < 0 ? QString() : i_StrPath.mid(dot);

    static const QRegularExpression numbered(QStringLiteral("\\(([0-9]+)\\)$"));
    const QRegularExpressionMatch match = numbered.match(stem);
    if (match.hasMatch()) {
        bool ok = false;
        const qulonglong number = match.captured(1).toULongLong(&ok);
        // A number too large to count on gets a fresh "(1)" suffix: the name still changes.
        if (ok && number < std::numeric_limits<qulonglong>::max())
            return stem.left(match.capturedStart(0)) + QStringLiteral("(%1)").arg(number + 1) + ext;
    }
    return stem + QStringLiteral("(1)") + ext;
}

QString TFreeFileName::DocRefNameOf(const QString &i_StrDocumentPath)
{
    const qsizetype dot = ExtensionDot(i_StrDocumentPath);
    return (dot < 0 ? i_StrDocumentPath : i_StrDocumentPath.left(dot)) + QStringLiteral(".docref");
}

QString TFreeFileName::FitName(const QString &i_StrName, int i_iMaxBytes)
{
    if (i_StrName.toUtf8().size() <= i_iMaxBytes)
        return i_StrName;
    const qsizetype dot = i_StrName.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? i_StrName.mid(dot) : QString();
    if (extension.toUtf8().size() >= i_iMaxBytes)
        extension.clear(); // an extension longer than the room is cut like the rest
    QString stem = i_StrName.left(i_StrName.size() - extension.size());
    const qsizetype room = i_iMaxBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        // A character outside the basic plane is two UTF-16 units: both go.
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    }
    return stem + extension;
}

QString TFreeFileName::FitTrayName(const QString &i_StrName)
{
    const qsizetype dot = i_StrName.lastIndexOf(QLatin1Char('.'));
    const int extensionBytes = dot > 0 ? static_cast<int>(i_StrName.mid(dot).toUtf8().size()) : 0;
    const int forMetadata = MaxNameBytes - FreeSuffixBytes - 4;                // ".mdt"
    const int forDocRef = MaxNameBytes - FreeSuffixBytes - 7 + extensionBytes; // ".docref"
    return FitName(i_StrName, std::min(forMetadata, forDocRef));
}

bool TFreeFileName::IsTrayNameTaken(const QString &i_StrPath)
{
    return QFileInfo::exists(i_StrPath) || QFileInfo::exists(DocRefNameOf(i_StrPath));
}

QString TFreeFileName::GetFreeFilename(const QString &i_StrPath, const TFuncIsTaken &i_IsTaken)
{
    QString candidate = i_StrPath;
    while (i_IsTaken && i_IsTaken(candidate))
        candidate = NextFreeName(candidate);
    return candidate;
}

TOutcome TFreeFileName::RenameNoReplace(const QString &i_StrFrom, const QString &i_StrTo)
{
    const TDurableOutcome renamed = TDurableFile::Rename(i_StrFrom, i_StrTo, false);
    if (renamed || renamed.FailedStep == QLatin1String("rename"))
        return TOutcome::OfDurable(renamed);
    // Moved, but its folder could not be synced: moved back, so that a refusal always means
    // that nothing moved. When it cannot go back, it did move: that is the answer.
    if (const TDurableOutcome back = TDurableFile::Rename(i_StrTo, i_StrFrom, false); !back) {
        QynTrace(QStringLiteral("!!! %1 moved to %2 (%3) and not back: %4")
                     .arg(i_StrFrom, i_StrTo, renamed.Detail(), back.Detail()));
        return {};
    }
    return TOutcome::OfDurable(renamed);
}

QString TFreeFileName::PlaceUnderFreeName(const QString &i_StrTempFile,
                                          const QString &i_StrWantedPath,
                                          const TFuncIsTaken &i_IsTaken)
{
    QString candidate = GetFreeFilename(i_StrWantedPath, i_IsTaken);
    // Each refusal means the name was taken meanwhile; a bounded number of tries keeps a
    // failing file system from looping.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const TOutcome placed = RenameNoReplace(i_StrTempFile, candidate);
        if (placed)
            return candidate;
        if (!QFileInfo::exists(candidate) || !QFileInfo::exists(i_StrTempFile)) {
            QynTrace(QStringLiteral("!!! %1 not placed as %2: %3")
                         .arg(i_StrTempFile, candidate, placed.TraceText()));
            return {};
        }
        candidate = GetFreeFilename(NextFreeName(candidate), i_IsTaken);
    }
    return {};
}
