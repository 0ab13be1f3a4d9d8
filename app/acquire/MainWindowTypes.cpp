/*
 * Out-of-line members of the small main-window types: the document status flags and two
 * constructors that store their arguments.
 */
#include "app/acquire/MainWindowTypes.h"

#include <utility>

bool TSStatusDocument::IsModified() const
{
    return bContentModified || bMetadataModified;
}

void TSStatusDocument::ClearContentAndMetadata()
{
    // bFirstPageModified and FIsGedDoc keep their values.
    bContentModified = false;
    bMetadataModified = false;
}

TSMyInfoFile::TSMyInfoFile(QString i_StrFullFileName, QString i_StrIdAffiliation)
    : StrFullFileName(std::move(i_StrFullFileName))
    , StrIdAffiliation(std::move(i_StrIdAffiliation))
{}

TExtraData::TExtraData(const TSupportedFile *i_AssociatedSupportedFile, bool i_ReadOnlyDoc)
    : FAssociatedSupportedFile(i_AssociatedSupportedFile)
    , FReadOnlyDoc(i_ReadOnlyDoc)
{}
