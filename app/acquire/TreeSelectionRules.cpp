/*
 * Decides from node lists and flags alone, with no widgets, what the document tree's selection
 * allows. KindOf classifies a selection, CanEdit tells whether its documents may change, and both
 * feed IsOffered, which gates each menu item and button. KeyAction takes IsOffered's answer for
 * moving pages to a new document. The remaining functions extract indices or judge one situation
 * from the values they are given.
 */
#include "app/acquire/TreeSelectionRules.h"

#include <algorithm>

TeSelectionKind TreeSelectionRules::KindOf(const QList<SelectedNode> &i_Selection)
{
    if (i_Selection.isEmpty())
        return TeSelectionKind::skNone;
    // Only the first node's level decides: {page 0 of doc 1, doc 3} gives skSeveralPages;
    // IsHomogeneous tells whether the rest agree.
    const bool one = i_Selection.size() == 1;
    if (i_Selection.first().IsPage())
        return one ? TeSelectionKind::skOnePage : TeSelectionKind::skSeveralPages;
    return one ? TeSelectionKind::skOneDocument : TeSelectionKind::skSeveralDocuments;
}

QList<int> TreeSelectionRules::DocumentsOf(const QList<SelectedNode> &i_Selection)
{
    QList<int> documents;
    // Page nodes are skipped even when their document is not itself selected; duplicates stay as
    // given.
    for (const SelectedNode &n : i_Selection)
        if (!n.IsPage())
            documents.append(n.Document);
    return documents;
}

QList<int> TreeSelectionRules::PagesOf(const QList<SelectedNode> &i_Selection, int i_iDocument)
{
    QList<int> pages;
    for (const SelectedNode &n : i_Selection)
        if (n.IsPage() && n.Document == i_iDocument)
            pages.append(n.Page);
    // Sorted whatever order the user picked them in: picks 4, 1, 3 give 1, 3, 4.
    std::sort(pages.begin(), pages.end());
    return pages;
}

bool TreeSelectionRules::IsHomogeneous(const QList<SelectedNode> &i_Selection)
{
    if (i_Selection.isEmpty())
        return true;
    const SelectedNode &first = i_Selection.first();
    for (const SelectedNode &n : i_Selection) {
        if (n.IsPage() != first.IsPage())
            return false;
        // Document nodes may name any documents, but pages must all belong to the first node's
        // document: pages of docs 1 and 2 give false.
        if (n.IsPage() && n.Document != first.Document)
            return false;
    }
    return true;
}

bool TreeSelectionRules::CanEdit(TeSelectionKind i_eKind, const QList<SelectedNode> &i_Selection,
                                 const TDocumentFacts &i_Facts)
{
    // Called once per checked document; the extension must equal ".tif" exactly, so ".TIF" is not
    // editable.
    const auto editable = [&i_Facts](int i_iDocument) {
        const SelectedDocumentFacts f = i_Facts(i_iDocument);
        return f.Extension == QLatin1String(".tif") && !f.bReadOnly;
    };
    switch (i_eKind) {
    case TeSelectionKind::skNone:
        // Nothing selected blocks nothing.
        return true;
    case TeSelectionKind::skSeveralDocuments:
        // Every document must pass: one read-only document makes the whole selection uneditable.
        for (const SelectedNode &n : i_Selection) {
            if (!editable(n.Document))
                return false;
        }
        return true;
    default:
        // Page and single-document kinds judge only the primary node's document; a negative
        // document index counts as editable.
        return i_Selection.isEmpty() || i_Selection.first().Document < 0 ||
               editable(i_Selection.first().Document);
    }
}

bool TreeSelectionRules::IsOffered(TreeMenuItem i_eItem, TeSelectionKind k, bool e,
                                   bool i_bReadOnlyOriginal)
{
    using K = TeSelectionKind;
    // Covers both page kinds, so the commands using it accept one page or many.
    const bool pages = k == K::skOnePage || k == K::skSeveralPages;
    switch (i_eItem) {
    case TreeMenuItem::ExpandAll:
    case TreeMenuItem::CollapseAll:
    case TreeMenuItem::SelectAll:
        return k != K::skNone;
    case TreeMenuItem::MergeDocuments:
        return k == K::skSeveralDocuments && e;
    case TreeMenuItem::MovePageBefore:
    case TreeMenuItem::MovePageAfter:
    case TreeMenuItem::AddOnePage:
    case TreeMenuItem::AddOnePageDuplex:
    case TreeMenuItem::AddAllPages:
    case TreeMenuItem::AddAllPagesDuplex:
    case TreeMenuItem::ReplacePage:
        // Positional page commands need exactly one selected page.
        return k == K::skOnePage && e;
    case TreeMenuItem::MoveToNewDocument:
    case TreeMenuItem::DeletePages:
        return pages && e;
    case TreeMenuItem::SplitDocument:
        return k == K::skOneDocument && e;
    case TreeMenuItem::DeleteDocuments:
        // Deleting documents does not depend on editability.
        return k == K::skOneDocument || k == K::skSeveralDocuments;
    case TreeMenuItem::Rotate:
        return (k == K::skOneDocument || pages) && e;
    case TreeMenuItem::Unlock:
        // Same kinds as Rotate, but only when not editable and the original is read-only.
        return (k == K::skOneDocument || pages) && !e && i_bReadOnlyOriginal;
    case TreeMenuItem::AdjustContrast:
    // AdjustContrast is never offered here, since its button follows ImageProcessingVisible; Count
    // only bounds the enum.
    case TreeMenuItem::Count:
        break;
    }
    return false;
}

bool TreeSelectionRules::ImageProcessingVisible(int i_iSelectedCount, bool i_bDocumentOrPageMode,
                                                bool i_bReadOnly, bool i_bPageHasSource)
{
    return i_iSelectedCount == 1 && i_bDocumentOrPageMode && !i_bReadOnly && i_bPageHasSource;
}

TreeKeyAction TreeSelectionRules::KeyAction(int i_iKey, bool i_bMoveToNewDocumentOffered,
                                            bool i_bSelectedDocReadOnly, bool i_bOnReadOnlyPage)
{
    switch (i_iKey) {
    // Only this action also needs a writable primary document; the others are refused only on a
    // page of a read-only document.
    case 13:
        return i_bMoveToNewDocumentOffered && !i_bSelectedDocReadOnly
                   ? TreeKeyAction::MoveToNewDocument
                   : TreeKeyAction::None;
    case 32:
        return i_bOnReadOnlyPage ? TreeKeyAction::None : TreeKeyAction::ToggleNode;
    case 54:
    case 109:
    case 189:
        return i_bOnReadOnlyPage ? TreeKeyAction::None : TreeKeyAction::ReduceSelectionBackward;
    case 107:
    case 187:
        return i_bOnReadOnlyPage ? TreeKeyAction::None : TreeKeyAction::ExtendSelectionForward;
    // Includes the 0 that TreeKeyCode returns for unmapped keys.
    default:
        return TreeKeyAction::None;
    }
}

bool TreeSelectionRules::CanStartDrag(const TreeDragStart &i_Start)
{
    // A negative document means the tree has no current node.
    if (i_Start.bBusy || i_Start.Node.Document < 0 || !i_Start.bNodeSelected)
        return false;
    switch (i_Start.eSource) {
    case TreeDragSource::Tree:
        break;
    case TreeDragSource::DocumentView:
        // The document view drags only pages; the tray view only documents.
        if (!i_Start.bOnSelectedThumbnail || !i_Start.Node.IsPage())
            return false;
        break;
    case TreeDragSource::TrayView:
        if (!i_Start.bOnSelectedThumbnail || i_Start.Node.IsPage())
            return false;
        break;
    }
    // Documents drag even when read-only; pages of a read-only document never do.
    return !i_Start.Node.IsPage() || !i_Start.bDocumentReadOnly;
}
