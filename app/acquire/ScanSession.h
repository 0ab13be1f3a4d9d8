#pragma once

// One scan into a tray, from the pages the scanner delivers to the documents on disk. The
// session runs the blank-page rule on feeder pages, splits the batch into documents, names new
// documents "Document NNNN" (the folder's highest number plus one, then the free-name rule) and
// writes each document as a multi-page TIFF with its page references (one empty reference per
// scanned page) and its metadata file with default values.
//
// Three purposes:
//   - new documents: every N kept-or-dropped pages start a new document (N = 0: one document);
//     a document is written on a worker thread as soon as the next one starts, so scanning
//     goes on while it is saved;
//   - append: the kept pages go after the last page of an existing document;
//   - replace: the first kept page takes the place of page i of an existing document, which
//     releases its page reference; the new page gets an empty reference at that place.
// A failed or cancelled scan keeps what arrived: the pages already scanned are written like
// those of a complete scan, and the outcome says so. A new copy is always written before
// anything old is released. Every call runs on the user-interface thread; only the TIFF
// encoding runs on worker threads.

#include "app/acquire/MainWindowTypes.h"
#include "platform/imaging/TiffWriter.h"
#include "platform/scanner/ScannerTypes.h"
#include "scanning/BlankPageRule.h"
#include "workspace/DSM.h"
#include "workspace/GED_Data.h"
#include "workspace/MetadataDefaults.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <future>
#include <list>
#include <memory>

// What the window learns while a session runs (each call on the user-interface thread).
class IScanSessionObserver
{
public:
    virtual ~IScanSessionObserver() = default;
    // A new document of the tray got its first page (document node, tray counter, thumbnail).
    virtual void DocumentStarted(const QString &i_StrFile, const QImage &i_FirstPage) = 0;
    // A page joined the document at 0-based position i_Index (page node, document view).
    virtual void PageAdded(const QString &i_StrFile, int i_Index, const QImage &i_Page) = 0;
    // A document was written to disk (i_bOk) or could not be (its files were left out).
    virtual void DocumentSaved(const QString &i_StrFile, bool i_bOk) = 0;
    // An error to show in a box (the page concerned is kept).
    virtual void ShowError(const QString &i_Text) = 0;
};

enum class TeScanPurpose
{
    NewDocuments,
    Append,
    Replace,
};

// The tray that receives the documents.
struct TScanTray
{
    QString Folder; // the tray's folder (full path)
    bool bGEDTray = false;
    IDSMPtr DSM; // the company's repository
    // What new documents' metadata take from the connected user.
    TMetadataDefaults MetadataDefaults;
};

struct TScanSessionSettings
{
    TModeDigitalisation Mode = TModeDigitalisation::mdMonoDocument;
    // Pages wanted per document in mdMultiDocuments, both sides counted for a duplex scan.
    int iPagesPerDocument = 0;
    // Feeder pages go through the blank-page rule; a flatbed page does not.
    bool bBlankRule = true;
    TBlankPageSettings Blank;
    imaging::TiffPageParams PageParams; // from the scan preset
};

struct [[nodiscard]] TScanOutcome
{
    scanner::ScanStatus Status = scanner::ScanStatus::Ok;
    QStringList Documents;       // documents written (new or changed), in order
    QStringList FailedDocuments; // documents that could not be written
    int iPagesReceived = 0;
    int iPagesKept = 0;
    int iPagesDropped = 0;

    bool IsSuccess() const
    {
        return Status == scanner::ScanStatus::Ok && FailedDocuments.isEmpty();
    }
    // What to tell the user after a scan that did not end well; empty after a success.
    QString Message() const;
};

class TScanSession
{
public:
    // New documents in i_Tray.
    TScanSession(TScanTray i_Tray, TScanSessionSettings i_Settings,
                 IScanSessionObserver *i_Observer);
    // Pages appended to (Append) or replacing page i_iPageIndex of (Replace) the document
    // i_StrDocument of i_Tray, whose current content is on disk.
    TScanSession(TScanTray i_Tray, TScanSessionSettings i_Settings,
                 IScanSessionObserver *i_Observer, TeScanPurpose i_ePurpose, QString i_StrDocument,
                 int i_iPageIndex = -1);
    ~TScanSession(); // waits for the documents still being written

    TScanSession(const TScanSession &) = delete;
    TScanSession &operator=(const TScanSession &) = delete;

    // One page from the scanner, in order.
    void OnPage(const QImage &i_Page);
    // The end of the batch: writes what is left, waits for every write and tells the outcome.
    TScanOutcome Finish(const scanner::ScanResult &i_Result);

    // The document being filled, empty between documents.
    QString CurrentDocument() const { return m_Current ? m_Current->File : QString(); }
    int PagesScannedForCurrentDocument() const { return m_iNbPagesNumeriseesDocumentActuel; }

private:
    // One page of a document being written: a scanned image, or page RawIndex of the
    // document's previous content.
    struct TPageItem
    {
        QImage Image;
        int RawIndex = -1;
    };
    struct TDocumentBuild
    {
        QString File;
        bool bNew = true;
        QList<TPageItem> Pages;
        int iNewPages = 0;
    };
    struct TPendingWrite
    {
        TDocumentBuild Build;
        std::future<TOutcome> Written;
    };

    void StartDocument();
    void CloseCurrentDocument();
    // Registers the writes that ended; with i_bWait, waits for all of them first.
    void CollectWrites(bool i_bWait);
    void Complete(TPendingWrite &io_Write);
    TOutcome SaveNewDocumentFiles(const QString &i_StrFile, int i_iPages);
    TOutcome SaveChangedDocumentRefs(const TDocumentBuild &i_Build);
    QString NewDocumentFile();
    static TOutcome WriteDocument(const TDocumentBuild &i_Build, const QString &i_StrRawSource,
                                  const imaging::TiffPageParams &i_Params);

    TScanTray m_Tray;
    TScanSessionSettings m_Settings;
    IScanSessionObserver *m_Observer;
    TeScanPurpose m_ePurpose = TeScanPurpose::NewDocuments;
    QString m_StrDocument; // Append, Replace: the existing document
    int m_iPageIndex = -1; // Replace: the page replaced
    int m_iExistingPages = 0;

    std::unique_ptr<TDocumentBuild> m_Current;
    int m_iNbPagesNumeriseesDocumentActuel = 0; // dropped pages included
    int m_iLastNumber = 0;                      // of the last new document named
    QSet<QString> m_Reserved;                   // new names not yet on disk
    std::list<TPendingWrite> m_Writes;
    TScanOutcome m_Outcome;
    bool m_bFinished = false;
};
