// The workspace's own files as a damaged or hostile disk would give them: a document's page
// references (.docref), a repository index (_Index.dsms) and metadata files (.mdt) of both
// kinds. The first input byte chooses the reader.

#include "FuzzSupport.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManagerSerializer.h"
#include "workspace/GED_Data.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *i_Data, size_t i_Size)
{
    if (i_Size == 0)
        return 0;
    const uint8_t kind = i_Data[0] % 4;
    ++i_Data;
    --i_Size;
    switch (kind) {
    case 0: {
        const QString path = fuzzsupport::WriteInput("tray/d.docref", i_Data, i_Size);
        TDocumentRefSerializer::DeserializeRaw(path, nullptr);
        break;
    }
    case 1: {
        fuzzsupport::WriteInput("repo/_Index.dsms", i_Data, i_Size);
        TIndexReadStatus status;
        TDocumentSourceManagerSerializer::Deserialize(QDir(fuzzsupport::Folder()).filePath("repo"),
                                                      &status);
        break;
    }
    case 2: {
        fuzzsupport::WriteInput("tray/metadatas/Document 0001.tif.mdt", i_Data, i_Size);
        TAccountingDocMetadata metadata;
        metadata.Load(QDir(fuzzsupport::Folder()).filePath("tray/Document 0001.tif"), true);
        break;
    }
    default: {
        fuzzsupport::WriteInput("tray/metadatas/Document 0001.tif.mdt", i_Data, i_Size);
        TGEDMetadata metadata;
        metadata.Load(QDir(fuzzsupport::Folder()).filePath("tray/Document 0001.tif"), true);
        break;
    }
    }
    return 0;
}
