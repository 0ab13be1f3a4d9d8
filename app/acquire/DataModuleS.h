#pragma once

// The shared in-memory tables of the program: accounting firms, companies and journals. The login
// fills the firms, the firm and company choice fills the companies, the company choice fills the
// journals; the main window's popups, the trays and the send read them.
//
// Each table is a Qt item model whose columns are its fields (named as the fields of the data
// module: ID, NOM, TOSTRING...). Each has a proxy model (its "data source") that the views use:
// the firm and company proxies list their rows sorted by NOM (case ignored), whatever the order
// of insertion; the journal proxy keeps the server's order.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>

class TDMSTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    TDMSTable(const QString &i_StrName, const QStringList &i_FieldNames, QObject *i_Parent);

    QString Name() const { return m_StrName; }
    const QStringList &FieldNames() const { return m_FieldNames; }
    // Column of a field, case ignored; -1 when the table has no such field.
    int FieldIndex(const QString &i_StrField) const;

    // Empties the table ("close it and create it anew"): the fillers call it first.
    void Recreate();
    // Appends and posts one record; missing trailing values are empty, extra values ignored.
    void Append(const QStringList &i_Values);

    int RecordCount() const { return static_cast<int>(m_Rows.size()); }
    // Value of a field in a row (insertion order); empty for a bad row or field.
    QString Value(int i_iRow, const QString &i_StrField) const;
    // First row (insertion order) whose field equals the value; -1 when none.
    int Locate(const QString &i_StrField, const QString &i_StrValue) const;

    int rowCount(const QModelIndex &i_Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &i_Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &i_Index, int i_iRole = Qt::DisplayRole) const override;
    QVariant headerData(int i_iSection, Qt::Orientation i_eOrientation,
                        int i_iRole = Qt::DisplayRole) const override;

private:
    QString m_StrName;
    QStringList m_FieldNames;
    QList<QStringList> m_Rows;
};

// Sorts names as a reader expects: case and accents ignored first ("alpha" < "Beta" <
// "Émile" < "Zeta"), then the exact text to keep a stable order.
class TDMSSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    static QString SortKey(const QString &i_Str);

protected:
    bool lessThan(const QModelIndex &i_Left, const QModelIndex &i_Right) const override;
};

class TDMS : public QObject
{
    Q_OBJECT
public:
    explicit TDMS(QObject *i_Parent = nullptr);

    TDMSTable *CdsCabinets = nullptr; // ID, NOM, TOSTRING
    TDMSTable *CdsSocietes = nullptr; // ID, NOM, FILENUMBER, TOSTRING
    TDMSTable *CdsJournaux = nullptr; // Id, Nom, TypeJ

    QSortFilterProxyModel *dsCabinets = nullptr; // sorted by NOM
    QSortFilterProxyModel *dsSocietes = nullptr; // sorted by NOM
    QSortFilterProxyModel *dsJournaux = nullptr; // insertion order

    // Typed fillers over the tables (each one record).
    void AppendCabinet(const QString &i_StrId, const QString &i_StrNom,
                       const QString &i_StrToString);
    void AppendSociete(const QString &i_StrId, const QString &i_StrNom,
                       const QString &i_StrFileNumber, const QString &i_StrToString);
    void AppendJournal(const QString &i_StrId, const QString &i_StrNom, const QString &i_StrTypeJ);

private:
    QSortFilterProxyModel *MakeSortedSource(TDMSTable *i_Table);
};

// The program's data module, created by the program block after the scan configuration window
// and before the main window; nullptr outside the program (tests create their own TDMS).
extern TDMS *DMS;
