#include "scanning/PdfMark.h"

#include <QFile>

QByteArray TPdfMark::ToPostScriptString(const QString &i_Value)
{
    // The exact UTF-8 bytes (a file name must stay byte for byte what it is), every byte that
    // is not printable ASCII as an octal escape.
    QByteArray out("(");
    for (const char c : i_Value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += '\\' + QByteArray::number(byte, 8).rightJustified(3, '0');
        } else {
            out += c;
        }
    }
    return out + ')';
}

QString TPdfMark::ToAsciiText(const QString &i_Value)
{
    // Accents dropped ("é" -> "e"), any other non-ASCII character as '?'.
    QString out;
    for (const QChar c : i_Value.normalized(QString::NormalizationForm_KD)) {
        if (c.unicode() < 0x80) {
            out += c;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            out += QLatin1Char('?');
        }
    }
    return out;
}

QByteArray TPdfMark::ToBytes() const
{
    // Ghostscript writes no PDF/A at all when a document-information text is not ASCII.
    const auto value = [](const QString &i_Value) {
        return ToPostScriptString(ToAsciiText(i_Value));
    };
    return "[ /Title " + value(FTitle) + "\r\n" + "  /Creator " + value(FCreator) + "\r\n" +
           "  /Producer " + value(FProducer) + "\r\n" + "  /Author " + value(FAuthor) + "\r\n" +
           "  /DOCINFO pdfmark\r\n";
}

TOutcome TPdfMark::SaveToFile(const QString &i_Filename)
{
    if (i_Filename.isEmpty()) {
        return TOutcome::Failed(QStringLiteral("no file name for the PDF marks"));
    }
    QFile file(i_Filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return TFailure::Writing(i_Filename, file.errorString());
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const TOutcome failed = TFailure::Writing(i_Filename, file.errorString());
        file.close();
        QFile::remove(i_Filename);
        return failed;
    }
    file.close();
    return {};
}
