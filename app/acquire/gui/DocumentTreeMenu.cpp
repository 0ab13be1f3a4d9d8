/*
 * Decides which items of the tree's context menu and which document-area buttons are shown for the
 * model's selection. IsOffered asks the selection rules, giving them the selection's kind, whether
 * it can be edited and whether the first selected document is read-only, and then also requires a
 * handler registered in TTreeCommands. Update applies this to every menu action and to the
 * rotation and unlock buttons, and Disable turns the actions off until the next Update enables
 * them again.
 */
#include "app/acquire/gui/DocumentTreeMenu.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/TreeCommands.h"
#include "foundation/gui/QynCyFlatButton.h"

#include <QAction>
#include <QMenu>

TDocumentTreeMenu::TDocumentTreeMenu(TDocumentAreaUi &i_Ui, const TAcquireModel &i_Model,
                                     const TTreeCommands &i_Commands)
    : m_Ui(i_Ui)
    , m_Model(i_Model)
    , m_Commands(i_Commands)
{}

bool TDocumentTreeMenu::CanEditSelection(TeSelectionKind i_eKind) const
{
    // The callback gives the rules the extension and read-only flag of a document index; an index
    // outside the tray returns default-built facts, and a document without a row has an empty
    // extension.
    return TreeSelectionRules::CanEdit(i_eKind, m_Model.Selection.Nodes(), [this](int i_Doc) {
        SelectedDocumentFacts f;
        if (i_Doc >= 0 && i_Doc < m_Model.Documents.Count()) {
            const TrayDocument &doc = m_Model.Documents.At(i_Doc);
            f.Extension = doc.Row ? doc.Row->Extension() : QString();
            f.bReadOnly = doc.bReadOnly;
        }
        return f;
    });
}

bool TDocumentTreeMenu::IsOffered(TreeMenuItem i_eItem) const
{
    const QList<SelectedNode> &selection = m_Model.Selection.Nodes();
    const TeSelectionKind kind = TreeSelectionRules::KindOf(selection);
    // Rotate is never held back by a read-only first document, and an empty selection never counts
    // as read-only.
    const bool readOnlyOriginal = i_eItem != TreeMenuItem::Rotate && !selection.isEmpty() &&
                                  m_Model.Documents.IsReadOnly(selection.first().Document);
    // Selecting all is offered as soon as there is a document, also from an empty selection.
    const bool offered =
        TreeSelectionRules::IsOffered(i_eItem, kind, CanEditSelection(kind), readOnlyOriginal) ||
        (i_eItem == TreeMenuItem::SelectAll && m_Model.Documents.Count() > 0);
    // Items whose flow is not there yet stay hidden.
    return m_Commands.Has(i_eItem) && offered;
}

void TDocumentTreeMenu::Update()
{
    for (int i = 0; i < static_cast<int>(TreeMenuItem::Count); ++i) {
        const auto item = static_cast<TreeMenuItem>(i);
        if (QAction *a = m_Ui.MenuAction(item)) {
            a->setVisible(IsOffered(item));
            // Every action is enabled again, hidden ones included, so this undoes a previous
            // Disable.
            a->setEnabled(true);
        }
    }
    // The rotation buttons also need a shown view: in mode None, where the file-type picture
    // stands in, they stay hidden even when Rotate is offered.
    const bool rotate =
        IsOffered(TreeMenuItem::Rotate) && m_Model.Area.Mode() != TeModeAffichage::None;
    m_Ui.BtRotationGauche->setVisible(rotate);
    m_Ui.BtRotationDroite->setVisible(rotate);
    m_Ui.btUnlockDocument->setVisible(IsOffered(TreeMenuItem::Unlock));
}

void TDocumentTreeMenu::Disable()
{
    for (QAction *a : m_Ui.PpmTreeView->actions())
        a->setEnabled(false);
}

void TDocumentTreeMenu::UpdateImageProcessingButton()
{
    const QList<SelectedNode> &selection = m_Model.Selection.Nodes();
    const bool docOrPage = m_Model.Area.Mode() == TeModeAffichage::Document ||
                           m_Model.Area.Mode() == TeModeAffichage::Page;
    bool hasSource = false;
    bool readOnly = true;
    // Only a single selection has its read-only flag and its source read; for any other count,
    // read-only stays true and there is no source, and the rules decide from that.
    if (selection.size() == 1) {
        readOnly = m_Model.Documents.IsReadOnly(selection.first().Document);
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
