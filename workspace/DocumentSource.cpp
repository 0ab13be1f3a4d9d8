/*
 * Implements one stored source: the constructor keeps its GUID, extension, page count and
 * reference count, and static helpers check and create the GUID and extension texts that form its
 * file name.
 */
#include "workspace/DocumentSource.h"

#include <QRegularExpression>
#include <QUuid>

TDocumentSource::TDocumentSource(const QString &i_GUID, const QString &i_FileExtension,
                                 int i_PageCount, int i_RefCount)
    : FGUID(i_GUID)
    , FFileExtension(i_FileExtension)
    , FPageCount(i_PageCount)
    , FRefCount(i_RefCount)
{}

void TDocumentSource::DecRefCount()
{
    // Stops at 0, so releasing a reference that was never counted cannot make the count negative.
    if (FRefCount > 0)
        --FRefCount;
}

bool TDocumentSource::IsValidGUID(const QString &i_GUID)
{
    static const QRegularExpression re(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return re.match(i_GUID).hasMatch();
}

bool TDocumentSource::IsValidExtension(const QString &i_FileExtension)
{
    static const QRegularExpression re(QStringLiteral("^\\.[0-9A-Za-z]{1,16}$"));
    return re.match(i_FileExtension).hasMatch();
}

QString TDocumentSource::NewGUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
