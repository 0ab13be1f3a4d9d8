/*
 * Keeps the program's shared lists in memory as string rows and offers them to views through proxy
 * models. A TDMSTable holds rows that are always exactly as long as its field list. It tells
 * attached views about every change through the model's reset and insert notifications, so their
 * proxies re-sort on their own. TDMS builds the three tables and their proxies once. The firm and
 * company proxies are filtered and sorted on NOM through TDMSSortProxy, while the journal proxy is
 * left unsorted. The Append fillers add one record each, with values in the table's field order.
 */
#include "app/acquire/DataModuleS.h"

// Stays nullptr until the program assigns the data module; code that reads it must not run before
// then.
TDMS *DMS = nullptr;

TDMSTable::TDMSTable(const QString &i_StrName, const QStringList &i_FieldNames, QObject *i_Parent)
    : QAbstractTableModel(i_Parent)
    , m_StrName(i_StrName)
    , m_FieldNames(i_FieldNames)
{
    setObjectName(i_StrName);
}

int TDMSTable::FieldIndex(const QString &i_StrField) const
{
    // A linear scan where the first match wins, so "nom" finds column 1 of a table declaring
    // "NOM".
    for (int i = 0; i < m_FieldNames.size(); ++i)
        if (m_FieldNames.at(i).compare(i_StrField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDMSTable::Recreate()
{
    beginResetModel();
    m_Rows.clear();
    endResetModel();
}

void TDMSTable::Append(const QStringList &i_Values)
{
    // Pads or truncates to the field count: {"1","A"} in a three-field table becomes {"1","A",""},
    // and a fourth value is dropped. This lets data() and Value() index any valid column without a
    // bounds check on the row itself.
    QStringList row = i_Values.mid(0, m_FieldNames.size());
    while (row.size() < m_FieldNames.size())
        row.append(QString());
    // The new row's index is the old size, announced before the append so proxies insert and
    // re-sort it.
    const int iRow = static_cast<int>(m_Rows.size());
    beginInsertRows(QModelIndex(), iRow, iRow);
    m_Rows.append(row);
    endInsertRows();
}

QString TDMSTable::Value(int i_iRow, const QString &i_StrField) const
{
    const int iCol = FieldIndex(i_StrField);
    // A bad row or field gives the same empty string as a stored empty value, so callers cannot
    // tell them apart.
    if (i_iRow < 0 || i_iRow >= m_Rows.size() || iCol < 0)
        return QString();
    return m_Rows.at(i_iRow).at(iCol);
}

int TDMSTable::Locate(const QString &i_StrField, const QString &i_StrValue) const
{
    const int iCol = FieldIndex(i_StrField);
    if (iCol < 0)
        return -1;
    // The value match is exact and case-sensitive, unlike the field lookup.
    for (int i = 0; i < m_Rows.size(); ++i)
        if (m_Rows.at(i).at(iCol) == i_StrValue)
            return i;
    return -1;
}

int TDMSTable::rowCount(const QModelIndex &i_Parent) const
{
    // The table is flat: any valid parent has no children.
    return i_Parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int TDMSTable::columnCount(const QModelIndex &i_Parent) const
{
    return i_Parent.isValid() ? 0 : static_cast<int>(m_FieldNames.size());
}

QVariant TDMSTable::data(const QModelIndex &i_Index, int i_iRole) const
{
    if (!i_Index.isValid() || i_Index.row() >= m_Rows.size() ||
        i_Index.column() >= m_FieldNames.size())
        return QVariant();
    // Display and edit show the same stored text; other roles get nothing.
    if (i_iRole == Qt::DisplayRole || i_iRole == Qt::EditRole)
        return m_Rows.at(i_Index.row()).at(i_Index.column());
    return QVariant();
}

QVariant TDMSTable::headerData(int i_iSection, Qt::Orientation i_eOrientation, int i_iRole) const
{
    if (i_iRole == Qt::DisplayRole && i_eOrientation == Qt::Horizontal && i_iSection >= 0 &&
        i_iSection < m_FieldNames.size())
        return m_FieldNames.at(i_iSection);
    return QAbstractTableModel::headerData(i_iSection, i_eOrientation, i_iRole);
}

QString TDMSSortProxy::SortKey(const QString &i_Str)
{
    // Decomposition splits "É" into "E" plus a combining accent; dropping non-spacing marks and
    // case folding then turns "Émile" into "emile".
    const QString decomposed = i_Str.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            key.append(c);
    return key.toCaseFolded();
}

bool TDMSSortProxy::lessThan(const QModelIndex &i_Left, const QModelIndex &i_Right) const
{
    const QString left = i_Left.data(sortRole()).toString();
    const QString right = i_Right.data(sortRole()).toString();
    const int iByKey = SortKey(left).compare(SortKey(right));
    // Equal keys fall back to the exact text, so "Emile" and "emile" always come out in the same
    // order.
    return iByKey != 0 ? iByKey < 0 : left < right;
}

TDMS::TDMS(QObject *i_Parent)
    : QObject(i_Parent)
{
    setObjectName(QStringLiteral("DMS"));
    // The order of the field names fixes the column indexes that the Append fillers rely on.
    CdsCabinets = new TDMSTable(
        QStringLiteral("CdsCabinets"),
        {QStringLiteral("ID"), QStringLiteral("NOM"), QStringLiteral("TOSTRING")}, this);
    CdsSocietes = new TDMSTable(QStringLiteral("CdsSocietes"),
                                {QStringLiteral("ID"), QStringLiteral("NOM"),
                                 QStringLiteral("FILENUMBER"), QStringLiteral("TOSTRING")},
                                this);
    CdsJournaux =
        new TDMSTable(QStringLiteral("CdsJournaux"),
                      {QStringLiteral("Id"), QStringLiteral("Nom"), QStringLiteral("TypeJ")}, this);
    dsCabinets = MakeSortedSource(CdsCabinets);
    dsSocietes = MakeSortedSource(CdsSocietes);
    // No sort() is called here, so this proxy keeps the rows in the order they were appended.
    dsJournaux = new QSortFilterProxyModel(this);
    dsJournaux->setObjectName(QStringLiteral("dsJournaux"));
    dsJournaux->setSourceModel(CdsJournaux);
}

QSortFilterProxyModel *TDMS::MakeSortedSource(TDMSTable *i_Table)
{
    auto *proxy = new TDMSSortProxy(this);
    // Drops the "Cds" prefix: "CdsCabinets" gives the proxy name "dsCabinets".
    proxy->setObjectName(QStringLiteral("ds") + i_Table->Name().mid(3));
    proxy->setSourceModel(i_Table);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setFilterKeyColumn(i_Table->FieldIndex(QStringLiteral("NOM")));
    // With dynamic sorting, each Append lands in NOM order without another sort() call.
    proxy->setDynamicSortFilter(true);
    proxy->sort(i_Table->FieldIndex(QStringLiteral("NOM")), Qt::AscendingOrder);
    return proxy;
}

void TDMS::AppendCabinet(const QString &i_StrId, const QString &i_StrNom,
                         const QString &i_StrToString)
{
    // The values must follow the constructor's column order: ID, NOM, TOSTRING.
    CdsCabinets->Append({i_StrId, i_StrNom, i_StrToString});
}

void TDMS::AppendSociete(const QString &i_StrId, const QString &i_StrNom,
                         const QString &i_StrFileNumber, const QString &i_StrToString)
{
    CdsSocietes->Append({i_StrId, i_StrNom, i_StrFileNumber, i_StrToString});
}

void TDMS::AppendJournal(const QString &i_StrId, const QString &i_StrNom, const QString &i_StrTypeJ)
{
    CdsJournaux->Append({i_StrId, i_StrNom, i_StrTypeJ});
}
