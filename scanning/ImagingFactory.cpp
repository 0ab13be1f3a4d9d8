/*
 * Picks a renderer from the source file's extension and asks it for the page at the reference's
 * source index; the renderer lives only for this call. The progress and closing callbacks stored
 * here reach only the PDF renderer.
 */
#include "scanning/ImagingFactory.h"

#include "scanning/ImagingFromPDF.h"
#include "scanning/ImagingFromTIF.h"

#include <QFileInfo>
#include <memory>
#include <stdexcept>

TImagingFactory::TImagingFactory(TFuncParameterizedProcessMessage i_FuncProcessMessage,
                                 TFuncAppClosing i_FuncAppClosing)
    : FFuncProcessMessage(std::move(i_FuncProcessMessage))
    , FFuncAppClosing(std::move(i_FuncAppClosing))
{}

QImage TImagingFactory::CreateIEBitmap(const IDSMPtr &i_DSM, const IPageRefPtr &i_PageRef) const
{
    if (!i_DSM || !i_PageRef) {
        return {};
    }
    // Each missing link returns a null image before any renderer is created.
    const IDocumentSourcePtr source = i_DSM->GetDocument(i_PageRef);
    if (!source) {
        return {};
    }
    const QString filename = i_DSM->GetSourceFilename(source);
    if (filename.isEmpty() || !QFileInfo::exists(filename)) {
        return {};
    }
    // Temporary files go beside the source file; the extension is lowercased, so ".TIF" and
    // ".Tiff" both select the TIFF reader.
    const QString workingDir = QFileInfo(filename).absolutePath();
    const QString extension = source->GetFileExtension().toLower();
    std::unique_ptr<IImagingFromX> renderer;
    if (extension == QLatin1String(".tif") || extension == QLatin1String(".tiff")) {
        renderer = std::make_unique<TImagingFromTIF>(workingDir);
    } else if (extension == QLatin1String(".pdf")) {
        renderer =
            std::make_unique<TImagingFromPDF>(FFuncProcessMessage, FFuncAppClosing, workingDir);
    } else {
        throw std::runtime_error(
            QStringLiteral("Unexpected file extension (%1).").arg(extension).toStdString());
    }
    return renderer->CreateIEBitmap(filename, i_PageRef->GetSourceIndex());
}
