// Files dropped by the user: a TIFF read page by page (with and without its compressed data
// kept) and a PDF inspected for pages, attachments, signatures and PDF/A claims. The first
// input byte chooses the reader.

#include "FuzzSupport.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *i_Data, size_t i_Size)
{
    if (i_Size == 0)
        return 0;
    const bool tiff = i_Data[0] % 2 == 0;
    ++i_Data;
    --i_Size;
    if (tiff) {
        const QString path = fuzzsupport::WriteInput("page.tif", i_Data, i_Size);
        QString error;
        auto reader = imaging::TiffReader::open(path, &error);
        if (!reader)
            return 0;
        for (int i = 0; i < reader->pageCount() && i < 8; ++i) {
            imaging::TiffPage page;
            reader->readPage(i, page, &error, i % 2 == 1);
            reader->readReduced(i, 1 + i % 4, page, &error); // thumbnails
        }
        imaging::TiffPage first;
        reader->readPage(0, first, &error); // going back after a failure too
        return 0;
    }
    const QString path = fuzzsupport::WriteInput("file.pdf", i_Data, i_Size);
    // In this process: a bounded child would hide its coverage from the fuzzer.
    using I = imaging::PdfInspector;
    I::inspectInProcess(path, I::PageCount | I::Attachments | I::Signature | I::PdfaPart |
                                  I::OutputIntent);
    return 0;
}
