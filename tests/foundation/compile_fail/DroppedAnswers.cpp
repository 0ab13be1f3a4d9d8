// Each case drops an answer that can carry a failure; the build must refuse every one of them
// (CompileFail.* tests). CONTROL uses every answer properly and must compile: it shows that a
// refusal comes from the dropped answer and not from a missing include.

#include "app/acquire/DiskRoom.h"
#include "app/acquire/TrayDocumentTransfer.h"
#include "app/acquire/TrayDocuments.h"
#include "app/importsend/FileImporter.h"
#include "app/importsend/JournalSender.h"
#include "foundation/Outcome.h"

TOutcome Save();
TMoveDocumentsResult MoveDocuments();
TMovePagesResult MovePages();
TSendOutcome Send();
TImportResult Import();

int Use(TTrayDocuments &io_Documents)
{
#if defined(CONTROL)
    int examined = 0;
    if (TOutcome saved = Save(); !saved)
        examined += saved.TraceText().size();
    (void)Save().Ok(); // the one visible discard
    examined += io_Documents.CommitCurrent() ? 1 : 0;
    examined += DiskRoom::Check(QString(), 1) ? 1 : 0;
    examined += static_cast<int>(MoveDocuments().Moved.size() + MovePages().MovedPages.size());
    const TSendOutcome sent = Send();
    const TImportResult imported = Import();
    (void)sent;
    (void)imported;
    return examined;
#elif defined(DROPPED_OUTCOME)
    Save();
#elif defined(DROPPED_OK)
    Save().Ok();
#elif defined(DROPPED_FAILED)
    Save().Failed();
#elif defined(DROPPED_TOLD)
    Save().Told(QString());
#elif defined(DROPPED_COMMIT)
    io_Documents.CommitCurrent();
#elif defined(DROPPED_DISK_ROOM)
    DiskRoom::Check(QString(), 1);
#elif defined(DROPPED_MOVE_DOCUMENTS)
    MoveDocuments();
#elif defined(DROPPED_MOVE_PAGES)
    MovePages();
#elif defined(DROPPED_SEND)
    Send();
#elif defined(DROPPED_IMPORT)
    Import();
#endif
    (void)io_Documents;
    return 0;
}
