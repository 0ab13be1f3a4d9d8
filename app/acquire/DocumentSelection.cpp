#include "app/acquire/DocumentSelection.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/TrayDocuments.h"

#include <algorithm>

TDocumentSelection::TDocumentSelection(TCompanySession &i_Session, TTrayDocuments &i_Documents,
                                       QObject *i_Parent)
    : QObject(i_Parent)
    , m_Session(i_Session)
    , m_Documents(i_Documents)
{
    // A tray or company left with an edit that could not be written would lose it.
    m_Session.SetLeaveGuard([this] { return Commit(); });
    connect(&m_Documents, &TTrayDocuments::Reset, this, &TDocumentSelection::Reset);
    connect(&m_Documents, &TTrayDocuments::Removed, this, &TDocumentSelection::DocumentRemoved);
    connect(&m_Documents, &TTrayDocuments::PagesRemoved, this, &TDocumentSelection::PagesRemoved);
    connect(&m_Documents, &TTrayDocuments::PagesChanged, this, &TDocumentSelection::PagesCounted);
    // A flow that leaves the current document (a send, a scan) leaves the selection with it:
    // a selection never outlives its current document.
    connect(&m_Documents, &TTrayDocuments::CurrentChanged, this, [this](int i_iCurrent) {
        if (i_iCurrent < 0 && !m_bSelecting && !m_Nodes.isEmpty()) {
            m_Nodes.clear();
            m_eOrigin = TeSelectionOrigin::Command;
            emit Changed();
        }
    });
}

TDocumentSelection::~TDocumentSelection()
{
    m_Session.SetLeaveGuard({});
}

bool TDocumentSelection::Commit()
{
    return m_Documents.CommitCurrent();
}

int TDocumentSelection::CurrentFor(const QList<SelectedNode> &i_Nodes) const
{
    if (i_Nodes.isEmpty())
        return -1;
    if (TreeSelectionRules::KindOf(i_Nodes) == TeSelectionKind::skSeveralDocuments &&
        TreeSelectionRules::DocumentsOf(i_Nodes).contains(m_Documents.Current()))
        return m_Documents.Current();
    return i_Nodes.first().Document;
}

bool TDocumentSelection::Select(QList<SelectedNode> i_Nodes, TeSelectionOrigin i_eOrigin)
{
    // Nodes that name no document of the tray are no selection.
    i_Nodes.removeIf([this](const SelectedNode &n) {
        return n.Document < 0 || n.Document >= m_Documents.Count();
    });
    if (!TreeSelectionRules::IsHomogeneous(i_Nodes))
        i_Nodes = {i_Nodes.first()};
    if (i_Nodes == m_Nodes) {
        m_eOrigin = i_eOrigin;
        return true;
    }
    if (!Commit()) {
        emit Refused();
        return false;
    }
    const int current = CurrentFor(i_Nodes);
    if (current != m_Documents.Current()) {
        m_bSelecting = true;
        const bool opened = current < 0 ? m_Documents.Forget() : m_Documents.Open(current);
        m_bSelecting = false;
        if (!opened && current >= 0) {
            // Committed above, so nothing is pending that could refuse: the open document
            // only goes.
            (void)m_Documents.Forget();
            m_Nodes.clear();
            m_eOrigin = i_eOrigin;
            emit Changed();
            emit NotOpened(current);
            return true;
        }
        if (!opened) {
            emit Refused();
            return false;
        }
    }
    m_Nodes = std::move(i_Nodes);
    m_eOrigin = i_eOrigin;
    emit Changed();
    return true;
}

void TDocumentSelection::DocumentRemoved(int i_iDocument)
{
    const qsizetype before = m_Nodes.size();
    m_Nodes.removeIf([i_iDocument](const SelectedNode &n) { return n.Document == i_iDocument; });
    // A selection always has a current document: when the current one left, so does the
    // selection.
    if (m_Documents.Current() < 0)
        m_Nodes.clear();
    m_eOrigin = TeSelectionOrigin::Command;
    bool shifted = false;
    for (SelectedNode &n : m_Nodes)
        if (n.Document > i_iDocument) {
            --n.Document;
            shifted = true;
        }
    if (m_Nodes.size() != before || shifted)
        emit Changed();
}

void TDocumentSelection::PagesRemoved(int i_iDocument, const QList<int> &i_Pages)
{
    const bool pagesOfIt =
        !m_Nodes.isEmpty() && m_Nodes.first().IsPage() && m_Nodes.first().Document == i_iDocument;
    const SelectedNode primary = pagesOfIt ? m_Nodes.first() : SelectedNode{};
    const qsizetype before = m_Nodes.size();
    m_Nodes.removeIf([&](const SelectedNode &n) {
        return n.Document == i_iDocument && n.IsPage() && i_Pages.contains(n.Page);
    });
    m_eOrigin = TeSelectionOrigin::Command;
    const auto shift = [&i_Pages](int i_Page) {
        return i_Page - static_cast<int>(std::count_if(i_Pages.begin(), i_Pages.end(),
                                                       [i_Page](int p) { return p < i_Page; }));
    };
    bool shifted = false;
    for (SelectedNode &n : m_Nodes) {
        if (n.Document == i_iDocument && n.IsPage() && shift(n.Page) != n.Page) {
            n.Page = shift(n.Page);
            shifted = true;
        }
    }
    if (pagesOfIt && m_Nodes.isEmpty()) {
        // The selected pages left: the page that followed the primary one is selected, else
        // the first page of the next document, so that the user goes on where they were; in
        // the tray's last document, the page now last.
        int next = primary.Page + 1;
        while (i_Pages.contains(next))
            ++next;
        const int remaining = m_Documents.At(i_iDocument).PageCount;
        if (shift(next) < remaining)
            m_Nodes = {{i_iDocument, shift(next)}};
        else if (i_iDocument + 1 < m_Documents.Count() &&
                 m_Documents.At(i_iDocument + 1).PageCount > 0)
            m_Nodes = {{i_iDocument + 1, 0}};
        else if (remaining > 0)
            m_Nodes = {{i_iDocument, remaining - 1}};
        const int current = CurrentFor(m_Nodes);
        if (current != m_Documents.Current() &&
            !(current < 0 ? m_Documents.Forget() : m_Documents.Open(current)))
            m_Nodes.clear();
        emit Changed();
        return;
    }
    if (m_Nodes.size() != before || shifted)
        emit Changed();
}

void TDocumentSelection::PagesCounted(int i_iDocument)
{
    // Pages that a flow took away without naming them: their nodes leave the selection; the
    // document itself stays selected in their place.
    const int count = m_Documents.At(i_iDocument).PageCount;
    const bool gone = std::any_of(m_Nodes.begin(), m_Nodes.end(), [&](const SelectedNode &n) {
        return n.Document == i_iDocument && n.Page >= count;
    });
    if (!gone)
        return;
    m_Nodes.removeIf(
        [&](const SelectedNode &n) { return n.Document == i_iDocument && n.Page >= count; });
    if (m_Nodes.isEmpty() && i_iDocument == m_Documents.Current())
        m_Nodes = {{i_iDocument, -1}};
    m_eOrigin = TeSelectionOrigin::Command;
    emit Changed();
}

void TDocumentSelection::Reset()
{
    if (m_Nodes.isEmpty())
        return;
    m_Nodes.clear();
    emit Changed();
}
