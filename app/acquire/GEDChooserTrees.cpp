/*
 * Four item models hold head types, company types, a folder tree under one box item, and their
 * merge, which feeds the filtering chooser. Build refills them, and the merge includes company
 * types only outside the client profile. The destructor detaches the chooser before clearing them.
 */
#include "app/acquire/GEDChooserTrees.h"

#include "workspace/GED_Data.h"

TGEDChooserTrees::TGEDChooserTrees()
{
    m_Chooser.setSourceModel(&m_Merged);
}

TGEDChooserTrees::~TGEDChooserTrees()
{
    // Detached first, so the chooser does not follow the models while they are cleared.
    m_Chooser.setSourceModel(nullptr);
    Clear();
}

void TGEDChooserTrees::Clear()
{
    for (QStandardItemModel *model : {&m_Merged, &m_TypesCompany, &m_TypesHead, &m_Folders})
        QynTreeModel::ClearModel(model);
}

void TGEDChooserTrees::Build(TGEDDocTypeList &io_Types, TGEDFolderList &io_Folders,
                             const QString &i_StrBoxName, bool i_bClientProfile)
{
    m_Chooser.SetFilterText(QString());
    // The company's types last: the objects' children lists follow the last build.
    io_Types.ToTreeView(&m_TypesHead, eTypeDoc_Dirigeant);
    io_Types.ToTreeView(&m_TypesCompany, eTypeDoc_Entreprise);
    QynTreeModel::ClearModel(&m_Folders);
    auto *box = new QStandardItem(i_StrBoxName); // owned by the model
    box->setEditable(false);
    for (int role : {QynTreeModel::ImageIndexRole, QynTreeModel::SelectedImageIndexRole,
                     QynTreeModel::StateIndexRole})
        box->setData(kBoxImageIndex, role);
    m_Folders.appendRow(box);
    io_Folders.ToTreeView(&m_Folders, box);
    QynTreeModel::MergeTreeViews(&m_Merged, &m_Folders,
                                 i_bClientProfile ? nullptr : &m_TypesCompany);
}
