#pragma once

// The two tables of supported file types of the main window: the journal-tray table (".tif",
// ".tiff", ".pdf") and the document-management table (23 rows, from ".tif" to ".xml"). The
// handlers come from their owners: import and read-only test from the importer, send
// conversions from the conversion for sending, views and saving from the document views.
// A handler left empty is absent from its rows.

#include "workspace/FileSupport.h"

#include <memory>

struct TSupportedFileHandlers
{
    TFuncConvertExtended ConvertOnImport_TIF;
    TFuncConvertExtended ConvertOnImport_PDF;
    TFuncConvertExtended ConvertOnImport_Copy;
    TFuncConvert ConvertOnSend_BlackAndWhite;
    TFuncConvert ConvertOnSend_Color;
    TFuncFileToViewThumbnail ViewThumbnail_TIF;
    TFuncFileToViewThumbnail ViewThumbnail_Image;
    TFuncFileToViewDocument ViewDocument_TIF;
    TFuncFileToViewDocument ViewDocument_Image;
    TFuncFileToViewPage ViewPage;
    TFuncSaveDocument SaveDocument_Classic;
    TFuncSaveDocument SaveDocument_GED;
    TFuncGetReadOnlyState GetReadOnlyState_PDF;
};

class TSupportedFileTables
{
public:
    explicit TSupportedFileTables(const IFileTypePictureSource *zeSkin = nullptr);

    // Fills both tables once, in the fixed row order; a second call does nothing.
    void RegisterSupportedFiles(const TSupportedFileHandlers &i_Handlers);

    // Each flow of the window puts the handlers it owns here (import, send, views, saving)
    // before Build(), which fills both tables once from them; a handler nobody gave stays
    // absent from its rows. Handlers given after Build() are not used.
    TSupportedFileHandlers &Handlers() { return m_Handlers; }
    void Build() { RegisterSupportedFiles(m_Handlers); }
    bool IsBuilt() const { return m_bRegistered; }

    const TListSupportedFile &Classic() const { return *m_oLstClassicSupportedFile; }
    const TListSupportedFile &GED() const { return *m_oLstGEDSupportedFile; }
    // The table of a tray: the document-management table for that tray (and the trash).
    const TListSupportedFile &OfTray(bool i_bGEDTable) const
    {
        return i_bGEDTable ? GED() : Classic();
    }

    // True for the rows whose documents carry page references (.tif, .tiff, .pdf).
    static bool HasPageReferences(const QString &i_StrFileName);

private:
    std::unique_ptr<TListSupportedFile> m_oLstClassicSupportedFile;
    std::unique_ptr<TListSupportedFile> m_oLstGEDSupportedFile;
    TSupportedFileHandlers m_Handlers;
    bool m_bRegistered = false;
};
