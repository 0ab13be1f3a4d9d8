/*
 * Makes new metadata for a tray; only document-management metadata receives the user's mail and
 * default visibility.
 */
#include "workspace/MetadataDefaults.h"

#include "workspace/AccountingDoc_Data.h"

std::unique_ptr<TMyMetadata> TMetadataDefaults::NewMetadata(bool i_bGEDTray) const
{
    // Other trays get plain accounting metadata with no defaults applied.
    if (!i_bGEDTray)
        return std::make_unique<TAccountingDocMetadata>();
    auto ged = std::make_unique<TGEDMetadata>();
    ApplyTo(*ged);
    return ged;
}

void TMetadataDefaults::ApplyTo(TGEDMetadata &io_Metadata) const
{
    io_Metadata.SetDefaultValues(StrUserMail, eGEDAccess);
}
