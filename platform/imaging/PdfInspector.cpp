#include "platform/imaging/PdfInspector.h"

#include <QFile>
#include <QRegularExpression>
#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <stdexcept>
#include <string>

namespace imaging {

namespace {

std::unique_ptr<QPDF> openPdf(const QString &i_Path)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(QFile::encodeName(i_Path).constData());
    return pdf;
}

void setError(QString *o_Error, const std::exception &i_Exc)
{
    if (o_Error) {
        *o_Error = QString::fromUtf8(i_Exc.what());
    }
}

// Thrown by the metadata pipeline to stop decoding once the cap is passed.
struct MetadataTooLarge : std::runtime_error
{
    MetadataTooLarge()
        : std::runtime_error("metadata stream too large")
    {}
};

// The decoded metadata stream, or nullopt when it cannot be decoded or decodes to more than
// the cap: a few compressed bytes can expand to gigabytes, so decoding stops at the cap.
std::optional<std::string> readMetadata(QPDFObjectHandle i_Stream)
{
    std::string text;
    bool tooLarge = false;
    Pl_Function sink("metadata", nullptr, [&](unsigned char const *i_Data, size_t i_Len) {
        if (text.size() + i_Len > PdfInspector::MaxMetadataBytes) {
            tooLarge = true;
            throw MetadataTooLarge();
        }
        text.append(reinterpret_cast<const char *>(i_Data), i_Len);
    });
    bool decoded = false;
    try {
        decoded = i_Stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true);
    } catch (const MetadataTooLarge &) {
        return std::nullopt;
    }
    if (!decoded || tooLarge) {
        return std::nullopt;
    }
    return text;
}

} // namespace

int PdfInspector::pageCount(const QString &i_Path, QString *o_Error)
{
    try {
        auto pdf = openPdf(i_Path);
        const auto count = QPDFPageDocumentHelper(*pdf).getAllPages().size();
        if (count == 0) {
            // A PDF has at least one page: none found means a damaged or truncated file.
            throw std::runtime_error("no page could be read: the file is damaged or truncated");
        }
        return static_cast<int>(count);
    } catch (const std::exception &e) {
        setError(o_Error, e);
        return -1;
    }
}

std::optional<QStringList> PdfInspector::attachmentNames(const QString &i_Path, QString *o_Error)
{
    try {
        auto pdf = openPdf(i_Path);
        QPDFEmbeddedFileDocumentHelper files(*pdf);
        QStringList names;
        for (const auto &entry : files.getEmbeddedFiles()) {
            // The attachment's file name (/UF, else /F), as readers show it; the name-tree key
            // only when the embedded-file dictionary has none.
            const std::string filename = entry.second->getFilename();
            names.append(QString::fromStdString(filename.empty() ? entry.first : filename));
        }
        return names;
    } catch (const std::exception &e) {
        setError(o_Error, e);
        return std::nullopt;
    }
}

bool PdfInspector::isSigned(const QString &i_Path)
{
    try {
        auto pdf = openPdf(i_Path);
        QPDFObjectHandle acroForm = pdf->getRoot().getKey("/AcroForm");
        if (!acroForm.isDictionary()) {
            return false;
        }
        if (acroForm.hasKey("/SigFlags")) {
            return true;
        }
        QPDFAcroFormDocumentHelper form(*pdf);
        for (auto &field : form.getFormFields()) {
            if (field.getFieldType() == "/Sig" && !field.getValue().isNull()) {
                return true;
            }
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

int PdfInspector::pdfaPart(const QString &i_Path)
{
    try {
        auto pdf = openPdf(i_Path);
        QPDFObjectHandle metadata = pdf->getRoot().getKey("/Metadata");
        if (!metadata.isStream()) {
            return 0;
        }
        const std::optional<std::string> data = readMetadata(metadata);
        if (!data) {
            return 0; // undecodable or oversized metadata claims nothing
        }
        const QString xmp = QString::fromStdString(*data);
        // Both the attribute form and the element form of the identification.
        static const QRegularExpression part(
            QStringLiteral(R"(pdfaid:part\s*(?:=\s*['"]\s*(\d+)|>\s*(\d+)))"));
        const QRegularExpressionMatch match = part.match(xmp);
        if (!match.hasMatch()) {
            return 0;
        }
        const QString digits = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        return digits.toInt();
    } catch (const std::exception &) {
        return 0;
    }
}

bool PdfInspector::hasPdfaOutputIntent(const QString &i_Path)
{
    try {
        auto pdf = openPdf(i_Path);
        QPDFObjectHandle intents = pdf->getRoot().getKey("/OutputIntents");
        if (!intents.isArray()) {
            return false;
        }
        for (int i = 0; i < intents.getArrayNItems(); ++i) {
            QPDFObjectHandle intent = intents.getArrayItem(i);
            if (intent.isDictionary() && intent.getKey("/S").isNameAndEquals("/GTS_PDFA1") &&
                intent.getKey("/DestOutputProfile").isStream()) {
                return true;
            }
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace imaging
