#pragma once

#include <QSet>
#include <QString>

// The paging state of the company list: the link to the next page as the server returned it,
// and the ids already listed, so that a company seen on an earlier page (or twice on one page)
// is listed once.
class CompanyPager
{
public:
    static constexpr int kPageSize = 100;

    // Forgets the next link and every listed id (a firm choice or a new search).
    void Restart();

    // Empty asks for the first page; the request fills it with the link of the next page.
    QString &NextRequest() { return m_StrNextRequest; }
    const QString &NextRequest() const { return m_StrNextRequest; }
    bool HasNextPage() const { return !m_StrNextRequest.isEmpty(); }

    // True when the id was not listed yet; it is then recorded as listed.
    bool TakeIfNew(const QString &i_StrId);
    bool IsListed(const QString &i_StrId) const { return m_ListedIds.contains(i_StrId); }
    int ListedCount() const { return static_cast<int>(m_ListedIds.size()); }

    // Scrolling onto the last row of a non-empty list fetches the next page, when there is one.
    bool ShouldLoadNextPage(int i_iCurrentRow, int i_iRowCount) const;

private:
    QString m_StrNextRequest;
    QSet<QString> m_ListedIds;
};
