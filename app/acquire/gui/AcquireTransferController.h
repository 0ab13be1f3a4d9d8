#pragma once

// Deleting, moving to another tray, the threshold and unlocking in the main window: the delete
// keys and menu items, the drop of the tree's selection on a tray button, the threshold button
// with its window, and the unlock button of the read-only banner. The flows are
// TTrayCommands'; this controller answers them from the model (the company session and the
// documents of the current tray) and from the services the window gives it.

#include "app/acquire/TrayCommands.h"
#include "workspace/GED_Data.h"
#include "workspace/MetadataDefaults.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TCompanySession;
class TTrayDocuments;
class TSupportedFileTables;
class TQynNotifier;

struct TTransferServices
{
    // The tree's selection: the selected documents (indexes of the tray's documents, in
    // selection order) and the selected pages of the open document (0-based; empty when
    // documents are selected).
    std::function<QList<int>()> SelectedDocuments;
    std::function<QList<int>()> SelectedPages;
    // The page the threshold applies to (the page shown or selected; 0 when none) and whether
    // one whole document is shown (its other pages then get the same threshold).
    std::function<int()> ThresholdPage;
    std::function<bool()> WholeDocumentShown;
    // Busy state: views locked and the processing panel with its caption.
    std::function<void(bool i_bBusy, const QString &i_StrCaption)> SetBusy;
    std::function<void(const QString &i_StrCaption)> SetBusyCaption;
    std::function<void()> ProcessMessages;
    std::function<bool()> IsAppClosing;
    // Whether a command may start now (nothing else runs); none: always.
    std::function<bool()> MayStart;
    // What new documents' metadata take from the connected user; none: no mail, not visible.
    std::function<TMetadataDefaults()> MetadataDefaults;
    TQynNotifier *Notifier = nullptr;
    // The window that owns the threshold window, and the area it covers.
    QWidget *DialogOwner = nullptr;
    QWidget *DialogArea = nullptr;
    // Refreshes a tree region at once, after a batch of removals.
    QWidget *Tree = nullptr;
};

class TAcquireTransferController : public QObject, private ITrayCommandHost
{
    Q_OBJECT
public:
    TAcquireTransferController(TCompanySession &i_Session, TTrayDocuments &i_Docs,
                               const TSupportedFileTables &i_Tables, TTransferServices i_Services,
                               QObject *i_Parent = nullptr);
    ~TAcquireTransferController() override;

    // MISupprimerDocumentClick, MISupprimerPageClick (menu items and Del keys).
    void MISupprimerDocumentClick();
    void MISupprimerPageClick();
    // Whether a drag over the tray button of tray i_iTray is accepted: from the document tree,
    // with a selection, on another tray.
    bool Classeur_DynamiqueDragOver(int i_iTray, bool i_bFromTree) const;
    // The drop of the tree's selection on the tray button of tray i_iTray.
    void Classeur_DynamiqueDragDrop(int i_iTray);
    // The tray buttons accept drags of the tree's selection: i_TrayOf gives a button's tray
    // index (-1: not a tray button). Called again whenever the buttons are made anew.
    void WatchTrayButtons(const std::vector<QWidget *> &i_Buttons,
                          std::function<int(const QWidget *)> i_TrayOf);
    // The threshold button: the threshold window over the document area for the page, then the
    // page (or the whole document's pages with a source) rendered again at the chosen
    // threshold. Whether the button may show: the open document is editable and the page has a
    // stored source.
    void BtImageProcessingClick();
    bool IsImageProcessingAvailable() const;
    // The unlock button of the read-only banner: the question, then the selected document no
    // longer read-only.
    void btUnlockDocumentClick();

    TTrayCommands &Commands() { return *m_Commands; }

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    // A command starts only when nothing else runs (else it is dropped with a trace: the window
    // is held by the running step's panel, so such input comes from inside its turns).
    bool MayStart() const;
    // ITrayCommandHost
    TTransferTray CurrentTray() const override;
    TTransferTray TrashTray() const override;
    QStringList SelectedDocuments() const override;
    QString CurrentDocument() const override;
    QList<int> SelectedPages() const override;
    bool PagesSelected() const override;
    bool IsCurrentDocumentReadOnly() const override;
    [[nodiscard]] bool CommitCurrentDocument() override;
    void DocumentsRemoved(const QStringList &i_Files) override;
    void DocumentRewritten(const QString &i_File) override;
    void PagesRemoved(const QString &i_File, const QList<int> &i_Pages) override;
    void DocumentUnlocked(const QString &i_File) override;
    void AddToTrayCount(const TTransferTray &i_Tray, int i_iDelta) override;
    void BeginBusy(const QString &i_StrCaption) override;
    void SetBusyCaption(const QString &i_StrCaption) override;
    void EndBusy() override;
    void ProcessMessages() override;
    bool IsAppClosing() override;
    TQynNotifier *Notifier() override { return m_Services.Notifier; }

    TTransferTray TrayAt(int i_iTray) const;
    // The transfer bound to the open company's repository.
    void Rebind();

    TCompanySession &m_Session;
    TTrayDocuments &m_Docs;
    const TSupportedFileTables &m_Tables;
    TTransferServices m_Services;
    std::unique_ptr<TTrayDocumentTransfer> m_Transfer;
    std::unique_ptr<TTrayCommands> m_Commands;
    std::vector<QPointer<QWidget>> m_Buttons;
    std::function<int(const QWidget *)> m_TrayOf;
    int m_iBusy = 0;
};
