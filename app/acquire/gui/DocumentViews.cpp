/*
 * Draws the model into the tray, document and page views and switches which one is shown. Each
 * thumbnail item keeps its file path and page under two data roles, so that TPageImages' Ready
 * signal can find the items whose picture has arrived; until then a cached grey placeholder stands
 * in. The thumbnail and page modes set TDocumentArea's mode first, which the zoom and the
 * thumbnail requests read, then the visible widget and the zoom bar, then call the mode-shown
 * callback. Document-view pictures are asked for only for the items in sight, deferred by a
 * zero-delay timer.
 */
#include "app/acquire/gui/DocumentViews.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/ThumbSizeManager.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/DocumentTree.h"
#include "foundation/Globals.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageView.h"

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace {

// Item data roles: the thumbnail's source file and its page in that file; OnImageReady matches
// Ready signals against kPathRole.
constexpr int kPathRole = Qt::UserRole;
constexpr int kPageRole = Qt::UserRole + 1;

// A grey placeholder of the thumbnail's size, until its image is decoded.
QIcon Placeholder(const QSize &i_Size)
{
    // Keyed on the size packed into 64 bits, width in the high half and height in the low half: a
    // 120x90 box gives (120 << 32) | 90, so each size's pixmap is made once for the whole process.
    static QHash<quint64, QIcon> cache;
    const quint64 key = (quint64(i_Size.width()) << 32) | quint64(i_Size.height());
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap p(i_Size);
    p.fill(QColor(235, 235, 235));
    return cache.insert(key, QIcon(p)).value();
}

} // namespace

TDocumentViews::TDocumentViews(TDocumentAreaUi &i_Ui, TAcquireModel &i_Model,
                               TThumbSizeManager &i_TrayThumbs, TThumbSizeManager &i_DocThumbs,
                               std::function<void()> i_ModeShown, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Model(i_Model)
    , m_TrayThumbs(i_TrayThumbs)
    , m_DocThumbs(i_DocThumbs)
    , m_ModeShown(std::move(i_ModeShown))
{
    // For a stale thumbnail, the cached picture is dropped and the item's path is set again, then
    // OnImageReady for page 0 asks TPageImages for it anew; only documents that already have a
    // tray item are handled.
    connect(&m_Model.Documents, &TTrayDocuments::ThumbnailStale, this, [this](int i_Index) {
        if (QListWidgetItem *item = m_Ui.ImageEnMViewClasseur->item(i_Index)) {
            m_Model.Images.Forget(m_Model.Documents.FileName(i_Index));
            item->setData(kPathRole, m_Model.Documents.FileName(i_Index));
            OnImageReady(m_Model.Documents.FileName(i_Index), 0);
        }
    });
    connect(&m_Model.Images, &TPageImages::Ready, this, &TDocumentViews::OnImageReady);
    connect(&m_Model.Area, &TDocumentArea::Turned, this, &TDocumentViews::DrawTurnedPages);
    // The help panel follows the count only for the current tray and only while the tray view is
    // shown.
    connect(&m_Model.Session, &TCompanySession::CountChanged, this, [this](int i_Tray) {
        if (i_Tray == m_Model.Session.CurrentTray() &&
            m_Model.Area.Mode() == TeModeAffichage::Classeur)
            m_Ui.PanHelp->setVisible(m_Model.Session.Trays()[i_Tray].Count == 0);
    });
    connect(m_Ui.ImageEnMViewDoc->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { RequestVisibleDocumentThumbnails(); });
    connect(m_Ui.ImageEnViewPage, &TQynImageView::MousePressed, this,
            [this](Qt::MouseButton i_Button) { SetPageViewFit(i_Button == Qt::LeftButton); });
    connect(m_Ui.TrackBarTailleMiniature, &QSlider::valueChanged, this,
            [this] { TrackBarTailleMiniatureChange(); });
    // The zoom runs once at creation for the page thumbnails, from the bar's designed position.
    m_DocThumbs.ComputeWidthFor(m_Ui.TrackBarTailleMiniature->value());
}

TDocumentViews::~TDocumentViews() = default;

void TDocumentViews::AddViewHandlers(TSupportedFileHandlers &io_Handlers)
{
    // One handler serves both TIF and image rows: the file name is turned back into its tray
    // index, and AddTrayThumbnail ignores an index outside the tray.
    const auto thumbnail = [this](const QString &i_File) {
        AddTrayThumbnail(m_Model.Documents.IndexOfFile(i_File));
    };
    io_Handlers.ViewThumbnail_TIF = thumbnail;
    io_Handlers.ViewThumbnail_Image = thumbnail;
    const auto document = [this](const QString &i_File) {
        ShowDocument(m_Model.Documents.IndexOfFile(i_File));
    };
    io_Handlers.ViewDocument_TIF = document;
    io_Handlers.ViewDocument_Image = document;
    // The page handler ignores the file and reads the current document's pages; an empty file name
    // shows nothing.
    io_Handlers.ViewPage = [this](const QString &i_File, int i_Page) {
        if (!i_File.isEmpty())
            ShowPage(i_Page);
    };
}

void TDocumentViews::Clear()
{
    m_Ui.ImageEnMViewClasseur->clear();
    m_Ui.ImageEnMViewDoc->clear();
    m_Ui.ImageEnViewPage->SetImage({});
    // Built once at the largest size, so that the zoom never reads the files again.
    m_Ui.ImageEnMViewClasseur->setIconSize(
        QSize(m_TrayThumbs.CurrentWidth(), m_TrayThumbs.CurrentHeight()));
}

void TDocumentViews::ClearDocument()
{
    {
        // Blocked so that emptying the view sends no selection or current-item signals.
        const QSignalBlocker block(m_Ui.ImageEnMViewDoc);
        m_Ui.ImageEnMViewDoc->clear();
    }
    m_Ui.ImageEnViewPage->SetImage({});
}

void TDocumentViews::DrawSelection(const QList<SelectedNode> &i_Nodes)
{
    // In the tray view a document node selects the item at its document index and page nodes are
    // skipped; in the document view only pages of the current document select the item at their
    // page index.
    const int current = m_Model.Documents.Current();
    for (QListWidget *view : {m_Ui.ImageEnMViewClasseur, m_Ui.ImageEnMViewDoc}) {
        // Signals stay blocked so that drawing the model's selection does not come back as a
        // user's selection.
        const QSignalBlocker block(view);
        view->clearSelection();
        const bool trayView = view == m_Ui.ImageEnMViewClasseur;
        QListWidgetItem *primary = nullptr;
        for (const SelectedNode &n : i_Nodes) {
            const int index =
                trayView ? (n.IsPage() ? -1 : n.Document) : (n.Document == current ? n.Page : -1);
            if (QListWidgetItem *thumbnail = index >= 0 ? view->item(index) : nullptr) {
                thumbnail->setSelected(true);
                // The first node that has an item becomes the current item; NoUpdate moves the
                // focus without changing the selection just drawn.
                primary = primary ? primary : thumbnail;
            }
        }
        if (primary)
            view->setCurrentItem(primary, QItemSelectionModel::NoUpdate);
    }
}

// --- Tray view ----------------------------------------------------------------------------

void TDocumentViews::AddTrayThumbnail(int i_Index)
{
    if (i_Index < 0 || i_Index >= m_Model.Documents.Count())
        return;
    const TrayDocument &doc = m_Model.Documents.At(i_Index);
    auto *item = new QListWidgetItem(doc.Name);
    // Decoded at the largest size, so zooming only rescales the icon; a null image gets the grey
    // placeholder at the view's icon size until OnImageReady replaces it.
    const QSize box(m_TrayThumbs.MaxWidth(), m_TrayThumbs.MaxHeight());
    if (doc.Row && doc.Row->FuncViewThumbnail()) {
        const QString file = m_Model.Documents.FileName(i_Index);
        item->setData(kPathRole, file);
        item->setData(kPageRole, 0);
        const QImage image = m_Model.Images.Thumbnail(file, 0, box);
        item->setIcon(image.isNull() ? Placeholder(m_Ui.ImageEnMViewClasseur->iconSize())
                                     : QIcon(QPixmap::fromImage(image)));
    } else if (doc.Row && !doc.Row->Picture().isNull()) {
        item->setIcon(QIcon(QPixmap::fromImage(doc.Row->Picture())));
    }
    // Inserted at the document's index, so item positions stay equal to document indexes, which
    // DrawSelection, DrawTurnedPages and the stale handler rely on.
    m_Ui.ImageEnMViewClasseur->insertItem(i_Index, item);
}

void TDocumentViews::RemoveTrayThumbnail(int i_Index)
{
    // takeItem hands the item back to the caller, so it is deleted here; an index out of range
    // gives nullptr, and deleting it does nothing.
    delete m_Ui.ImageEnMViewClasseur->takeItem(i_Index);
}

void TDocumentViews::OnImageReady(const QString &i_Path, int i_Page)
{
    const QSize trayBox(m_TrayThumbs.MaxWidth(), m_TrayThumbs.MaxHeight());
    QListWidget *tray = m_Ui.ImageEnMViewClasseur;
    // Only page 0 feeds the tray view, and every tray item carrying that path is updated.
    if (i_Page == 0) {
        for (int i = 0; i < tray->count(); ++i) {
            QListWidgetItem *item = tray->item(i);
            if (item->data(kPathRole).toString() != i_Path)
                continue;
            const QImage image = m_Model.Images.CachedThumbnail(i_Path, 0, trayBox);
            if (!image.isNull())
                item->setIcon(QIcon(QPixmap::fromImage(image)));
            else
                m_Model.Images.Thumbnail(i_Path, 0, trayBox); // rewritten since: ask again
        }
    }
    // A picture from the current document's file, on any page, refreshes that page's document
    // thumbnail.
    if (i_Path == m_Model.Documents.Pages().File())
        SetDocumentThumbnail(i_Page);
}

// --- Document view and page view ------------------------------------------------------------

void TDocumentViews::SetPageCount(int i_iPages)
{
    // Extra items are deleted from the end and missing ones appended with their page text, then
    // every page's thumbnail is set again, so edited pages show their edited image.
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    while (view->count() > i_iPages)
        delete view->takeItem(view->count() - 1);
    for (int i = view->count(); i < i_iPages; ++i)
        view->addItem(new QListWidgetItem(TDocumentTree::PageText(i)));
    for (int i = 0; i < i_iPages; ++i)
        SetDocumentThumbnail(i);
}

void TDocumentViews::ShowDocument(int i_Index)
{
    // Only the current document is shown; any other index, or -1, is ignored.
    if (i_Index < 0 || i_Index != m_Model.Documents.Current())
        return;
    const TSupportedFile *row = m_Model.Documents.At(i_Index).Row;
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    const QString file = m_Model.Documents.FileName(i_Index);
    const int pages = m_Model.Documents.Pages().Count();
    // The view counts as already showing this document when it holds one item per page and its
    // first item carries the file's path.
    if (row && row->FuncViewDocument() && view->count() == pages && pages > 0 &&
        view->item(0)->data(kPathRole).toString() == file) {
        // Already shown: only the pictures are asked again (a rewritten file's are new).
        ShowDocumentMode();
        QTimer::singleShot(0, this, [this] { RequestVisibleDocumentThumbnails(); });
        return;
    }
    // Blocked through the clear and the rebuild, so no selection signal fires while the items are
    // replaced.
    const QSignalBlocker block(view);
    view->clear();
    // A row without a document viewer shows its file-type picture instead, in mode None.
    if (!row || !row->FuncViewDocument()) {
        m_Ui.ImgFileExtension->SetPicture(QPixmap::fromImage(row ? row->Picture() : QImage()));
        ShowFileTypeMode();
        return;
    }
    m_Ui.PanFileExtension->hide();
    // The icon size is set from the document zoom before the items are made, so the placeholders
    // match it.
    view->setIconSize(QSize(m_DocThumbs.CurrentWidth(), m_DocThumbs.CurrentHeight()));
    for (int i = 0; i < pages; ++i) {
        auto *item = new QListWidgetItem(Placeholder(view->iconSize()), TDocumentTree::PageText(i));
        item->setData(kPathRole, file);
        item->setData(kPageRole, i);
        view->addItem(item);
    }
    ShowDocumentMode();
    // Pages are decoded as they come into sight: a long document costs only what is seen.
    QTimer::singleShot(0, this, [this] { RequestVisibleDocumentThumbnails(); });
}

void TDocumentViews::RequestVisibleDocumentThumbnails()
{
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    // Skipped only when the view is hidden and the mode is not Document.
    if (!view->isVisible() && m_Model.Area.Mode() != TeModeAffichage::Document)
        return;
    // An item is in sight when its rectangle meets the viewport; items scrolled out keep whatever
    // icon they have.
    const QRect area = view->viewport()->rect();
    for (int i = 0; i < view->count(); ++i) {
        if (view->visualItemRect(view->item(i)).intersects(area))
            SetDocumentThumbnail(i);
    }
}

void TDocumentViews::SetDocumentThumbnail(int i_Page)
{
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    QListWidgetItem *item = view->item(i_Page);
    const TDocumentPages &pages = m_Model.Documents.Pages();
    // Both the item and the page must exist; items beyond the model's page count are left as they
    // are.
    if (!item || i_Page >= pages.Count())
        return;
    const QSize box = view->iconSize();
    QImage image;
    // An edited page is scaled from its in-memory image; an untouched one is asked from
    // TPageImages for its source page, which may answer null until Ready arrives.
    if (pages.IsEdited(i_Page))
        image = TPageImages::MakeThumbnail(pages.Image(i_Page), box);
    else
        image = m_Model.Images.Thumbnail(pages.File(), pages.SourcePage(i_Page), box);
    // A null image keeps the current icon, which on a first showing is the placeholder.
    if (!image.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TDocumentViews::ShowPage(int i_Page)
{
    const TSupportedFile *row = m_Model.Documents.Current() >= 0
                                    ? m_Model.Documents.At(m_Model.Documents.Current()).Row
                                    : nullptr;
    // Without a page viewer the page view is emptied and the file-type picture is shown in mode
    // None.
    if (!row || !row->FuncViewPage()) {
        m_Ui.ImgFileExtension->SetPicture(QPixmap::fromImage(row ? row->Picture() : QImage()));
        m_Ui.ImageEnViewPage->SetImage({});
        ShowFileTypeMode();
        return;
    }
    QString error;
    QString reason;
    const QImage image = m_Model.Documents.Pages().Image(i_Page, &error, &reason);
    if (image.isNull()) {
        // The cause is the reader's, in English: the trace keeps it, the user gets the reason.
        QynTrace(QStringLiteral("!!! %1").arg(error));
        // Pages are counted from 1 for the user: page index 0 is reported as page 1.
        const QString text = TMessageFormat::Fill(
            qynTr("Une erreur est survenue durant le chargement de la page %d de %s."),
            {QString::number(i_Page + 1), m_Model.Documents.Pages().File()});
        TqynDialog::Error(reason.isEmpty() ? text : text + u'\n' + reason);
    }
    // Set even when null, so a failed page empties the view instead of keeping the previous page.
    m_Ui.ImageEnViewPage->SetImage(image);
    // Recorded so that DrawTurnedPages can redraw this page when it is turned.
    m_Model.Area.SetShownPage(i_Page);
    ShowPageMode();
}

void TDocumentViews::SetPageViewFit(bool i_bLeftButton)
{
    TQynImageView *view = m_Ui.ImageEnViewPage;
    // Updates are off across both calls, so the view repaints once instead of at 100 % and then
    // again fitted.
    view->setUpdatesEnabled(false);
    if (i_bLeftButton) {
        view->SetAutoFit(false);
    } else {
        view->SetZoom(100);
        view->SetAutoFit(true);
    }
    view->setUpdatesEnabled(true);
}

void TDocumentViews::DrawTurnedPages(int i_iDocument, const QList<int> &i_Pages)
{
    const TTrayDocuments &docs = m_Model.Documents;
    for (int page : i_Pages)
        SetDocumentThumbnail(page);
    // The page view is redrawn only in Page mode and only when its shown page is among the turned
    // ones.
    if (m_Model.Area.Mode() == TeModeAffichage::Page && i_Pages.contains(m_Model.Area.ShownPage()))
        m_Ui.ImageEnViewPage->SetImage(docs.Pages().Image(m_Model.Area.ShownPage()));
    if (i_Pages.contains(0)) {
        // The tray's thumbnail follows the turned first page at once.
        const QSize box(m_TrayThumbs.MaxWidth(), m_TrayThumbs.MaxHeight());
        if (QListWidgetItem *item = m_Ui.ImageEnMViewClasseur->item(i_iDocument))
            item->setIcon(
                QIcon(QPixmap::fromImage(TPageImages::MakeThumbnail(docs.Pages().Image(0), box))));
    }
}

// --- Modes -------------------------------------------------------------------------------

void TDocumentViews::SetViewVisible(QWidget *i_Visible)
{
    // Exactly one of the four widgets stays visible; any other widget passed in hides all four.
    for (QWidget *w : {static_cast<QWidget *>(m_Ui.ImageEnMViewClasseur),
                       static_cast<QWidget *>(m_Ui.ImageEnMViewDoc),
                       static_cast<QWidget *>(m_Ui.ImageEnViewPage),
                       static_cast<QWidget *>(m_Ui.PanFileExtension)})
        w->setVisible(w == i_Visible);
}

void TDocumentViews::UpdateHelpText()
{
    m_Ui.mmHelp->clear();
    const TrayInfo *tray = m_Model.Session.Current();
    if (!tray)
        return;
    // The help text names the Ged tray by its label; without a Ged tray the caption is empty.
    const int ged = m_Model.Session.IndexOf(TrayKind::Ged);
    const QString gedCaption = ged >= 0 ? m_Model.Session.Trays()[ged].Label : QString();
    m_Ui.mmHelp->setPlainText(
        TrayTexts::HelpLines(tray->Kind, gedCaption).join(u'\n'));
    if (m_Model.Area.Mode() == TeModeAffichage::Classeur)
        m_Ui.PanHelp->setVisible(tray->Count == 0);
}

void TDocumentViews::ShowThumbnails(TeModeAffichage i_eMode, QListWidget *i_View,
                                    const TThumbSizeManager &i_Sizes)
{
    // The mode is set first, because TrackBarTailleMiniatureChange and
    // RequestVisibleDocumentThumbnails read it.
    m_Model.Area.SetMode(i_eMode);
    // Pages turn in the document view; the overview's buttons follow the selection.
    m_Ui.BtRotationGauche->setVisible(i_eMode == TeModeAffichage::Document);
    m_Ui.BtRotationDroite->setVisible(i_eMode == TeModeAffichage::Document);
    SetViewVisible(i_View);
    QSlider *bar = m_Ui.TrackBarTailleMiniature;
    {
        // Blocked so that fitting the bar to this view does not run TrackBarTailleMiniatureChange
        // here; ShowDocumentMode runs it itself afterwards.
        const QSignalBlocker block(bar);
        // The bar works in heights: its range runs from the sizes' minimum to maximum height, and
        // its value is the current height.
        bar->setRange(i_Sizes.MinHeight(), i_Sizes.MaxHeight());
        bar->setValue(i_Sizes.CurrentHeight());
    }
    m_Ui.LblZoom->show();
    bar->show();
    const QSignalBlocker block(i_View);
    i_View->clearSelection();
}

void TDocumentViews::ShowTrayMode()
{
    ShowThumbnails(TeModeAffichage::Classeur, m_Ui.ImageEnMViewClasseur, m_TrayThumbs);
    const TrayInfo *tray = m_Model.Session.Current();
    m_Ui.PanHelp->setVisible(tray && tray->Count == 0);
    m_Ui.PanReadOnlyDoc->hide();
    UpdateHelpText();
    m_ModeShown();
}

void TDocumentViews::ShowDocumentMode()
{
    ShowThumbnails(TeModeAffichage::Document, m_Ui.ImageEnMViewDoc, m_DocThumbs);
    // Run by hand because ShowThumbnails blocked the bar: the document view's icon size follows
    // the bar and the visible pictures are requested.
    TrackBarTailleMiniatureChange();
    m_Ui.PanHelp->hide();
    m_ModeShown();
}

void TDocumentViews::ShowPageMode()
{
    m_Model.Area.SetMode(TeModeAffichage::Page);
    m_Ui.BtRotationGauche->show();
    m_Ui.BtRotationDroite->show();
    SetViewVisible(m_Ui.ImageEnViewPage);
    m_Ui.LblZoom->hide();
    m_Ui.TrackBarTailleMiniature->hide();
    m_ModeShown();
}

void TDocumentViews::ShowFileTypeMode()
{
    m_Model.Area.SetMode(TeModeAffichage::None);
    m_Ui.BtRotationGauche->hide();
    m_Ui.BtRotationDroite->hide();
    SetViewVisible(m_Ui.PanFileExtension);
    m_Ui.PanHelp->hide();
    m_Ui.LblZoom->hide();
    m_Ui.TrackBarTailleMiniature->hide();
    m_Ui.BtImageProcessing->hide();
}

void TDocumentViews::TrackBarTailleMiniatureChange()
{
    // Only the tray and document modes have a zoom; in Page or None the bar's value is ignored.
    TThumbSizeManager *mgr = nullptr;
    QListWidget *view = nullptr;
    if (m_Model.Area.Mode() == TeModeAffichage::Document) {
        mgr = &m_DocThumbs;
        view = m_Ui.ImageEnMViewDoc;
    } else if (m_Model.Area.Mode() == TeModeAffichage::Classeur) {
        mgr = &m_TrayThumbs;
        view = m_Ui.ImageEnMViewClasseur;
    }
    if (!mgr)
        return;
    // The bar's value is a height; the manager derives the matching width, and both become the
    // view's icon size.
    mgr->ComputeWidthFor(m_Ui.TrackBarTailleMiniature->value());
    view->setIconSize(QSize(mgr->CurrentWidth(), mgr->CurrentHeight()));
    // Only the document view asks for new pictures; tray thumbnails are decoded at their largest
    // size and only rescaled.
    if (view == m_Ui.ImageEnMViewDoc)
        QTimer::singleShot(0, this, [this] { RequestVisibleDocumentThumbnails(); });
}
