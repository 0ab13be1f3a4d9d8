/*
 * Provides the doubles, temporary folders and fixture files that the import-and-send tests run
 * against. The recording UI answers server-error prompts from a scripted queue and logs every
 * progress and lock call for later checks. The trace capture swaps the global tracer for a
 * file-backed one while it lives. The workspace builds a temporary company tree with a source
 * manager over it; a test takes a snapshot before a scenario and checks it afterwards with the
 * nothing-lost and recount checks. The fixture writers build PDFs by hand or with qpdf and
 * Ghostscript, and libtiff reads the resulting TIFFs back.
 */
#include "ImportSendTestSupport.h"

#include "app/acquire/FreeFileName.h"
#include "workspace/DocumentRef.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <tiffio.h>

void TRecordingImportSendUI::SetMessage(const QString &i_StrMsg, const QByteArray *)
{
    ServerErrors.append(i_StrMsg);
}

int TRecordingImportSendUI::ShowModal()
{
    // Scripted answers are used in order, one per prompt; once the list is empty every further
    // prompt gets Ignore, so two scripted answers cover the first two errors only.
    return ServerErrorAnswers.isEmpty() ? ServerResponse::mrIgnore : ServerErrorAnswers.takeFirst();
}

void TRecordingImportSendUI::ProgressOpen(TeProgressPanel, const QString &i_StrCaption, int i_iMax)
{
    ++Opened;
    // Only the maximum of the most recent open is kept.
    GaugeMax = i_iMax;
    // Open, step and caption calls all append to one list in call order, so a test can check the
    // whole sequence of captions.
    Captions.append(i_StrCaption);
}

void TRecordingImportSendUI::ProgressStep(TeProgressPanel, const QString &i_StrCaption)
{
    Captions.append(i_StrCaption);
}

void TRecordingImportSendUI::ProgressCaption(TeProgressPanel, const QString &i_StrCaption)
{
    Captions.append(i_StrCaption);
}

void TRecordingImportSendUI::ProgressClose(TeProgressPanel)
{
    // Counted apart from Opened so a test can compare the two counts to see that every opened
    // panel was closed.
    ++Closed;
}

TTraceCapture::TTraceCapture(const QString &i_StrFile)
    : m_Tracer(i_StrFile)
    , m_Previous(gFileTracer)
{
    m_Tracer.SetEnabled(true);
    // From here on, trace output goes to i_StrFile; m_Previous was taken in the initializer,
    // before this swap.
    gFileTracer = &m_Tracer;
}

TTraceCapture::~TTraceCapture()
{
    // The previous tracer is restored, so nested captures must be destroyed in reverse order;
    // otherwise the global is left pointing at a destroyed tracer.
    gFileTracer = m_Previous;
}

QString TTraceCapture::Text() const
{
    // Reads the trace file back from disk; if the file cannot be opened, the result is empty.
    return QString::fromUtf8(ImportSendFixtures::ReadBytes(m_Tracer.Filename()));
}

TCompanyWorkspace::TCompanyWorkspace()
{
    m_StrDocuments = m_Dir.path() + QStringLiteral("/Documents/11/501");
    m_StrTemp = m_Dir.path() + QStringLiteral("/Temp/11/501");
    m_StrArchive = m_Dir.path() + QStringLiteral("/Archivage/11/501");
    // mkpath creates every missing level, so all three trees exist before the manager is loaded
    // over Temp and Documents.
    for (const QString &dir : {m_StrDocuments, m_StrTemp, m_StrArchive})
        QDir().mkpath(dir);
    m_DSM = TDocumentSourceManager::Load(m_StrTemp, true, m_StrDocuments);
}

QString TCompanyWorkspace::Tray(const QString &i_StrName) const
{
    const QString dir = m_StrDocuments + QLatin1Char('/') + i_StrName;
    // mkpath also succeeds when the folder exists, so repeated calls return the same path.
    QDir().mkpath(dir);
    return dir;
}

QStringList TCompanyWorkspace::ArchiveFiles() const
{
    QStringList files;
    // Hidden files are included and subfolders are walked; paths come back relative to the
    // archive, e.g. "metadatas/a.mdt".
    QDirIterator it(m_StrArchive, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(m_StrArchive).relativeFilePath(it.next()));
    // Sorting makes the result independent of directory iteration order.
    files.sort();
    return files;
}

namespace {

bool IsDocumentFile(const QFileInfo &i_Info)
{
    // Lowercasing makes the sidecar test case-insensitive: "a.pdf.DocRef" is excluded, while
    // "scan.pdf" counts as a document.
    const QString ext = i_Info.suffix().toLower();
    return ext != QLatin1String("docref") && ext != QLatin1String("mdt") &&
           !i_Info.fileName().startsWith(QLatin1Char('.'));
}

bool ReadOnlyFlag(const QString &i_StrTrayFile)
{
    TMyMetadata metadata;
    metadata.Load(i_StrTrayFile, true);
    return metadata.ReadOnly();
}

} // namespace

QHash<QString, TCompanyWorkspace::TDocSnapshot> TCompanyWorkspace::Snapshot() const
{
    QHash<QString, TDocSnapshot> documents;
    // Only direct subfolders of Documents count as trays, and only files directly inside each tray
    // are read.
    QDirIterator trays(m_StrDocuments, QDir::Dirs | QDir::NoDotAndDotDot);
    while (trays.hasNext()) {
        const QDir tray(trays.next());
        for (const QFileInfo &file : tray.entryInfoList(QDir::Files)) {
            if (!IsDocumentFile(file))
                continue;
            QString keep = file.filePath();
            // For a read-only document, the kept bytes are those of the source that the manager
            // maps the tray file to, not the tray file itself.
            if (ReadOnlyFlag(keep))
                keep = m_DSM->GetSourceFilenameByRenderFilename(file.filePath());
            TDocSnapshot doc;
            doc.Bytes = ImportSendFixtures::ReadBytes(keep);
            doc.bHasMetadata = QFileInfo::exists(TMyMetadata::MetadataFileOf(file.filePath()));
            doc.bHasDocRef = QFileInfo::exists(TFreeFileName::DocRefNameOf(file.filePath()));
            documents.insert(file.filePath(), doc);
        }
    }
    return documents;
}

void TCompanyWorkspace::ExpectNothingLost(const QHash<QString, TDocSnapshot> &i_Before) const
{
    // Archived documents are matched by content, not name, and counted per distinct byte content.
    QHash<QByteArray, int> archived;
    QDirIterator it(m_StrArchive, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // Files inside a metadatas folder are the sidecars themselves, not documents.
        if (file.filePath().contains(QStringLiteral("/metadatas/")))
            continue;
        // Journal archives name the metadata without the document's extension, the
        // document-management archive with it.
        const QString metadatas = file.path() + QStringLiteral("/metadatas/");
        // For "a.pdf" either "metadatas/a.mdt" or "metadatas/a.pdf.mdt" qualifies; an archived
        // file with neither is not counted.
        if (QFileInfo::exists(metadatas + file.completeBaseName() + QStringLiteral(".mdt")) ||
            QFileInfo::exists(metadatas + file.fileName() + QStringLiteral(".mdt")))
            archived[ImportSendFixtures::ReadBytes(file.filePath())] += 1;
    }
    for (auto doc = i_Before.cbegin(); doc != i_Before.cend(); ++doc) {
        const QString &tray = doc.key();
        // A document still in its tray must keep what it had before; a document that is gone must
        // be found in the archive.
        if (QFileInfo::exists(tray)) {
            const QFileInfo info(tray);
            // Metadata is required only if the snapshot recorded it.
            EXPECT_TRUE(!doc.value().bHasMetadata ||
                        QFileInfo::exists(TMyMetadata::MetadataFileOf(tray)))
                << "metadata lost: " << tray.toStdString();
            if (doc.value().bHasDocRef) {
                const auto ref = TDocumentRef::Load(tray, m_DSM, false);
                EXPECT_TRUE(ref != nullptr) << "page references lost: " << tray.toStdString();
                // The ref check in the condition stops a failed load from being dereferenced after
                // its one reported failure.
                for (int p = 0; ref && p < ref->GetPageCount(); ++p) {
                    const auto page = ref->GetPageRefList().MyGetItem(p);
                    // Pages without a valid source GUID have no source file to check.
                    if (page && page->IsValidSourceGUID()) {
                        EXPECT_TRUE(QFileInfo::exists(m_DSM->GetSourceFilename(page)))
                            << "source lost: " << tray.toStdString();
                    }
                }
            }
        } else {
            // For a read-only document, these bytes are its source's, as captured by Snapshot.
            EXPECT_GT(archived.value(doc.value().Bytes), 0)
                << "document lost: " << tray.toStdString();
        }
    }
}

void TCompanyWorkspace::ExpectCountsMatchRecount() const
{
    ImportSendFixtures::ExpectCountsMatchRecount(m_DSM, m_StrTemp, m_StrDocuments);
}

namespace ImportSendFixtures {

void ExpectCountsMatchRecount(const IDSMPtr &i_DSM, const QString &i_StrRepository,
                              const QString &i_StrDocuments)
{
    // The recount comes from the .docref files on disk, taken before the save.
    const QHash<QString, int> recount = TDocumentSourceManager::CountReferences(i_StrDocuments);
    // Saving, then loading a fresh manager, checks the persisted counts rather than the ones in
    // memory; a failed ASSERT returns from this function.
    ASSERT_TRUE(i_DSM->Save());
    const auto reloaded = TDocumentSourceManager::Load(i_StrRepository, false, i_StrDocuments);
    ASSERT_TRUE(reloaded != nullptr);
    for (const auto &[guid, source] : reloaded->Dictionary()) {
        // A source no document references has no recount entry and is expected to hold 0.
        EXPECT_EQ(source->GetRefCount(), recount.value(guid)) << guid.toStdString();
        EXPECT_TRUE(QFileInfo::exists(reloaded->GetSourceFilename(source))) << guid.toStdString();
    }
    // The reverse direction: every GUID a document references must be in the dictionary; empty
    // keys are skipped.
    for (auto it = recount.cbegin(); it != recount.cend(); ++it)
        EXPECT_TRUE(it.key().isEmpty() || reloaded->Dictionary().count(it.key()) == 1)
            << "referenced source missing: " << it.key().toStdString();
}

void WriteBytes(const QString &i_StrPath, const QByteArray &i_Data)
{
    // Parent folders are created first, so fixtures can be written into trays that do not exist
    // yet.
    QDir().mkpath(QFileInfo(i_StrPath).path());
    QFile file(i_StrPath);
    // Truncate keeps no tail of an older, longer file; on failure the ASSERT returns before
    // writing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << i_StrPath.toStdString();
    file.write(i_Data);
}

QStringList Names(const QString &i_StrDir)
{
    // Only plain files, names only, sorted by name.
    return QDir(i_StrDir).entryList(QDir::Files, QDir::Name);
}

QByteArray ReadBytes(const QString &i_StrPath)
{
    QFile file(i_StrPath);
    // A missing or unreadable file yields an empty array instead of failing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WritePdf(const QString &i_StrPath, int i_iPages, const QByteArray &i_StrCatalogExtra,
              bool i_bPdfAMetadata)
{
    QList<QByteArray> objects;
    // 1 catalog, 2 pages, then per page: page and content; last the XMP stream.
    const int first = 3;
    QByteArray kids;
    for (int p = 0; p < i_iPages; ++p)
        kids += QByteArray::number(first + 2 * p) + " 0 R ";
    const int xmpObj = first + 2 * i_iPages;
    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R " + i_StrCatalogExtra;
    if (i_bPdfAMetadata)
        catalog += " /Metadata " + QByteArray::number(xmpObj) + " 0 R";
    objects << catalog + " >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(i_iPages) +
                   " >>";
    for (int p = 0; p < i_iPages; ++p) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                       QByteArray::number(first + 2 * p + 1) + " 0 R >>";
        // Each page's first rectangle moves 40 units right, so the pages differ in content.
        const QByteArray content = "0 0 0 rg " + QByteArray::number(50 + 40 * p) +
                                   " 100 200 300 re f 300 600 100 100 re f";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "\nendstream";
    }
    if (i_bPdfAMetadata) {
        const QByteArray xmp =
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'>"
            "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"
            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
        objects << "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(xmp.size()) +
                       " >>\nstream\n" + xmp + "\nendstream";
    }
    QByteArray pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    // Object numbers are index + 1, matching the references built above; each starting byte offset
    // is recorded for the xref table.
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry per object plus entry 0, the head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    WriteBytes(i_StrPath, pdf);
}

void WritePdfWithAttachment(const QString &i_StrPath, const QString &i_StrName)
{
    // The plain PDF and the XML payload are temporary files written beside the target.
    const QString plain = i_StrPath + QStringLiteral(".plain.pdf");
    const QString xml = QFileInfo(i_StrPath).path() + QLatin1Char('/') + i_StrName;
    WritePdf(plain, 1);
    WriteBytes(xml, "<?xml version='1.0'?><rsm:CrossIndustryInvoice/>");
    // execute blocks until qpdf ends and returns its exit code, or -2 if it could not start and -1
    // if it crashed; only 0 passes.
    const int rc =
        QProcess::execute(QStringLiteral("qpdf"),
                          {plain, QStringLiteral("--add-attachment"), xml,
                           QStringLiteral("--key=") + i_StrName, QStringLiteral("--"), i_StrPath});
    ASSERT_EQ(rc, 0);
    // Temporaries are removed only on success, since a failed ASSERT returns before this point.
    QFile::remove(plain);
    QFile::remove(xml);
}

void WriteTiff(const QString &i_StrPath, int i_iPages)
{
    const QString ps = i_StrPath + QStringLiteral(".ps");
    QByteArray program;
    // One PostScript page per TIFF page, each with its rectangle shifted 30 units right.
    for (int p = 0; p < i_iPages; ++p)
        program +=
            "newpath " + QByteArray::number(40 + 30 * p) +
            " 100 moveto 200 0 rlineto 0 300 rlineto -200 0 rlineto closepath fill showpage\n";
    WriteBytes(ps, program);
    // The tiffg4 device writes every page into one multi-page Group 4 file at 100 dpi on A4.
    const int rc = QProcess::execute(
        QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
         QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=tiffg4"), QStringLiteral("-r100"),
         QStringLiteral("-sPAPERSIZE=a4"), QStringLiteral("-sOutputFile=") + i_StrPath, ps});
    ASSERT_EQ(rc, 0);
    QFile::remove(ps);
}

int TiffPageCount(const QString &i_StrPath)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(i_StrPath).constData(), "r");
    // -1 marks a file libtiff cannot open, distinct from any page count.
    if (tif == nullptr)
        return -1;
    int pages = 0;
    // The first directory counts as one page, then each successful read adds one: for 3 pages, 1,
    // then 2, then 3, and the fourth read fails.
    do {
        ++pages;
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

int TiffFirstPageCompression(const QString &i_StrPath)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(i_StrPath).constData(), "r");
    if (tif == nullptr)
        return -1;
    uint16_t compression = 0;
    // If the tag cannot be read, 0 is returned.
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return compression;
}

} // namespace ImportSendFixtures
