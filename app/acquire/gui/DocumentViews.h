#pragma once

// The view area of the document area: the tray view's thumbnails, the document view's page
// thumbnails (decoded as they come into sight), the page view with its fit, and the display
// modes with the zoom bar and the help text. It draws the model: the tray's documents, the
// current document's pages, TPageImages' decoded pictures and TDocumentArea's mode and shown
// page, which it sets as it shows; turned pages are drawn again from TDocumentArea's signal.
// The tree, the selection and the menu are the document controller's, which owns this part.

#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/TreeSelectionRules.h"

#include <QList>
#include <QObject>
#include <functional>

class QListWidget;
class QString;
class QWidget;
class TThumbSizeManager;
struct TAcquireModel;
struct TDocumentAreaUi;
struct TSupportedFileHandlers;

class TDocumentViews : public QObject
{
    Q_OBJECT
public:
    // i_ModeShown: called when a mode was shown, for the buttons that follow it.
    TDocumentViews(TDocumentAreaUi &i_Ui, TAcquireModel &i_Model, TThumbSizeManager &i_TrayThumbs,
                   TThumbSizeManager &i_DocThumbs, std::function<void()> i_ModeShown,
                   QObject *i_Parent = nullptr);
    ~TDocumentViews() override;

    // The view handlers of the file-type rows (thumbnail, document, page).
    void AddViewHandlers(TSupportedFileHandlers &io_Handlers);

    // A new tray: every view empty, the tray view's pictures at their largest size.
    void Clear();
    // The selection emptied: the current document's views empty.
    void ClearDocument();
    // The model's selection drawn on the thumbnails: documents in the tray view, pages of the
    // current document in the document view, the primary one focused.
    void DrawSelection(const QList<SelectedNode> &i_Nodes);
    void AddTrayThumbnail(int i_Index);
    void RemoveTrayThumbnail(int i_Index);
    // The current document's page count changed: the document view follows.
    void SetPageCount(int i_iPages);
    void ShowDocument(int i_Index);
    void ShowPage(int i_Page);
    // The page view's fit: off for the left button, on at 100 % for the others.
    void SetPageViewFit(bool i_bLeftButton);

    void ShowTrayMode();
    void UpdateHelpText();

private:
    // A thumbnail view in the view area, with its zoom bar.
    void ShowThumbnails(TeModeAffichage i_eMode, QListWidget *i_View,
                        const TThumbSizeManager &i_Sizes);
    void ShowDocumentMode();
    void ShowPageMode();
    void ShowFileTypeMode();
    // Applies the zoom track bar to the visible thumbnail view.
    void TrackBarTailleMiniatureChange();
    void OnImageReady(const QString &i_Path, int i_Page);
    void RequestVisibleDocumentThumbnails();
    void SetDocumentThumbnail(int i_Page);
    void DrawTurnedPages(int i_iDocument, const QList<int> &i_Pages);
    void SetViewVisible(QWidget *i_Visible);

    TDocumentAreaUi &m_Ui;
    TAcquireModel &m_Model;
    TThumbSizeManager &m_TrayThumbs;
    TThumbSizeManager &m_DocThumbs;
    std::function<void()> m_ModeShown;
};
