#pragma once

// TDocumentSource: one stored source file of a repository, named <GUID><extension> in the
// repository folder, with the page count given at import and its reference count.

#include "workspace/DSM.h"

class TDocumentSource : public IDocumentSource
{
public:
    TDocumentSource(const QString &i_GUID, const QString &i_FileExtension, int i_PageCount,
                    int i_RefCount);

    QString GetGUID() const override { return FGUID; }
    QString GetFileExtension() const override { return FFileExtension; }
    int GetPageCount() const override { return FPageCount; }
    int GetRefCount() const override { return FRefCount; }
    void IncRefCount() override { ++FRefCount; }
    void DecRefCount() override;
    void SetRefCount(int i_RefCount) { FRefCount = i_RefCount; }

    // A GUID text usable as a file name: 36 characters, hexadecimal digits with dashes at
    // positions 8, 13, 18 and 23 (either letter case).
    static bool IsValidGUID(const QString &i_GUID);
    // An extension usable in a file name: a dot and 1 to 16 ASCII letters or digits.
    static bool IsValidExtension(const QString &i_FileExtension);
    // A new GUID text: 36 characters with dashes, no braces, upper case.
    static QString NewGUID();

private:
    QString FGUID;
    QString FFileExtension;
    int FPageCount = -1;
    int FRefCount = 0;
};

using TDocumentSourcePtr = std::shared_ptr<TDocumentSource>;
