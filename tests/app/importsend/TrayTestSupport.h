#pragma once

// Shared by the tests of the commands on tray documents: documents made by the real import of a
// drop (renderings, .docref, .mdt, repository sources), with recording doubles for the window,
// the notices and the message boxes, and the pages of a rendering as grey images.

#include "ImportSendTestSupport.h"

#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/FileImporter.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "platform/imaging/TiffReader.h"

#include <QImage>
#include <gtest/gtest.h>

struct TTrayImport
{
    explicit TTrayImport(const TCompanyWorkspace &i_Company)
        : Company(i_Company)
        , Importer(&UI, &Notifier)
    {
        Importer.SetRepository([this] { return IDSMPtr(Company.DSM()); });
        TSupportedFileHandlers handlers;
        Importer.AddImportHandlers(handlers);
        Tables.RegisterSupportedFiles(handlers);
    }

    // Imports i_StrDropped into the tray folder i_StrTray (the document-management table for
    // "GED" and "Trash"); the new tray file.
    QString Drop(const QString &i_StrDropped, const QString &i_StrTray)
    {
        const bool ged = i_StrTray == QLatin1String("GED") || i_StrTray == QLatin1String("Trash");
        const TImportResult result = Importer.ImportDroppedFiles(
            {i_StrDropped}, Company.Tray(i_StrTray), Tables.OfTray(ged), ged);
        EXPECT_EQ(result.Imported.size(), 1) << i_StrDropped.toStdString();
        return result.Imported.isEmpty() ? QString() : result.Imported[0].StrTrayFile;
    }

    const TCompanyWorkspace &Company;
    TRecordingImportSendUI UI;
    TQynRecordingNotifier Notifier;
    std::shared_ptr<TQynRecordingDialog> Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope DialogScope{Dialog};
    TFileImporter Importer;
    TSupportedFileTables Tables;
};

// The pages of a TIFF rendering, decoded as 8-bit grey images.
inline QList<QImage> GreyPages(const QString &i_StrFile)
{
    QList<imaging::TiffPage> pages;
    imaging::TiffReader::readAll(i_StrFile, pages, nullptr);
    QList<QImage> images;
    for (const auto &page : pages)
        images.append(page.image.convertToFormat(QImage::Format_Grayscale8));
    return images;
}
