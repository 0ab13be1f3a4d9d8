#pragma once

// Writes a document's TIFF rendering from pages kept as stored (copied from another TIFF file,
// or from the rendering itself, without decoding) and new pages (encoded with their own
// parameters). The pages go to a temporary file that replaces the destination only once every
// page is written: a failure leaves the destination as it was.

#include "foundation/Outcome.h"
#include "platform/imaging/TiffWriter.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

// One page of the rendering to write.
struct TRenderingPage
{
    QString File;  // a kept page: the TIFF file holding it
    int Page = -1; // and its 0-based page there; -1 for a new page
    QImage Image;  // a new page
    imaging::TiffPageParams Params;

    static TRenderingPage Kept(const QString &i_File, int i_Page)
    {
        return {i_File, i_Page, {}, {}};
    }
    static TRenderingPage New(const QImage &i_Image, const imaging::TiffPageParams &i_Params)
    {
        return {QString(), -1, i_Image, i_Params};
    }
};

// i_AfterPage runs after each page written (progress). Fails with the reason of the first page
// that cannot be read or written, or of the file that cannot be made or put in place.
TOutcome WriteRendering(const QString &i_Destination, const QList<TRenderingPage> &i_Pages,
                        const std::function<void()> &i_AfterPage = {});
