/*
 * Answers structural questions about a PDF by parsing it with qpdf, either in this process
 * (inspectInProcess) or, through inspect, in a bounded helper process whose main is serve. inspect
 * first looks in a small shared cache keyed by the file's stat identity. On a miss it runs the
 * helper with the question bitmask and the path; the helper answers through inspectInProcess and
 * serialises the PdfFacts, and inspect deserialises them in the same field order. Each question
 * runs through answer, so one failing question keeps its failure value without spoiling the
 * others.
 */
#include "platform/imaging/PdfInspector.h"

#include "platform/imaging/BoundedChild.h"

#include <QDataStream>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace imaging {

namespace {

std::unique_ptr<QPDF> openPdf(const QString &i_Path)
{
    auto pdf = std::make_unique<QPDF>();
    // Warnings are silenced; a file qpdf cannot open throws from processFile, which
    // inspectInProcess turns into nullopt with the message.
    pdf->setSuppressWarnings(true);
    pdf->processFile(QFile::encodeName(i_Path).constData());
    return pdf;
}

void setError(QString *o_Error, const std::exception &i_Exc)
{
    // A null o_Error means the caller does not want the reason.
    if (o_Error) {
        *o_Error = QString::fromUtf8(i_Exc.what());
    }
}

// Thrown by the metadata pipeline to stop decoding once the cap is passed.
struct MetadataTooLarge : std::runtime_error
{
    MetadataTooLarge()
        : std::runtime_error("metadata stream too large")
    {}
};

// The decoded metadata stream, or nullopt when it cannot be decoded or decodes to more than
// the cap: a few compressed bytes can expand to gigabytes, so decoding stops at the cap.
std::optional<std::string> readMetadata(QPDFObjectHandle i_Stream)
{
    std::string text;
    bool tooLarge = false;
    Pl_Function sink("metadata", nullptr, [&](unsigned char const *i_Data, size_t i_Len) {
        // Checked before appending, so text never passes the cap: with the 4,194,304-byte cap and
        // 4,194,000 bytes held, a 1,000-byte chunk throws.
        if (text.size() + i_Len > PdfInspector::MaxMetadataBytes) {
            tooLarge = true;
            // Throwing aborts pipeStreamData mid-decode, so the rest of the compressed stream is
            // never inflated.
            throw MetadataTooLarge();
        }
        text.append(reinterpret_cast<const char *>(i_Data), i_Len);
    });
    bool decoded = false;
    try {
        // The false argument asks for no re-encoding, qpdf_dl_generalized decodes the generalized
        // filters, and true suppresses warnings; false comes back when the stream cannot be
        // decoded at that level.
        decoded = i_Stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true);
    } catch (const MetadataTooLarge &) {
        return std::nullopt;
    }
    // Either flag means the text may be partial, and a partial stream is never returned.
    if (!decoded || tooLarge) {
        return std::nullopt;
    }
    return text;
}

// Each question on the parsed file; they throw qpdf's exceptions.

int countPages(QPDF &io_Pdf)
{
    // getAllPages walks the page tree and can throw on a damaged one; answer turns that into -1
    // with the message.
    const auto count = QPDFPageDocumentHelper(io_Pdf).getAllPages().size();
    if (count == 0) {
        // A PDF has at least one page: none found means a damaged or truncated file.
        throw std::runtime_error("no page could be read: the file is damaged or truncated");
    }
    return static_cast<int>(count);
}

QStringList listAttachments(QPDF &io_Pdf)
{
    QPDFEmbeddedFileDocumentHelper files(io_Pdf);
    QStringList names;
    for (const auto &entry : files.getEmbeddedFiles()) {
        // The attachment's file name (/UF, else /F), as readers show it; the name-tree key
        // only when the embedded-file dictionary has none.
        const std::string filename = entry.second->getFilename();
        // A name-tree key "a1" whose dictionary gives the file name "report.xml" yields
        // "report.xml"; with no /UF or /F it yields "a1".
        names.append(QString::fromStdString(filename.empty() ? entry.first : filename));
    }
    return names;
}

bool hasSignature(QPDF &io_Pdf)
{
    QPDFObjectHandle acroForm = io_Pdf.getRoot().getKey("/AcroForm");
    // Without an interactive-form dictionary there is nothing to hold a signature.
    if (!acroForm.isDictionary()) {
        return false;
    }
    // The presence of /SigFlags counts, whatever its value.
    if (acroForm.hasKey("/SigFlags")) {
        return true;
    }
    QPDFAcroFormDocumentHelper form(io_Pdf);
    for (auto &field : form.getFormFields()) {
        // A /Sig field counts only once it holds a value; an empty signature field does not.
        if (field.getFieldType() == "/Sig" && !field.getValue().isNull()) {
            return true;
        }
    }
    return false;
}

int claimedPdfaPart(QPDF &io_Pdf)
{
    QPDFObjectHandle metadata = io_Pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) {
        return 0;
    }
    // readMetadata stops at MaxMetadataBytes, so metadata past the cap claims no part.
    const std::optional<std::string> data = readMetadata(metadata);
    if (!data) {
        return 0; // undecodable or oversized metadata claims nothing
    }
    const QString xmp = QString::fromStdString(*data);
    // Both the attribute form and the element form of the identification.
    static const QRegularExpression part(
        QStringLiteral(R"(pdfaid:part\s*(?:=\s*['"]\s*(\d+)|>\s*(\d+)))"));
    // Only the first match counts. The attribute form pdfaid:part="2" fills group 1 with "2"; the
    // element form <pdfaid:part>3</pdfaid:part> fills group 2 with "3".
    const QRegularExpressionMatch match = part.match(xmp);
    if (!match.hasMatch()) {
        return 0;
    }
    const QString digits = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    // Digits too large for an int make toInt fail, which gives 0, the same as no claim.
    return digits.toInt();
}

bool hasPdfaIntent(QPDF &io_Pdf)
{
    QPDFObjectHandle intents = io_Pdf.getRoot().getKey("/OutputIntents");
    if (!intents.isArray()) {
        return false;
    }
    for (int i = 0; i < intents.getArrayNItems(); ++i) {
        QPDFObjectHandle intent = intents.getArrayItem(i);
        // Only a /GTS_PDFA1 intent whose /DestOutputProfile is a stream counts; such an intent
        // without an embedded profile does not.
        if (intent.isDictionary() && intent.getKey("/S").isNameAndEquals("/GTS_PDFA1") &&
            intent.getKey("/DestOutputProfile").isStream()) {
            return true;
        }
    }
    return false;
}

// One question: its answer, or its failure value when qpdf throws.
template<typename T, typename Ask> T answer(Ask i_Ask, T i_Failure, QString *o_Error = nullptr)
{
    try {
        // Every std::exception, qpdf's included, becomes i_Failure, with its message stored when
        // o_Error is given.
        return i_Ask();
    } catch (const std::exception &e) {
        setError(o_Error, e);
        return i_Failure;
    }
}

QByteArray serialise(const PdfFacts &i_Facts)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order must match deserialise exactly. The optional is written as a presence flag plus a
    // list, so a failed attachment question and a file without attachments stay distinct.
    out << i_Facts.pageCount << i_Facts.pageCountError << i_Facts.attachmentNames.has_value()
        << i_Facts.attachmentNames.value_or(QStringList()) << i_Facts.attachmentError
        << i_Facts.isSigned << i_Facts.pdfaPart << i_Facts.hasPdfaOutputIntent;
    return bytes;
}

std::optional<PdfFacts> deserialise(const QByteArray &i_Bytes)
{
    QDataStream in(i_Bytes);
    PdfFacts facts;
    bool hasNames = false;
    QStringList names;
    in >> facts.pageCount >> facts.pageCountError >> hasNames >> names >> facts.attachmentError >>
        facts.isSigned >> facts.pdfaPart >> facts.hasPdfaOutputIntent;
    // A short or truncated reply leaves the stream in an error status, and the whole reply is
    // rejected rather than half-read.
    if (in.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    if (hasNames) {
        facts.attachmentNames = names;
    }
    return facts;
}

} // namespace

std::optional<PdfFacts> PdfInspector::inspectInProcess(const QString &i_Path, unsigned i_Questions,
                                                       QString *o_Error)
{
    std::unique_ptr<QPDF> pdf;
    try {
        // An open failure ends the inspection; the question bits are answered independently after
        // it.
        pdf = openPdf(i_Path);
    } catch (const std::exception &e) {
        setError(o_Error, e);
        return std::nullopt;
    }
    PdfFacts facts;
    if (i_Questions & PageCount) {
        facts.pageCount = answer([&] { return countPages(*pdf); }, -1, &facts.pageCountError);
    }
    if (i_Questions & Attachments) {
        facts.attachmentNames =
            answer([&] { return std::optional<QStringList>(listAttachments(*pdf)); },
                   std::optional<QStringList>(), &facts.attachmentError);
    }
    if (i_Questions & Signature) {
        // Failures of the signature, PDF/A and intent questions keep their failure values but
        // record no error text.
        facts.isSigned = answer([&] { return hasSignature(*pdf); }, false);
    }
    if (i_Questions & PdfaPart) {
        facts.pdfaPart = answer([&] { return claimedPdfaPart(*pdf); }, 0);
    }
    if (i_Questions & OutputIntent) {
        facts.hasPdfaOutputIntent = answer([&] { return hasPdfaIntent(*pdf); }, false);
    }
    return facts;
}

namespace {

// One version of a file: a file rewritten since has another time, size or inode.
struct FileVersion
{
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed = {};
    bool operator==(const FileVersion &i_Other) const
    {
        // The path is compared as encoded bytes, so the same inode reached through another path is
        // kept as another entry.
        return path == i_Other.path && device == i_Other.device && inode == i_Other.inode &&
               size == i_Other.size && changed.tv_sec == i_Other.changed.tv_sec &&
               changed.tv_nsec == i_Other.changed.tv_nsec;
    }
};

std::optional<FileVersion> versionOf(const QString &i_Path)
{
    struct stat status = {};
    const QByteArray path = QFile::encodeName(i_Path);
    // Files missing or not regular give no version, and answers about them are never cached nor
    // looked up.
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileVersion{path, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The answers of the last inspections, so that a file is parsed once for all the questions its
// import asks (its read-only state, then its page count).
struct Answered
{
    FileVersion version;
    unsigned questions = 0;
    PdfFacts facts;
};
// The four most recent inspections, newest first, guarded by gAnsweredMutex; the counter is atomic
// and is read without the mutex.
constexpr size_t kAnswersKept = 4;
std::mutex gAnsweredMutex;
std::deque<Answered> gAnswered;
std::atomic<quint64> gInspectionsRun{0};

std::optional<PdfFacts> answeredBefore(const std::optional<FileVersion> &i_Version,
                                       unsigned i_Questions)
{
    if (!i_Version) {
        return std::nullopt;
    }
    const std::lock_guard lock(gAnsweredMutex);
    for (const Answered &a : gAnswered) {
        // A cached entry serves any subset of its questions. Stored with 31 and asked 1: 31 & 1 ==
        // 1, a hit. Stored with 1 and asked 3: 1 & 3 == 1, not 3, a miss.
        if (a.version == *i_Version && (a.questions & i_Questions) == i_Questions) {
            return a.facts;
        }
    }
    return std::nullopt;
}

void keepAnswer(const std::optional<FileVersion> &i_Version, unsigned i_Questions,
                const PdfFacts &i_Facts)
{
    if (!i_Version) {
        return;
    }
    const std::lock_guard lock(gAnsweredMutex);
    // The same version can be stored twice; the lookup walks from the front, so the newest entry
    // wins.
    gAnswered.push_front({*i_Version, i_Questions, i_Facts});
    if (gAnswered.size() > kAnswersKept) {
        gAnswered.pop_back();
    }
}

} // namespace

quint64 PdfInspector::inspectionsRun()
{
    return gInspectionsRun;
}

std::optional<PdfFacts> PdfInspector::inspect(const QString &i_Path, unsigned i_Questions,
                                              QString *o_Error, bool *o_bUnanswered)
{
    // Taken before the child runs, so a file rewritten during the inspection is caught by the
    // comparison below.
    const std::optional<FileVersion> version = versionOf(i_Path);
    if (std::optional<PdfFacts> known = answeredBefore(version, i_Questions)) {
        // A cached answer always counts as answered.
        if (o_bUnanswered) {
            *o_bUnanswered = false;
        }
        return known;
    }
    // Counts only inspections that start the helper, not cache hits.
    ++gInspectionsRun;
    QString failure;
    ChildOutcome outcome = ChildOutcome::Unanswered;
    const std::optional<QByteArray> reply =
        RunBoundedProgram(HelperProgram(HelperName), {QString::number(i_Questions), i_Path},
                          {MaxInspectionMemoryBytes, MaxInspectionCpuTime_ms,
                           MaxInspectionWallTime_ms, MaxInspectionReplyBytes},
                          &failure, &outcome);
    // A reply that does not deserialise is treated like no answer at all.
    std::optional<PdfFacts> facts = reply ? deserialise(*reply) : std::nullopt;
    // Kept only when the file is still the version inspected.
    if (facts && version && versionOf(i_Path) == version) {
        keepAnswer(version, i_Questions, *facts);
    }
    if (o_bUnanswered) {
        *o_bUnanswered = outcome == ChildOutcome::Unanswered;
    }
    if (!facts && o_Error) {
        *o_Error = reply ? QStringLiteral("unreadable inspection answer") : failure;
    }
    return facts;
}

int PdfInspector::serve(int i_Argc, char **i_Argv)
{
    return ServeBoundedWork(i_Argc, i_Argv, [](const QStringList &i_Arguments) {
        bool known = false;
        const unsigned questions = i_Arguments.value(0).toUInt(&known);
        // Exactly two arguments, a number and a path, for example "1 file.pdf"; every failure is
        // thrown as a std::runtime_error carrying its reason, for ServeBoundedWork.
        if (!known || i_Arguments.size() != 2) {
            throw std::runtime_error("expected: <questions> <file>");
        }
        QString error;
        const std::optional<PdfFacts> facts =
            inspectInProcess(i_Arguments.at(1), questions, &error);
        if (!facts) {
            throw std::runtime_error(error.toStdString());
        }
        return serialise(*facts);
    });
}

int PdfInspector::pageCount(const QString &i_Path, QString *o_Error, bool *o_bUnanswered)
{
    const std::optional<PdfFacts> facts = inspect(i_Path, PageCount, o_Error, o_bUnanswered);
    // When the inspection answered but the page question failed, its own reason replaces o_Error.
    if (facts && facts->pageCount < 0 && o_Error) {
        *o_Error = facts->pageCountError;
    }
    return facts ? facts->pageCount : -1;
}

std::optional<QStringList> PdfInspector::attachmentNames(const QString &i_Path, QString *o_Error)
{
    const std::optional<PdfFacts> facts = inspect(i_Path, Attachments, o_Error);
    if (facts && !facts->attachmentNames && o_Error) {
        *o_Error = facts->attachmentError;
    }
    // nullopt comes either from a failed inspection or from a failed attachment question.
    return facts ? facts->attachmentNames : std::nullopt;
}

bool PdfInspector::isSigned(const QString &i_Path)
{
    const std::optional<PdfFacts> facts = inspect(i_Path, Signature);
    // A failed inspection reads as unsigned, as no part at 391, and as no intent at 397.
    return facts && facts->isSigned;
}

int PdfInspector::pdfaPart(const QString &i_Path)
{
    const std::optional<PdfFacts> facts = inspect(i_Path, PdfaPart);
    return facts ? facts->pdfaPart : 0;
}

bool PdfInspector::hasPdfaOutputIntent(const QString &i_Path)
{
    const std::optional<PdfFacts> facts = inspect(i_Path, OutputIntent);
    return facts && facts->hasPdfaOutputIntent;
}

} // namespace imaging
