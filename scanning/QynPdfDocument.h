#pragma once

// Tells whether a PDF must travel unchanged: a Factur-X invoice (an attachment named exactly
// "factur-x.xml"), a PDF/A file or a signed PDF. The PDF/A and signature checks search the raw
// bytes first, then, when that finds nothing, look at the parsed structure (XMP metadata,
// interactive form), which also sees what compressed object streams hide. One object parses a
// file once (bounded in memory and time) for all its checks, however many are asked.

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
    // holds a line break). Throws std::runtime_error when the file cannot be opened.
    static bool FindTextInFile(const QString &i_Filename, const QStringList &i_Texts);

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
};
