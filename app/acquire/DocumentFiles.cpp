/*
 * Renames the three stores of a tray document together and words the refusals. Rename builds its
 * list of moves (the rendering first, then whichever .docref and .mdt exist), refuses before
 * moving anything when any target exists, then moves them one by one. On a failed move it moves
 * the ones already done back, newest first, collecting every reason in o_Error. RefusalMessage
 * turns an outcome into the user's text, rebuilding the same target name Rename used.
 */
#include "app/acquire/DocumentFiles.h"

#include "app/acquire/GEDPanelRules.h"
#include "foundation/FailureReason.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/MyMetadata.h"

#include <QFile>
#include <QFileInfo>

QString TDocumentFiles::DocRefOf(const QString &i_File)
{
    return TDocumentRefSerializer::DocRefFilename(i_File);
}

bool TDocumentFiles::IsValidDocumentName(const QString &i_Name)
{
    // Rejects empty, "." and "..", and any name with a leading or trailing blank (" a" trims to
    // "a"); the characters themselves are left to GEDPanelRules.
    if (i_Name.isEmpty() || i_Name == QLatin1String(".") || i_Name == QLatin1String("..") ||
        i_Name.trimmed() != i_Name)
        return false;
    return GEDPanelRules::RefusedNameCharacter(i_Name).isNull();
}

TDocumentFiles::RenameOutcome TDocumentFiles::Rename(const QString &i_File,
                                                     const QString &i_NewName, QString *o_NewFile,
                                                     QString *o_Error)
{
    const QFileInfo info(i_File);
    // Compared with the base name without its extension, so renaming "scan.tif" to "scan" is
    // Unchanged before the name is checked at all.
    if (i_NewName == info.completeBaseName())
        return RenameOutcome::Unchanged;
    if (!IsValidDocumentName(i_NewName))
        return RenameOutcome::InvalidName;
    // The extension of the old file stays and the target stays in the same folder.
    const QString target = info.path() + u'/' + i_NewName + TqynMisc::ExtensionOf(i_File);
    struct Move
    {
        QString From;
        QString To;
    };
    QList<Move> moves{{i_File, target}};
    // A companion store whose file is not on disk is not moved; both name functions map the target
    // rendering to its companion's name.
    for (const auto &of : {&DocRefOf, &TMyMetadata::MetadataFileOf}) {
        if (QFileInfo::exists(of(i_File)))
            moves.append({of(i_File), of(target)});
    }
    for (const Move &m : moves) {
        // Every target is checked before the first move, so a taken name moves nothing.
        if (QFileInfo::exists(m.To))
            return RenameOutcome::Taken;
    }
    for (int i = 0; i < moves.size(); ++i) {
        if (const TDurableOutcome moved = TDurableFile::Rename(moves[i].From, moves[i].To, false);
            !moved) {
            if (o_Error)
                *o_Error = moved.Detail();
            // Only the moves before i are undone, newest first; a move back that fails is traced,
            // its reason appended to o_Error, and the others are still undone.
            for (int j = i - 1; j >= 0; --j) {
                if (const TDurableOutcome back =
                        TDurableFile::Rename(moves[j].To, moves[j].From, false);
                    !back) {
                    // That store keeps the new name: the user reads which, with the reason.
                    QynTrace(QStringLiteral("!!! %1 not renamed back: %2")
                                 .arg(moves[j].To, back.Detail()));
                    if (o_Error)
                        *o_Error += QLatin1Char('\n') + back.Detail();
                }
            }
            return RenameOutcome::Failed;
        }
    }
    if (o_NewFile)
        *o_NewFile = target;
    return RenameOutcome::Renamed;
}

QString TDocumentFiles::RefusalMessage(RenameOutcome i_eOutcome, const QString &i_File,
                                       const QString &i_NewName, const QString &i_Error)
{
    switch (i_eOutcome) {
    case RenameOutcome::Taken:
        return qynTr("Ce nom de document est déjà utilisé.");
    case RenameOutcome::InvalidName:
        if (const QChar c = GEDPanelRules::RefusedNameCharacter(i_NewName); !c.isNull())
            return GEDPanelRules::RefusedCharacterMessage(c);
        return qynTr("Ce nom de document n'est pas valide.");
    case RenameOutcome::Failed: {
        const QFileInfo info(i_File);
        // The same target as Rename builds, so the message names the file that could not be
        // written.
        const QString target = info.path() + u'/' + i_NewName + TqynMisc::ExtensionOf(i_File);
        return TMessageFormat::Fill(qynTr("Le document n'a pas pu être renommé en %s."),
                                    {i_NewName}) +
               u'\n' + TFailure::Writing(target, i_Error).UserText();
    }
    case RenameOutcome::Renamed:
    case RenameOutcome::Unchanged:
        break;
    }
    // Renamed and Unchanged give an empty text.
    return {};
}
