#pragma once

// The list shown by the selection popup over a firm or company table: every row, or, with a
// name search, the rows whose name contains it (case ignored).

#include <QSortFilterProxyModel>

class SelectionFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SelectionFilterModel(QObject *i_Parent = nullptr);

    // i_iNameColumn: the column of the name in the source model.
    void SetNameColumn(int i_iNameColumn) { m_iNameColumn = i_iNameColumn; }
    void SetNameSearch(const QString &i_StrSearch);
    QString NameSearch() const { return m_StrSearch; }

protected:
    bool filterAcceptsRow(int i_iSourceRow, const QModelIndex &i_SourceParent) const override;

private:
    int m_iNameColumn = 1;
    QString m_StrSearch;
};
