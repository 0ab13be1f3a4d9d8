/*
 * Feeds each page to one TiffWriter, raw-copied when Page is 0 or more and encoded otherwise, then
 * commits; the first step that fails ends the run as a Writing failure.
 */
#include "app/acquire/RenderingWriter.h"

TOutcome WriteRendering(const QString &i_Destination, const QList<TRenderingPage> &i_Pages,
                        const std::function<void()> &i_AfterPage)
{
    QString error;
    imaging::TiffWriter writer(i_Destination);
    bool ok = writer.open(&error);
    // Testing ok in the loop condition skips the remaining pages and the commit once a page fails,
    // so i_AfterPage runs only for pages written.
    for (int i = 0; ok && i < i_Pages.size(); ++i) {
        const TRenderingPage &page = i_Pages[i];
        ok = page.Page >= 0 ? writer.addRawPage(page.File, page.Page, &error)
                            : writer.addPage(page.Image, page.Params, &error);
        if (!ok && error.isEmpty())
            error = QStringLiteral("page %1 of %2 not written").arg(i + 1).arg(i_Destination);
        if (ok && i_AfterPage)
            i_AfterPage();
    }
    if (ok)
        ok = writer.commit(&error);
    if (ok)
        return {};
    if (error.isEmpty())
        error = QStringLiteral("%1 not written").arg(i_Destination);
    return TFailure::Writing(i_Destination, error);
}
