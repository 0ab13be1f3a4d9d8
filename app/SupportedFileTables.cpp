/*
 * Fills two tables of file types, one for classic trays and one for GED trays, from handlers the
 * caller supplies, and answers which file names carry page references. Both tables get TIF, TIFF
 * and PDF with the same import, view and page handlers; they differ in the send conversion (black
 * and white against colour) and in the save handler. Only the GED table also takes office, text,
 * image and other types, which are imported by copy and mostly have no view handlers. Registration
 * runs once per object.
 */
#include "app/SupportedFileTables.h"

#include "foundation/QynTranslate.h"

#include <QFileInfo>

TSupportedFileTables::TSupportedFileTables(const IFileTypePictureSource *zeSkin)
    : m_oLstClassicSupportedFile(std::make_unique<TListSupportedFile>(zeSkin))
    , m_oLstGEDSupportedFile(std::make_unique<TListSupportedFile>(zeSkin))
{}

// Compares the lower-cased suffix, so "Scan.TIFF" counts and "archive.pdf.zip" does not; these are
// the same three types that both tables give page handlers.
bool TSupportedFileTables::HasPageReferences(const QString &i_StrFileName)
{
    const QString ext = QFileInfo(i_StrFileName).suffix().toLower();
    return ext == QLatin1String("tif") || ext == QLatin1String("tiff") ||
           ext == QLatin1String("pdf");
}

void TSupportedFileTables::RegisterSupportedFiles(const TSupportedFileHandlers &h)
{
    // A second call returns at once, so the handlers of the first call stay and no extension is
    // added twice.
    if (m_bRegistered)
        return;
    m_bRegistered = true;

    TListSupportedFile &classic = *m_oLstClassicSupportedFile;
    classic.Add(".tif", qynTr("Image TIF"), h.ConvertOnImport_TIF, h.ConvertOnSend_BlackAndWhite,
                h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, h.SaveDocument_Classic, {}, 8);
    classic.Add(".tiff", qynTr("Image TIF"), h.ConvertOnImport_TIF, h.ConvertOnSend_BlackAndWhite,
                h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, h.SaveDocument_Classic, {}, 9);
    classic.Add(".pdf", qynTr("Document PDF"), h.ConvertOnImport_PDF, h.ConvertOnSend_BlackAndWhite,
                h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, h.SaveDocument_Classic,
                h.GetReadOnlyState_PDF, 6);

    TListSupportedFile &ged = *m_oLstGEDSupportedFile;
    ged.Add(".tif", qynTr("Image TIF"), h.ConvertOnImport_TIF, h.ConvertOnSend_Color,
            h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, h.SaveDocument_GED, {}, 8);
    ged.Add(".tiff", qynTr("Image TIF"), h.ConvertOnImport_TIF, h.ConvertOnSend_Color,
            h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, h.SaveDocument_GED, {}, 9);
    ged.Add(".pdf", qynTr("Document PDF"), h.ConvertOnImport_PDF, h.ConvertOnSend_Color,
            h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, h.SaveDocument_GED,
            h.GetReadOnlyState_PDF, 6);

    // Types the GED table only imports by copy: no send conversion, thumbnail, view, page, save or
    // read-only handler.
    const auto copyOnly = [&](const char *i_Ext, const char *i_Hint, int i_iIcon) {
        ged.Add(QString::fromUtf8(i_Ext), qynTr(i_Hint), h.ConvertOnImport_Copy, {}, {}, {}, {}, {},
                {}, i_iIcon);
    };
    // Images get the image thumbnail and view handlers and the page handler, but no send
    // conversion or save handler.
    const auto image = [&](const char *i_Ext, const char *i_Hint, int i_iIcon) {
        ged.Add(QString::fromUtf8(i_Ext), qynTr(i_Hint), h.ConvertOnImport_Copy, {},
                h.ViewThumbnail_Image, h.ViewDocument_Image, h.ViewPage, {}, {}, i_iIcon);
    };
    copyOnly(".doc", "Document Microsoft Word", 2);
    copyOnly(".docx", "Document Microsoft Word", 3);
    copyOnly(".xls", "Document Microsoft Excel", 10);
    copyOnly(".xlsx", "Document Microsoft Excel", 11);
    copyOnly(".xlsm", "Document Microsoft Excel", 21);
    copyOnly(".ppt", "Document Microsoft Powerpoint", 12);
    copyOnly(".pptx", "Document Microsoft Powerpoint", 13);
    copyOnly(".csv", "Document texte avec séparateur de colonnes", 1);
    image(".jpg", "Image (JPG)", 5);
    image(".jpeg", "Image (JPEG)", 4);
    image(".png", "Image (PNG)", 7);
    copyOnly(".txt", "Fichier texte", 15);
    copyOnly(".dat", "Fichier texte", 17);
    copyOnly(".html", "Fichier HTML", 18);
    copyOnly(".msg", "Fichier MSG", 19);
    copyOnly(".rtf", "Fichier texte", 20);
    copyOnly(".xlt", "Document Microsoft Excel", 22);
    copyOnly(".xltm", "Document Microsoft Excel", 23);
    copyOnly(".xltx", "Document Microsoft Excel", 24);
    copyOnly(".xml", "Fichier XML", 25);
}
