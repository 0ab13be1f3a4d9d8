#pragma once

// An image preset: how the pages the program acquires or writes are encoded (TIFF and PDF
// compression, bits, samples, resolution, JPEG settings). Two exist: black and white, and
// colour. A preset never changes after its creation.

#include "foundation/Outcome.h"
#include "platform/imaging/TiffWriter.h"
#include "platform/scanner/ScannerTypes.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Ordinals of the TIFF and PDF compressions, as stored by earlier versions of the program.
enum TIOTIFFCompression
{
    ioTIFF_UNCOMPRESSED = 0,
    ioTIFF_CCITT1D = 1,
    ioTIFF_G3FAX1D = 2,
    ioTIFF_G3FAX2D = 3,
    ioTIFF_G4FAX = 4,
    ioTIFF_LZW = 5,
    ioTIFF_OLDJPEG = 6,
    ioTIFF_JPEG = 7,
    ioTIFF_PACKBITS = 8,
    ioTIFF_ZIP = 9,
    ioTIFF_DEFLATE = 10,
};

enum TIOPDFCompression
{
    ioPDF_UNCOMPRESSED = 0,
    ioPDF_RLE = 1,
    ioPDF_G4FAX = 2,
    ioPDF_G3FAX2D = 3,
    ioPDF_JPEG = 4,
    ioPDF_LZW = 5,
};

// The per-page save parameters a preset writes (the page list of a document being saved).
struct TPageSaveParams
{
    TIOTIFFCompression TIFF_Compression = ioTIFF_LZW;
    TIOPDFCompression PDF_Compression = ioPDF_UNCOMPRESSED;
    int BitsPerSample = 8;
    int SamplesPerPixel = 1;
    int DpiX = 300;
    int DpiY = 300;
    int TIFF_JPEGQuality = 80;
    int TIFF_JPEGColorSpace = 0;
    int PDF_PaperWidth = 595;
    int PDF_PaperHeight = 842;
};

class THALIOParamsVals
{
public:
    explicit THALIOParamsVals(bool i_bMonochrome);
    THALIOParamsVals(TIOTIFFCompression i_TIF_Compression, TIOPDFCompression i_PDF_Compression,
                     int i_BitsPerSample, int i_SamplesPerPixel, int i_Dpi, int i_JPEGQuality,
                     int i_JPEGColorSpace);

    bool IsMonochrome() const { return FMonoChrome; }
    TIOTIFFCompression TIFFCompression() const { return FTIFFCompression; }
    TIOPDFCompression PDFCompression() const { return FPDFCompression; }
    int BitsPerSample() const { return FBitsPerSample; }
    int SamplesPerPixel() const { return FSamplesPerPixel; }
    int Dpi() const { return FDpi; }
    int JPEGQuality() const { return FJPEGQuality; }
    int JPEGColorSpace() const { return FJPEGColorSpace; }

    // Writes the preset into page i_iIndexParam's parameters, or with -1 into page 0 and then
    // copies its compression settings to every page. An index beyond the pages does nothing.
    void ToMIO(QList<TPageSaveParams> &zePages, int i_iIndexParam, QStringList *i_lstTrace) const;
    static void TraceMIOParam(const QString &i_StrPrefix, QStringList *i_lstTrace,
                              const QList<TPageSaveParams> &zePages, int i_iIndexParam);

    bool TWAIN_PixelInfo(int &o_iPixelType, int &o_iBitDepth) const;
    bool WIA_ImageType(int &o_iImageType) const;

    // What the TIFF writer needs for one page of this preset.
    imaging::TiffPageParams ToTiffParams() const;
    // What a scanner is asked for with this preset.
    scanner::ColourMode ScanColourMode() const;

private:
    bool FMonoChrome = false;
    TIOTIFFCompression FTIFFCompression = ioTIFF_G4FAX;
    TIOPDFCompression FPDFCompression = ioPDF_G4FAX;
    int FBitsPerSample = 1;
    int FSamplesPerPixel = 1;
    int FDpi = 300;
    int FJPEGQuality = -1;
    int FJPEGColorSpace = -1;
};

// The page parameters of a TIFF page (compression, bits, resolution) as a save-parameter set.
imaging::TiffPageParams ToTiffParams(const TPageSaveParams &i_Params);

// Saves the pages as one multi-page TIFF (every page with the preset when one is given, else
// with its own parameters), with three attempts 100 ms apart; false after the third failure.
bool SaveMViewToTIFF(const QList<QImage> &i_Pages, const QList<TPageSaveParams> &i_Params,
                     const QString &i_Filename, const THALIOParamsVals *i_Preset);

// Deletes a file, retrying every 100 ms up to 100 more times while it fails; a file that is not
// there is deleted. Fails with the last refusal's reason.
TOutcome DeleteFileWithRetry(const QString &i_Filename);
