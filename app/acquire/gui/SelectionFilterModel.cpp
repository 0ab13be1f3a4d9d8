/*
 * Filters the popup's rows by a name search kept in the proxy; a changed search re-tests the rows,
 * and each row is tested only on its name column.
 */
#include "app/acquire/gui/SelectionFilterModel.h"

#include "app/acquire/FirmNameFilter.h"

SelectionFilterModel::SelectionFilterModel(QObject *i_Parent)
    : QSortFilterProxyModel(i_Parent)
{}

void SelectionFilterModel::SetNameSearch(const QString &i_StrSearch)
{
    // An unchanged search skips invalidateFilter, which would re-test every row.
    if (i_StrSearch == m_StrSearch)
        return;
    m_StrSearch = i_StrSearch;
    invalidateFilter();
}

bool SelectionFilterModel::filterAcceptsRow(int i_iSourceRow,
                                            const QModelIndex &i_SourceParent) const
{
    if (m_StrSearch.isEmpty())
        return true;
    const QModelIndex name = sourceModel()->index(i_iSourceRow, m_iNameColumn, i_SourceParent);
    return FirmNameFilter::Matches(name.data().toString(), m_StrSearch);
}
