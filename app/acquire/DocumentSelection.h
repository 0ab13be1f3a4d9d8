#pragma once

// The document area's selection and its current document, as the model holds them: the
// commands read them here, the tree and the thumbnail views draw them and send the user's
// edits here. Nothing else keeps a selection of its own.
//
// What callers may rely on:
// - Nodes() lists the selected nodes, the primary node first, then the others in tree order.
//   A selection that mixes documents and pages, or pages of several documents, is reduced to
//   its primary node.
// - The current document follows the selection: none for an empty selection; the document of
//   a selection of one document or of pages of one document; with several documents the
//   current one while it stays selected, else the primary node's.
// - One commit gate (Commit) decides before any change of the current document, the
//   selection, the tray or the company whether the pending edit of the current document was
//   written. When it was not (the user was told), the change does not happen: Select and
//   Clear answer false, emit Refused (the views draw the model again) and the user's text
//   stays where it is. The company session asks the same gate before it changes tray or
//   company.
// - Changed follows every change, also those the tray's documents make: removed documents and
//   pages leave the selection and the indexes of the others follow; a new tray empties it.
//   When every selected page of a document left, the page after them is selected, else the
//   first page of the next document, else the page now last of that document.
// - NotOpened: the document a selection made current could not be opened (no file type, or
//   its file is gone); the selection is then empty and nothing is current.

#include "app/acquire/TreeSelectionRules.h"

#include <QList>
#include <QObject>

class TCompanySession;
class TTrayDocuments;

// Who changed the selection: the views decide from it what they show.
enum class TeSelectionOrigin
{
    Tree,   // a click or a key of the tree's own
    Keys,   // Space, minus and plus: the selection and expansion only, nothing shown anew
    View,   // the tray view or the document view
    Command // a command of the window (select all, scanning, editing)
};

class TDocumentSelection : public QObject
{
    Q_OBJECT
public:
    // Both outlive the selection.
    TDocumentSelection(TCompanySession &i_Session, TTrayDocuments &i_Documents,
                       QObject *i_Parent = nullptr);
    ~TDocumentSelection() override;

    const QList<SelectedNode> &Nodes() const { return m_Nodes; }
    TeSelectionKind Kind() const { return TreeSelectionRules::KindOf(m_Nodes); }
    bool IsEmpty() const { return m_Nodes.isEmpty(); }
    // The selected documents (selection order) and the selected pages of one document.
    QList<int> Documents() const { return TreeSelectionRules::DocumentsOf(m_Nodes); }
    QList<int> PagesOf(int i_iDocument) const
    {
        return TreeSelectionRules::PagesOf(m_Nodes, i_iDocument);
    }
    bool IsSelected(const SelectedNode &i_Node) const { return m_Nodes.contains(i_Node); }
    TeSelectionOrigin Origin() const { return m_eOrigin; }

    // The commit gate: writes what is pending for the current document; false when it could
    // not be written (the user was told), and then nothing may change.
    bool Commit();
    // Replaces the selection (see the header comment); false when the gate refused.
    bool Select(QList<SelectedNode> i_Nodes, TeSelectionOrigin i_eOrigin);
    bool Clear(TeSelectionOrigin i_eOrigin = TeSelectionOrigin::Command)
    {
        return Select({}, i_eOrigin);
    }

signals:
    void Changed();
    void Refused();
    void NotOpened(int i_iDocument);

private:
    int CurrentFor(const QList<SelectedNode> &i_Nodes) const;
    void DocumentRemoved(int i_iDocument);
    void PagesRemoved(int i_iDocument, const QList<int> &i_Pages);
    void PagesCounted(int i_iDocument);
    void Reset();

    TCompanySession &m_Session;
    TTrayDocuments &m_Documents;
    QList<SelectedNode> m_Nodes;
    TeSelectionOrigin m_eOrigin = TeSelectionOrigin::Command;
    bool m_bSelecting = false;
};
