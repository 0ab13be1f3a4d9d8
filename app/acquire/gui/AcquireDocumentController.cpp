#include "app/acquire/gui/AcquireDocumentController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/DocumentTree.h"
#include "app/acquire/gui/DocumentTreeMenu.h"
#include "app/acquire/gui/DocumentViews.h"
#include "app/acquire/gui/TreeCommands.h"
#include "foundation/FailureReason.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynRoutine.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynHMI.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>

TAcquireDocumentController::TAcquireDocumentController(
    TDocumentAreaUi &i_Ui, TAcquireModel &i_Model, TTreeCommands &i_Commands, IAcquireBusy &i_Busy,
    TThumbSizeManager &i_TrayThumbs, TThumbSizeManager &i_DocThumbs, TQynNotifier *i_Notifier,
    QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Model(i_Model)
    , m_Commands(i_Commands)
    , m_Busy(i_Busy)
    , m_Notifier(i_Notifier)
    , m_Tree(std::make_unique<TDocumentTree>(*i_Ui.TreeViewDocs, i_Model))
    , m_Menu(std::make_unique<TDocumentTreeMenu>(i_Ui, i_Model, i_Commands))
    , m_Views(std::make_unique<TDocumentViews>(i_Ui, i_Model, i_TrayThumbs, i_DocThumbs,
                                               [this] { m_Menu->UpdateImageProcessingButton(); }))
{
    m_Views->AddViewHandlers(m_Model.Tables.Handlers());
    m_Commands.SetSelectionSource([this] { return m_Model.Selection.Nodes(); });
    ConnectModel();
    ConnectWidgets();
    ShowTrayMode();
    m_Menu->Update();
}

TAcquireDocumentController::~TAcquireDocumentController() = default;

void TAcquireDocumentController::ConnectModel()
{
    TDocumentSelection &selection = m_Model.Selection;
    connect(&selection, &TDocumentSelection::Changed, this,
            &TAcquireDocumentController::FollowSelection);
    connect(&selection, &TDocumentSelection::Refused, this,
            &TAcquireDocumentController::DrawSelection);
    connect(&selection, &TDocumentSelection::NotOpened, this,
            &TAcquireDocumentController::DocumentNotOpened);

    TTrayDocuments &docs = m_Model.Documents;
    connect(&docs, &TTrayDocuments::Reset, this, &TAcquireDocumentController::Rebuild);
    connect(&docs, &TTrayDocuments::Added, this, &TAcquireDocumentController::OnDocumentAdded);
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
                m_Tree->RemovePages(i_Index, i_Pages);
                DrawSelection();
            });
    connect(&docs, &TTrayDocuments::PagesChanged, this,
            &TAcquireDocumentController::OnPagesChanged);
    connect(&docs, &TTrayDocuments::Renamed, this,
            [this](int i_Index) { m_Tree->Rename(i_Index); });
}

void TAcquireDocumentController::ConnectWidgets()
{
    QTreeWidget *tree = m_Ui.TreeViewDocs;
    connect(tree, &QTreeWidget::itemSelectionChanged, this,
            [this] { TreeEdited(TeSelectionOrigin::Tree); });
    tree->installEventFilter(this); // the user entering the tree
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        m_Menu->Update();
        m_Ui.PpmTreeView->popup(m_Ui.TreeViewDocs->viewport()->mapToGlobal(p));
    });
    for (QListWidget *view : {m_Ui.ImageEnMViewClasseur, m_Ui.ImageEnMViewDoc}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &p) {
            m_Menu->Update();
            m_Ui.PpmTreeView->popup(view->viewport()->mapToGlobal(p));
        });
        connect(view, &QListWidget::itemSelectionChanged, this,
                [this, view] { SyncTreeWithView(view); });
    }

    // The menu's items run their registered handlers; this controller's own come first.
    for (int i = 0; i < static_cast<int>(TreeMenuItem::Count); ++i) {
        const auto item = static_cast<TreeMenuItem>(i);
        if (QAction *a = m_Ui.MenuAction(item); a && item != TreeMenuItem::SplitDocument)
            connect(a, &QAction::triggered, this, [this, item] { m_Commands.Run(item); });
    }
    m_Commands.Register(TreeMenuItem::ExpandAll, [this] { ExpandAllDocuments(true); });
    m_Commands.Register(TreeMenuItem::CollapseAll, [this] { ExpandAllDocuments(false); });
    m_Commands.Register(TreeMenuItem::SelectAll, [this] { SelectAllDocuments(); });
    m_Commands.Register(TreeMenuItem::Rotate, [] {}); // the two buttons below
    connect(&m_Commands, &TTreeCommands::HandlersChanged, this, [this] { m_Menu->Update(); });
    connect(m_Ui.btUnlockDocument, &QAbstractButton::clicked, this,
            [this] { m_Commands.Run(TreeMenuItem::Unlock); });
    connect(m_Ui.BtImageProcessing, &QAbstractButton::clicked, this,
            [this] { m_Commands.Run(TreeMenuItem::AdjustContrast); });
    connect(m_Ui.BtRotationGauche, &QAbstractButton::clicked, this,
            [this] { RotateSelection(90); });
    connect(m_Ui.BtRotationDroite, &QAbstractButton::clicked, this,
            [this] { RotateSelection(270); });
}

// --- The tray's documents ------------------------------------------------------------------

void TAcquireDocumentController::Rebuild()
{
    const QSignalBlocker blockTree(m_Ui.TreeViewDocs);
    const QSignalBlocker blockTray(m_Ui.ImageEnMViewClasseur);
    m_Views->Clear();
    m_Tree->Fill();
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
            m_Views->AddTrayThumbnail(i); // keeps the views' positions those of the list meanwhile
        } else if (row->FuncViewThumbnail()) {
            row->FuncViewThumbnail()(m_Model.Documents.DocumentFileName(i));
        } else {
            m_Views->AddTrayThumbnail(i);
        }
    }
    for (int i : untyped)
        m_Model.Documents.Remove(i);
    ShowTrayMode();
    m_Menu->Update();
}

void TAcquireDocumentController::OnDocumentAdded(int i_Index)
{
    m_Tree->AddDocument(i_Index);
    m_Views->AddTrayThumbnail(i_Index);
    m_Views->UpdateHelpText();
}

void TAcquireDocumentController::OnDocumentRemoved(int i_Index)
{
    {
        const QSignalBlocker block(m_Ui.TreeViewDocs);
        m_Tree->RemoveDocument(i_Index);
        m_Views->RemoveTrayThumbnail(i_Index);
    }
    // The selection followed the removal before the node went: drawn again on the tree as it
    // now is.
    DrawSelection();
    m_Menu->Update();
}

void TAcquireDocumentController::OnPagesChanged(int i_Index)
{
    const TTrayDocuments &docs = m_Model.Documents;
    if (i_Index < 0 || i_Index >= docs.Count())
        return;
    const int pages = i_Index == docs.Current() ? docs.Pages().Count() : docs.At(i_Index).PageCount;
    m_Tree->SetPageCount(i_Index, pages);
    if (i_Index != docs.Current())
        return;
    // A document unlocked or rewritten by another flow: the banner and the commands follow.
    m_Ui.PanReadOnlyDoc->setVisible(docs.IsReadOnly(i_Index));
    m_Menu->Update();
    m_Views->SetPageCount(pages);
}

void TAcquireDocumentController::ShowTrayMode()
{
    m_Views->ShowTrayMode();
    QynHMI::MakeFirstNodeVisible(m_Ui.TreeViewDocs);
}

void TAcquireDocumentController::SetPageViewFit(bool i_bLeftButton)
{
    m_Views->SetPageViewFit(i_bLeftButton);
}

bool TAcquireDocumentController::IsOffered(TreeMenuItem i_eItem) const
{
    return m_Menu->IsOffered(i_eItem);
}

// --- Selection ----------------------------------------------------------------------------

void TAcquireDocumentController::LeaveSelection()
{
    if (!m_Model.Selection.Clear())
        return; // the edit that could not be written stays on screen
    ShowTrayMode();
    if (m_Model.Documents.Count() > 0)
        m_Ui.TreeViewDocs->scrollToTop();
    m_Menu->Update();
}

void TAcquireDocumentController::TreeEdited(TeSelectionOrigin i_eOrigin)
{
    if (m_bSyncing)
        return;
    m_Model.Selection.Select(m_Tree->Selection(), i_eOrigin);
}

void TAcquireDocumentController::DrawSelection()
{
    m_bSyncing = true;
    m_Tree->Draw(m_Model.Selection.Nodes());
    m_Views->DrawSelection(m_Model.Selection.Nodes());
    m_bSyncing = false;
}

void TAcquireDocumentController::FollowSelection()
{
    DrawSelection();
    const TDocumentSelection &selection = m_Model.Selection;
    if (selection.IsEmpty()) {
        m_Views->ClearDocument();
        m_Model.Area.SetShownDocument(-1);
        ShowTrayMode();
        m_Menu->Update();
        return;
    }
    // A view keeps what it shows while the user picks in it; the tree's keys change only the
    // selection, unless the document shown is no longer the current one.
    const bool shownElsewhere = m_Model.Area.ShownDocument() != m_Model.Documents.Current() &&
                                m_Model.Area.Mode() != TeModeAffichage::Classeur;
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
    m_Menu->UpdateImageProcessingButton();
    m_Menu->Update();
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
    m_Ui.PanReadOnlyDoc->setVisible(m_Model.Documents.IsReadOnly(doc));
    // The document view always holds the current document's pages (nothing is read again
    // when it already does); a selected page shows in the page view.
    if (row && row->FuncViewDocument())
        row->FuncViewDocument()(docs.DocumentFileName(doc));
    else
        m_Views->ShowDocument(doc);
    m_Model.Area.SetShownDocument(doc);
    if (primary.IsPage() && primary.Document == doc) {
        if (row && row->FuncViewPage())
            row->FuncViewPage()(docs.DocumentFileName(doc), primary.Page);
        else
            m_Views->ShowPage(primary.Page);
    }
    m_Menu->UpdateImageProcessingButton();
    m_Menu->Update();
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
    m_Menu->Disable();
    TqynDialog::Warning(TMessageFormat::Fill(qynTr("%s est invalide ou n'existe pas."), {name}));
    docs.Remove(i_iDocument);
    m_Model.Session.AddToCount(m_Model.Session.CurrentTray(), -1);
    m_Menu->Update();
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
        m_Menu->UpdateImageProcessingButton();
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
    const bool docReadOnly = m_Model.Documents.IsReadOnly(primary.Document);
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
    if (!m_Model.Selection.Select(m_Tree->Selection(), TeSelectionOrigin::Keys))
        return true;
    DrawSelection();
    return true;
}

void TAcquireDocumentController::ExpandAllDocuments(bool i_bExpand)
{
    m_Tree->ExpandAll(i_bExpand);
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
        ExpandAllDocuments(false);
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
    m_Menu->Update();
}

// --- Rotation ----------------------------------------------------------------------------------

void TAcquireDocumentController::RotateSelection(int i_Angle_deg)
{
    TQynBusyCursor busy;
    const TTrayDocuments &docs = m_Model.Documents;
    const TRotationResult rotation = m_Model.Area.RotateSelection(i_Angle_deg);
    switch (rotation.Kind) {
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
        // No page could be read to turn it: told with why the first one could not.
        TqynDialog::Error(rotation.Failure.Told(
            TMessageFormat::Fill(qynTr("Les pages de %s n'ont pas pu être pivotées."),
                                 {QFileInfo(docs.FileName(docs.Current())).fileName()})));
        break;
    case TeRotation::PartlyTurned:
        // The pages turned stay turned; the others are named with the reason.
        TqynDialog::Error(
            rotation.NotTurnedText(QFileInfo(docs.FileName(docs.Current())).fileName()));
        break;
    case TeRotation::Turned:
    case TeRotation::NothingToTurn:
    case TeRotation::NoRoom:
    case TeRotation::NotWritten:
        break; // nothing to do, or told already
    }
}
