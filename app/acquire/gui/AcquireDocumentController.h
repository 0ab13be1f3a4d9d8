#pragma once

// The document side of the main window: the tree of the current tray's documents, the tray,
// document and page views, the current document and its saving. The frame and the trays call
// the operations below; the display modes are in place, the tree's filling, the thumbnails and
// the saving of documents come with the document flows.

class QTreeWidgetItem;
class QWidget;
class TFrmAcquire;

class TAcquireDocumentController
{
public:
    explicit TAcquireDocumentController(TFrmAcquire &i_Frm)
        : m_Frm(i_Frm)
    {}

    // Writes what changed in the current document (content, metadata).
    void SaveCurrentDocument();
    void ClearTreeSelection(bool i_bKeepPrimary);
    // Display modes of the view area.
    void ShowTrayMode();
    void ShowDocumentMode();
    void ShowPageMode();
    void ShowFileTypeMode();
    // Fills the tree with the current tray's documents.
    void ShowTrayDocuments();
    void LoadTrayThumbnails();
    // Enter, Space, minus and plus on the tree and the thumbnail views.
    void HandleTreeKey(QWidget *i_Sender, int i_Key);
    void ExpandAllDocuments(bool i_bExpand, bool i_bSelect);
    void SelectAllDocuments();
    void DeleteSelectedPages();
    void DeleteSelectedDocuments();
    void MyDeleteNode(QTreeWidgetItem *i_zeNode);
    // Applies the zoom track bar to the visible thumbnail view.
    void TrackBarTailleMiniatureChange();

private:
    void SetViewVisible(QWidget *i_Visible);

    TFrmAcquire &m_Frm;
};
