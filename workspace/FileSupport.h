#pragma once

// The file types a family of trays accepts (extension, hint, file-type picture) with the
// handlers the main window supplies for each: convert on import and on send, views, save and
// the read-only test. An absent handler (empty std::function) is a decision the callers act on.

#include "foundation/Outcome.h"
#include "workspace/ConvertedFileInfo.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Turns a file entering a tray into the tray's document inside i_StrDestinationDir; returns its
// full name (empty = failure) and fills i_ExtObj (may be nullptr).
using TFuncConvertExtended =
    std::function<QString(const QString &i_StrSourceFileFullName,
                          const QString &i_StrDestinationDir, TConvertedFileInfo *i_ExtObj)>;
// Produces the file to upload inside i_StrDestinationDir (o_StrConverted), or answers why not.
using TFuncConvert =
    std::function<TOutcome(const QString &i_StrSourceFileFullName,
                           const QString &i_StrDestinationDir, QString *o_StrConverted)>;
using TFuncFileToViewThumbnail = std::function<void(const QString &i_StrFileFullName)>;
using TFuncFileToViewDocument = std::function<void(const QString &i_StrFileFullName)>;
using TFuncFileToViewPage = std::function<void(const QString &i_StrFileFullName, int i_iIndexPage)>;
using TFuncSaveDocument = std::function<bool(const QString &i_StrFileFullName)>;
using TFuncGetReadOnlyState = std::function<bool(const QString &i_StrFileFullName)>;

// Where the file-type pictures come from (the skin). A null image = no picture at that index.
class IFileTypePictureSource
{
public:
    virtual ~IFileTypePictureSource() = default;
    virtual QImage GetFileExtensionPicture(int i_Index) const = 0;
};

class TSupportedFile
{
public:
    TSupportedFile(const QString &i_StrExtension, const QString &i_StrHint,
                   TFuncConvertExtended i_FuncConvertOnImport, TFuncConvert i_FuncConvertOnSend,
                   TFuncFileToViewThumbnail i_FuncViewThumbnail,
                   TFuncFileToViewDocument i_FuncViewDocument, TFuncFileToViewPage i_FuncViewPage,
                   TFuncSaveDocument i_FuncSaveDocument,
                   TFuncGetReadOnlyState i_FuncGetReadOnlyState,
                   const IFileTypePictureSource *zeFSkinRessource, int i_iIndexImage);

    const QString &Extension() const { return m_StrExtension; }
    const QString &Hint() const { return m_StrHint; }
    const TFuncConvertExtended &FuncConvertOnImport() const { return m_FuncConvertOnImport; }
    const TFuncConvert &FuncConvertOnSend() const { return m_FuncConvertOnSend; }
    const TFuncFileToViewThumbnail &FuncViewThumbnail() const { return m_FuncViewThumbnail; }
    const TFuncFileToViewDocument &FuncViewDocument() const { return m_FuncViewDocument; }
    const TFuncFileToViewPage &FuncViewPage() const { return m_FuncViewPage; }
    const TFuncSaveDocument &FuncSaveDocument() const { return m_FuncSaveDocument; }
    // Always callable: a row without a read-only test answers false.
    TFuncGetReadOnlyState GetFuncGetReadOnlyState() const;
    // Null when the skin has no picture at the row's index.
    const QImage &Picture() const { return m_pPicture; }
    int IndexImage() const { return m_iIndexImage; }

private:
    QString m_StrExtension;
    QString m_StrHint;
    TFuncConvertExtended m_FuncConvertOnImport;
    TFuncConvert m_FuncConvertOnSend;
    TFuncFileToViewThumbnail m_FuncViewThumbnail;
    TFuncFileToViewDocument m_FuncViewDocument;
    TFuncFileToViewPage m_FuncViewPage;
    TFuncSaveDocument m_FuncSaveDocument;
    TFuncGetReadOnlyState m_FuncGetReadOnlyState;
    int m_iIndexImage = -1;
    QImage m_pPicture;
};

class TListSupportedFile
{
public:
    explicit TListSupportedFile(const IFileTypePictureSource *zeFSkinRessource = nullptr);

    // Appends a row; the extension (with its dot) is stored lower-cased.
    TSupportedFile *Add(const QString &i_StrExtension, const QString &i_StrHint,
                        TFuncConvertExtended i_FuncConvertOnImport,
                        TFuncConvert i_FuncConvertOnSend,
                        TFuncFileToViewThumbnail i_FuncViewThumbnail,
                        TFuncFileToViewDocument i_FuncViewDocument,
                        TFuncFileToViewPage i_FuncViewPage, TFuncSaveDocument i_FuncSaveDocument,
                        TFuncGetReadOnlyState i_FuncGetReadOnlyState, int i_iIndexImage);
    // The first row of that extension (".pdf", any case); nullptr for an empty text or none.
    TSupportedFile *FoundByExtension(const QString &i_StrExtension) const;
    // Appends every row's extension to i_ExtensionList (nullptr ignored).
    void ExtensionList(QStringList *i_ExtensionList) const;
    // nullptr outside 0..Count-1.
    TSupportedFile *GetItem(int Index) const;
    int Count() const { return static_cast<int>(m_lstSupportedFile.size()); }

private:
    std::vector<std::unique_ptr<TSupportedFile>> m_lstSupportedFile;
    const IFileTypePictureSource *m_FSkinRessource = nullptr;
};
