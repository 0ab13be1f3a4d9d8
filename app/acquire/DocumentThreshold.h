#pragma once

// A new black-and-white threshold for pages of a tray document: each page is rendered again
// from its stored source (a PDF source in one Ghostscript run for all its pages, a TIFF source
// read directly), turned by its page reference's rotation, thresholded, and written over the
// page in the rendering with the black-and-white preset; the other pages are copied as stored.
// The page references record the new threshold; reference counts do not change. Pages without
// a source (scanned pages) cannot be rendered again and are left as they are.

#include "foundation/QynCallbacks.h"
#include "workspace/DSM.h"

#include <QList>
#include <QString>

class TDocumentThreshold
{
public:
    // Progress: a TMessageProcessing (page n of the pages to render) before each page, and
    // nullptr while Ghostscript runs; the cancellation test stops the work with nothing written.
    TDocumentThreshold(IDSMPtr i_DSM, TFuncParameterizedProcessMessage i_FuncProcessMessage,
                       TFuncAppClosing i_FuncAppClosing);

    // The pages of the document whose reference names a source held by the repository.
    QList<int> PagesWithSource(const QString &i_StrFile) const;

    // Renders i_Pages of the rendering i_StrFile again at i_Threshold (0..255) and writes the
    // document at once. Returns the pages replaced (ascending); empty, with the document
    // unchanged, when none could be rendered, when writing fails or when cancelled.
    QList<int> Apply(const QString &i_StrFile, const QList<int> &i_Pages, int i_Threshold);

private:
    IDSMPtr m_DSM;
    TFuncParameterizedProcessMessage m_FuncProcessMessage;
    TFuncAppClosing m_FuncAppClosing;
};
