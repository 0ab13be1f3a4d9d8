#pragma once

// One document of a send, shared by the journal send and the document-management send: the
// file to send (a read-only document's stored source, else the send conversion of its tray file
// into a private folder), its uploads until it is sent, given up or the send aborted (error
// balloon, then the conversion question or the server-error window: abort, retry, ignore), the
// clean-up of the conversion, and once sent its archive and its departure from the tray.
// What differs between the two sends is in TParams.

#include "app/acquire/SendArchive.h"
#include "app/acquire/SendContext.h"
#include "app/importsend/SendServer.h"
#include "workspace/DSM.h"

#include <QString>

class IImportSendUI;
class TListSupportedFile;
class TMyMetadata;
class TQynNotifier;
class TSendRecord;

class TSendAttempt
{
public:
    // What a document whose file to send cannot be made (conversion failed, read-only document
    // without its source) does.
    enum class TeUnpreparedFile
    {
        // The abort/retry/ignore question names the tray file; retry tries again (journal trays).
        Ask,
        // The tray file itself goes, without a question (document-management tray).
        SendTrayFile
    };

    struct TParams
    {
        ISendServer *Server = nullptr;
        IImportSendUI *UI = nullptr;
        TQynNotifier *Notifier = nullptr;
        const TListSupportedFile *Table = nullptr; // send conversions by extension
        QString StrTempDir;                        // the company's temporary folder
        IDSMPtr DSM;                               // the company's repository
        QString StrCompanyName;                    // the balloons' "<company> : <text>"
        TeUnpreparedFile UnpreparedFile = TeUnpreparedFile::Ask;
        // Larger files (or conversions) are not sent; 0: no limit.
        qint64 MaxFileSize = 0;
        // Where each acceptance is recorded before its archive (none: not recorded).
        TSendRecord *SendRecord = nullptr;
    };

    enum class TeResult
    {
        Sent,    // uploaded (and archived unless the archive failed, which the user was told)
        Ignored, // "Ignorer": the document stays in its tray
        Aborted, // "Abandonner": the send ends
        LoginLost,
        // Sent, but its acceptance could not be recorded (the user was told): the send ends
        // without any other request.
        SendRecordFailed,
        // The program ends: the document was not sent (or its upload was cut, unanswered) and
        // stays in its tray; no failure, nothing asked.
        Stopped
    };

    // The parameters both sends share, from the send's context; the caller sets the table, the
    // unprepared-file rule and the size limit.
    static TParams CommonParams(const TSendContext &i_Context, ISendServer &zeServer,
                                IImportSendUI &zeUI, TQynNotifier *zeNotifier);

    // One object serves every document of one tray kind's send, in order.
    explicit TSendAttempt(TParams i_Params);

    // Sends one tray file with its loaded metadata and archives it in i_Archive once sent; the
    // acceptance is recorded in the send record first, before anything else is done with the
    // answer (with a count for i_Upload's journal id and the tray file's identity, taken before
    // the upload).
    // i_Upload holds the ids and metadata fields; the file and the token check are filled here
    // (the token is checked before every upload of the first document, and until one upload
    // was tried).
    TeResult Send(const QString &i_StrTrayFile, TMyMetadata &io_Metadata, TUploadRequest i_Upload,
                  const TSendArchive &i_Archive);

    // Exists, is a regular file that can be read and, with a limit, is below it.
    static bool IsSendable(const QString &i_StrFile, qint64 i_MaxFileSize);

private:
    struct TFileToSend
    {
        QString StrFile;
        bool bSource = false; // a read-only document's stored source
        TFailure Why;         // without StrFile: why it could not be made
    };
    // The file to send, made in i_StrWorkDir when converted; empty when it cannot be made.
    TFileToSend Prepare(const QString &i_StrTrayFile, bool i_bReadOnly,
                        const QString &i_StrWorkDir) const;
    void NotifyError() const;
    // The program ends: the send stops at this turn.
    bool IsEnding() const;
    void TellSendRecordFailed(const QString &i_StrTrayFile, const TOutcome &i_Failure) const;
    bool Archive(const QString &i_StrTrayFile, const TFileToSend &i_File, TMyMetadata &io_Metadata,
                 const TSendArchive &i_Archive) const;

    TParams m_Params;
    int m_iDocuments = 0;
    bool m_bUploadTried = false;
};
