#pragma once

// Import of files dropped on a tray: each supported file becomes a document of the tray. A TIFF
// or PDF is rendered as a black-and-white TIFF at threshold 170 with its page references (the
// dropped file kept once in the company's repository); other document-management files are
// copied as they are. Each new document gets its metadata file with its read-only state (a
// PDF/A, signed or Factur-X PDF travels unchanged when sent). The tree nodes and thumbnails
// are the caller's, through the OnImported callback.

#include "foundation/QynCallbacks.h"
#include "platform/files/DurableFile.h"
#include "workspace/DSM.h"
#include "workspace/FileSupport.h"
#include "workspace/GED_Data.h"
#include "workspace/MetadataDefaults.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class IImportSendUI;
class TQynNotifier;
struct TSupportedFileHandlers;

// One document that a drop produced.
struct TImportedDocument
{
    QString StrTrayFile;                 // the new tray file
    const TSupportedFile *Row = nullptr; // the row of its extension
    bool bReadOnly = false;
};

struct [[nodiscard]] TImportResult
{
    QList<TImportedDocument> Imported;
    QStringList Refused; // file names without folder, in drop order
};

class TFileImporter
{
public:
    static constexpr int ImportThreshold = 170;

    TFileImporter(IImportSendUI *zeUI, TQynNotifier *zeNotifier);

    // Where the current company's repository is read, at each import (never a copy taken when
    // the company was chosen).
    using TFuncCurrentDSM = std::function<IDSMPtr()>;
    void SetRepository(TFuncCurrentDSM i_CurrentDSM) { m_CurrentDSMOf = std::move(i_CurrentDSM); }
    // What the user gives new documents' metadata (from the user's profile).
    void SetMetadataDefaults(const TMetadataDefaults &i_Defaults)
    {
        m_MetadataDefaults = i_Defaults;
    }
    IDSMPtr CurrentDSM() const { return m_CurrentDSMOf ? m_CurrentDSMOf() : IDSMPtr(); }

    // The import handlers for the supported-file tables.
    QString ConvertOnImport_TIF(const QString &i_StrSource, const QString &i_StrDestinationDir,
                                TConvertedFileInfo *i_ExtObj);
    QString ConvertOnImport_PDF(const QString &i_StrSource, const QString &i_StrDestinationDir,
                                TConvertedFileInfo *i_ExtObj);
    QString ConvertOnImport_Copy(const QString &i_StrSource, const QString &i_StrDestinationDir,
                                 TConvertedFileInfo *i_ExtObj);
    // True for a PDF/A, a signed PDF or a Factur-X PDF; false for a file that is no readable
    // PDF. Throws std::runtime_error, with the reason, when the file could not be examined
    // within the bounds of memory and time: nothing is known of it then.
    static bool GetReadOnlyState_PDF(const QString &i_StrFile);
    // Sets the import handlers and the read-only test of the supported-file tables to this
    // importer's (which must outlive the tables' use).
    void AddImportHandlers(TSupportedFileHandlers &io_Handlers);

    // Import conversion by extension, then registration of the source in the repository for
    // the rows that carry page references. Empty = failure (already reported).
    QString ConvertFileOnImport(const TListSupportedFile *i_List, const QString &i_StrSource,
                                const QString &i_StrDestinationDir);
    // The row's read-only test; false without row. Throws as the row's test does.
    static bool GetFileReadOnlyState(const TListSupportedFile *i_List, const QString &i_StrFile);

    // A drop of i_Files on the tray folder i_StrTrayDir with its table: progress panel, one
    // document per accepted file (OnImported called for each), one error box per failed file
    // (the converter's reason under the import's sentence), one
    // warning balloon for the refused files, after i_Refused (what the drop itself refused:
    // folders, remote addresses). i_bGEDTray selects the metadata kind. An empty file, or a
    // PDF that could not be examined within the bounds, fails with its reason before any
    // conversion. The user's "Annuler" or the application closing stops the import: the file
    // under conversion leaves nothing behind and no box, the files after it are not imported.
    using TFuncOnImported = std::function<void(const TImportedDocument &)>;
    TImportResult ImportDroppedFiles(const QStringList &i_Files, const QString &i_StrTrayDir,
                                     const TListSupportedFile &i_List, bool i_bGEDTray,
                                     const TFuncOnImported &i_OnImported = {},
                                     const QStringList &i_Refused = {});

    // The converters' progress: pump, then "<caption>, page n/m...".
    void ProcessMessage_Converter(const TQynProcessMessage *i_Message);

private:
    // The application is closing or the user stopped the import.
    bool IsStopped() const;
    // TDurableFile::Copy on a thread of its own, the window turning and "Annuler" heard meanwhile.
    TDurableOutcome CopyAside(const QString &i_StrSource, const QString &i_StrTarget);
    using TFuncConvertInto = std::function<int(const QString &i_StrTarget)>;
    // Converts into a private file and gives the free tray name it will take (PlaceRendering),
    // once its page references and metadata are written.
    QString RenderIntoTray(const QString &i_StrSource, const QString &i_StrDestinationDir,
                           const TFuncConvertInto &i_Convert, TConvertedFileInfo *i_ExtObj);
    // RenderIntoTray with a TIFF or PDF import converter.
    template<class TConverter>
    QString RenderWith(const QString &i_StrSource, const QString &i_StrDestinationDir,
                       TConvertedFileInfo *i_ExtObj);
    TOutcome SaveNewMetadata(const TImportedDocument &i_Doc, bool i_bGEDTray);
    // The rendering pending for i_StrTrayFile moved to that name, never replacing a file; true
    // also for a file that had no pending rendering (a copy).
    bool PlaceRendering(const QString &i_StrTrayFile);
    void DiscardPendingRendering();
    // Takes a new document out of its tray again: file, page references, repository source.
    void RemoveImported(const QString &i_StrTrayFile);
    void ReportRefused(const QStringList &i_Refused);
    // What the import must know of a dropped file before converting it: its read-only state,
    // or nullopt (the reason added to the file's errors) for a file that must not be imported:
    // an empty one, or one that could not be examined within the bounds.
    std::optional<bool> ExamineBeforeImport(const TListSupportedFile *i_List,
                                            const QString &i_StrFile);
    // The import's failure box for the file, with the reasons gathered, unless one was shown.
    void ShowImportFailure(const QString &i_StrFile);

    IImportSendUI *m_UI;
    TQynNotifier *m_Notifier;
    TFuncCurrentDSM m_CurrentDSMOf;
    // The file being imported: what its converter reported, and whether a box was shown for
    // it already (each failed file gets one box).
    QStringList m_ConversionErrors;
    bool m_bFailureShown = false;
    // The rendering of the file being imported, in its private folder, and its tray name.
    std::unique_ptr<QTemporaryDir> m_PendingWork;
    QString m_StrPendingRendering;
    QString m_StrPendingTrayFile;
    QString FMemoProgPanelMainCaption;
    TMetadataDefaults m_MetadataDefaults;
};
