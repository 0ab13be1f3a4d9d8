#pragma once

// Structural questions about a PDF file, answered by parsing it with libqpdf (object streams and
// compressed metadata included). Every function catches qpdf's exceptions: a file that cannot be
// parsed gives the failure value and, when asked, the reason.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

namespace imaging {

class PdfInspector
{
public:
    // Decoded XMP metadata beyond this size is not read (and claims no PDF/A part).
    static constexpr size_t MaxMetadataBytes = 4 * 1024 * 1024;

    // Number of pages, or -1 when the file cannot be read as a PDF or no page can be found in it
    // (a truncated file).
    static int pageCount(const QString &i_Path, QString *o_Error = nullptr);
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
};

} // namespace imaging
