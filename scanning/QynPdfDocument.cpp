#include "scanning/QynPdfDocument.h"

#include "platform/imaging/PdfInspector.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kPdfaMarker = QStringLiteral("xmlns:pdfaid");
const QString kSignatureMarker = QStringLiteral("/SigFlags");

} // namespace

void TQynPdfDocument::LoadFromFile(const QString &i_Filename)
{
    QString error;
    const auto names = imaging::PdfInspector::attachmentNames(i_Filename, &error);
    if (!names) {
        throw std::runtime_error(error.toStdString());
    }
    FAttachmentNames = *names;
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
           imaging::PdfInspector::pdfaPart(i_Filename) > 0;
}

bool TQynPdfDocument::CheckIsSigned(const QString &i_Filename) const
{
    return FindTextInFile(i_Filename, {kSignatureMarker}) ||
           imaging::PdfInspector::isSigned(i_Filename);
}

bool TQynPdfDocument::CheckIsPdfAOrSigned(const QString &i_Filename) const
{
    return FindTextInFile(i_Filename, {kPdfaMarker, kSignatureMarker}) ||
           imaging::PdfInspector::pdfaPart(i_Filename) > 0 ||
           imaging::PdfInspector::isSigned(i_Filename);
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
