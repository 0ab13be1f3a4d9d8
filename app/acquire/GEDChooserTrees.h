#pragma once

// The document-management trees of the chosen company: the type trees per owner (company and
// company head), the folder tree under a node standing for the document-management box, their
// merge (built once per company), and the chooser's filtered view of the merge. The chooser
// filters the merged tree through a proxy; nothing is rebuilt when the search text changes.

#include "foundation/QynTreeModel.h"

#include <QStandardItemModel>
#include <QString>

class TGEDDocTypeList;
class TGEDFolderList;

class TGEDChooserTrees
{
public:
    // Image, selected-image and state index of the box's node.
    static constexpr int kBoxImageIndex = 4;

    TGEDChooserTrees();
    ~TGEDChooserTrees();
    TGEDChooserTrees(const TGEDChooserTrees &) = delete;
    TGEDChooserTrees &operator=(const TGEDChooserTrees &) = delete;

    // Draws the lists into the trees and merges them: the folders alone for a Client profile,
    // else the folders then the company's types. The chooser's filter is emptied.
    void Build(TGEDDocTypeList &io_Types, TGEDFolderList &io_Folders, const QString &i_StrBoxName,
               bool i_bClientProfile);
    void Clear();

    // Filters the chooser's view (matches with their ancestors).
    void Filter(const QString &i_StrText) { m_Chooser.SetFilterText(i_StrText); }

    QStandardItemModel &TypesCompany() { return m_TypesCompany; }
    QStandardItemModel &TypesHead() { return m_TypesHead; }
    QStandardItemModel &Folders() { return m_Folders; }
    QStandardItemModel &Merged() { return m_Merged; }
    TQynTreeFilterModel &Chooser() { return m_Chooser; }

private:
    QStandardItemModel m_TypesCompany; // TVGEDDocType_Entreprise
    QStandardItemModel m_TypesHead;    // TVGEDDocType_Dirigeant
    QStandardItemModel m_Folders;      // TVGEDFolders
    QStandardItemModel m_Merged;       // TVGEDArboMerged
    TQynTreeFilterModel m_Chooser;     // what TVSelectArboGED shows
};
