/*
 * Holds the open document's pages as a list of entries, each either a file page index or an edited
 * image, beside the document's page references. Bind starts every entry as its own file page; the
 * edits (Rotate, SetImage, Insert, Remove, Move) turn entries into images or reorder them and set
 * the modified flag, moving the references with them where there are any. Image decodes an
 * unchanged page on demand from the TIFF or picture file. Save hands the whole list to the
 * rendering writer, then makes every entry a reference to its new position.
 */
#include "app/acquire/DocumentPages.h"

#include "app/acquire/PageImages.h"
#include "app/acquire/RenderingWriter.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"

#include <QFileInfo>

void TDocumentPages::Bind(const QString &i_File, int i_PageCount, IDocumentRefPtr i_DocRef)
{
    Clear();
    m_File = i_File;
    m_DocRef = std::move(i_DocRef);
    // Page i stands for file page i: nothing is decoded when binding.
    for (int i = 0; i < i_PageCount; ++i)
        m_Pages.append(Page{i, {}});
}

void TDocumentPages::Clear()
{
    m_File.clear();
    m_DocRef.reset();
    m_Pages.clear();
    m_bModified = false;
}

IPageRefPtr TDocumentPages::PageRef(int i_Index) const
{
    return m_DocRef ? m_DocRef->GetPageRefList().MyGetItem(i_Index) : nullptr;
}

bool TDocumentPages::IsEdited(int i_Index) const
{
    // A negative Source marks an edited page.
    return i_Index >= 0 && i_Index < Count() && m_Pages[i_Index].Source < 0;
}

int TDocumentPages::SourcePage(int i_Index) const
{
    return i_Index >= 0 && i_Index < Count() ? m_Pages[i_Index].Source : -1;
}

QImage TDocumentPages::Image(int i_Index, QString *o_Error, QString *o_Reason) const
{
    if (i_Index < 0 || i_Index >= Count())
        return {};
    const Page &p = m_Pages[i_Index];
    if (p.Source < 0)
        return p.Edited;
    // A picture (JPEG, PNG) is its one page, decoded as its views decode it.
    if (!IsTiffFileName(m_File))
        return p.Source == 0 ? TPageImages::DecodePicture(
                                   m_File, {}, *imaging::DecodeBudget::shared(), o_Error, o_Reason)
                             : QImage();
    // The TIFF file is opened anew for each call; a failed open or read leaves its cause in
    // o_Error and gives a null image.
    auto reader = imaging::TiffReader::open(m_File, o_Error);
    imaging::TiffPage page;
    if (!reader || !reader->readPage(p.Source, page, o_Error))
        return {};
    return page.image;
}

bool TDocumentPages::Rotate(int i_Index, int i_Angle_deg, QString *o_Error)
{
    // Only multiples of 90 are taken, such as 180 or -90; 45 is refused and the page stays as it
    // was.
    if (i_Angle_deg % 90 != 0)
        return false;
    const QImage image = Image(i_Index, o_Error);
    if (image.isNull())
        return false;
    QImage turned = imaging::rotate(image, i_Angle_deg);
    // A quarter turn of a 1-bit page may come back in a wider format: keep it 1-bit.
    if (imaging::isMonochrome(image) && !imaging::isMonochrome(turned))
        turned = imaging::threshold(turned, 128);
    // The page becomes an edited image, so the next save writes it anew rather than copying the
    // file page.
    m_Pages[i_Index] = {-1, turned};
    if (const IPageRefPtr ref = PageRef(i_Index))
        ref->Rotate(i_Angle_deg);
    m_bModified = true;
    return true;
}

bool TDocumentPages::SetImage(int i_Index, const QImage &i_Image)
{
    if (i_Index < 0 || i_Index >= Count() || i_Image.isNull())
        return false;
    m_Pages[i_Index] = {-1, i_Image};
    m_bModified = true;
    return true;
}

void TDocumentPages::Insert(int i_Index, const QImage &i_Image, const IPageRefPtr &i_Ref)
{
    // An index below 0 or beyond Count appends: Insert(-1, ...) on 3 pages puts the new page at 3.
    const int at = i_Index < 0 || i_Index > Count() ? Count() : i_Index;
    m_Pages.insert(at, Page{-1, i_Image});
    if (m_DocRef)
        m_DocRef->AddPageFrom(i_Ref, at);
    m_bModified = true;
}

bool TDocumentPages::Remove(int i_Index)
{
    if (i_Index < 0 || i_Index >= Count())
        return false;
    m_Pages.removeAt(i_Index);
    // The reference is removed only where the references reach that far, as the list of references
    // may be shorter than the pages.
    if (m_DocRef && i_Index < m_DocRef->GetPageCount())
        m_DocRef->DeletePage(i_Index);
    m_bModified = true;
    return true;
}

bool TDocumentPages::Move(int i_From, int i_To)
{
    if (i_From < 0 || i_From >= Count() || i_To < 0 || i_To >= Count())
        return false;
    // A page and its reference move together or not at all: a reference left behind would
    // give the next save's sources and thresholds to the wrong pages.
    if (m_DocRef && !m_DocRef->MovePage(i_From, i_To))
        return false;
    // Reached only after the reference moved, or when there are no references.
    m_Pages.move(i_From, i_To);
    m_bModified = true;
    return true;
}

bool TDocumentPages::IsTiffFileName(const QString &i_File)
{
    const QString ext = QFileInfo(i_File).suffix().toLower();
    return ext == QLatin1String("tif") || ext == QLatin1String("tiff");
}

imaging::TiffPageParams TDocumentPages::ParamsFor(const QImage &i_Image)
{
    imaging::TiffPageParams p;
    // Dots per metre to dpi: 11811 x 0.0254 rounds to 300; an image without resolution also takes
    // 300.
    const int dpi = i_Image.dotsPerMeterX() > 0 ? qRound(i_Image.dotsPerMeterX() * 0.0254) : 300;
    p.dpi = dpi;
    if (imaging::isMonochrome(i_Image)) {
        p.compression = imaging::TiffCompression::G4;
        p.bitsPerSample = 1;
        p.samplesPerPixel = 1;
    } else {
        p.compression = imaging::TiffCompression::Lzw;
        p.bitsPerSample = 8;
        // A grey image takes one 8-bit sample per pixel, a colour image three.
        p.samplesPerPixel = i_Image.isGrayscale() ? 1 : 3;
    }
    return p;
}

TOutcome TDocumentPages::Save(const QString &i_File,
                              const std::optional<imaging::TiffPageParams> &i_Params)
{
    if (!IsBound() || i_File != m_File)
        return TOutcome::Failed(
            QStringLiteral("pages of %1 cannot be written into %2").arg(m_File, i_File));
    if (!IsTiffFileName(i_File))
        return TOutcome::Failed(QStringLiteral("%1 is no TIFF file").arg(i_File));
    QList<TRenderingPage> pages;
    for (const Page &p : m_Pages)
        pages.append(p.Source >= 0 ? TRenderingPage::Kept(i_File, p.Source)
                                   : TRenderingPage::New(p.Edited, i_Params ? *i_Params
                                                                            : ParamsFor(p.Edited)));
    // On a failed write the entries and the modified flag stay, so the pending edits can be saved
    // again.
    if (TOutcome written = WriteRendering(i_File, pages); !written)
        return written;
    for (int i = 0; i < m_Pages.size(); ++i)
        m_Pages[i] = {i, {}};
    m_bModified = false;
    return {};
}
