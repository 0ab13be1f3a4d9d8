/*
 * Holds the folder that renderers use for their temporary file names.
 */
#include "scanning/ImagingFromX.h"

#include "scanning/QynVoodooXConverter.h"

TImagingFromX::TImagingFromX(QString i_WorkingDir)
    : FWorkingDir(std::move(i_WorkingDir))
{}

QString TImagingFromX::GetTemporaryFilename() const
{
    return TQynVoodooXConverter::GetTemporaryFilename(FWorkingDir, QStringLiteral(".TIF"));
}
