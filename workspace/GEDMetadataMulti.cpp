/*
 * Applies one set of optional field values to the metadata of each selected document. Fields that
 * hold a value replace the document's own, the rest keep it, and the result is saved.
 */
#include "workspace/GEDMetadataMulti.h"

void TGEDMetadataMulti::Reset()
{
    FCreatedAt.Clear();
    FUpdatedAt.Clear();
    FScanDate.Clear();
    FHasVintage.Clear();
    FVintageDate.Clear();
    FTypeID.Clear();
    FFolder.Clear();
    FComplement.Clear();
    FAccess.Clear();
    FNote.Clear();
    FProperty.Clear();
}

TOutcome TGEDMetadataMulti::MergeTo(const QString &i_Filename, IWorkspaceReporterPtr i_Reporter)
{
    if (i_Filename.isEmpty())
        return TOutcome::Failed(QStringLiteral("no document to merge metadata into"));
    TGEDMetadata destination(std::move(i_Reporter));
    // A failed load returns before anything is written; a loaded object is merged and saved by the
    // pointer overload.
    if (!destination.Load(i_Filename, true)) {
        const QString file = destination.MetadataFullFileName();
        return TFailure::Reading(file, file + QStringLiteral(": not readable"));
    }
    return MergeTo(&destination);
}

TOutcome TGEDMetadataMulti::MergeTo(TGEDMetadata *i_oDestination)
{
    if (!i_oDestination)
        return TOutcome::Failed(QStringLiteral("no metadata to merge into"));
    TGEDMetadata &d = *i_oDestination;
    d.SetdtCreatedAt(FCreatedAt.SelectIfValue(d.dtCreatedAt()));
    d.SetdtUpdatedAt(FUpdatedAt.SelectIfValue(d.dtUpdatedAt()));
    d.SetdtScanDate(FScanDate.SelectIfValue(d.dtScanDate()));
    // The vintage flag is merged before the vintage date because SetdtVintage writes or removes
    // its item according to the current flag.
    d.SetHasVintage(FHasVintage.SelectIfValue(d.HasVintage()));
    d.SetdtVintage(FVintageDate.SelectIfValue(d.dtVintage()));
    // A document has a type or a folder, never both.
    if (FTypeID.HasValue()) {
        d.SetStrTypeID(FTypeID.Value());
        d.SetStrFolder(QString());
    } else if (FFolder.HasValue()) {
        d.SetStrTypeID(QString());
        d.SetStrFolder(FFolder.Value());
    }
    d.SetStrComplement(FComplement.SelectIfValue(d.StrComplement()));
    d.SetAccess(FAccess.SelectIfValue(d.Access()));
    d.SetStrNote(FNote.SelectIfValue(d.StrNote()));
    d.SetStrProperty(FProperty.SelectIfValue(d.StrProperty()));
    // The result is that of the save, so a merge is reported as done only once it is written.
    return d.Save();
}
