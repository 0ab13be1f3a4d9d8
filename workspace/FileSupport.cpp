/*
 * Holds the table of accepted file types. Each row pairs a lower-cased extension and a hint with
 * the handlers supplied for it and a picture fetched once from the skin. TListSupportedFile owns
 * the rows and hands out raw pointers to them. Rows are only appended and each is held by a
 * unique_ptr, so a pointer returned by Add or a lookup stays valid while the list lives.
 */
#include "workspace/FileSupport.h"

TSupportedFile::TSupportedFile(const QString &i_StrExtension, const QString &i_StrHint,
                               TFuncConvertExtended i_FuncConvertOnImport,
                               TFuncConvert i_FuncConvertOnSend,
                               TFuncFileToViewThumbnail i_FuncViewThumbnail,
                               TFuncFileToViewDocument i_FuncViewDocument,
                               TFuncFileToViewPage i_FuncViewPage,
                               TFuncSaveDocument i_FuncSaveDocument,
                               TFuncGetReadOnlyState i_FuncGetReadOnlyState,
                               const IFileTypePictureSource *zeFSkinRessource, int i_iIndexImage)
    : m_StrExtension(i_StrExtension)
    , m_StrHint(i_StrHint)
    , m_FuncConvertOnImport(std::move(i_FuncConvertOnImport))
    , m_FuncConvertOnSend(std::move(i_FuncConvertOnSend))
    , m_FuncViewThumbnail(std::move(i_FuncViewThumbnail))
    , m_FuncViewDocument(std::move(i_FuncViewDocument))
    , m_FuncViewPage(std::move(i_FuncViewPage))
    , m_FuncSaveDocument(std::move(i_FuncSaveDocument))
    , m_FuncGetReadOnlyState(std::move(i_FuncGetReadOnlyState))
    , m_iIndexImage(i_iIndexImage)
{
    // Without a skin the picture stays a null QImage; the skin is asked only here, so a later skin
    // change does not reach existing rows.
    if (zeFSkinRessource)
        m_pPicture = zeFSkinRessource->GetFileExtensionPicture(i_iIndexImage);
}

TFuncGetReadOnlyState TSupportedFile::GetFuncGetReadOnlyState() const
{
    if (m_FuncGetReadOnlyState)
        return m_FuncGetReadOnlyState;
    // The fallback treats every file as writable, so callers never need to test for an empty
    // function.
    return [](const QString &) { return false; };
}

TListSupportedFile::TListSupportedFile(const IFileTypePictureSource *zeFSkinRessource)
    : m_FSkinRessource(zeFSkinRessource)
{}

TSupportedFile *TListSupportedFile::Add(
    const QString &i_StrExtension, const QString &i_StrHint,
    TFuncConvertExtended i_FuncConvertOnImport, TFuncConvert i_FuncConvertOnSend,
    TFuncFileToViewThumbnail i_FuncViewThumbnail, TFuncFileToViewDocument i_FuncViewDocument,
    TFuncFileToViewPage i_FuncViewPage, TFuncSaveDocument i_FuncSaveDocument,
    TFuncGetReadOnlyState i_FuncGetReadOnlyState, int i_iIndexImage)
{
    // Lower-casing here and in FoundByExtension makes lookups case-insensitive: ".PDF" is stored
    // as ".pdf" and found by ".Pdf".
    m_lstSupportedFile.push_back(std::make_unique<TSupportedFile>(
        i_StrExtension.toLower(), i_StrHint, std::move(i_FuncConvertOnImport),
        std::move(i_FuncConvertOnSend), std::move(i_FuncViewThumbnail),
        std::move(i_FuncViewDocument), std::move(i_FuncViewPage), std::move(i_FuncSaveDocument),
        std::move(i_FuncGetReadOnlyState), m_FSkinRessource, i_iIndexImage));
    return m_lstSupportedFile.back().get();
}

TSupportedFile *TListSupportedFile::FoundByExtension(const QString &i_StrExtension) const
{
    if (i_StrExtension.isEmpty())
        return nullptr;
    // Linear scan in insertion order; when an extension was added twice, the first row wins.
    const QString wanted = i_StrExtension.toLower();
    for (const auto &row : m_lstSupportedFile)
        if (row->Extension() == wanted)
            return row.get();
    return nullptr;
}

void TListSupportedFile::ExtensionList(QStringList *i_ExtensionList) const
{
    if (!i_ExtensionList)
        return;
    // Appends without clearing, so entries already in the list are kept and duplicates are
    // possible.
    for (const auto &row : m_lstSupportedFile)
        i_ExtensionList->append(row->Extension());
}

TSupportedFile *TListSupportedFile::GetItem(int Index) const
{
    // Bounds are checked against Count, so -1 or Count itself gives nullptr rather than touching
    // the vector.
    if (Index < 0 || Index >= Count())
        return nullptr;
    return m_lstSupportedFile[static_cast<size_t>(Index)].get();
}
