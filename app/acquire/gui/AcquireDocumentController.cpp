#include "app/acquire/gui/AcquireDocumentController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/ThumbSizeManager.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/TreeCommands.h"
#include "foundation/FailureReason.h"
#include "foundation/Globals.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynRoutine.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynHMI.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageView.h"
#include "foundation/gui/SkinFactory.h"

#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kPageRole = Qt::UserRole + 1;

QString PageText(int i_Page)
{
    return TMessageFormat::Fill(qynTr("Page %d"), {QString::number(i_Page + 1)});
}

// A grey placeholder of the thumbnail's size, until its image is decoded.
QIcon Placeholder(const QSize &i_Size)
{
    static QHash<quint64, QIcon> cache;
    const quint64 key = (quint64(i_Size.width()) << 32) | quint64(i_Size.height());
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap p(i_Size);
    p.fill(QColor(235, 235, 235));
    return cache.insert(key, QIcon(p)).value();
}

// A node picture of the skin's tree list, with its own picture for a selected node.
QIcon TreeNodeIcon(int i_iImage, int i_iSelected)
{
    const TFrmSkin *skin = QynActiveSkin();
    if (!skin || skin->GetTreeViewDocImage(i_iImage).isNull())
        return {};
    QIcon icon(skin->GetTreeViewDocImage(i_iImage));
    icon.addPixmap(skin->GetTreeViewDocImage(i_iSelected), QIcon::Selected);
    return icon;
}

} // namespace

TAcquireDocumentController::TAcquireDocumentController(
    TDocumentAreaUi &i_Ui, TAcquireModel &i_Model, TTreeCommands &i_Commands, IAcquireBusy &i_Busy,
    TThumbSizeManager &i_TrayThumbs, TThumbSizeManager &i_DocThumbs, TQynNotifier *i_Notifier,
    QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Model(i_Model)
    , m_Commands(i_Commands)
    , m_Busy(i_Busy)
    , m_TrayThumbs(i_TrayThumbs)
    , m_DocThumbs(i_DocThumbs)
    , m_Notifier(i_Notifier)
    , m_DocumentIcon(TreeNodeIcon(0, 2))
    , m_PageIcon(TreeNodeIcon(1, 3))
{
    AddViewHandlers(m_Model.Tables.Handlers());
    m_Commands.SetSelectionSource([this] { return Selection(); });
    TDocumentSelection &selection = m_Model.Selection;
    connect(&selection, &TDocumentSelection::Changed, this,
            &TAcquireDocumentController::FollowSelection);
    connect(&selection, &TDocumentSelection::Refused, this,
            &TAcquireDocumentController::DrawSelection);
    connect(&selection, &TDocumentSelection::NotOpened, this,
            &TAcquireDocumentController::DocumentNotOpened);

    TTrayDocuments &docs = m_Model.Documents;
    connect(&docs, &TTrayDocuments::Reset, this, &TAcquireDocumentController::Rebuild);
    connect(&docs, &TTrayDocuments::Added, this, [this](int i_Index) {
        if (QTreeWidgetItem *node = AddDocumentNode(i_Index))
            node->setExpanded(true);
        AddTrayThumbnail(i_Index);
        UpdateHelpText();
    });
    connect(&docs, &TTrayDocuments::Removed, this, &TAcquireDocumentController::OnDocumentRemoved);
    connect(&docs, &TTrayDocuments::Refreshed, this, [this](int i_Index) {
        // Its files were written anew: what shows it is drawn again from them.
        if (i_Index == m_Model.Documents.Current() && !m_Model.Selection.IsEmpty() &&
            m_Model.Area.Mode() != TeModeAffichage::Classeur)
            ShowSelection();
    });
    connect(&docs, &TTrayDocuments::PagesRemoved, this,
            [this](int i_Index, const QList<int> &i_Pages) {
                // The nodes of the pages that left go, with their selection.
                QTreeWidgetItem *node = m_Ui.TreeViewDocs->topLevelItem(i_Index);
                QList<int> pages = i_Pages;
                std::sort(pages.begin(), pages.end(), std::greater<>());
                {
                    const QSignalBlocker block(m_Ui.TreeViewDocs);
                    for (const int page : pages)
                        if (node && page >= 0 && page < node->childCount())
                            delete node->takeChild(page);
                }
                DrawSelection();
            });
    connect(&docs, &TTrayDocuments::PagesChanged, this,
            &TAcquireDocumentController::OnPagesChanged);
    connect(&docs, &TTrayDocuments::Renamed, this, [this](int i_Index) {
        if (QTreeWidgetItem *node = m_Ui.TreeViewDocs->topLevelItem(i_Index))
            node->setText(0, m_Model.Documents.At(i_Index).Name);
    });
    connect(&docs, &TTrayDocuments::ThumbnailStale, this, [this](int i_Index) {
        if (QListWidgetItem *item = m_Ui.ImageEnMViewClasseur->item(i_Index)) {
            m_Model.Images.Forget(m_Model.Documents.FileName(i_Index));
            item->setData(kPathRole, m_Model.Documents.FileName(i_Index));
            OnImageReady(m_Model.Documents.FileName(i_Index), 0);
        }
    });
    connect(&m_Model.Images, &TPageImages::Ready, this, &TAcquireDocumentController::OnImageReady);
    connect(&m_Model.Area, &TDocumentArea::Turned, this,
            &TAcquireDocumentController::DrawTurnedPages);
    connect(&m_Model.Session, &TCompanySession::CountChanged, this, [this](int i_Tray) {
        if (i_Tray == m_Model.Session.CurrentTray() &&
            m_Model.Area.Mode() == TeModeAffichage::Classeur)
            m_Ui.PanHelp->setVisible(m_Model.Session.Trays()[i_Tray].Count == 0);
    });

    QTreeWidget *tree = m_Ui.TreeViewDocs;
    connect(tree, &QTreeWidget::itemSelectionChanged, this,
            [this] { TreeEdited(TeSelectionOrigin::Tree); });
    tree->installEventFilter(this); // the user entering the tree
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateTreeMenu();
        m_Ui.PpmTreeView->popup(m_Ui.TreeViewDocs->viewport()->mapToGlobal(p));
    });
    for (QListWidget *view : {m_Ui.ImageEnMViewClasseur, m_Ui.ImageEnMViewDoc}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &p) {
            UpdateTreeMenu();
            m_Ui.PpmTreeView->popup(view->viewport()->mapToGlobal(p));
        });
        connect(view, &QListWidget::itemSelectionChanged, this,
                [this, view] { SyncTreeWithView(view); });
    }
    connect(m_Ui.ImageEnMViewDoc->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { RequestVisibleDocumentThumbnails(); });
    connect(m_Ui.ImageEnViewPage, &TQynImageView::MousePressed, this,
            [this](Qt::MouseButton i_Button) { SetPageViewFit(i_Button == Qt::LeftButton); });

    // The menu's items run their registered handlers; this controller's own come first.
    for (int i = 0; i < static_cast<int>(TreeMenuItem::Count); ++i) {
        const auto item = static_cast<TreeMenuItem>(i);
        if (QAction *a = m_Ui.MenuAction(item); a && item != TreeMenuItem::SplitDocument)
            connect(a, &QAction::triggered, this, [this, item] { m_Commands.Run(item); });
    }
    m_Commands.Register(TreeMenuItem::ExpandAll, [this] { ExpandAllDocuments(true, false); });
    m_Commands.Register(TreeMenuItem::CollapseAll, [this] { ExpandAllDocuments(false, false); });
    m_Commands.Register(TreeMenuItem::SelectAll, [this] { SelectAllDocuments(); });
    m_Commands.Register(TreeMenuItem::Rotate, [] {}); // the two buttons below
    connect(&m_Commands, &TTreeCommands::HandlersChanged, this, [this] { UpdateTreeMenu(); });
    connect(m_Ui.btUnlockDocument, &QAbstractButton::clicked, this,
            [this] { m_Commands.Run(TreeMenuItem::Unlock); });
    connect(m_Ui.BtImageProcessing, &QAbstractButton::clicked, this,
            [this] { m_Commands.Run(TreeMenuItem::AdjustContrast); });
    connect(m_Ui.BtRotationGauche, &QAbstractButton::clicked, this,
            [this] { RotateSelection(90); });
    connect(m_Ui.BtRotationDroite, &QAbstractButton::clicked, this,
            [this] { RotateSelection(270); });
    connect(m_Ui.TrackBarTailleMiniature, &QSlider::valueChanged, this,
            [this] { TrackBarTailleMiniatureChange(); });
    // The zoom runs once at creation for the page thumbnails, from the bar's designed position.
    m_DocThumbs.ComputeWidthFor(m_Ui.TrackBarTailleMiniature->value());
    ShowTrayMode();
    UpdateTreeMenu();
}

TAcquireDocumentController::~TAcquireDocumentController() = default;

void TAcquireDocumentController::AddViewHandlers(TSupportedFileHandlers &io_Handlers)
{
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
    io_Handlers.ViewPage = [this](const QString &i_File, int i_Page) {
        if (!i_File.isEmpty())
            ShowPage(i_Page);
    };
}

// --- Tree and tray view --------------------------------------------------------------------

QTreeWidgetItem *TAcquireDocumentController::NewDocumentNode(int i_Index) const
{
    const TrayDocument &doc = m_Model.Documents.At(i_Index);
    auto *node = new QTreeWidgetItem(QStringList(doc.Name));
    // A type without a viewer is known by its file-type picture, here as in the views.
    if (doc.Row && !doc.Row->FuncViewDocument() && !doc.Row->Picture().isNull())
        node->setIcon(0, QIcon(QPixmap::fromImage(doc.Row->Picture())));
    else
        node->setIcon(0, m_DocumentIcon);
    return node;
}

QTreeWidgetItem *TAcquireDocumentController::AddDocumentNode(int i_Index)
{
    QTreeWidgetItem *node = NewDocumentNode(i_Index);
    m_Ui.TreeViewDocs->insertTopLevelItem(i_Index, node);
    SetPageNodes(node, m_Model.Documents.At(i_Index).PageCount);
    return node;
}

void TAcquireDocumentController::SetPageNodes(QTreeWidgetItem *i_Doc, int i_iPages)
{
    while (i_Doc->childCount() > i_iPages)
        delete i_Doc->takeChild(i_Doc->childCount() - 1);
    for (int i = 0; i < i_Doc->childCount(); ++i)
        i_Doc->child(i)->setText(0, PageText(i)); // the pages that stay, numbered anew
    QList<QTreeWidgetItem *> pages;
    for (int i = i_Doc->childCount(); i < i_iPages; ++i) {
        pages.append(new QTreeWidgetItem(QStringList(PageText(i))));
        pages.last()->setIcon(0, m_PageIcon);
    }
    i_Doc->addChildren(pages);
}

void TAcquireDocumentController::Rebuild()
{
    const QSignalBlocker blockTree(m_Ui.TreeViewDocs);
    const QSignalBlocker blockTray(m_Ui.ImageEnMViewClasseur);
    m_Ui.TreeViewDocs->clear();
    m_Ui.ImageEnMViewClasseur->clear();
    m_Ui.ImageEnMViewDoc->clear();
    m_Ui.ImageEnViewPage->SetImage({});
    m_iShown = -1;
    // Built once at the largest size, so that the zoom never reads the files again.
    m_Ui.ImageEnMViewClasseur->setIconSize(
        QSize(m_TrayThumbs.CurrentWidth(), m_TrayThumbs.CurrentHeight()));
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < m_Model.Documents.Count(); ++i) {
        QTreeWidgetItem *node = NewDocumentNode(i);
        SetPageNodes(node, m_Model.Documents.At(i).PageCount);
        nodes.append(node);
    }
    m_Ui.TreeViewDocs->addTopLevelItems(nodes);
    for (QTreeWidgetItem *node : nodes)
        node->setExpanded(true);
    // A document without a file type has no thumbnail: the user is told and it leaves the
    // list once the walk is over; its file stays where it is.
    QList<int> untyped;
    for (int i = 0; i < m_Model.Documents.Count(); ++i) {
        const TSupportedFile *row = m_Model.Documents.At(i).Row;
        if (!row) {
            TqynDialog::Error(TMessageFormat::Fill(
                qynTr("Une erreur est survenue durant la génération de l'aperçu de %s."),
                {m_Model.Documents.At(i).Name}));
            untyped.prepend(i);
            AddTrayThumbnail(i); // keeps the views' positions those of the list meanwhile
        } else if (row->FuncViewThumbnail()) {
            row->FuncViewThumbnail()(m_Model.Documents.DocumentFileName(i));
        } else {
            AddTrayThumbnail(i);
        }
    }
    for (int i : untyped)
        m_Model.Documents.Remove(i);
    ShowTrayMode();
    UpdateTreeMenu();
}

void TAcquireDocumentController::AddTrayThumbnail(int i_Index)
{
    if (i_Index < 0 || i_Index >= m_Model.Documents.Count())
        return;
    const TrayDocument &doc = m_Model.Documents.At(i_Index);
    auto *item = new QListWidgetItem(doc.Name);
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
    m_Ui.ImageEnMViewClasseur->insertItem(i_Index, item);
}

void TAcquireDocumentController::OnImageReady(const QString &i_Path, int i_Page)
{
    const QSize trayBox(m_TrayThumbs.MaxWidth(), m_TrayThumbs.MaxHeight());
    QListWidget *tray = m_Ui.ImageEnMViewClasseur;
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
    if (i_Path == m_Model.Documents.Pages().File())
        SetDocumentThumbnail(i_Page);
}

void TAcquireDocumentController::OnDocumentRemoved(int i_Index)
{
    {
        const QSignalBlocker block(m_Ui.TreeViewDocs);
        delete m_Ui.TreeViewDocs->takeTopLevelItem(i_Index);
        delete m_Ui.ImageEnMViewClasseur->takeItem(i_Index);
    }
    m_iShown = m_iShown == i_Index ? -1 : m_iShown - (m_iShown > i_Index ? 1 : 0);
    // The selection followed the removal before the node went: drawn again on the tree as it
    // now is.
    DrawSelection();
    UpdateTreeMenu();
}

void TAcquireDocumentController::OnPagesChanged(int i_Index)
{
    QTreeWidgetItem *node = m_Ui.TreeViewDocs->topLevelItem(i_Index);
    if (!node)
        return;
    const TTrayDocuments &docs = m_Model.Documents;
    const int pages = i_Index == docs.Current() ? docs.Pages().Count() : docs.At(i_Index).PageCount;
    const QSignalBlocker block(m_Ui.TreeViewDocs);
    SetPageNodes(node, pages);
    if (i_Index != docs.Current())
        return;
    // A document unlocked or rewritten by another flow: the banner and the commands follow.
    m_Ui.PanReadOnlyDoc->setVisible(IsReadOnlyDocument(i_Index));
    UpdateTreeMenu();
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    while (view->count() > pages)
        delete view->takeItem(view->count() - 1);
    for (int i = view->count(); i < pages; ++i)
        view->addItem(new QListWidgetItem(PageText(i)));
    for (int i = 0; i < pages; ++i)
        SetDocumentThumbnail(i);
}

// --- Document view and page view -----------------------------------------------------------

void TAcquireDocumentController::ShowDocument(int i_Index)
{
    if (i_Index < 0 || i_Index != m_Model.Documents.Current())
        return;
    const TSupportedFile *row = m_Model.Documents.At(i_Index).Row;
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    const QString file = m_Model.Documents.FileName(i_Index);
    const int pages = m_Model.Documents.Pages().Count();
    if (row && row->FuncViewDocument() && view->count() == pages && pages > 0 &&
        view->item(0)->data(kPathRole).toString() == file) {
        // Already shown: only the pictures are asked again (a rewritten file's are new).
        ShowDocumentMode();
        QTimer::singleShot(0, this, [this] { RequestVisibleDocumentThumbnails(); });
        return;
    }
    const QSignalBlocker block(view);
    view->clear();
    if (!row || !row->FuncViewDocument()) {
        m_Ui.ImgFileExtension->SetPicture(QPixmap::fromImage(row ? row->Picture() : QImage()));
        ShowFileTypeMode();
        return;
    }
    m_Ui.PanFileExtension->hide();
    view->setIconSize(QSize(m_DocThumbs.CurrentWidth(), m_DocThumbs.CurrentHeight()));
    for (int i = 0; i < pages; ++i) {
        auto *item = new QListWidgetItem(Placeholder(view->iconSize()), PageText(i));
        item->setData(kPathRole, file);
        item->setData(kPageRole, i);
        view->addItem(item);
    }
    ShowDocumentMode();
    // Pages are decoded as they come into sight: a long document costs only what is seen.
    QTimer::singleShot(0, this, [this] { RequestVisibleDocumentThumbnails(); });
}

void TAcquireDocumentController::RequestVisibleDocumentThumbnails()
{
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    if (!view->isVisible() && m_Model.Area.Mode() != TeModeAffichage::Document)
        return;
    const QRect area = view->viewport()->rect();
    for (int i = 0; i < view->count(); ++i) {
        if (view->visualItemRect(view->item(i)).intersects(area))
            SetDocumentThumbnail(i);
    }
}

void TAcquireDocumentController::SetDocumentThumbnail(int i_Page)
{
    QListWidget *view = m_Ui.ImageEnMViewDoc;
    QListWidgetItem *item = view->item(i_Page);
    const TDocumentPages &pages = m_Model.Documents.Pages();
    if (!item || i_Page >= pages.Count())
        return;
    const QSize box = view->iconSize();
    QImage image;
    if (pages.IsEdited(i_Page))
        image = TPageImages::MakeThumbnail(pages.Image(i_Page), box);
    else
        image = m_Model.Images.Thumbnail(pages.File(), pages.SourcePage(i_Page), box);
    if (!image.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TAcquireDocumentController::ShowPage(int i_Page)
{
    const TSupportedFile *row = m_Model.Documents.Current() >= 0
                                    ? m_Model.Documents.At(m_Model.Documents.Current()).Row
                                    : nullptr;
    if (!row || !row->FuncViewPage()) {
        m_Ui.ImgFileExtension->SetPicture(QPixmap::fromImage(row ? row->Picture() : QImage()));
        m_Ui.ImageEnViewPage->SetImage({});
        ShowFileTypeMode();
        return;
    }
    QString error;
    const QImage image = m_Model.Documents.Pages().Image(i_Page, &error);
    if (image.isNull()) {
        QynTrace(QStringLiteral("!!! %1").arg(error));
        TqynDialog::Error(
            TMessageFormat::Fill(
                qynTr("Une erreur est survenue durant le chargement de la page %d de %s."),
                {QString::number(i_Page + 1), m_Model.Documents.Pages().File()}) +
            u'\n' + error);
    }
    m_Ui.ImageEnViewPage->SetImage(image);
    m_Model.Area.SetShownPage(i_Page);
    ShowPageMode();
}

void TAcquireDocumentController::SetPageViewFit(bool i_bLeftButton)
{
    TQynImageView *view = m_Ui.ImageEnViewPage;
    view->setUpdatesEnabled(false);
    if (i_bLeftButton) {
        view->SetAutoFit(false);
    } else {
        view->SetZoom(100);
        view->SetAutoFit(true);
    }
    view->setUpdatesEnabled(true);
}

// --- Modes -------------------------------------------------------------------------------

void TAcquireDocumentController::SetViewVisible(QWidget *i_Visible)
{
    for (QWidget *w : {static_cast<QWidget *>(m_Ui.ImageEnMViewClasseur),
                       static_cast<QWidget *>(m_Ui.ImageEnMViewDoc),
                       static_cast<QWidget *>(m_Ui.ImageEnViewPage),
                       static_cast<QWidget *>(m_Ui.PanFileExtension)})
        w->setVisible(w == i_Visible);
}

void TAcquireDocumentController::UpdateHelpText()
{
    m_Ui.mmHelp->clear();
    const TrayInfo *tray = m_Model.Session.Current();
    if (!tray)
        return;
    const int ged = m_Model.Session.IndexOf(TrayKind::Ged);
    const QString gedCaption = ged >= 0 ? m_Model.Session.Trays()[ged].Label : QString();
    m_Ui.mmHelp->setPlainText(
        TrayTexts::HelpLines(tray->Kind, Globals::GetEditionIndex(), gedCaption).join(u'\n'));
    if (m_Model.Area.Mode() == TeModeAffichage::Classeur)
        m_Ui.PanHelp->setVisible(tray->Count == 0);
}

void TAcquireDocumentController::ShowTrayMode()
{
    m_Model.Area.SetMode(TeModeAffichage::Classeur);
    m_Ui.BtRotationGauche->hide();
    m_Ui.BtRotationDroite->hide();
    SetViewVisible(m_Ui.ImageEnMViewClasseur);
    QSlider *bar = m_Ui.TrackBarTailleMiniature;
    {
        const QSignalBlocker block(bar);
        bar->setRange(m_TrayThumbs.MinHeight(), m_TrayThumbs.MaxHeight());
        bar->setValue(m_TrayThumbs.CurrentHeight());
    }
    m_Ui.LblZoom->show();
    bar->show();
    const TrayInfo *tray = m_Model.Session.Current();
    m_Ui.PanHelp->setVisible(tray && tray->Count == 0);
    QynHMI::MakeFirstNodeVisible(m_Ui.TreeViewDocs);
    {
        const QSignalBlocker block(m_Ui.ImageEnMViewClasseur);
        m_Ui.ImageEnMViewClasseur->clearSelection();
    }
    m_Ui.PanReadOnlyDoc->hide();
    UpdateHelpText();
    UpdateImageProcessingButton();
}

void TAcquireDocumentController::ShowDocumentMode()
{
    m_Model.Area.SetMode(TeModeAffichage::Document);
    m_Ui.BtRotationGauche->show();
    m_Ui.BtRotationDroite->show();
    SetViewVisible(m_Ui.ImageEnMViewDoc);
    QSlider *bar = m_Ui.TrackBarTailleMiniature;
    {
        const QSignalBlocker block(bar);
        bar->setRange(m_DocThumbs.MinHeight(), m_DocThumbs.MaxHeight());
        bar->setValue(m_DocThumbs.CurrentHeight());
    }
    m_Ui.LblZoom->show();
    bar->show();
    TrackBarTailleMiniatureChange();
    m_Ui.PanHelp->hide();
    {
        const QSignalBlocker block(m_Ui.ImageEnMViewDoc);
        m_Ui.ImageEnMViewDoc->clearSelection();
    }
    UpdateImageProcessingButton();
}

void TAcquireDocumentController::ShowPageMode()
{
    m_Model.Area.SetMode(TeModeAffichage::Page);
    m_Ui.BtRotationGauche->show();
    m_Ui.BtRotationDroite->show();
    SetViewVisible(m_Ui.ImageEnViewPage);
    m_Ui.LblZoom->hide();
    m_Ui.TrackBarTailleMiniature->hide();
    UpdateImageProcessingButton();
}

void TAcquireDocumentController::ShowFileTypeMode()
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

void TAcquireDocumentController::TrackBarTailleMiniatureChange()
{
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
    mgr->ComputeWidthFor(m_Ui.TrackBarTailleMiniature->value());
    view->setIconSize(QSize(mgr->CurrentWidth(), mgr->CurrentHeight()));
    if (view == m_Ui.ImageEnMViewDoc)
        QTimer::singleShot(0, this, [this] { RequestVisibleDocumentThumbnails(); });
}

// --- Selection ----------------------------------------------------------------------------

int TAcquireDocumentController::DocumentOf(const QTreeWidgetItem *i_Node) const
{
    if (!i_Node)
        return -1;
    const QTreeWidgetItem *doc = i_Node->parent() ? i_Node->parent() : i_Node;
    return m_Ui.TreeViewDocs->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(doc));
}

QList<SelectedNode> TAcquireDocumentController::Selection() const
{
    return m_Model.Selection.Nodes();
}

QList<SelectedNode> TAcquireDocumentController::TreeSelection() const
{
    // The tree's own selection, as the user left it: the focused node first when selected,
    // then the others in tree order.
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    const QItemSelectionModel *model = tree->selectionModel();
    const auto nodeOf = [tree](const QModelIndex &i_Index) {
        const QModelIndex parent = i_Index.parent();
        return parent.isValid() ? SelectedNode{parent.row(), i_Index.row()}
                                : SelectedNode{i_Index.row(), -1};
    };
    QList<SelectedNode> nodes;
    const QModelIndex focused = model->currentIndex();
    if (focused.isValid() && model->isSelected(focused))
        nodes.append(nodeOf(focused));
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        QTreeWidgetItem *doc = tree->topLevelItem(d);
        if (doc->isSelected() && !nodes.contains(SelectedNode{d, -1}))
            nodes.append({d, -1});
        for (int p = 0; p < doc->childCount(); ++p)
            if (doc->child(p)->isSelected() && !nodes.contains(SelectedNode{d, p}))
                nodes.append({d, p});
    }
    return nodes;
}

TeSelectionKind TAcquireDocumentController::GetSelectionKind() const
{
    return TreeSelectionRules::KindOf(Selection());
}

bool TAcquireDocumentController::IsSelectionHomogeneous() const
{
    return TreeSelectionRules::IsHomogeneous(Selection());
}

bool TAcquireDocumentController::IsReadOnlyDocument(int i_Index) const
{
    return m_Model.Documents.IsReadOnly(i_Index);
}

bool TAcquireDocumentController::CanEditSelection(TeSelectionKind i_eKind) const
{
    return TreeSelectionRules::CanEdit(i_eKind, Selection(), [this](int i_Doc) {
        SelectedDocumentFacts f;
        if (i_Doc >= 0 && i_Doc < m_Model.Documents.Count()) {
            const TrayDocument &doc = m_Model.Documents.At(i_Doc);
            f.Extension = doc.Row ? doc.Row->Extension() : QString();
            f.bReadOnly = doc.bReadOnly;
        }
        return f;
    });
}

bool TAcquireDocumentController::IsOffered(TreeMenuItem i_eItem) const
{
    const QList<SelectedNode> selection = Selection();
    const TeSelectionKind kind = TreeSelectionRules::KindOf(selection);
    const bool readOnlyOriginal = i_eItem != TreeMenuItem::Rotate && !selection.isEmpty() &&
                                  IsReadOnlyDocument(selection.first().Document);
    // Selecting all is offered as soon as there is a document, also from an empty selection.
    const bool offered =
        TreeSelectionRules::IsOffered(i_eItem, kind, CanEditSelection(kind), readOnlyOriginal) ||
        (i_eItem == TreeMenuItem::SelectAll && m_Model.Documents.Count() > 0);
    // Items whose flow is not there yet stay hidden.
    return m_Commands.Has(i_eItem) && offered;
}

void TAcquireDocumentController::UpdateTreeMenu()
{
    for (int i = 0; i < static_cast<int>(TreeMenuItem::Count); ++i) {
        const auto item = static_cast<TreeMenuItem>(i);
        if (QAction *a = m_Ui.MenuAction(item)) {
            a->setVisible(IsOffered(item));
            a->setEnabled(true);
        }
    }
    const bool rotate =
        IsOffered(TreeMenuItem::Rotate) && m_Model.Area.Mode() != TeModeAffichage::None;
    m_Ui.BtRotationGauche->setVisible(rotate);
    m_Ui.BtRotationDroite->setVisible(rotate);
    m_Ui.btUnlockDocument->setVisible(IsOffered(TreeMenuItem::Unlock));
}

void TAcquireDocumentController::DisableTreeMenu()
{
    for (QAction *a : m_Ui.PpmTreeView->actions())
        a->setEnabled(false);
}

void TAcquireDocumentController::UpdateImageProcessingButton()
{
    const QList<SelectedNode> selection = Selection();
    const bool docOrPage = m_Model.Area.Mode() == TeModeAffichage::Document ||
                           m_Model.Area.Mode() == TeModeAffichage::Page;
    bool hasSource = false;
    bool readOnly = true;
    if (selection.size() == 1) {
        readOnly = IsReadOnlyDocument(selection.first().Document);
        const int page =
            m_Model.Area.Mode() == TeModeAffichage::Document ? 0 : qMax(0, selection.first().Page);
        const IDocumentRefPtr &ref = m_Model.Documents.Pages().DocRef();
        hasSource = ref && ref->CheckAvailabilityFor(page);
    }
    m_Ui.BtImageProcessing->setVisible(
        TreeSelectionRules::ImageProcessingVisible(static_cast<int>(selection.size()), docOrPage,
                                                   readOnly, hasSource) &&
        m_Commands.Has(TreeMenuItem::AdjustContrast));
}

bool TAcquireDocumentController::ClearTreeSelection(bool i_bKeepPrimary)
{
    const QList<SelectedNode> &nodes = m_Model.Selection.Nodes();
    return m_Model.Selection.Select(i_bKeepPrimary && !nodes.isEmpty()
                                        ? QList<SelectedNode>{nodes.first()}
                                        : QList<SelectedNode>{},
                                    TeSelectionOrigin::Command);
}

void TAcquireDocumentController::LeaveSelection()
{
    if (!ClearTreeSelection(false))
        return; // the edit that could not be written stays on screen
    ShowTrayMode();
    if (m_Model.Documents.Count() > 0)
        m_Ui.TreeViewDocs->scrollToTop();
    UpdateTreeMenu();
}

void TAcquireDocumentController::TreeEdited(TeSelectionOrigin i_eOrigin)
{
    if (m_bSyncing)
        return;
    m_Model.Selection.Select(TreeSelection(), i_eOrigin);
}

void TAcquireDocumentController::DrawSelection()
{
    const QList<SelectedNode> &nodes = m_Model.Selection.Nodes();
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    const auto item = [tree](const SelectedNode &i_Node) -> QTreeWidgetItem * {
        QTreeWidgetItem *doc = tree->topLevelItem(i_Node.Document);
        return doc && i_Node.IsPage() ? doc->child(i_Node.Page) : doc;
    };
    m_bSyncing = true;
    {
        const QSignalBlocker block(tree);
        tree->clearSelection();
        for (const SelectedNode &n : nodes)
            if (QTreeWidgetItem *node = item(n))
                node->setSelected(true);
        // The focused node stays where the keys left it while nothing is selected.
        if (QTreeWidgetItem *primary = nodes.isEmpty() ? nullptr : item(nodes.first())) {
            tree->setCurrentItem(primary, 0, QItemSelectionModel::NoUpdate);
            tree->scrollToItem(primary);
        }
    }
    const int current = m_Model.Documents.Current();
    for (QListWidget *view : {m_Ui.ImageEnMViewClasseur, m_Ui.ImageEnMViewDoc}) {
        const QSignalBlocker block(view);
        view->clearSelection();
        const bool trayView = view == m_Ui.ImageEnMViewClasseur;
        QListWidgetItem *primary = nullptr;
        for (const SelectedNode &n : nodes) {
            const int index =
                trayView ? (n.IsPage() ? -1 : n.Document) : (n.Document == current ? n.Page : -1);
            if (QListWidgetItem *thumbnail = index >= 0 ? view->item(index) : nullptr) {
                thumbnail->setSelected(true);
                primary = primary ? primary : thumbnail;
            }
        }
        if (primary)
            view->setCurrentItem(primary, QItemSelectionModel::NoUpdate);
    }
    m_bSyncing = false;
}

void TAcquireDocumentController::FollowSelection()
{
    DrawSelection();
    const TDocumentSelection &selection = m_Model.Selection;
    if (selection.IsEmpty()) {
        {
            const QSignalBlocker block(m_Ui.ImageEnMViewDoc);
            m_Ui.ImageEnMViewDoc->clear();
        }
        m_Ui.ImageEnViewPage->SetImage({});
        m_iShown = -1;
        ShowTrayMode();
        UpdateTreeMenu();
        return;
    }
    // A view keeps what it shows while the user picks in it; the tree's keys change only the
    // selection, unless the document shown is no longer the current one.
    const bool shownElsewhere =
        m_iShown != m_Model.Documents.Current() && m_Model.Area.Mode() != TeModeAffichage::Classeur;
    switch (selection.Origin()) {
    case TeSelectionOrigin::Tree:
    case TeSelectionOrigin::Command:
        ShowSelection();
        break;
    case TeSelectionOrigin::Keys:
    case TeSelectionOrigin::View:
        if (shownElsewhere)
            ShowSelection();
        break;
    }
    UpdateImageProcessingButton();
    UpdateTreeMenu();
}

void TAcquireDocumentController::ShowSelection()
{
    const TTrayDocuments &docs = m_Model.Documents;
    const int doc = docs.Current();
    if (doc < 0 || m_Model.Selection.IsEmpty())
        return;
    TQynBusyCursor busy;
    const SelectedNode primary = m_Model.Selection.Nodes().first();
    const TSupportedFile *row = docs.At(doc).Row;
    m_Ui.PanReadOnlyDoc->setVisible(IsReadOnlyDocument(doc));
    // The document view always holds the current document's pages (nothing is read again
    // when it already does); a selected page shows in the page view.
    if (row && row->FuncViewDocument())
        row->FuncViewDocument()(docs.DocumentFileName(doc));
    else
        ShowDocument(doc);
    m_iShown = doc;
    if (primary.IsPage() && primary.Document == doc) {
        if (row && row->FuncViewPage())
            row->FuncViewPage()(docs.DocumentFileName(doc), primary.Page);
        else
            ShowPage(primary.Page);
    }
    UpdateImageProcessingButton();
    UpdateTreeMenu();
}

void TAcquireDocumentController::DocumentNotOpened(int i_iDocument)
{
    TTrayDocuments &docs = m_Model.Documents;
    if (i_iDocument < 0 || i_iDocument >= docs.Count())
        return;
    const QString name = docs.At(i_iDocument).Name;
    if (!docs.At(i_iDocument).Row) {
        TqynDialog::Error(TMessageFormat::Fill(
            qynTr("Une erreur est survenue durant le chargement de %s."), {name}));
        return;
    }
    QynTrace(QStringLiteral("!!! %1 could not be opened").arg(docs.FileName(i_iDocument)));
    DisableTreeMenu();
    TqynDialog::Warning(TMessageFormat::Fill(qynTr("%s est invalide ou n'existe pas."), {name}));
    docs.Remove(i_iDocument);
    m_Model.Session.AddToCount(m_Model.Session.CurrentTray(), -1);
    UpdateTreeMenu();
}

bool TAcquireDocumentController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    // Only the user's own ways into the tree: the focus coming back after the window was
    // disabled by a busy state, or given by the program, is no entry.
    if (i_Watched == m_Ui.TreeViewDocs && i_Event->type() == QEvent::FocusIn) {
        switch (static_cast<QFocusEvent *>(i_Event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            TreeViewDocsEnter();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(i_Watched, i_Event);
}

void TAcquireDocumentController::FocusTree()
{
    m_Ui.TreeViewDocs->setFocus();
}

void TAcquireDocumentController::TreeViewDocsEnter()
{
    if (m_Busy.AreViewsLocked())
        return;
    if (m_Model.Selection.IsEmpty())
        ShowTrayMode();
    else
        ShowSelection();
}

// --- Tree and views following each other ---------------------------------------------------

void TAcquireDocumentController::SyncTreeWithView(QListWidget *i_View)
{
    if (m_bSyncing)
        return;
    // The view's picks become the model's selection: documents in the tray view, pages of the
    // current document in the document view, the view's focused thumbnail first.
    const bool trayView = i_View == m_Ui.ImageEnMViewClasseur;
    const int current = m_Model.Documents.Current();
    const auto nodeOf = [&](const QListWidgetItem *i_Item) {
        const int index = i_View->row(i_Item);
        return trayView ? SelectedNode{index, -1} : SelectedNode{current, index};
    };
    QList<SelectedNode> nodes;
    if (QListWidgetItem *focused = i_View->currentItem(); focused && focused->isSelected())
        nodes.append(nodeOf(focused));
    for (int i = 0; i < i_View->count(); ++i)
        if (i_View->item(i)->isSelected() && !nodes.contains(nodeOf(i_View->item(i))))
            nodes.append(nodeOf(i_View->item(i)));
    // No page picked in the document view: the document itself stays selected.
    if (!trayView && nodes.isEmpty() && current >= 0)
        nodes.append({current, -1});
    if (!trayView && current < 0)
        nodes.clear();
    m_Model.Selection.Select(nodes, TeSelectionOrigin::View);
    if (i_View == m_Ui.ImageEnMViewDoc)
        UpdateImageProcessingButton();
}

// --- Keys, expanding, selecting all ----------------------------------------------------------

int TAcquireDocumentController::TreeKeyCode(int i_QtKey)
{
    switch (i_QtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_6:
        return 54;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Equal:
        return 187;
    default:
        return 0;
    }
}

bool TAcquireDocumentController::HandleTreeKey(QWidget *i_Sender, int i_Key)
{
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    const bool viewFocused =
        i_Sender == m_Ui.ImageEnMViewDoc || i_Sender == m_Ui.ImageEnMViewClasseur;
    if (i_Sender != tree && !viewFocused)
        return false;
    const QList<SelectedNode> &nodes = m_Model.Selection.Nodes();
    const SelectedNode primary = nodes.isEmpty() ? SelectedNode{} : nodes.first();
    const bool docReadOnly = IsReadOnlyDocument(primary.Document);
    // The same rule as the menu's: the keys follow what the selection offers.
    const TreeKeyAction action = TreeSelectionRules::KeyAction(
        TreeKeyCode(i_Key), IsOffered(TreeMenuItem::MoveToNewDocument), docReadOnly,
        primary.IsPage() && docReadOnly);
    if (action == TreeKeyAction::None)
        return false;
    if (action == TreeKeyAction::MoveToNewDocument) {
        m_Commands.Run(TreeMenuItem::MoveToNewDocument);
        return true;
    }
    // The keys move the tree's focused node and its selection; the model takes the result.
    {
        m_bSyncing = true;
        const QSignalBlocker block(tree);
        switch (action) {
        case TreeKeyAction::ToggleNode:
            QynHMI::ToggleSelectedNode(tree);
            break;
        case TreeKeyAction::ReduceSelectionBackward:
            QynHMI::ReduceSelectionBackward(tree);
            break;
        case TreeKeyAction::ExtendSelectionForward:
            QynHMI::ExtendSelectionForward(tree);
            break;
        default:
            break;
        }
        m_bSyncing = false;
    }
    if (!m_Model.Selection.Select(TreeSelection(), TeSelectionOrigin::Keys))
        return true;
    DrawSelection();
    return true;
}

void TAcquireDocumentController::ExpandAllDocuments(bool i_bExpand, bool i_bSelect)
{
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    tree->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(tree);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *doc = tree->topLevelItem(i);
            doc->setExpanded(i_bExpand);
            if (i_bSelect)
                doc->setSelected(true);
        }
    }
    tree->setUpdatesEnabled(true);
}

void TAcquireDocumentController::SelectAllDocuments()
{
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    if (!m_Model.Session.Current() || m_Model.Documents.Count() == 0)
        return;
    // An edit that cannot be written keeps its document and the panel: nothing is selected.
    if (!m_Model.Selection.Commit())
        return;
    const bool withPanel = m_Model.Session.Current()->Count > 0;
    if (withPanel)
        m_Busy.ShowProcessingPanel(true);
    m_Busy.SetViewsLocked(true);
    try {
        ExpandAllDocuments(false, false);
        // The first document is the primary node; the metadata panel keeps what it showed, or
        // shows the first document's metadata when it showed none.
        QList<SelectedNode> all;
        for (int i = 0; i < m_Model.Documents.Count(); ++i)
            all.append({i, -1});
        m_Model.Selection.Select(all, TeSelectionOrigin::Command);
        ShowTrayMode();
        DrawSelection();
        QynHMI::MakeFirstNodeVisible(tree);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    if (withPanel)
        m_Busy.ShowProcessingPanel(false);
    // The focus comes to the tree from the program: no entry of the user's, nothing shown.
    tree->setFocus();
    m_Busy.SetViewsLocked(false);
    UpdateTreeMenu();
}

// --- Rotation ----------------------------------------------------------------------------------

void TAcquireDocumentController::RotateSelection(int i_Angle_deg)
{
    TQynBusyCursor busy;
    const TTrayDocuments &docs = m_Model.Documents;
    switch (m_Model.Area.RotateSelection(i_Angle_deg)) {
    case TeRotation::SeveralDocuments:
        if (m_Notifier)
            m_Notifier->Warning(qynTr("Rotation de document"),
                                qynTr("La rotation n'est pas permise lorsque plusieurs documents "
                                      "sont sélectionnés."));
        break;
    case TeRotation::Unsupported:
        TqynDialog::Error(qynTr("La sélection n'est pas prise en charge."));
        break;
    case TeRotation::Unreadable:
        // No page could be read to turn it (each one is traced).
        TqynDialog::Error(
            TMessageFormat::Fill(qynTr("Les pages de %s n'ont pas pu être pivotées."),
                                 {QFileInfo(docs.FileName(docs.Current())).fileName()}) +
            u'\n' + TFailure::Of(TeFailureKind::UnreadablePage, {}).UserText());
        break;
    case TeRotation::Turned:
    case TeRotation::NothingToTurn:
    case TeRotation::NoRoom:
    case TeRotation::NotWritten:
        break; // nothing to do, or told already
    }
}

void TAcquireDocumentController::DrawTurnedPages(int i_iDocument, const QList<int> &i_Pages)
{
    const TTrayDocuments &docs = m_Model.Documents;
    for (int page : i_Pages)
        SetDocumentThumbnail(page);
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
