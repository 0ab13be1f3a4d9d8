/*
 * Keeps the document area's shown document, shown page and display mode in step with the tray's
 * documents, and turns the selected pages of the current document. The constructor's connections
 * move or clear the two indexes as documents or pages leave the tray. RotateSelection reads the
 * selection's kind, asks the disk gate, has the tray turn the pages, emits Turned for the pages
 * really turned and, in the Classeur mode, runs the commit gate at once. NotTurnedText builds the
 * user's message for the pages left as they were.
 */
#include "app/acquire/DocumentArea.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/DiskRoom.h"
#include "app/acquire/DocumentSelection.h"
#include "app/acquire/TrayDocuments.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"

#include <algorithm>

TDocumentArea::TDocumentArea(TCompanySession &i_Session, TTrayDocuments &i_Documents,
                             TDocumentSelection &i_Selection, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Session(i_Session)
    , m_Documents(i_Documents)
    , m_Selection(i_Selection)
{
    connect(&m_Documents, &TTrayDocuments::Reset, this, [this] {
        m_iShownDocument = -1;
        m_iShownPage = -1;
    });
    connect(&m_Documents, &TTrayDocuments::Removed, this, &TDocumentArea::DocumentRemoved);
    connect(&m_Documents, &TTrayDocuments::CurrentChanged, this, [this] { m_iShownPage = -1; });
    connect(&m_Documents, &TTrayDocuments::PagesRemoved, this, &TDocumentArea::PagesRemoved);
}

TDocumentArea::~TDocumentArea() = default;

void TDocumentArea::DocumentRemoved(int i_iDocument)
{
    // Example: shown 4, document 2 removed: shown becomes 3; removing document 4 itself clears it;
    // a later document leaves it as it is.
    if (m_iShownDocument == i_iDocument)
        m_iShownDocument = -1;
    else if (m_iShownDocument > i_iDocument)
        --m_iShownDocument;
}

void TDocumentArea::PagesRemoved(int i_iDocument, const QList<int> &i_Pages)
{
    // Only the current document's page view follows; pages removed from another document, or no
    // shown page, change nothing.
    if (i_iDocument != m_Documents.Current() || m_iShownPage < 0)
        return;
    if (i_Pages.contains(m_iShownPage)) {
        m_iShownPage = -1;
        return;
    }
    // The shown page moves up by the removed pages before it: shown 5, pages {1, 3, 7} removed
    // gives 5 - 2 = 3.
    m_iShownPage -= static_cast<int>(std::count_if(
        i_Pages.begin(), i_Pages.end(), [this](int i_Page) { return i_Page < m_iShownPage; }));
}

TRotationResult TDocumentArea::RotateSelection(int i_Angle_deg)
{
    const QList<SelectedNode> &nodes = m_Selection.Nodes();
    const int current = m_Documents.Current();
    // An empty selection with a current document falls through to skNone below and answers
    // Unsupported.
    if (nodes.isEmpty() && current < 0)
        return {TeRotation::NothingToTurn};
    QList<int> pages;
    switch (m_Selection.Kind()) {
    case TeSelectionKind::skOneDocument:
        if (nodes.first().Document != current)
            return {TeRotation::NothingToTurn};
        for (int i = 0; i < m_Documents.Pages().Count(); ++i)
            pages.append(i);
        break;
    case TeSelectionKind::skSeveralDocuments:
        return {TeRotation::SeveralDocuments};
    case TeSelectionKind::skOnePage:
    case TeSelectionKind::skSeveralPages:
        if (nodes.first().Document != current)
            return {TeRotation::NothingToTurn};
        pages = m_Selection.PagesOf(current);
        break;
    case TeSelectionKind::skNone:
        return {TeRotation::Unsupported};
    }
    // The turned pages are written when the document is left: a full disk is told now.
    if (!DiskRoom::Ask(DiskRoom::EditLead(), m_Session.CurrentFolder(),
                       DiskRoom::ForEditOf(m_Documents.FileName(current))))
        return {TeRotation::NoRoom};
    TTrayDocuments::TPagesTurned turned = m_Documents.RotatePages(pages, i_Angle_deg);
    if (!turned)
        return {TeRotation::Unreadable, turned.NotTurned, std::move(turned.Failure)};
    // Turned names only the pages really turned, so the ones left as they were leave the list
    // first.
    for (const int page : std::as_const(turned.NotTurned))
        pages.removeOne(page);
    emit Turned(current, pages);
    // Turned is emitted before the commit, so the views redraw the turned pages even when the
    // write then fails.
    if (m_eMode == TeModeAffichage::Classeur && !m_Selection.Commit())
        return {TeRotation::NotWritten};
    if (!turned.NotTurned.isEmpty())
        return {TeRotation::PartlyTurned, turned.NotTurned, std::move(turned.Failure)};
    return {TeRotation::Turned};
}

QString TRotationResult::NotTurnedText(const QString &i_StrFileName) const
{
    QStringList pages;
    // The pages are shown to the user counted from 1.
    for (const int page : NotTurned)
        pages << QString::number(page + 1);
    return Failure.Told(
        TMessageFormat::Fill(qynTr("Les pages suivantes de %s n'ont pas pu être pivotées : %s."),
                             {i_StrFileName, pages.join(QStringLiteral(", "))}));
}
