#include "app/acquire/NewDocumentName.h"

#include "foundation/QynTranslate.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QString documentWord()
{
    return qynTr("Document");
}

} // namespace

int TNewDocumentName::HighestNumber(const QString &i_StrFolder)
{
    // Four digits at least, then any character: "Document 12.tif" and "Document 0003" do not
    // count; a longer number counts on its first nine digits.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(documentWord()) +
                                     QStringLiteral(" ([0-9]{4}[0-9]*)."));
    int highest = 0;
    const QStringList names = QDir(i_StrFolder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).left(9).toInt());
    }
    return highest;
}

QString TNewDocumentName::Format(int i_iNumber)
{
    return QStringLiteral("%1 %2").arg(documentWord()).arg(i_iNumber, 4, 10, QLatin1Char('0'));
}

QString TNewDocumentName::GetNewDocumentName(const QString &i_StrFolder)
{
    return Format(HighestNumber(i_StrFolder) + 1);
}
