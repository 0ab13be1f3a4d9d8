#pragma once

// Structural questions about a PDF file, answered by parsing it with libqpdf (object streams and
// compressed metadata included). The file is parsed once per inspection, in a child process
// bounded in memory and processor time (a few hundred bytes can inflate to gigabytes): a file
// that cannot be parsed within them, or at all, gives the failure values and, when asked, the
// reason. The child is the helper program PdfInspector::HelperName (beside the program), whose
// main is PdfInspector::serve. The two failures differ: a file qpdf rejects is no PDF it can read,
// while a file past the bounds is unknown (an inspection that did not answer): its callers take it
// as unreadable and never convert nor send it.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <optional>

namespace imaging {

// The answers of one inspection; each keeps its failure value when it was not asked or could
// not be answered.
struct PdfFacts
{
    int pageCount = -1;
    QString pageCountError;
    std::optional<QStringList> attachmentNames;
    QString attachmentError;
    bool isSigned = false;
    int pdfaPart = 0;
    bool hasPdfaOutputIntent = false;
};

class PdfInspector
{
public:
    // Decoded XMP metadata beyond this size is not read (and claims no PDF/A part).
    static constexpr size_t MaxMetadataBytes = 4 * 1024 * 1024;
    // Bounds of one inspection: memory added to the program's (qpdf needs 262 MB for a
    // legitimate 208 KB PDF of 2,000 attachments), processor time, and a wall-clock time
    // far above it that only a child waiting instead of working reaches (a loaded machine
    // slows the child, it does not make it fail).
    static constexpr size_t MaxInspectionMemoryBytes = size_t(512) * 1024 * 1024;
    static constexpr int MaxInspectionCpuTime_ms = 15000;
    static constexpr int MaxInspectionWallTime_ms = 120000;
    // The longest answer taken from the inspecting child (facts and attachment names): far
    // above a real document's, it keeps what the program reads from the child bounded.
    static constexpr size_t MaxInspectionReplyBytes = size_t(64) * 1024 * 1024;

    enum Question : unsigned
    {
        PageCount = 1,
        Attachments = 2,
        Signature = 4,
        PdfaPart = 8,
        OutputIntent = 16,
    };

    // Answers the questions (a combination of Question) in one bounded parse; nullopt, with
    // the reason, when the file is no readable PDF or passes the bounds (o_bUnanswered then
    // true). The answers of the last few files are kept for the same version of the file (its
    // inode, size and time): questions already answered are not parsed again, so one parse
    // serves a whole import when its first inspection asks every question.
    static std::optional<PdfFacts> inspect(const QString &i_Path, unsigned i_Questions,
                                           QString *o_Error = nullptr,
                                           bool *o_bUnanswered = nullptr);
    // The same parse in the calling process, without bounds: for callers that bound their
    // process themselves (a fuzzer, whose coverage a child would hide).
    static std::optional<PdfFacts> inspectInProcess(const QString &i_Path, unsigned i_Questions,
                                                    QString *o_Error = nullptr);

    // Inspections that started a parse, since the program started (tests, benchmarks).
    static quint64 inspectionsRun();

    // Number of pages, or -1 when the file cannot be read as a PDF or no page can be found in it
    // (a truncated file), or the inspection passed its bounds (o_bUnanswered then true).
    static int pageCount(const QString &i_Path, QString *o_Error = nullptr,
                         bool *o_bUnanswered = nullptr);
    // Names of the embedded files in name-tree order: each embedded-file dictionary's file name, or
    // its key when it has none; nullopt on failure.
    static std::optional<QStringList> attachmentNames(const QString &i_Path,
                                                      QString *o_Error = nullptr);
    // The interactive form declares signatures (/SigFlags) or holds a signature field with a value.
    static bool isSigned(const QString &i_Path);
    // The PDF/A part claimed by the document's XMP metadata (pdfaid:part), 0 when none or when
    // the metadata decodes to more than MaxMetadataBytes.
    static int pdfaPart(const QString &i_Path);
    // The catalog has a PDF/A output intent with an embedded ICC profile.
    static bool hasPdfaOutputIntent(const QString &i_Path);

    // The helper program that parses the file for inspect(), and its main: it takes the bounds
    // and questions from inspect() and answers on its standard output.
    static constexpr const char *HelperName = "folianta-pdf-inspect";
    static int serve(int i_Argc, char **i_Argv);
};

} // namespace imaging
