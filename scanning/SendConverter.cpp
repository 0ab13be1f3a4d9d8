#include "scanning/SendConverter.h"

#include "foundation/QynFileTracer.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PdfImageWriter.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffReader.h"
#include "scanning/PdfMark.h"
#include "scanning/QynGS.h"
#include "scanning/QynPDFPaperSizeHelper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

bool moveReplacing(const QString &i_From, const QString &i_To)
{
    return ::rename(QFile::encodeName(i_From).constData(), QFile::encodeName(i_To).constData()) ==
           0;
}

QString guidName(const QString &i_Folder)
{
    return QDir(i_Folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                   QStringLiteral(".pdf"));
}

QByteArray jpegBytes(const QImage &i_Image, int i_Quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(i_Quality);
    return writer.write(i_Image) ? bytes : QByteArray();
}

// The compressed data of page i_Index as stored in the TIFF, read when the PDF is written.
imaging::PdfImageWriter::TStreamData storedData(std::shared_ptr<imaging::TiffReader> i_Reader,
                                                int i_Index, bool i_G4)
{
    return [reader = std::move(i_Reader), i_Index, i_G4](QByteArray &o_Data, QString *o_Error) {
        imaging::TiffPage page;
        if (!reader->readPage(i_Index, page, o_Error, true, false)) {
            return false;
        }
        o_Data = i_G4 ? page.g4Data : page.jpegData;
        return !o_Data.isEmpty();
    };
}

// One TIFF page into the PDF, by what the page is and what the preset wants. Compressed data
// kept from the TIFF is copied from the file when the PDF is written; i_Page.image is null then
// (see WriteImagePdf).
void addPage(imaging::PdfImageWriter &io_Pdf, const imaging::TiffPage &i_Page, int i_Index,
             const std::shared_ptr<imaging::TiffReader> &i_Reader, const THALIOParamsVals *i_Preset)
{
    const imaging::TiffPageInfo &info = i_Page.info;
    // Each page is sized from its own resolution (a page without one counts as 300 dpi).
    const int dpi = info.dpiX > 0 ? static_cast<int>(std::lround(info.dpiX)) : 300;
    int heightPt = 0;
    int widthPt = 0;
    TQynPDFPaperSizeHelper::Adapt(dpi, info.height, info.width, heightPt, widthPt);
    if (!i_Page.g4Data.isEmpty()) {
        io_Pdf.addG4Page(storedData(i_Reader, i_Index, true), info.width, info.height,
                         i_Page.g4BlackIs1, widthPt, heightPt);
        return;
    }
    if (!i_Page.jpegData.isEmpty() && i_Page.image.isNull()) {
        io_Pdf.addJpegPage(storedData(i_Reader, i_Index, false), info.width, info.height,
                           info.samplesPerPixel == 1, widthPt, heightPt, i_Page.jpegIsRgb);
        return;
    }
    const QImage &image = i_Page.image;
    if (imaging::isMonochrome(image)) {
        io_Pdf.addImagePage(image, widthPt, heightPt);
        return;
    }
    if (!i_Preset || i_Preset->IsMonochrome()) {
        io_Pdf.addImagePage(imaging::threshold(image, 128), widthPt, heightPt);
        return;
    }
    const bool grey = image.isGrayscale();
    const int quality = i_Preset->JPEGQuality() > 0 ? i_Preset->JPEGQuality() : 90;
    const QByteArray jpeg = jpegBytes(
        grey ? imaging::toGrey(image) : image.convertToFormat(QImage::Format_RGB888), quality);
    if (jpeg.isEmpty()) {
        io_Pdf.addImagePage(image, widthPt, heightPt);
    } else {
        io_Pdf.addJpegPage(jpeg, image.width(), image.height(), grey, widthPt, heightPt);
    }
}

// The definition file that puts the ICC output intent into the catalog.
QByteArray pdfaDefinition(const QString &i_IccProfile)
{
    return "/ICCProfile " + TPdfMark::ToPostScriptString(i_IccProfile) +
           " def\n"
           "[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
           "[{icc_PDFA} << /N 4 >> /PUT pdfmark\n"
           "[{icc_PDFA} ICCProfile (r) file /PUT pdfmark\n"
           "[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
           "[{OutputIntent_PDFA} << /Type /OutputIntent /S /GTS_PDFA1 "
           "/DestOutputProfile {icc_PDFA} /OutputConditionIdentifier (Custom) >> /PUT pdfmark\n"
           "[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n";
}

// A copy of i_From at i_To, or why not.
TOutcome CopyOf(const QString &i_From, const QString &i_To)
{
    QFile source(i_From);
    if (source.copy(i_To))
        return {};
    return TFailure::Writing(i_To, i_From + QStringLiteral(": ") + source.errorString());
}

bool writePrivateFile(const QString &i_Path, const QByteArray &i_Bytes)
{
    QFile file(i_Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(i_Bytes) == i_Bytes.size() && file.flush();
}

} // namespace

TSendConverter::TSendConverter(TSendIdentity i_Identity,
                               TFuncParameterizedProcessMessage i_FuncProcessMessage,
                               TFuncAppClosing i_FuncAppClosing)
    : FIdentity(std::move(i_Identity))
    , FFuncProcessMessage(std::move(i_FuncProcessMessage))
    , FFuncAppClosing(std::move(i_FuncAppClosing))
{}

TOutcome TSendConverter::ConvertFileOnSend(const TListSupportedFile *i_List,
                                           const QString &i_Source, const QString &i_DestinationDir,
                                           QString *o_StrFile)
{
    o_StrFile->clear();
    const QString suffix = QFileInfo(i_Source).suffix();
    const TSupportedFile *row =
        !i_List || suffix.isEmpty() ? nullptr : i_List->FoundByExtension(QLatin1Char('.') + suffix);
    if (!row)
        return TOutcome::Failed(QStringLiteral("no file type for %1").arg(i_Source));
    if (row->FuncConvertOnSend())
        return row->FuncConvertOnSend()(i_Source, i_DestinationDir, o_StrFile);
    *o_StrFile = i_Source;
    return {};
}

TOutcome TSendConverter::ConvertOnSend_BlackAndWhite(const QString &i_Source,
                                                     const QString &i_DestinationDir,
                                                     QString *o_StrPdf)
{
    return ConvertToPDF(i_Source, i_DestinationDir, &FBlackAndWhite, true, o_StrPdf);
}

TOutcome TSendConverter::ConvertOnSend_Color(const QString &i_Source,
                                             const QString &i_DestinationDir, QString *o_StrPdf)
{
    return ConvertToPDF(i_Source, i_DestinationDir, &FColor, true, o_StrPdf);
}

TFuncConvert TSendConverter::BlackAndWhiteHandler()
{
    return [this](const QString &i_Source, const QString &i_DestinationDir, QString *o_StrPdf) {
        return ConvertOnSend_BlackAndWhite(i_Source, i_DestinationDir, o_StrPdf);
    };
}

TFuncConvert TSendConverter::ColorHandler()
{
    return [this](const QString &i_Source, const QString &i_DestinationDir, QString *o_StrPdf) {
        return ConvertOnSend_Color(i_Source, i_DestinationDir, o_StrPdf);
    };
}

TOutcome TSendConverter::WriteImagePdf(const QString &i_Source, const QString &i_PdfFilename,
                                       const THALIOParamsVals *i_Preset)
{
    QString error;
    const auto failed = [&] { return TFailure::Reading(i_Source, error); };
    std::shared_ptr<imaging::TiffReader> reader = imaging::TiffReader::open(i_Source, &error);
    if (!reader)
        return failed();
    // Only one page at a time is in memory: kept pages are read again from the TIFF when the
    // PDF is written, the others wait in the writer's spool file.
    imaging::PdfImageWriter pdf;
    for (int i = 0; i < reader->pageCount(); ++i) {
        // G4 pages are always copied; JPEG pages only under a colour preset (the black-and-white
        // one thresholds them).
        const bool colour = i_Preset && !i_Preset->IsMonochrome();
        imaging::TiffPage page;
        if (!reader->readPage(i, page, &error, true, false))
            return failed();
        if (!page.jpegData.isEmpty() && !colour && !reader->readPage(i, page, &error, false, true))
            return failed();
        addPage(pdf, page, i, reader, i_Preset);
    }
    if (!pdf.write(i_PdfFilename, &error))
        return TFailure::Writing(i_PdfFilename, error);
    return {};
}

QString TSendConverter::OutputIntentProfile()
{
    return OutputIntentProfile(QCoreApplication::applicationDirPath());
}

QString TSendConverter::OutputIntentProfile(const QString &i_StrProgramFolder)
{
    // The compact profile built with the program first; Ghostscript's own (about 140 KB more in
    // every document) when the program folder lacks it.
    const QDir programFolder(i_StrProgramFolder);
    const QStringList candidates = {
        programFolder.filePath(QStringLiteral("output_cmyk.icc")),
        programFolder.filePath(QStringLiteral("default_cmyk.icc")),
        QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc"),
        QStringLiteral("/usr/share/ghostscript/iccprofiles/default_cmyk.icc")};
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile()) {
            static std::atomic<bool> told{false};
            if (path != candidates.first() && !told.exchange(true))
                QynTrace(QStringLiteral("PDF/A: the compact output profile %1 is missing; %2 "
                                        "is embedded instead (about 140 KB more per document)")
                             .arg(candidates.first(), path));
            return path;
        }
    }
    return {};
}

QStringList TSendConverter::PdfAParameters(const QString &i_IccProfile)
{
    // The historical line, plus what a valid PDF/A needs: every colour in the output intent's
    // space, and the permission to read its profile.
    return {QStringLiteral("-dPDFA"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-dUseCIEColor"), QStringLiteral("-sProcessColorModel=DeviceCMYK"),
            QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sPDFACompatibilityPolicy=2"),
            QStringLiteral("-sColorConversionStrategy=CMYK"),
            // Colour and grey pages stay JPEG whatever their content (not Flate, which the
            // automatic choice takes for flat pictures and which makes scans large).
            QStringLiteral("-dAutoFilterColorImages=false"),
            QStringLiteral("-dColorImageFilter=/DCTEncode"),
            QStringLiteral("-dAutoFilterGrayImages=false"),
            QStringLiteral("-dGrayImageFilter=/DCTEncode"),
            QStringLiteral("--permit-file-read=") + i_IccProfile};
}

TOutcome TSendConverter::MakePdfA(const QString &i_PlainPdf, const QString &i_PdfAFilename)
{
    const QString icc = OutputIntentProfile();
    if (icc.isEmpty())
        return TFailure::Of(TeFailureKind::MissingFile,
                            QStringLiteral("PDF/A: no ICC output profile found"));
    // The two small PostScript files of this conversion, in a folder only this user can read.
    // Named so that a later run can recognise and remove it after a crash.
    // The process id in the name keeps another run's start-up cleaning away from it.
    QTemporaryDir work(
        QDir(QDir::tempPath())
            .filePath(
                QStringLiteral("folianta-gs-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    if (!work.isValid())
        return TFailure::Writing(
            work.path(), QStringLiteral("PDF/A: no temporary folder: %1").arg(work.errorString()));
    const QString definition = work.filePath(QStringLiteral("pdfa_def.ps"));
    if (!writePrivateFile(definition, pdfaDefinition(icc)))
        return TFailure::Writing(definition,
                                 QStringLiteral("PDF/A: cannot write %1").arg(definition));
    QStringList inputs = {definition, i_PlainPdf};
    TPdfMark mark;
    mark.SetProducer(QStringLiteral("%1 %2 - Linux").arg(FIdentity.AppTitle, FIdentity.AppVersion));
    mark.SetCreator(FIdentity.AppTitle);
    mark.SetAuthor(FIdentity.UserMail);
    const QString marks = work.filePath(QStringLiteral("pdfmarks"));
    // The marks only name the program and the user: the archive copy is made without them.
    if (TOutcome saved = mark.SaveToFile(marks); saved) {
        inputs.append(marks);
    } else {
        QynTrace(QStringLiteral("!!! PDF marks not written, the PDF/A goes without them: %1")
                     .arg(saved.TraceText()));
    }
    if (!TQynGS::ConvertFiles(inputs, i_PdfAFilename, PdfAParameters(icc), FFuncProcessMessage,
                              FFuncAppClosing, 100))
        return TOutcome::Failed(
            QStringLiteral("Ghostscript did not make the PDF/A of %1").arg(i_PlainPdf));
    using I = imaging::PdfInspector;
    const std::optional<imaging::PdfFacts> facts =
        I::inspect(i_PdfAFilename, I::PdfaPart | I::OutputIntent);
    if (!facts || facts->pdfaPart <= 0 || !facts->hasPdfaOutputIntent) {
        QFile::remove(i_PdfAFilename);
        return TOutcome::Failed(QStringLiteral("PDF/A: %1 does not claim PDF/A with an output "
                                               "intent")
                                    .arg(i_PdfAFilename));
    }
    return {};
}

TOutcome TSendConverter::ConvertToPDF(const QString &i_Source, const QString &i_DestinationDir,
                                      const THALIOParamsVals *i_Preset, bool i_bPDFA,
                                      QString *o_StrPdf)
{
    o_StrPdf->clear();
    if (!QFileInfo::exists(i_Source))
        return TFailure::Of(TeFailureKind::MissingFile, i_Source);
    const QString final =
        QDir(i_DestinationDir)
            .filePath(QFileInfo(i_Source).completeBaseName() + QStringLiteral(".pdf"));
    if (QFileInfo(final) == QFileInfo(i_Source)) {
        // The result would replace the document itself: never at the cost of the user's file.
        return TOutcome::Failed(
            QStringLiteral("PDF of %1 not written: it would replace its source").arg(i_Source));
    }
    QFile::remove(final);
    const QString plain = guidName(i_DestinationDir);
    const QString pdfa = guidName(i_DestinationDir);
    TOutcome made;
    try {
        const bool isPdf =
            QFileInfo(i_Source).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
        // A PDF source is already the plain PDF; a copy keeps the source out of harm's way.
        made = isPdf ? CopyOf(i_Source, plain) : WriteImagePdf(i_Source, plain, i_Preset);
        if (made && i_bPDFA)
            made = MakePdfA(plain, pdfa);
        const QString result = i_bPDFA ? pdfa : plain;
        if (made && (!moveReplacing(result, final) || !QFileInfo::exists(final)))
            made =
                TFailure::Writing(final, QStringLiteral("%1 not moved to %2").arg(result, final));
        if (made)
            *o_StrPdf = final;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        made = TOutcome::Failed(QString::fromUtf8(e.what()));
    }
    QFile::remove(plain);
    QFile::remove(pdfa);
    if (!made)
        QynTrace(QStringLiteral("PDF of %1 not written: %2").arg(i_Source, made.TraceText()));
    return made;
}
