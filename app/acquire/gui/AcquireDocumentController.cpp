#include "app/acquire/gui/AcquireDocumentController.h"

#include "app/acquire/ThumbSizeManager.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/F_Acquire.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynHMI.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSlider>
#include <QTreeWidget>

void TAcquireDocumentController::SaveCurrentDocument()
{
    // The document flows write the rendering, .docref and metadata here and clear the flags
    // they handled; until then nothing is edited, and no flag is cleared unwritten.
}

void TAcquireDocumentController::ClearTreeSelection(bool i_bKeepPrimary)
{
    QTreeWidget *tree = m_Frm.Ui().TreeViewDocs;
    QTreeWidgetItem *primary = tree->currentItem();
    tree->clearSelection();
    if (i_bKeepPrimary && primary)
        primary->setSelected(true);
    m_Frm.State().m_TreeNDocumentActuel = nullptr;
}

void TAcquireDocumentController::SetViewVisible(QWidget *i_Visible)
{
    TAcquireUi &ui = m_Frm.Ui();
    for (QWidget *w :
         {static_cast<QWidget *>(ui.ImageEnMViewClasseur),
          static_cast<QWidget *>(ui.ImageEnMViewDoc), static_cast<QWidget *>(ui.ImageEnViewPage),
          static_cast<QWidget *>(ui.PanFileExtension)})
        w->setVisible(w == i_Visible);
}

void TAcquireDocumentController::ShowTrayMode()
{
    TAcquireUi &ui = m_Frm.Ui();
    TAcquireState &state = m_Frm.State();
    state.m_eModeAffichage = TeModeAffichage::Classeur;
    ui.BtRotationGauche->hide();
    ui.BtRotationDroite->hide();
    SetViewVisible(ui.ImageEnMViewClasseur);
    TThumbSizeManager &mgr = m_Frm.ThumbSizeMgrClasseur();
    ui.TrackBarTailleMiniature->blockSignals(true);
    ui.TrackBarTailleMiniature->setRange(mgr.MinHeight(), mgr.MaxHeight());
    ui.TrackBarTailleMiniature->setValue(mgr.CurrentHeight());
    ui.TrackBarTailleMiniature->blockSignals(false);
    ui.LblZoom->show();
    ui.TrackBarTailleMiniature->show();
    const bool empty = state.m_BtClasseurActuel && state.m_BtClasseurActuel->Counter() == 0;
    ui.PanHelp->setVisible(empty);
    ui.PanMetadataClassic->hide();
    ui.PanMetadataGED->hide();
    QynHMI::MakeFirstNodeVisible(ui.TreeViewDocs);
    ui.ImageEnMViewClasseur->clearSelection();
    ui.PanReadOnlyDoc->hide();
    m_Frm.Trays().UpdateHelpText();
}

void TAcquireDocumentController::ShowDocumentMode()
{
    TAcquireUi &ui = m_Frm.Ui();
    m_Frm.State().m_eModeAffichage = TeModeAffichage::Document;
    SetViewVisible(ui.ImageEnMViewDoc);
    ui.PanHelp->hide();
    ui.ImageEnMViewDoc->clearSelection();
}

void TAcquireDocumentController::ShowPageMode()
{
    TAcquireUi &ui = m_Frm.Ui();
    m_Frm.State().m_eModeAffichage = TeModeAffichage::Page;
    SetViewVisible(ui.ImageEnViewPage);
    ui.LblZoom->hide();
    ui.TrackBarTailleMiniature->hide();
}

void TAcquireDocumentController::ShowFileTypeMode()
{
    TAcquireUi &ui = m_Frm.Ui();
    m_Frm.State().m_eModeAffichage = TeModeAffichage::None;
    SetViewVisible(ui.PanFileExtension);
    ui.PanHelp->hide();
    ui.LblZoom->hide();
    ui.TrackBarTailleMiniature->hide();
    ui.BtImageProcessing->hide();
}

void TAcquireDocumentController::ShowTrayDocuments()
{
    m_Frm.Ui().TreeViewDocs->clear();
    m_Frm.Ui().ImageEnMViewClasseur->clear();
}

void TAcquireDocumentController::LoadTrayThumbnails()
{
    ShowTrayMode();
}

void TAcquireDocumentController::HandleTreeKey(QWidget *, int) {}

void TAcquireDocumentController::ExpandAllDocuments(bool i_bExpand, bool)
{
    QTreeWidget *tree = m_Frm.Ui().TreeViewDocs;
    if (i_bExpand)
        tree->expandAll();
    else
        tree->collapseAll();
}

void TAcquireDocumentController::SelectAllDocuments()
{
    QTreeWidget *tree = m_Frm.Ui().TreeViewDocs;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setSelected(true);
}

void TAcquireDocumentController::DeleteSelectedPages() {}

void TAcquireDocumentController::DeleteSelectedDocuments() {}

void TAcquireDocumentController::MyDeleteNode(QTreeWidgetItem *i_zeNode)
{
    if (!i_zeNode)
        return;
    if (i_zeNode == m_Frm.State().m_TreeNDocumentActuel)
        m_Frm.State().m_TreeNDocumentActuel = nullptr;
    delete i_zeNode;
}

void TAcquireDocumentController::TrackBarTailleMiniatureChange()
{
    TAcquireUi &ui = m_Frm.Ui();
    TThumbSizeManager *mgr = nullptr;
    QListWidget *view = nullptr;
    if (ui.ImageEnMViewDoc->isVisibleTo(ui.PanImage)) {
        mgr = &m_Frm.ThumbSizeMgrDocument();
        view = ui.ImageEnMViewDoc;
    } else if (ui.ImageEnMViewClasseur->isVisibleTo(ui.PanImage)) {
        mgr = &m_Frm.ThumbSizeMgrClasseur();
        view = ui.ImageEnMViewClasseur;
    }
    if (!mgr)
        return;
    mgr->ComputeWidthFor(ui.TrackBarTailleMiniature->value());
    view->setIconSize(QSize(mgr->CurrentWidth(), mgr->CurrentHeight()));
}
