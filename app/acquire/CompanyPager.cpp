/*
 * Tracks the next-page link and the listed ids of the company list.
 */
#include "app/acquire/CompanyPager.h"

void CompanyPager::Restart()
{
    m_StrNextRequest.clear();
    m_ListedIds.clear();
}

bool CompanyPager::TakeIfNew(const QString &i_StrId)
{
    if (m_ListedIds.contains(i_StrId))
        return false;
    m_ListedIds.insert(i_StrId);
    return true;
}

bool CompanyPager::ShouldLoadNextPage(int i_iCurrentRow, int i_iRowCount) const
{
    // With 100 rows, only row 99 asks, and only while a link is held.
    return i_iRowCount > 0 && i_iCurrentRow == i_iRowCount - 1 && HasNextPage();
}
