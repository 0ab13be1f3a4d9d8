#pragma once

// What the document area shows, as the model holds it, and the rotation of what it shows: the
// display mode of the view area, the document whose pages it shows and the page of the page
// view. The window's document controller draws this state and keeps none of its own; commands
// read it here, never from a widget.
//
// What callers may rely on:
// - ShownDocument() is the document whose pages the view area holds, -1 for none; documents
//   removed before it move it up, its own removal or a new tray clear it.
// - ShownPage() is the page of the current document that the page view shows, -1 for none.
//   It follows the document: pages removed before it move it up, its own removal, a change of
//   the current document or a new tray clear it.
// - RotateSelection turns what the selection names and nothing else: every page of the one
//   selected document, or the selected pages, always of the current document (the selection
//   opened it; nothing here opens a document). Turned follows before anything is written.
//   In the tray's overview no view of the document is left to leave later, so the turn goes
//   through the commit gate at once; elsewhere it is written when the document is left, as
//   every other edit.

#include "app/acquire/MainWindowTypes.h"
#include "foundation/Outcome.h"

#include <QList>
#include <QObject>

class TCompanySession;
class TDocumentSelection;
class TTrayDocuments;

// How a rotation of the selection ended; the refusals that the user was not told yet are the
// caller's to tell.
enum class TeRotation
{
    Turned,
    NothingToTurn,    // no current document among the selection
    SeveralDocuments, // not told
    Unsupported,      // a selection the rotation does not take (not told)
    NoRoom,           // the disk has no room for the edit (told)
    Unreadable,       // no page could be read to turn it (not told)
    NotWritten,       // turned, but the commit gate could not write it (told)
    PartlyTurned      // some pages could not be read to turn them (not told)
};

struct [[nodiscard]] TRotationResult
{
    TeRotation Kind = TeRotation::Turned;
    QList<int> NotTurned{}; // PartlyTurned, Unreadable: the pages left as they were
    TOutcome Failure{};     // and why the first of them could not be turned

    // PartlyTurned, for the user: which pages of i_StrFileName stayed, and why.
    QString NotTurnedText(const QString &i_StrFileName) const;
};

class TDocumentArea : public QObject
{
    Q_OBJECT
public:
    // All three outlive the area.
    TDocumentArea(TCompanySession &i_Session, TTrayDocuments &i_Documents,
                  TDocumentSelection &i_Selection, QObject *i_Parent = nullptr);
    ~TDocumentArea() override;

    TeModeAffichage Mode() const { return m_eMode; }
    void SetMode(TeModeAffichage i_eMode) { m_eMode = i_eMode; }
    int ShownDocument() const { return m_iShownDocument; }
    void SetShownDocument(int i_iDocument) { m_iShownDocument = i_iDocument; }
    int ShownPage() const { return m_iShownPage; }
    void SetShownPage(int i_iPage) { m_iShownPage = i_iPage; }

    // 90: a quarter turn left, 270: right (see the header comment).
    TRotationResult RotateSelection(int i_Angle_deg);

signals:
    // Pages of the current document were turned (not written yet).
    void Turned(int i_iDocument, const QList<int> &i_Pages);

private:
    void DocumentRemoved(int i_iDocument);
    void PagesRemoved(int i_iDocument, const QList<int> &i_Pages);

    TCompanySession &m_Session;
    TTrayDocuments &m_Documents;
    TDocumentSelection &m_Selection;
    TeModeAffichage m_eMode = TeModeAffichage::None;
    int m_iShownDocument = -1;
    int m_iShownPage = -1;
};
