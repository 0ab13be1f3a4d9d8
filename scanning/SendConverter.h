#pragma once

// Turns a tray document into the file that is uploaded: its TIFF rendering becomes a PDF (one
// page per TIFF page, sized from the page's pixels and resolution; black-and-white pages keep
// their CCITT G4 data, colour pages are JPEG) which Ghostscript rewrites as PDF/A with a
// document-information file. The result is checked: a PDF/A conversion whose output does not
// claim PDF/A in its metadata, or has no output intent, is a failed conversion.

#include "foundation/QynCallbacks.h"
#include "scanning/HALIOParamsVals.h"
#include "workspace/FileSupport.h"

#include <QString>

// Who and what the document-information file names.
struct TSendIdentity
{
    QString UserMail;   // the connected user's e-mail (author)
    QString AppTitle;   // creator, and the start of the producer
    QString AppVersion; // version text in the producer
};

class TSendConverter
{
public:
    // i_FuncProcessMessage receives nullptr while Ghostscript runs (keep the window alive);
    // i_FuncAppClosing stops the wait (the conversion then fails).
    TSendConverter(TSendIdentity i_Identity, TFuncParameterizedProcessMessage i_FuncProcessMessage,
                   TFuncAppClosing i_FuncAppClosing);

    void SetIdentity(const TSendIdentity &i_Identity) { FIdentity = i_Identity; }

    // By the source's extension: the row's convert-on-send handler, or the source itself when
    // the row has none (o_StrFile); a failure when there is no list or no row.
    static TOutcome ConvertFileOnSend(const TListSupportedFile *i_List, const QString &i_Source,
                                      const QString &i_DestinationDir, QString *o_StrFile);

    TOutcome ConvertOnSend_BlackAndWhite(const QString &i_Source, const QString &i_DestinationDir,
                                         QString *o_StrPdf);
    TOutcome ConvertOnSend_Color(const QString &i_Source, const QString &i_DestinationDir,
                                 QString *o_StrPdf);
    // Handlers bound to this object, for the rows of the supported-file tables.
    TFuncConvert BlackAndWhiteHandler();
    TFuncConvert ColorHandler();

    // The final file <destination>/<source name>.pdf (o_StrPdf, empty on failure), or why it
    // could not be made. A file of that name that existed before is gone in every case once
    // the source exists; every temporary file is removed.
    TOutcome ConvertToPDF(const QString &i_Source, const QString &i_DestinationDir,
                          const THALIOParamsVals *i_Preset, bool i_bPDFA, QString *o_StrPdf);

    // The image step alone: the TIFF (or PDF) source as a plain PDF.
    static TOutcome WriteImagePdf(const QString &i_Source, const QString &i_PdfFilename,
                                  const THALIOParamsVals *i_Preset);
    // The Ghostscript step alone: i_PlainPdf to a valid PDF/A at i_PdfAFilename.
    TOutcome MakePdfA(const QString &i_PlainPdf, const QString &i_PdfAFilename);
    // The ICC profile of the PDF/A output intent (a CMYK output profile, "output_cmyk.icc" of
    // the program folder when there), or empty. Without the compact profile, the trace says so
    // once per run (every PDF/A then carries Ghostscript's larger one).
    static QString OutputIntentProfile();
    static QString OutputIntentProfile(const QString &i_StrProgramFolder);
    // The Ghostscript parameters of the PDF/A step, without the files.
    static QStringList PdfAParameters(const QString &i_IccProfile);

private:
    TSendIdentity FIdentity;
    TFuncParameterizedProcessMessage FFuncProcessMessage;
    TFuncAppClosing FFuncAppClosing;
    THALIOParamsVals FBlackAndWhite{true};
    THALIOParamsVals FColor{false};
};
