#include "app/acquire/gui/AcquireDocumentController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/ThumbSizeManager.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/TreeCommands.h"
#include "foundation/Globals.h"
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
    return qynTr("Page %d").replace(QStringLiteral("%d"), QString::number(i_Page + 1));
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
    TDocumentAreaUi &i_Ui, TMetadataUi &i_Meta, TAcquireModel &i_Model, TTreeCommands &i_Commands,
    IAcquireBusy &i_Busy, TAcquireViewState &io_View, TThumbSizeManager &i_TrayThumbs,
    TThumbSizeManager &i_DocThumbs, TQynNotifier *i_Notifier, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Meta(i_Meta)
    , m_Model(i_Model)
    , m_Commands(i_Commands)
    , m_Busy(i_Busy)
    , m_View(io_View)
    , m_TrayThumbs(i_TrayThumbs)
    , m_DocThumbs(i_DocThumbs)
    , m_Notifier(i_Notifier)
    , m_DocumentIcon(TreeNodeIcon(0, 2))
    , m_PageIcon(TreeNodeIcon(1, 3))
{
    AddViewHandlers(m_Model.Tables.Handlers());
    m_Commands.SetSelectionSource([this] { return Selection(); });

    TTrayDocuments &docs = m_Model.Documents;
    connect(&docs, &TTrayDocuments::Reset, this, &TAcquireDocumentController::Rebuild);
    connect(&docs, &TTrayDocuments::Added, this, [this](int i_Index) {
        if (QTreeWidgetItem *node = AddDocumentNode(i_Index))
            node->setExpanded(true);
        AddTrayThumbnail(i_Index);
        UpdateHelpText();
    });
    connect(&docs, &TTrayDocuments::Removed, this, &TAcquireDocumentController::OnDocumentRemoved);
    m_FollowModel.setSingleShot(true);
    connect(&m_FollowModel, &QTimer::timeout, this, &TAcquireDocumentController::FollowModel);
    connect(&docs, &TTrayDocuments::Refreshed, this, &TAcquireDocumentController::FollowModelLater);
    connect(&docs, &TTrayDocuments::PagesRemoved, this,
            [this](int i_Index, const QList<int> &i_Pages) {
                // The nodes of the pages that left go, with their selection.
                QTreeWidgetItem *node = m_Ui.TreeViewDocs->topLevelItem(i_Index);
                QList<int> pages = i_Pages;
                std::sort(pages.begin(), pages.end(), std::greater<>());
                const QSignalBlocker block(m_Ui.TreeViewDocs);
                for (const int page : pages)
                    if (node && page >= 0 && page < node->childCount())
                        delete node->takeChild(page);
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
    connect(&m_Model.Session, &TCompanySession::CountChanged, this, [this](int i_Tray) {
        if (i_Tray == m_Model.Session.CurrentTray() &&
            m_View.m_eModeAffichage == TeModeAffichage::Classeur)
            m_Ui.PanHelp->setVisible(m_Model.Session.Trays()[i_Tray].Count == 0);
    });

    QTreeWidget *tree = m_Ui.TreeViewDocs;
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidget *t = m_Ui.TreeViewDocs;
        TreeViewDocsChange(t->selectedItems().isEmpty() ? nullptr : t->currentItem());
        m_Commands.NotifySelectionChanged();
    });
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
            TqynDialog::Error(
                qynTr("Une erreur est survenue durant la génération de l'aperçu de %s.")
                    .replace(QStringLiteral("%s"), m_Model.Documents.At(i).Name));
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
    const QSignalBlocker block(m_Ui.TreeViewDocs);
    delete m_Ui.TreeViewDocs->takeTopLevelItem(i_Index);
    delete m_Ui.ImageEnMViewClasseur->takeItem(i_Index);
    UpdateTreeMenu();
    FollowModelLater();
}

void TAcquireDocumentController::FollowModelLater()
{
    // Coalesced: a batch of removals redraws once.
    m_FollowModel.start(0);
}

void TAcquireDocumentController::FollowModel()
{
    // A command still running (views locked) ends first; its own changes come after.
    if (m_Busy.AreViewsLocked()) {
        m_FollowModel.start(50);
        return;
    }
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    TreeViewDocsChange(tree->selectedItems().isEmpty() ? nullptr : tree->currentItem());
    m_Commands.NotifySelectionChanged();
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
    if (!view->isVisible() && m_View.m_eModeAffichage != TeModeAffichage::Document)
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
        TqynDialog::Error(qynTr("Une erreur est survenue durant le chargement de la page %d de %s.")
                              .replace(QStringLiteral("%d"), QString::number(i_Page + 1))
                              .replace(QStringLiteral("%s"), m_Model.Documents.Pages().File()) +
                          u'\n' + error);
    }
    m_Ui.ImageEnViewPage->SetImage(image);
    m_Ui.ImageEnViewPage->setProperty("Page", i_Page);
    ShowPageMode();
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
    if (m_View.m_eModeAffichage == TeModeAffichage::Classeur)
        m_Ui.PanHelp->setVisible(tray->Count == 0);
}

void TAcquireDocumentController::ShowTrayMode()
{
    m_View.m_eModeAffichage = TeModeAffichage::Classeur;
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
    m_Meta.PanMetadataClassic->hide();
    m_Meta.PanMetadataGED->hide();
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
    m_View.m_eModeAffichage = TeModeAffichage::Document;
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
    m_View.m_eModeAffichage = TeModeAffichage::Page;
    m_Ui.BtRotationGauche->show();
    m_Ui.BtRotationDroite->show();
    SetViewVisible(m_Ui.ImageEnViewPage);
    m_Ui.LblZoom->hide();
    m_Ui.TrackBarTailleMiniature->hide();
    UpdateImageProcessingButton();
}

void TAcquireDocumentController::ShowFileTypeMode()
{
    m_View.m_eModeAffichage = TeModeAffichage::None;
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
    if (m_View.m_eModeAffichage == TeModeAffichage::Document) {
        mgr = &m_DocThumbs;
        view = m_Ui.ImageEnMViewDoc;
    } else if (m_View.m_eModeAffichage == TeModeAffichage::Classeur) {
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
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    QList<SelectedNode> nodes;
    const auto nodeOf = [this](QTreeWidgetItem *i_Item) {
        SelectedNode n;
        n.Document = DocumentOf(i_Item);
        n.Page = i_Item->parent() ? i_Item->parent()->indexOfChild(i_Item) : -1;
        return n;
    };
    QTreeWidgetItem *primary = tree->currentItem();
    if (primary && primary->isSelected())
        nodes.append(nodeOf(primary));
    // The others in tree order.
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        QTreeWidgetItem *doc = tree->topLevelItem(d);
        if (doc != primary && doc->isSelected())
            nodes.append(nodeOf(doc));
        if (!selected.isEmpty() && doc->childCount() > 0) {
            for (int p = 0; p < doc->childCount(); ++p) {
                QTreeWidgetItem *page = doc->child(p);
                if (page != primary && page->isSelected())
                    nodes.append(nodeOf(page));
            }
        }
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
        (i_eItem == TreeMenuItem::SelectAll && m_Ui.TreeViewDocs->topLevelItemCount() > 0);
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
        IsOffered(TreeMenuItem::Rotate) && m_View.m_eModeAffichage != TeModeAffichage::None;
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
    const bool docOrPage = m_View.m_eModeAffichage == TeModeAffichage::Document ||
                           m_View.m_eModeAffichage == TeModeAffichage::Page;
    bool hasSource = false;
    bool readOnly = true;
    if (selection.size() == 1) {
        readOnly = IsReadOnlyDocument(selection.first().Document);
        const int page = m_View.m_eModeAffichage == TeModeAffichage::Document
                             ? 0
                             : qMax(0, selection.first().Page);
        const IDocumentRefPtr &ref = m_Model.Documents.Pages().DocRef();
        hasSource = ref && ref->CheckAvailabilityFor(page);
    }
    m_Ui.BtImageProcessing->setVisible(
        TreeSelectionRules::ImageProcessingVisible(static_cast<int>(selection.size()), docOrPage,
                                                   readOnly, hasSource) &&
        m_Commands.Has(TreeMenuItem::AdjustContrast));
}

void TAcquireDocumentController::ClearTreeSelection(bool i_bKeepPrimary)
{
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    {
        const QSignalBlocker block(tree);
        QTreeWidgetItem *primary = tree->currentItem();
        tree->clearSelection();
        if (i_bKeepPrimary && primary)
            primary->setSelected(true);
    }
    m_Model.Documents.Forget();
}

void TAcquireDocumentController::LeaveSelection()
{
    ClearTreeSelection(false);
    m_Meta.PanMetadataGED->hide();
    ShowTrayMode();
    if (m_Ui.TreeViewDocs->topLevelItemCount() > 0)
        m_Ui.TreeViewDocs->scrollToTop();
    UpdateTreeMenu();
    m_Commands.NotifySelectionChanged();
}

bool TAcquireDocumentController::LoadCurrentDocument(int i_Index)
{
    TQynBusyCursor busy;
    TTrayDocuments &docs = m_Model.Documents;
    if (!docs.At(i_Index).Row) {
        TqynDialog::Error(qynTr("Une erreur est survenue durant le chargement de %s.")
                              .replace(QStringLiteral("%s"), docs.At(i_Index).Name));
        return true;
    }
    if (!docs.Open(i_Index))
        return false;
    const TSupportedFile *row = docs.At(i_Index).Row;
    if (row->FuncViewDocument())
        row->FuncViewDocument()(docs.DocumentFileName(i_Index));
    else
        ShowDocument(i_Index);
    return true;
}

void TAcquireDocumentController::TreeViewDocsChange(QTreeWidgetItem *i_Node)
{
    if (m_bSyncing)
        return;
    TTrayDocuments &docs = m_Model.Documents;
    if (!i_Node) {
        docs.Forget(); // an empty selection leaves the document, its changes written
        {
            const QSignalBlocker block(m_Ui.ImageEnMViewDoc);
            m_Ui.ImageEnMViewDoc->clear();
        }
        m_Ui.ImageEnViewPage->SetImage({});
        ShowTrayMode();
        UpdateTreeMenu();
        return;
    }
    if (m_Ui.ImageEnMViewDoc->hasFocus() || m_Ui.ImageEnMViewClasseur->hasFocus() ||
        m_Busy.AreViewsLocked())
        return;
    if (!IsSelectionHomogeneous())
        ClearTreeSelection(true);
    const int doc = DocumentOf(i_Node);
    if (doc < 0)
        return;
    if (doc != docs.Current()) {
        try {
            if (!LoadCurrentDocument(doc))
                throw std::runtime_error("document not opened");
        } catch (const std::exception &e) {
            QynTraceExc(QStringLiteral("!!!"), e);
            DisableTreeMenu();
            const QString name = docs.At(doc).Name;
            TqynDialog::Warning(
                qynTr("%s est invalide ou n'existe pas.").replace(QStringLiteral("%s"), name));
            docs.Remove(doc);
            m_Model.Session.AddToCount(m_Model.Session.CurrentTray(), -1);
            UpdateTreeMenu();
            return;
        }
    }
    // Also for a document made current by its thumbnail, which opened nothing.
    m_Ui.PanReadOnlyDoc->setVisible(IsReadOnlyDocument(doc));
    if (!i_Node->parent())
        ShowDocument(doc);
    else if (const TSupportedFile *row = docs.At(doc).Row; row && row->FuncViewPage())
        row->FuncViewPage()(docs.DocumentFileName(doc), i_Node->parent()->indexOfChild(i_Node));
    else
        ShowPage(i_Node->parent()->indexOfChild(i_Node));
    UpdateImageProcessingButton();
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

void TAcquireDocumentController::TreeViewDocsEnter()
{
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    TreeViewDocsChange(tree->selectedItems().isEmpty() ? nullptr : tree->currentItem());
}

// --- Tree and views following each other ---------------------------------------------------

void TAcquireDocumentController::SyncTreeWithView(QListWidget *i_View)
{
    if (m_bSyncing)
        return;
    m_bSyncing = true;
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    {
        const QSignalBlocker block(tree);
        tree->clearSelection();
        const bool trayView = i_View == m_Ui.ImageEnMViewClasseur;
        QTreeWidgetItem *docNode =
            trayView ? nullptr : tree->topLevelItem(m_Model.Documents.Current());
        QTreeWidgetItem *current = nullptr;
        for (QListWidgetItem *item : i_View->selectedItems()) {
            const int index = i_View->row(item);
            QTreeWidgetItem *node =
                trayView ? tree->topLevelItem(index) : (docNode ? docNode->child(index) : nullptr);
            if (!node)
                continue;
            node->setSelected(true);
            if (!current || i_View->currentItem() == item)
                current = node;
        }
        if (current)
            tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    m_bSyncing = false;
    if (i_View == m_Ui.ImageEnMViewClasseur)
        FollowTrayThumbnail();
    UpdateTreeMenu();
    if (i_View == m_Ui.ImageEnMViewDoc)
        UpdateImageProcessingButton();
    m_Commands.NotifySelectionChanged();
}

void TAcquireDocumentController::FollowTrayThumbnail()
{
    // The thumbnail's document becomes the current one without being shown, so that the
    // metadata panel and the commands work on the document the user picked. A document picked
    // alone replaces the current one (committed first); a thumbnail added to a selection
    // makes a document current only when there was none.
    const QList<QListWidgetItem *> picked = m_Ui.ImageEnMViewClasseur->selectedItems();
    TTrayDocuments &docs = m_Model.Documents;
    if (picked.isEmpty() || (picked.size() > 1 && docs.Current() >= 0))
        return;
    const int doc = DocumentOf(m_Ui.TreeViewDocs->currentItem());
    if (doc >= 0 && doc != docs.Current())
        docs.Open(doc);
}

void TAcquireDocumentController::SelectViewFromTree(QListWidget *i_View)
{
    m_bSyncing = true;
    const QSignalBlocker block(i_View);
    i_View->clearSelection();
    const bool trayView = i_View == m_Ui.ImageEnMViewClasseur;
    for (const SelectedNode &n : Selection()) {
        const int index = trayView ? (n.IsPage() ? -1 : n.Document) : n.Page;
        if (QListWidgetItem *item = index >= 0 ? i_View->item(index) : nullptr)
            item->setSelected(true);
    }
    m_bSyncing = false;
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
    QTreeWidgetItem *node = tree->currentItem();
    const int doc = DocumentOf(node);
    const bool docReadOnly = IsReadOnlyDocument(doc);
    const TreeKeyAction action = TreeSelectionRules::KeyAction(
        TreeKeyCode(i_Key), m_Ui.MIDeplacerVersNouveauDoc->isVisible(), docReadOnly,
        node && node->parent() && docReadOnly);
    switch (action) {
    case TreeKeyAction::None:
        return false;
    case TreeKeyAction::MoveToNewDocument:
        m_Commands.Run(TreeMenuItem::MoveToNewDocument);
        break;
    case TreeKeyAction::ToggleNode:
        QynHMI::ToggleSelectedNode(tree);
        break;
    case TreeKeyAction::ReduceSelectionBackward:
        QynHMI::ReduceSelectionBackward(tree);
        break;
    case TreeKeyAction::ExtendSelectionForward:
        QynHMI::ExtendSelectionForward(tree);
        break;
    }
    if (viewFocused)
        SelectViewFromTree(m_Ui.ImageEnMViewClasseur->isVisible() ? m_Ui.ImageEnMViewClasseur
                                                                  : m_Ui.ImageEnMViewDoc);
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
    if (!m_Model.Session.Current() || tree->topLevelItemCount() == 0)
        return;
    m_Model.Documents.CommitCurrent();
    const bool withPanel = m_Model.Session.Current()->Count > 0;
    if (withPanel)
        m_Busy.ShowProcessingPanel(true);
    m_Busy.SetViewsLocked(true);
    try {
        const bool nothingSelected = tree->selectedItems().isEmpty();
        ClearTreeSelection(false);
        ShowTrayMode();
        // The panel had nothing to show: the first document's metadata fill it, that document
        // current without being shown (as a thumbnail picked alone), opened while it is alone
        // so that it fills the panel. Otherwise the panel keeps what it showed.
        if (nothingSelected)
            m_Model.Documents.Open(0);
        ExpandAllDocuments(false, true);
        tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        QynHMI::MakeFirstNodeVisible(tree);
        const QSignalBlocker block(m_Ui.ImageEnMViewClasseur);
        m_Ui.ImageEnMViewClasseur->selectAll();
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    if (withPanel)
        m_Busy.ShowProcessingPanel(false);
    // The focus comes to the tree while the views are locked: the selection handler does not
    // open the first document for it.
    tree->setFocus();
    m_Busy.SetViewsLocked(false);
    UpdateTreeMenu();
    m_Commands.NotifySelectionChanged();
}

// --- Rotation ----------------------------------------------------------------------------------

void TAcquireDocumentController::RotateSelection(int i_Angle_deg)
{
    const QList<SelectedNode> selection = Selection();
    if (selection.isEmpty() && m_Model.Documents.Current() < 0)
        return;
    TQynBusyCursor busy;
    TTrayDocuments &docs = m_Model.Documents;
    const bool trayMode = m_View.m_eModeAffichage == TeModeAffichage::Classeur;
    QList<int> pages;
    switch (TreeSelectionRules::KindOf(selection)) {
    case TeSelectionKind::skOneDocument: {
        const int doc = selection.first().Document;
        if (doc != docs.Current() && !docs.Open(doc))
            return;
        for (int i = 0; i < docs.Pages().Count(); ++i)
            pages.append(i);
        break;
    }
    case TeSelectionKind::skSeveralDocuments:
        if (m_Notifier)
            m_Notifier->Warning(qynTr("Rotation de document"),
                                qynTr("La rotation n'est pas permise lorsque plusieurs documents "
                                      "sont sélectionnés."));
        return;
    case TeSelectionKind::skOnePage:
    case TeSelectionKind::skSeveralPages:
        if (selection.first().Document != docs.Current())
            return;
        for (const SelectedNode &n : selection)
            pages.append(n.Page);
        break;
    case TeSelectionKind::skNone:
        TqynDialog::Error(qynTr("La sélection n'est pas prise en charge."));
        return;
    }
    const int current = docs.Current();
    if (!docs.RotatePages(pages, i_Angle_deg))
        return;
    for (int page : pages)
        SetDocumentThumbnail(page);
    if (m_View.m_eModeAffichage == TeModeAffichage::Page) {
        const int shown = m_Ui.ImageEnViewPage->property("Page").toInt();
        if (pages.contains(shown))
            m_Ui.ImageEnViewPage->SetImage(docs.Pages().Image(shown));
    }
    if (pages.contains(0)) {
        // The tray's thumbnail follows the turned first page at once.
        const QSize box(m_TrayThumbs.MaxWidth(), m_TrayThumbs.MaxHeight());
        if (QListWidgetItem *item = m_Ui.ImageEnMViewClasseur->item(current))
            item->setIcon(
                QIcon(QPixmap::fromImage(TPageImages::MakeThumbnail(docs.Pages().Image(0), box))));
    }
    if (trayMode)
        docs.CommitCurrent();
}
