/*
 * Tells whether a PDF is PDF/A, signed or Factur-X. It first searches the raw bytes for marker
 * strings under a time bound, then falls back to a PdfInspector parse. The parse result is cached
 * per file name, size and modification time, so repeated checks of an unchanged file parse once,
 * and a failed parse is cached with its error as well. LoadFromFile fills the attachment names
 * read by GetAttachment, and CheckIsFacturX clears them afterwards. ReadOnlyState keeps "no" apart
 * from "not answered within the bounds".
 */
#include "scanning/QynPdfDocument.h"

#include "foundation/QynTranslate.h"
#include "platform/imaging/BoundedChild.h"
#include "platform/imaging/PdfInspector.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Matched as Latin-1 bytes anywhere in the raw file; a hit answers yes without any parse.
const QString kPdfaMarker = QStringLiteral("xmlns:pdfaid");
const QString kSignatureMarker = QStringLiteral("/SigFlags");

} // namespace

// Const, yet it refreshes the cached members, which the language allows only if they are mutable.
// The returned reference points at the cache, so a later call with another file changes what it
// shows.
const std::optional<imaging::PdfFacts> &TQynPdfDocument::Facts(const QString &i_Filename) const
{
    const QFileInfo info(i_Filename);
    if (FFactsFile != i_Filename || FFactsFileSize != info.size() ||
        FFactsFileTime != info.lastModified()) {
        using I = imaging::PdfInspector;
        FFactsError.clear();
        // The page count too: the import's converter then asks it of the same parse.
        FFacts = I::inspect(i_Filename, I::Attachments | I::Signature | I::PdfaPart | I::PageCount,
                            &FFactsError, &FFactsUnanswered);
        FFactsFile = i_Filename;
        FFactsFileSize = info.size();
        FFactsFileTime = info.lastModified();
    }
    return FFacts;
}

void TQynPdfDocument::LoadFromFile(const QString &i_Filename)
{
    const std::optional<imaging::PdfFacts> &facts = Facts(i_Filename);
    // Throws the attachment error when the parse ran but could not list attachments, and the parse
    // error when there are no facts at all.
    if (!facts || !facts->attachmentNames) {
        throw std::runtime_error((facts ? facts->attachmentError : FFactsError).toStdString());
    }
    FAttachmentNames = *facts->attachmentNames;
}

std::unique_ptr<TPDFAttachment> TQynPdfDocument::GetAttachment(int i_Index) const
{
    // An out-of-range index gives nullptr rather than throwing.
    if (i_Index < 0 || i_Index >= FAttachmentNames.size()) {
        return nullptr;
    }
    return std::make_unique<TPDFAttachment>(FAttachmentNames[i_Index]);
}

bool TQynPdfDocument::CheckIsFacturX(const QString &i_Filename)
{
    LoadFromFile(i_Filename);
    bool found = false;
    // Stops at the first attachment named exactly factur-x.xml, compared case-sensitively.
    for (int i = 0; i < GetAttachmentCount() && !found; ++i) {
        found = GetAttachment(i)->GetName() == QLatin1String("factur-x.xml");
    }
    // Clearing the list makes any later GetAttachment return nullptr until the next LoadFromFile.
    FAttachmentNames.clear();
    return found;
}

bool TQynPdfDocument::CheckIsPdfA(const QString &i_Filename) const
{
    // The byte search runs first, so the parse happens only when no marker is found; the search
    // may throw.
    return FindTextInFile(i_Filename, {kPdfaMarker}) ||
           (Facts(i_Filename) && Facts(i_Filename)->pdfaPart > 0);
}

bool TQynPdfDocument::CheckIsSigned(const QString &i_Filename) const
{
    return FindTextInFile(i_Filename, {kSignatureMarker}) ||
           (Facts(i_Filename) && Facts(i_Filename)->isSigned);
}

bool TQynPdfDocument::CheckIsPdfAOrSigned(const QString &i_Filename) const
{
    if (FindTextInFile(i_Filename, {kPdfaMarker, kSignatureMarker})) {
        return true;
    }
    const std::optional<imaging::PdfFacts> &facts = Facts(i_Filename);
    return facts && (facts->pdfaPart > 0 || facts->isSigned);
}

QString TQynPdfDocument::UnansweredText()
{
    return qynTr("Le fichier n'a pas pu être examiné dans les limites de temps et de mémoire.");
}

TQynPdfDocument::TeReadOnly TQynPdfDocument::ReadOnlyState(const QString &i_Filename,
                                                           QString *o_Error)
{
    // Order: a marker found gives Yes; a search that ran out of time gives Unanswered without
    // parsing; a failed parse gives Unanswered when it hit its bounds and No otherwise, with its
    // error; else Yes for a PDF/A part, a signature or a Factur-X attachment.
    bool unanswered = false;
    if (FindTextInFile(i_Filename, {kPdfaMarker, kSignatureMarker}, &unanswered)) {
        return TeReadOnly::Yes;
    }
    if (unanswered) {
        if (o_Error) {
            *o_Error = QStringLiteral("the search of the raw bytes passed its time bound");
        }
        return TeReadOnly::Unanswered;
    }
    const std::optional<imaging::PdfFacts> &facts = Facts(i_Filename);
    if (!facts) {
        if (o_Error) {
            *o_Error = FFactsError;
        }
        return FFactsUnanswered ? TeReadOnly::Unanswered : TeReadOnly::No;
    }
    const bool facturX =
        facts->attachmentNames && facts->attachmentNames->contains(QLatin1String("factur-x.xml"));
    return facts->pdfaPart > 0 || facts->isSigned || facturX ? TeReadOnly::Yes : TeReadOnly::No;
}

bool TQynPdfDocument::FindTextInFile(const QString &i_Filename, const QStringList &i_Texts,
                                     bool *o_bUnanswered)
{
    if (o_bUnanswered) {
        *o_bUnanswered = false;
    }
    QFile file(i_Filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw std::runtime_error(
            QStringLiteral("cannot open %1: %2").arg(i_Filename, file.errorString()).toStdString());
    }
    // Empty texts are dropped, and with none left the result is false before anything is read.
    // Open and read failures throw instead of returning false.
    QList<QByteArrayView> needles;
    const QList<QByteArray> texts = [&i_Texts] {
        QList<QByteArray> latin;
        for (const QString &text : i_Texts) {
            if (!text.isEmpty()) {
                latin.append(text.toLatin1());
            }
        }
        return latin;
    }();
    qsizetype longest = 0;
    for (const QByteArray &text : texts) {
        needles.append(text);
        longest = std::max(longest, text.size());
    }
    if (needles.isEmpty()) {
        return false;
    }
    using I = imaging::PdfInspector;
    // The clock is checked only after a block has been searched, so at least the first block is
    // always looked at.
    const imaging::TWorkClock clock(I::MaxInspectionCpuTime_ms, I::MaxInspectionWallTime_ms);
    // One buffer for the whole file: each block is read after the last longest - 1 bytes of
    // the one before, so a text across two blocks is still seen.
    constexpr qsizetype kBlock = qsizetype(1) << 20;
    // Example: the two markers are 12 and 9 bytes long, so longest is 12 and 11 bytes carry over.
    // A marker starting in the last 11 bytes of one block is then completed by the next read.
    // Block plus longest bytes holds the carry and a full read.
    std::vector<char> buffer(static_cast<size_t>(kBlock + longest));
    qsizetype carried = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data() + carried, kBlock);
        if (got < 0) {
            throw std::runtime_error(QStringLiteral("cannot read %1: %2")
                                         .arg(i_Filename, file.errorString())
                                         .toStdString());
        }
        // End of file with no match found.
        if (got == 0) {
            return false;
        }
        const QByteArrayView block(buffer.data(), carried + got);
        for (const QByteArrayView &needle : std::as_const(needles)) {
            if (block.contains(needle)) {
                return true;
            }
        }
        // Bounded by the block size for a file shorter than the carry.
        carried = std::min<qsizetype>(longest - 1, block.size());
        std::memmove(buffer.data(), block.data() + block.size() - carried,
                     static_cast<size_t>(carried));
        if (clock.passed()) {
            if (o_bUnanswered) {
                *o_bUnanswered = true;
            }
            return false;
        }
    }
}
