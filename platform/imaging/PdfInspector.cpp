#include "platform/imaging/PdfInspector.h"

#include <QFile>
#include <QRegularExpression>
#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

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

} // namespace

int PdfInspector::pageCount(const QString &i_Path, QString *o_Error)
{
    try {
        auto pdf = openPdf(i_Path);
        return static_cast<int>(QPDFPageDocumentHelper(*pdf).getAllPages().size());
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
        auto buffer = metadata.getStreamData(qpdf_dl_generalized);
        const QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(buffer->getBuffer()),
                                              static_cast<qsizetype>(buffer->getSize()));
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
