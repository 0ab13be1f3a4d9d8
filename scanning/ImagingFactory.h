#pragma once

// Renders one page of a stored source file as a fresh image: the page as its source holds it
// (TIFF read directly, PDF through Ghostscript), for re-thresholding or rebuilding a page. A
// page without source (a scanned page) cannot be rendered here.

#include "foundation/QynCallbacks.h"
#include "workspace/DSM.h"

#include <QImage>

class TImagingFactory
{
public:
    TImagingFactory(TFuncParameterizedProcessMessage i_FuncProcessMessage,
                    TFuncAppClosing i_FuncAppClosing);

    // The page, or a null image when the repository, the reference, its source or the source
    // file is missing, or the page does not exist. Throws std::runtime_error
    // "Unexpected file extension (.xxx)." for a source that is neither TIFF nor PDF.
    QImage CreateIEBitmap(const IDSMPtr &i_DSM, const IPageRefPtr &i_PageRef) const;

private:
    TFuncParameterizedProcessMessage FFuncProcessMessage;
    TFuncAppClosing FFuncAppClosing;
};
