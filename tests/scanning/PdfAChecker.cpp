/*
 * Checks a PDF file against a subset of the PDF/A-1b rules using qpdf and returns readable problem
 * strings, with an empty list when nothing is found. pdfA1bProblems opens the file and checks the
 * header and trailer. It then runs checkMetadata for XMP identification and agreement with the
 * Info dictionary, and checkOutputIntent, which also records the ICC profile's colour space. A
 * Walker then covers the trailer and every object, and checkPageImages covers image compression
 * and colour operators. The device colour flags gathered by the walker and the page scan are
 * compared with the recorded profile space at the end, and any exception becomes one "unreadable"
 * entry after the problems already found.
 */
#include "PdfAChecker.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace scanningtest {

namespace {

// qpdf hands names and strings over as std::string, and fromStdString decodes them as UTF-8.
QString text(const std::string &i_Value)
{
    return QString::fromStdString(i_Value);
}

QString xmlUnescape(QString i_Text)
{
    i_Text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    i_Text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    i_Text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    i_Text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    i_Text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // "&amp;" is replaced last so that an escaped entity such as "&amp;lt;" ends as "&lt;" and is
    // not unescaped twice into "<".
    i_Text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return i_Text;
}

// A simple XMP property, as an attribute (name="v" or name='v') or an element; a language
// alternative or a sequence gives its first item. Null when absent.
QString xmpValue(const QString &i_Xmp, const QString &i_Name)
{
    const QString name = QRegularExpression::escape(i_Name);
    // The backreference \1 makes the closing quote match the opening one, and the lazy group stops
    // at the first such quote; pdfaid:part="1" gives capture 2 = "1". This match is tried on the
    // whole packet before any element form.
    const QRegularExpression attribute(name + QStringLiteral(R"(\s*=\s*(["'])(.*?)\1)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    // \b stops the name from matching a longer tag that begins with it, and the lazy body ends at
    // the first closing tag of the same name.
    const QRegularExpression element(QStringLiteral("<") + name +
                                         QStringLiteral(R"(\b[^>]*>(.*?)</)") + name +
                                         QStringLiteral(">"),
                                     QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = attribute.match(i_Xmp); m.hasMatch()) {
        return xmlUnescape(m.captured(2));
    }
    const auto m = element.match(i_Xmp);
    if (!m.hasMatch()) {
        return {};
    }
    const QString inner = m.captured(1);
    static const QRegularExpression item(QStringLiteral(R"(<rdf:li\b[^>]*>(.*?)</rdf:li>)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // For rdf:Alt, rdf:Seq or rdf:Bag content, only the first rdf:li is taken, so dc:title with
    // several languages compares by its first entry.
    if (const auto li = item.match(inner); li.hasMatch()) {
        return xmlUnescape(li.captured(1));
    }
    // Element content that still holds markup but no rdf:li yields a null string, so it reads as
    // absent rather than as raw XML.
    return inner.contains(QLatin1Char('<')) ? QString() : xmlUnescape(inner);
}

// "D:YYYYMMDDHHmmSS+HH'mm'" and "YYYY-MM-DDTHH:mm:SS+HH:mm" both as "YYYYMMDDHHmmSS+HHmm".
QString normalisedDate(const QString &i_Date)
{
    static const QRegularExpression pdf(QStringLiteral(
        R"(^(?:D:)?(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?(\d{2})?(Z|[+-]\d{2}'?\d{2}'?)?)"));
    static const QRegularExpression xmp(QStringLiteral(
        R"(^(\d{4})(?:-(\d{2}))?(?:-(\d{2}))?(?:T(\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)"));
    // The XMP pattern is tried first. The PDF pattern is used when that fails, when the text is at
    // most 8 characters (for example "YYYYMMDD"), or when it begins with "D:".
    auto m = xmp.match(i_Date);
    if (!m.hasMatch() || i_Date.size() <= 8 || i_Date.startsWith(QLatin1String("D:"))) {
        m = pdf.match(i_Date);
    }
    // Text matching neither pattern is returned unchanged, so it is compared verbatim.
    if (!m.hasMatch()) {
        return i_Date;
    }
    QString out;
    // Missing month and day become "01" and missing hour, minute and second become "00"; a PDF
    // date giving only the year yields "YYYY0101000000+0000".
    for (int i = 1; i <= 6; ++i) {
        const QString part = m.captured(i);
        out += !part.isEmpty() ? part : i <= 3 ? QStringLiteral("01") : QStringLiteral("00");
    }
    QString zone = m.captured(7);
    zone.remove(QLatin1Char('\'')).remove(QLatin1Char(':'));
    // Quotes and colons are stripped, so "+01'00'" and "+01:00" both give "+0100", and a missing
    // zone or "Z" both give "+0000".
    return out + (zone.isEmpty() || zone == QLatin1String("Z") ? QStringLiteral("+0000") : zone);
}

// Gives the stream's filter as one name or the name entries of a filter array in order; an absent
// /Filter gives an empty list, and non-name array items are skipped.
QStringList filterNames(QPDFObjectHandle i_Dict)
{
    QStringList names;
    QPDFObjectHandle filter = i_Dict.getKey("/Filter");
    if (filter.isName()) {
        names << text(filter.getName());
    } else if (filter.isArray()) {
        for (int i = 0; i < filter.getArrayNItems(); ++i) {
            if (filter.getArrayItem(i).isName()) {
                names << text(filter.getArrayItem(i).getName());
            }
        }
    }
    return names;
}

quint32 bigEndian(const std::string &i_Data, size_t i_At)
{
    quint32 value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast to unsigned char keeps bytes above 0x7F from sign-extending into the higher
        // bits. Callers make sure the four bytes at i_At exist.
        value = (value << 8) | static_cast<unsigned char>(i_Data[i_At + i]);
    }
    return value;
}

// Reads the ICC header: size at 0, major version at 8, device class at 12, colour space at 16,
// "acsp" at 36, tag count at 128, then 12-byte tag entries (signature, offset, size) from 132.
void checkProfile(QPDFObjectHandle i_Profile, QStringList &io_Problems)
{
    if (!i_Profile.isStream()) {
        io_Problems << QStringLiteral("output intent without an embedded profile");
        return;
    }
    const auto data = i_Profile.getStreamData(qpdf_dl_all);
    const std::string icc(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    // Below 132 bytes there is no room for the header and tag count, so the checks stop here
    // before any later read runs past the data.
    if (icc.size() < 132 || icc.compare(36, 4, "acsp") != 0) {
        io_Problems << QStringLiteral("output profile is no ICC profile");
        return;
    }
    if (bigEndian(icc, 0) != icc.size()) {
        io_Problems << QStringLiteral("output profile size field %1, data %2")
                           .arg(bigEndian(icc, 0))
                           .arg(icc.size());
    }
    if (icc[8] != 2) {
        io_Problems << QStringLiteral("output profile of ICC version %1, not 2").arg(int(icc[8]));
    }
    if (icc.compare(12, 4, "prtr") != 0) {
        io_Problems
            << QStringLiteral("output profile of class %1, not prtr").arg(text(icc.substr(12, 4)));
    }
    const std::string space = icc.substr(16, 4);
    // Maps the header colour space to a channel count for the stream's /N; an unrecognised space
    // gives 0 and always reports a mismatch.
    const int components = space == "CMYK" ? 4 : space == "RGB " ? 3 : space == "GRAY" ? 1 : 0;
    QPDFObjectHandle n = i_Profile.getDict().getKey("/N");
    if (components == 0 || !n.isInteger() || n.getIntValue() != components) {
        io_Problems
            << QStringLiteral("output profile colour space %1 does not match /N").arg(text(space));
    }
    const quint32 tags = bigEndian(icc, 128);
    // 12ULL keeps the product 64-bit. A tag count of 0x20000000 gives 6442450944 + 132, which
    // exceeds the data instead of wrapping, and this check also keeps every entry read in the loop
    // inside the data.
    if (132 + 12ULL * tags > icc.size()) {
        io_Problems << QStringLiteral("output profile tag table out of bounds");
        return;
    }
    for (quint32 t = 0; t < tags; ++t) {
        // Offset and size are widened to 64 bits so their sum cannot wrap. The loop goes on after
        // a bad entry, so each out-of-bounds tag is reported.
        const quint64 offset = bigEndian(icc, 136 + 12 * t);
        const quint64 size = bigEndian(icc, 140 + 12 * t);
        if (offset + size > icc.size()) {
            io_Problems << QStringLiteral("output profile tag %1 out of bounds").arg(t);
        }
    }
}

// Operators of the page's content that name a device colour space.
class ColourOperators : public QPDFObjectHandle::ParserCallbacks
{
public:
    // Only operators are inspected and operands are ignored. rg/RG set an RGB fill or stroke
    // colour and k/K a CMYK one, and the flags only ever turn on across calls.
    void handleObject(QPDFObjectHandle i_Object) override
    {
        if (!i_Object.isOperator()) {
            return;
        }
        const std::string op = i_Object.getOperatorValue();
        if (op == "rg" || op == "RG") {
            rgb = true;
        } else if (op == "k" || op == "K") {
            cmyk = true;
        }
    }
    void handleEOF() override {}
    bool rgb = false;
    bool cmyk = false;
};

// Recursively walks the object graph, noting /DeviceRGB and /DeviceCMYK names and running
// checkDictionary on every dictionary and stream dictionary.
class Walker
{
public:
    Walker(QStringList &io_Problems)
        : m_Problems(io_Problems)
    {}
    bool usesRgb = false;
    bool usesCmyk = false;

    void visit(QPDFObjectHandle i_Object)
    {
        if (i_Object.isIndirect()) {
            const QPDFObjGen id = i_Object.getObjGen();
            // An indirect object is identified by object number shifted left 16 bits plus
            // generation and is visited once. Cycles can only arise through indirect references,
            // so this set ends the recursion.
            const quint64 key = (quint64(id.getObj()) << 16) | quint64(id.getGen());
            if (m_Seen.contains(key)) {
                return;
            }
            m_Seen.insert(key);
        }
        if (i_Object.isArray()) {
            for (int i = 0; i < i_Object.getArrayNItems(); ++i) {
                visit(i_Object.getArrayItem(i));
            }
            return;
        }
        // Any name reached as an array item or dictionary value counts, for example /ColorSpace
        // /DeviceRGB; dictionary keys themselves are not visited.
        if (i_Object.isName()) {
            usesRgb = usesRgb || i_Object.getName() == "/DeviceRGB";
            usesCmyk = usesCmyk || i_Object.getName() == "/DeviceCMYK";
            return;
        }
        if (!i_Object.isDictionary() && !i_Object.isStream()) {
            return;
        }
        // Streams are checked through their dictionary only; their data is not read here.
        QPDFObjectHandle dict = i_Object.isStream() ? i_Object.getDict() : i_Object;
        checkDictionary(dict, i_Object.isStream());
        for (const std::string &key : dict.getKeys()) {
            // /Parent is skipped, so the walk does not follow back-links up the page tree.
            if (key != "/Parent") {
                visit(dict.getKey(key));
            }
        }
    }

private:
    void problem(const QString &i_Text)
    {
        // Identical findings from many objects, or ones already in the shared list, are recorded
        // once.
        if (!m_Problems.contains(i_Text)) {
            m_Problems << i_Text;
        }
    }

    void checkDictionary(QPDFObjectHandle i_Dict, bool i_Stream)
    {
        if (i_Stream) {
            for (const QString &filter : filterNames(i_Dict)) {
                if (filter == QLatin1String("/LZWDecode") ||
                    filter == QLatin1String("/JPXDecode")) {
                    problem(QStringLiteral("stream compressed with %1").arg(filter));
                }
            }
        }
        // /SMask /None is the only soft-mask value accepted; any other value, including a stream,
        // is reported.
        if (i_Dict.hasKey("/SMask") &&
            !(i_Dict.getKey("/SMask").isName() && i_Dict.getKey("/SMask").getName() == "/None")) {
            problem(QStringLiteral("soft mask (transparency)"));
        }
        for (const char *alpha : {"/CA", "/ca"}) {
            QPDFObjectHandle value = i_Dict.getKey(alpha);
            // getNumericValue covers both integers and reals, so /ca 0 and /ca 0.5 are reported
            // alike.
            if (value.isNumber() && value.getNumericValue() != 1.0) {
                problem(
                    QStringLiteral("constant alpha %1 (transparency)").arg(QLatin1String(alpha)));
            }
        }
        QPDFObjectHandle blend = i_Dict.getKey("/BM");
        // Only a single blend-mode name is examined; an array of modes is not.
        if (blend.isName() && blend.getName() != "/Normal" && blend.getName() != "/Compatible") {
            problem(QStringLiteral("blend mode %1 (transparency)").arg(text(blend.getName())));
        }
        QPDFObjectHandle group = i_Dict.getKey("/Group");
        if (group.isDictionary() && group.getKey("/S").isName() &&
            group.getKey("/S").getName() == "/Transparency") {
            problem(QStringLiteral("transparency group"));
        }
        // Presence of the key alone is reported, whatever its value.
        if (i_Dict.hasKey("/EF") || i_Dict.hasKey("/EmbeddedFiles")) {
            problem(QStringLiteral("embedded file"));
        }
        if (i_Dict.hasKey("/JS") ||
            (i_Dict.getKey("/S").isName() && i_Dict.getKey("/S").getName() == "/JavaScript")) {
            problem(QStringLiteral("JavaScript"));
        }
        // A font descriptor counts as embedded when any of /FontFile, /FontFile2 or /FontFile3 is
        // present.
        if (i_Dict.getKey("/Type").isName() &&
            i_Dict.getKey("/Type").getName() == "/FontDescriptor" && !i_Dict.hasKey("/FontFile") &&
            !i_Dict.hasKey("/FontFile2") && !i_Dict.hasKey("/FontFile3")) {
            problem(QStringLiteral("font not embedded"));
        }
    }

    QStringList &m_Problems;
    QSet<quint64> m_Seen;
};

void checkMetadata(QPDF &io_Pdf, QStringList &io_Problems)
{
    QPDFObjectHandle metadata = io_Pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) {
        io_Problems << QStringLiteral("no XMP metadata stream");
        return;
    }
    // The stream is fully decoded before the packet is read as UTF-8.
    const auto buffer = metadata.getStreamData(qpdf_dl_all);
    const QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(buffer->getBuffer()),
                                          static_cast<qsizetype>(buffer->getSize()));
    // trimmed() tolerates whitespace around the value; an absent property shows as '' in the
    // message.
    if (xmpValue(xmp, QStringLiteral("pdfaid:part")).trimmed() != QLatin1String("1")) {
        io_Problems << QStringLiteral("XMP pdfaid:part is '%1', not 1")
                           .arg(xmpValue(xmp, QStringLiteral("pdfaid:part")));
    }
    if (xmpValue(xmp, QStringLiteral("pdfaid:conformance")).trimmed() != QLatin1String("B")) {
        io_Problems << QStringLiteral("XMP pdfaid:conformance is '%1', not B")
                           .arg(xmpValue(xmp, QStringLiteral("pdfaid:conformance")));
    }
    QPDFObjectHandle info = io_Pdf.getTrailer().getKey("/Info");
    // Without an Info dictionary there is nothing to cross-check, and that is not reported.
    if (!info.isDictionary()) {
        return;
    }
    const struct
    {
        const char *key;
        const char *property;
        bool date;
    } pairs[] = {{"/Title", "dc:title", false},
                 {"/Author", "dc:creator", false},
                 {"/Subject", "dc:description", false},
                 {"/Keywords", "pdf:Keywords", false},
                 {"/Creator", "xmp:CreatorTool", false},
                 {"/Producer", "pdf:Producer", false},
                 {"/CreationDate", "xmp:CreateDate", true},
                 {"/ModDate", "xmp:ModifyDate", true}};
    for (const auto &pair : pairs) {
        QPDFObjectHandle entry = info.getKey(pair.key);
        // Entries that are missing or are not strings are skipped.
        if (!entry.isString()) {
            continue;
        }
        QString expected = text(entry.getUTF8Value());
        QString got = xmpValue(xmp, QLatin1String(pair.property));
        if (pair.date) {
            expected = normalisedDate(expected);
            got = normalisedDate(got);
        }
        // An empty Info string passes when the XMP property is absent. For example, /Title () with
        // no dc:title is accepted, as is /Title (A) against dc:title holding A in its first
        // rdf:li.
        if (got != expected && !(expected.isEmpty() && got.isNull())) {
            io_Problems << QStringLiteral("document information %1 '%2' but XMP %3 '%4'")
                               .arg(QLatin1String(pair.key), expected, QLatin1String(pair.property),
                                    got);
        }
    }
}

void checkOutputIntent(QPDF &io_Pdf, QStringList &io_Problems, QString &o_ProfileSpace)
{
    QPDFObjectHandle intents = io_Pdf.getRoot().getKey("/OutputIntents");
    int count = 0;
    for (int i = 0; intents.isArray() && i < intents.getArrayNItems(); ++i) {
        QPDFObjectHandle intent = intents.getArrayItem(i);
        // Intents whose /S is not /GTS_PDFA1 are ignored and not counted.
        if (!intent.isDictionary() || !intent.getKey("/S").isName() ||
            intent.getKey("/S").getName() != "/GTS_PDFA1") {
            continue;
        }
        ++count;
        if (!intent.getKey("/OutputConditionIdentifier").isString()) {
            io_Problems << QStringLiteral("output intent without OutputConditionIdentifier");
        }
        QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
        checkProfile(profile, io_Problems);
        if (profile.isStream()) {
            const auto data = profile.getStreamData(qpdf_dl_all);
            if (data->getSize() >= 20) {
                // Records bytes 16 to 19 of each qualifying profile, so the last one with at least
                // 20 bytes wins. It stays empty when no profile qualifies, even if checkProfile
                // rejected the data.
                o_ProfileSpace =
                    QString::fromLatin1(reinterpret_cast<const char *>(data->getBuffer()) + 16, 4);
            }
        }
    }
    // Both zero and several qualifying intents are reported.
    if (count != 1) {
        io_Problems << QStringLiteral("%1 /GTS_PDFA1 output intents, not 1").arg(count);
    }
}

void checkPageImages(QPDF &io_Pdf, QStringList &io_Problems, bool &io_Rgb, bool &io_Cmyk)
{
    int number = 0;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(io_Pdf).getAllPages()) {
        ++number;
        for (auto &[name, image] : page.getImages()) {
            QPDFObjectHandle dict = image.getDict();
            const QStringList filters = filterNames(dict);
            // The filter list must be exactly one filter, so a chain such as [/FlateDecode
            // /DCTDecode] is reported.
            const bool dct = filters == QStringList{QStringLiteral("/DCTDecode")};
            bool g4 = filters == QStringList{QStringLiteral("/CCITTFaxDecode")};
            if (g4) {
                QPDFObjectHandle parms = dict.getKey("/DecodeParms");
                // A one-element /DecodeParms array is unwrapped so its dictionary can be checked
                // like a direct one.
                if (parms.isArray() && parms.getArrayNItems() == 1) {
                    parms = parms.getArrayItem(0);
                }
                // G4 here means CCITT with a negative /K and exactly 1 bit per component; a
                // missing /K fails the test.
                g4 = parms.isDictionary() && parms.getKey("/K").isInteger() &&
                     parms.getKey("/K").getIntValue() < 0 &&
                     dict.getKey("/BitsPerComponent").isInteger() &&
                     dict.getKey("/BitsPerComponent").getIntValue() == 1;
            }
            if (!dct && !g4) {
                io_Problems << QStringLiteral("page %1 image %2 is %3, neither G4 nor DCT")
                                   .arg(number)
                                   .arg(text(name), filters.join(QLatin1Char(' ')));
            }
        }
        ColourOperators operators;
        // Parses the page content streams, and the operator flags are combined with the caller's.
        page.parseContents(&operators);
        io_Rgb = io_Rgb || operators.rgb;
        io_Cmyk = io_Cmyk || operators.cmyk;
    }
    // A document with no pages is reported once after the loop.
    if (number == 0) {
        io_Problems << QStringLiteral("no page");
    }
}

} // namespace

QStringList pdfA1bProblems(const QString &i_Path)
{
    QStringList problems;
    try {
        QPDF pdf;
        // Warnings are kept from the console but still collected, and the first one is reported at
        // the end.
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(i_Path).constData());
        if (pdf.isEncrypted()) {
            problems << QStringLiteral("encrypted");
        }
        // Versions compare as std::string, so "1.3" passes while "1.5" and "1.7" are reported.
        if (pdf.getPDFVersion() > "1.4") {
            problems << QStringLiteral("PDF version %1 above 1.4").arg(text(pdf.getPDFVersion()));
        }
        QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
        // Requires a two-element /ID array whose first item is a string.
        if (!id.isArray() || id.getArrayNItems() != 2 || !id.getArrayItem(0).isString()) {
            problems << QStringLiteral("no trailer /ID");
        }
        checkMetadata(pdf, problems);
        QString profileSpace;
        checkOutputIntent(pdf, problems, profileSpace);
        Walker walker(problems);
        // The trailer is visited first and then every object, so objects unreachable from the
        // trailer are checked too; the walker's seen set keeps each from being checked twice.
        walker.visit(pdf.getTrailer());
        for (QPDFObjectHandle &object : pdf.getAllObjects()) {
            walker.visit(object);
        }
        bool rgb = walker.usesRgb;
        bool cmyk = walker.usesCmyk;
        checkPageImages(pdf, problems, rgb, cmyk);
        // profileSpace is empty when no profile was read, so any device colour use is then
        // reported.
        if (rgb && profileSpace != QLatin1String("RGB ")) {
            problems << QStringLiteral("DeviceRGB used with a %1 output intent").arg(profileSpace);
        }
        if (cmyk && profileSpace != QLatin1String("CMYK")) {
            problems << QStringLiteral("DeviceCMYK used with a %1 output intent").arg(profileSpace);
        }
        if (!pdf.getWarnings().empty()) {
            problems
                << QStringLiteral("qpdf warning: %1").arg(text(pdf.getWarnings().front().what()));
        }
    } catch (const std::exception &e) {
        problems << QStringLiteral("unreadable: %1").arg(QString::fromUtf8(e.what()));
    }
    return problems;
}

std::string pdfA1bReport(const QString &i_Path)
{
    // Gives one problem per line, and an empty string when nothing was found.
    return pdfA1bProblems(i_Path).join(QLatin1Char('\n')).toStdString();
}

std::string pdfA1bReportOfBytes(const std::string &i_Bytes)
{
    // The temporary directory and its file are removed when dir is destroyed at return, after the
    // check has run.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("checked.pdf")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(i_Bytes.data(), qint64(i_Bytes.size())) != qint64(i_Bytes.size()))
        return "the bytes could not be written to a temporary file";
    // The file is closed so that all bytes are flushed before qpdf opens it by name.
    file.close();
    return pdfA1bReport(file.fileName());
}

} // namespace scanningtest
