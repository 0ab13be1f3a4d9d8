#pragma once

// A renderer of one page of one kind of source file (TIFF, PDF) as a fresh image. Renderers are
// short-lived: the imaging factory creates one per request.

#include "foundation/QynCallbacks.h"

#include <QImage>
#include <QString>

class IImagingFromX
{
public:
    virtual ~IImagingFromX() = default;
    // The page (0-based) of the file, or a null image when there is none.
    virtual QImage CreateIEBitmap(const QString &i_Filename, int i_IndexPage) = 0;
};

class TImagingFromX : public IImagingFromX
{
public:
    // i_WorkingDir: the folder for temporary files (the source file's folder).
    explicit TImagingFromX(QString i_WorkingDir);

    // The working folder with one trailing '/', 32 upper-case hex digits of a GUID, ".TIF".
    QString GetTemporaryFilename() const;

protected:
    QString FWorkingDir;
};
