#include "scanning/QynPdfDocument.h"

#include "platform/imaging/PdfInspector.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kPdfaMarker = QStringLiteral("xmlns:pdfaid");
const QString kSignatureMarker = QStringLiteral("/SigFlags");

} // namespace

const std::optional<imaging::PdfFacts> &TQynPdfDocument::Facts(const QString &i_Filename) const
{
    const QFileInfo info(i_Filename);
    if (FFactsFile != i_Filename || FFactsFileSize != info.size() ||
        FFactsFileTime != info.lastModified()) {
        using I = imaging::PdfInspector;
        FFactsError.clear();
        FFacts = I::inspect(i_Filename, I::Attachments | I::Signature | I::PdfaPart, &FFactsError);
        FFactsFile = i_Filename;
        FFactsFileSize = info.size();
        FFactsFileTime = info.lastModified();
    }
    return FFacts;
}

void TQynPdfDocument::LoadFromFile(const QString &i_Filename)
{
    const std::optional<imaging::PdfFacts> &facts = Facts(i_Filename);
    if (!facts || !facts->attachmentNames) {
        throw std::runtime_error((facts ? facts->attachmentError : FFactsError).toStdString());
    }
    FAttachmentNames = *facts->attachmentNames;
}

std::unique_ptr<TPDFAttachment> TQynPdfDocument::GetAttachment(int i_Index) const
{
    if (i_Index < 0 || i_Index >= FAttachmentNames.size()) {
        return nullptr;
    }
    return std::make_unique<TPDFAttachment>(FAttachmentNames[i_Index]);
}

bool TQynPdfDocument::CheckIsFacturX(const QString &i_Filename)
{
    LoadFromFile(i_Filename);
    bool found = false;
    for (int i = 0; i < GetAttachmentCount() && !found; ++i) {
        found = GetAttachment(i)->GetName() == QLatin1String("factur-x.xml");
    }
    FAttachmentNames.clear();
    return found;
}

bool TQynPdfDocument::CheckIsPdfA(const QString &i_Filename) const
{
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

bool TQynPdfDocument::FindTextInFile(const QString &i_Filename, const QStringList &i_Texts)
{
    QFile file(i_Filename);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("cannot open %1: %2").arg(i_Filename, file.errorString()).toStdString());
    }
    QList<QByteArray> needles;
    qsizetype longest = 0;
    for (const QString &text : i_Texts) {
        needles.append(text.toLatin1());
        longest = std::max(longest, needles.last().size());
    }
    // Blocks overlap by the longest text, so a text across two blocks is still seen.
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray block = carry + file.read(1 << 20);
        for (const QByteArray &needle : needles) {
            if (!needle.isEmpty() && block.contains(needle)) {
                return true;
            }
        }
        carry = block.right(std::max<qsizetype>(0, longest - 1));
    }
    return false;
}
