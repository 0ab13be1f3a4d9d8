#pragma once

// Shared pieces of the import and send tests: a recording double of the window, a company workspace
// in a temporary folder (documents, repository, archive), fixture files made with the real
// tools, and the checks that no document is lost and that reference counts match a recount.

#include "app/importsend/ImportSendUI.h"
#include "foundation/QynFileTracer.h"
#include "server/ServerResponseModel.h"
#include "workspace/DocumentSourceManager.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &i_Str, std::ostream *o_Stream)
{
    *o_Stream << '"' << i_Str.toStdString() << '"';
}

// Answers the server-error window from a script (Ignore once empty) and records what it shows.
class TRecordingImportSendUI : public IImportSendUI, public IServerResponseView
{
public:
    IServerResponseView *ServerErrorWindow() override { return this; }
    void SetMessage(const QString &i_StrMsg, const QByteArray *i_JSONDetail) override;
    int ShowModal() override;
    void ProgressOpen(TeProgressPanel i_ePanel, const QString &i_StrCaption, int i_iMax) override;
    void ProgressStep(TeProgressPanel i_ePanel, const QString &i_StrCaption) override;
    void ProgressCaption(TeProgressPanel i_ePanel, const QString &i_StrCaption) override;
    void ProgressClose(TeProgressPanel i_ePanel) override;
    void BeginBusy() override { ++BusyDepth; }
    void EndBusy() override { --BusyDepth; }
    void SetViewsLocked(bool i_bLocked) override { ViewLocks.append(i_bLocked); }
    bool ViewsLocked() const { return !ViewLocks.isEmpty() && ViewLocks.last(); }
    void ProcessMessages() override
    {
        if (OnProcessMessages)
            OnProcessMessages();
    }
    bool IsAppClosing() override { return false; }
    bool IsImportCancelled() override { return Cancelled; }

    QList<int> ServerErrorAnswers;
    QStringList ServerErrors;
    QStringList Captions;
    int Opened = 0;
    int Closed = 0;
    int BusyDepth = 0;
    QList<bool> ViewLocks; // each SetViewsLocked, in order
    int GaugeMax = 0;
    std::function<void()> OnProcessMessages;
    bool Cancelled = false; // the import panel's "Annuler"
};

// Sends the trace to a file of its own while it lives.
class TTraceCapture
{
public:
    explicit TTraceCapture(const QString &i_StrFile);
    ~TTraceCapture();
    QString Text() const;

private:
    TQynFileTracer m_Tracer;
    TQynFileTracer *m_Previous;
};

// A company's folders: <root>/Documents/11/501/<trays>, Temp/11/501 (repository), Archivage/11/501.
class TCompanyWorkspace
{
public:
    TCompanyWorkspace();

    QString Root() const { return m_Dir.path(); }
    QString Documents() const { return m_StrDocuments; }
    QString Temp() const { return m_StrTemp; }
    QString Archive() const { return m_StrArchive; }
    QString Tray(const QString &i_StrName) const; // created on first use
    const TDocumentSourceManagerPtr &DSM() const { return m_DSM; }

    // Every file below the archive, relative to it, sorted.
    QStringList ArchiveFiles() const;
    // What a document of a tray is made of before a scenario.
    struct TDocSnapshot
    {
        QByteArray Bytes; // the tray file, or its source for a read-only document
        bool bHasMetadata = false;
        bool bHasDocRef = false;
    };
    // Every document of the trays, keyed by tray path.
    QHash<QString, TDocSnapshot> Snapshot() const;
    // Each document of the snapshot is still in its tray with its metadata, page references
    // and sources, or its bytes are in the archive beside an archived metadata file.
    void ExpectNothingLost(const QHash<QString, TDocSnapshot> &i_Before) const;
    // Counts held by the repository equal a recount of every .docref; every source exists.
    void ExpectCountsMatchRecount() const;

private:
    QTemporaryDir m_Dir;
    QString m_StrDocuments, m_StrTemp, m_StrArchive;
    TDocumentSourceManagerPtr m_DSM;
};

namespace ImportSendFixtures {
// The counts a repository holds (written, then read back) equal a recount of every .docref of
// the documents folder; every source exists.
void ExpectCountsMatchRecount(const IDSMPtr &i_DSM, const QString &i_StrRepository,
                              const QString &i_StrDocuments);
// A PDF of i_iPages pages drawn by hand; i_StrCatalogExtra goes into the catalog dictionary
// ("/AcroForm << /SigFlags 3 /Fields [] >>"), i_bPdfAMetadata adds an XMP stream with pdfaid.
void WritePdf(const QString &i_StrPath, int i_iPages, const QByteArray &i_StrCatalogExtra = {},
              bool i_bPdfAMetadata = false);
// The same PDF with an attachment named i_StrName (qpdf).
void WritePdfWithAttachment(const QString &i_StrPath, const QString &i_StrName);
// A black-and-white multi-page TIFF made by Ghostscript.
void WriteTiff(const QString &i_StrPath, int i_iPages);
void WriteBytes(const QString &i_StrPath, const QByteArray &i_Data);
// The files of a folder, by name.
QStringList Names(const QString &i_StrDir);
QByteArray ReadBytes(const QString &i_StrPath);
// Number of pages of a TIFF and the value of one tag of its first page (libtiff).
int TiffPageCount(const QString &i_StrPath);
int TiffFirstPageCompression(const QString &i_StrPath);
} // namespace ImportSendFixtures
