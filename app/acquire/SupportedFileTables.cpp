/*
 * Fills two tables of supported file types, a classic one and a document-management (GED) one,
 * each row tying an extension to a label, its import, send, thumbnail, view, page, save and
 * read-only handlers, and an icon number. Both tables get the same TIFF and PDF rows except for
 * the send conversion and save handler; only the GED table also takes office, text, HTML, XML,
 * mail and picture formats.
 */
#include "app/acquire/SupportedFileTables.h"

#include "foundation/QynTranslate.h"

#include <QFileInfo>

TSupportedFileTables::TSupportedFileTables(const IFileTypePictureSource *zeSkin)
    : m_oLstClassicSupportedFile(std::make_unique<TListSupportedFile>(zeSkin))
    , m_oLstGEDSupportedFile(std::make_unique<TListSupportedFile>(zeSkin))
{}

bool TSupportedFileTables::HasPageReferences(const QString &i_StrFileName)
{
    // The suffix is what follows the last dot, lowercased: "Scan.TIFF" gives "tiff" (true),
    // "a.tar.pdf" gives "pdf", and a name without a dot gives an empty suffix (false).
    const QString ext = QFileInfo(i_StrFileName).suffix().toLower();
    return ext == QLatin1String("tif") || ext == QLatin1String("tiff") ||
           ext == QLatin1String("pdf");
}

void TSupportedFileTables::RegisterSupportedFiles(const TSupportedFileHandlers &h)
{
    // A second call returns here, so the tables never get duplicate rows.
    if (m_bRegistered)
        return;
    m_bRegistered = true;

    // The TIFF and PDF rows of both tables differ only in their send conversion and saving.
    const auto addImageRows = [&h](TListSupportedFile &io_List, const TFuncConvert &i_Send,
                                   const TFuncSaveDocument &i_Save) {
        // The PDF row reuses the TIF thumbnail and document viewers and alone passes a
        // read-only-state handler; the TIF rows pass none.
        io_List.Add(".tif", qynTr("Image TIF"), h.ConvertOnImport_TIF, i_Send, h.ViewThumbnail_TIF,
                    h.ViewDocument_TIF, h.ViewPage, i_Save, {}, 8);
        io_List.Add(".tiff", qynTr("Image TIF"), h.ConvertOnImport_TIF, i_Send, h.ViewThumbnail_TIF,
                    h.ViewDocument_TIF, h.ViewPage, i_Save, {}, 9);
        io_List.Add(".pdf", qynTr("Document PDF"), h.ConvertOnImport_PDF, i_Send,
                    h.ViewThumbnail_TIF, h.ViewDocument_TIF, h.ViewPage, i_Save,
                    h.GetReadOnlyState_PDF, 6);
    };
    // Classic documents are converted to black and white on send, GED ones (below) to colour.
    addImageRows(*m_oLstClassicSupportedFile, h.ConvertOnSend_BlackAndWhite,
                 h.SaveDocument_Classic);

    TListSupportedFile &ged = *m_oLstGEDSupportedFile;
    addImageRows(ged, h.ConvertOnSend_Color, h.SaveDocument_GED);
    // These rows are imported by copying and have no send conversion, viewer, page view, save or
    // read-only handler.
    const auto copyOnly = [&](const char *i_Ext, const QString &i_StrHint, int i_iIcon) {
        ged.Add(QString::fromUtf8(i_Ext), i_StrHint, h.ConvertOnImport_Copy, {}, {}, {}, {}, {}, {},
                i_iIcon);
    };
    // Pictures add thumbnail, document and page viewers, but still no send conversion or save.
    const auto image = [&](const char *i_Ext, const QString &i_StrHint, int i_iIcon) {
        ged.Add(QString::fromUtf8(i_Ext), i_StrHint, h.ConvertOnImport_Copy, {},
                h.ViewThumbnail_Image, h.ViewDocument_Image, h.ViewPage, {}, {}, i_iIcon);
    };
    copyOnly(".doc", qynTr("Document Microsoft Word"), 2);
    copyOnly(".docx", qynTr("Document Microsoft Word"), 3);
    copyOnly(".xls", qynTr("Document Microsoft Excel"), 10);
    copyOnly(".xlsx", qynTr("Document Microsoft Excel"), 11);
    copyOnly(".xlsm", qynTr("Document Microsoft Excel"), 21);
    copyOnly(".ppt", qynTr("Document Microsoft Powerpoint"), 12);
    copyOnly(".pptx", qynTr("Document Microsoft Powerpoint"), 13);
    copyOnly(".csv", qynTr("Document texte avec séparateur de colonnes"), 1);
    image(".jpg", qynTr("Image (JPG)"), 5);
    image(".jpeg", qynTr("Image (JPEG)"), 4);
    image(".png", qynTr("Image (PNG)"), 7);
    copyOnly(".txt", qynTr("Fichier texte"), 15);
    copyOnly(".dat", qynTr("Fichier texte"), 17);
    copyOnly(".html", qynTr("Fichier HTML"), 18);
    copyOnly(".msg", qynTr("Fichier MSG"), 19);
    copyOnly(".rtf", qynTr("Fichier texte"), 20);
    copyOnly(".xlt", qynTr("Document Microsoft Excel"), 22);
    copyOnly(".xltm", qynTr("Document Microsoft Excel"), 23);
    copyOnly(".xltx", qynTr("Document Microsoft Excel"), 24);
    copyOnly(".xml", qynTr("Fichier XML"), 25);
}
