#include "app/acquire/gui/AcquireBusyController.h"

#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynImageView.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

TAcquireBusyController::TAcquireBusyController(QWidget &i_Window, QWidget *i_PanAll,
                                               const TProgressUi &i_Progress,
                                               const TDocumentAreaUi &i_Documents,
                                               const TAcquireSendState &i_Send)
    : m_Window(i_Window)
    , m_PanAll(i_PanAll)
    , m_Progress(i_Progress)
    , m_Documents(i_Documents)
    , m_Send(i_Send)
{
    if (TQynCyProgressionPanel *panel = m_Progress.cyProgPanTraitement) {
        m_BtCancel = new QPushButton(qynTr("Annuler"), panel);
        m_BtCancel->setObjectName(QStringLiteral("BtAnnulerTraitement"));
        m_BtCancel->hide();
        QObject::connect(m_BtCancel, &QPushButton::clicked, m_BtCancel, [this] {
            if (m_Cancel)
                m_Cancel();
        });
    }
}

void TAcquireBusyController::OfferCancel(std::function<void()> i_Cancel)
{
    m_Cancel = std::move(i_Cancel);
    TQynCyProgressionPanel *panel = m_Progress.cyProgPanTraitement;
    if (!m_BtCancel || !m_Cancel || panel->isHidden()) {
        if (m_BtCancel)
            m_BtCancel->hide();
        return;
    }
    m_BtCancel->move(panel->width() - m_BtCancel->sizeHint().width() - 8,
                     panel->height() - m_BtCancel->sizeHint().height() - 8);
    m_BtCancel->show();
    m_BtCancel->raise();
}

void TAcquireBusyController::OpenPanel(TQynCyProgressionPanel *i_Panel)
{
    // Shown or not by its own flag: the window itself may be hidden or not yet on screen.
    if (!i_Panel || !i_Panel->isHidden())
        return;
    cyProgPanXOpen();
    QWidget *host = i_Panel->parentWidget();
    const QSize size(qMin(420, host->width() - 40), i_Panel->sizeHint().height());
    i_Panel->setGeometry((host->width() - size.width()) / 2, (host->height() - size.height()) / 2,
                         size.width(), size.height());
    i_Panel->show();
    i_Panel->raise();
}

void TAcquireBusyController::ClosePanel(TQynCyProgressionPanel *i_Panel)
{
    if (!i_Panel || i_Panel->isHidden())
        return;
    if (i_Panel == m_Progress.cyProgPanTraitement)
        OfferCancel({});
    i_Panel->hide();
    cyProgPanXClose();
}

void TAcquireBusyController::cyProgPanXOpen()
{
    ++m_iOpenPanels;
    if (QWidget *focus = QApplication::focusWidget(); focus && m_Window.isAncestorOf(focus))
        FMemoActiveControl = focus;
    m_PanAll->setEnabled(false);
}

void TAcquireBusyController::cyProgPanXClose()
{
    if (m_iOpenPanels > 0)
        --m_iOpenPanels;
    if (m_iOpenPanels > 0)
        return; // another panel still holds the window
    m_PanAll->setEnabled(true);
    if (FMemoActiveControl && FMemoActiveControl->isVisible() && FMemoActiveControl->isEnabled())
        FMemoActiveControl->setFocus();
    else if (FMemoActiveControl)
        QynTrace(QStringLiteral("focus not given back: the control is gone or disabled"));
    FMemoActiveControl.clear();
}

void TAcquireBusyController::SetViewsLocked(bool i_bLocked)
{
    // Counted: steps nest (an import inside a move, a page edit inside a command), and only the
    // outermost one's end gives the tree its events and the views their painting back.
    if (!i_bLocked && m_iViewsLocks == 0) {
        QynTrace(QStringLiteral("!!! views unlocked more often than locked"));
        return;
    }
    m_iViewsLocks += i_bLocked ? 1 : -1;
    if ((i_bLocked && m_iViewsLocks > 1) || (!i_bLocked && m_iViewsLocks > 0))
        return;
    const TDocumentAreaUi &ui = m_Documents;
    QTreeWidget *tree = ui.TreeViewDocs;
    tree->setProperty("Tag", i_bLocked ? 1 : 0);
    tree->blockSignals(i_bLocked);
    tree->setUpdatesEnabled(!i_bLocked);
    for (QWidget *view :
         {static_cast<QWidget *>(ui.ImageEnMViewDoc), static_cast<QWidget *>(ui.ImageEnViewPage),
          static_cast<QWidget *>(ui.ImageEnMViewClasseur)})
        view->setUpdatesEnabled(!i_bLocked);
    if (i_bLocked) {
        cyProgPanXOpen();
    } else {
        cyProgPanXClose();
        m_Window.update();
    }
}

void TAcquireBusyController::ShowProcessingPanel(bool i_bVisible, const QString &i_Caption)
{
    if (m_Send.m_bEnvoiEnCours)
        return;
    TQynCyProgressionPanel *panel = m_Progress.cyProgPanTraitement;
    // The hourglass is pushed once per opening of the panel and popped once per closing, so
    // a repeated call neither leaves it on nor takes away a caller's own hourglass.
    if (i_bVisible) {
        panel->SetCaption(i_Caption.isEmpty() ? qynTr("Veuillez patienter durant le traitement...")
                                              : i_Caption);
        if (panel->isHidden()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            OpenPanel(panel);
        }
        // Drawn now, before the caller's work holds the thread. Not by turning the event loop
        // without user input: that sets the window manager's close requests aside unread.
        panel->repaint();
    } else if (!panel->isHidden()) {
        ClosePanel(panel);
        QApplication::restoreOverrideCursor();
    }
}
