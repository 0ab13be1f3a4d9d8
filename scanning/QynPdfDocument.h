#pragma once

// Tells whether a PDF must travel unchanged: a Factur-X invoice (an attachment named exactly
// "factur-x.xml"), a PDF/A file or a signed PDF. The PDF/A and signature checks search the raw
// bytes first, then, when that finds nothing, look at the parsed structure (XMP metadata,
// interactive form), which also sees what compressed object streams hide. One object parses a
// file once (bounded in memory and processor time) for all its checks, however many are asked.
// The raw search is bounded by the same rule. A file past the bounds is unknown, neither
// read-only nor free to convert: ReadOnlyState says so.

#include "platform/imaging/PdfInspector.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TPDFAttachment
{
public:
    explicit TPDFAttachment(QString i_Name)
        : FName(std::move(i_Name))
    {}
    QString GetName() const { return FName; }

private:
    QString FName;
};

class TQynPdfDocument
{
public:
    enum class TeReadOnly
    {
        No,
        Yes,
        Unanswered // the file could not be examined within the bounds of memory and time
    };

    // The user's text for a file that could not be examined within the bounds.
    static QString UnansweredText();

    // The import's question, in one inspection: PDF/A or signed, else Factur-X. A file that is
    // no readable PDF is not read-only; o_Error receives the reason of an Unanswered. Throws
    // std::runtime_error when the file cannot be opened.
    TeReadOnly ReadOnlyState(const QString &i_Filename, QString *o_Error = nullptr);

    // Loads the attachment list; throws std::runtime_error when the file is no readable PDF.
    void LoadFromFile(const QString &i_Filename);
    int GetAttachmentCount() const { return static_cast<int>(FAttachmentNames.size()); }
    // nullptr outside 0..count-1.
    std::unique_ptr<TPDFAttachment> GetAttachment(int i_Index) const;

    // Throws std::runtime_error when the file is no readable PDF.
    bool CheckIsFacturX(const QString &i_Filename);
    // The next three throw std::runtime_error when the file cannot be opened.
    bool CheckIsPdfA(const QString &i_Filename) const;
    bool CheckIsSigned(const QString &i_Filename) const;
    bool CheckIsPdfAOrSigned(const QString &i_Filename) const;

    // True when one of the texts occurs in the file's bytes (within one line: none of the texts
    // holds a line break). The search stops, false with o_bUnanswered set, past the
    // inspection's processor or wall-clock time. Throws std::runtime_error when the file cannot
    // be opened or read.
    static bool FindTextInFile(const QString &i_Filename, const QStringList &i_Texts,
                               bool *o_bUnanswered = nullptr);

private:
    // The parsed answers for i_Filename, from the last inspection when the file is unchanged;
    // nullopt, with the reason, when it is no readable PDF within the bounds.
    const std::optional<imaging::PdfFacts> &Facts(const QString &i_Filename) const;

    QStringList FAttachmentNames;
    mutable QString FFactsFile;
    mutable QDateTime FFactsFileTime;
    mutable qint64 FFactsFileSize = -1;
    mutable std::optional<imaging::PdfFacts> FFacts;
    mutable QString FFactsError;
    mutable bool FFactsUnanswered = false;
};
