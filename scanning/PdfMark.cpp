#include "scanning/PdfMark.h"

#include <QFile>

QByteArray TPdfMark::ToPostScriptString(const QString &i_Value)
{
    bool ascii = true;
    for (const QChar c : i_Value) {
        ascii = ascii && c.unicode() < 0x80;
    }
    if (!ascii) {
        QByteArray hex("<FEFF");
        for (const QChar c : i_Value) {
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        }
        return hex + '>';
    }
    QByteArray out("(");
    for (const QChar qc : i_Value) {
        const char c = static_cast<char>(qc.unicode());
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c < 0x20 || c == 0x7F) {
            out += '\\' + QByteArray::number(static_cast<int>(c), 8).rightJustified(3, '0');
        } else {
            out += c;
        }
    }
    return out + ')';
}

QByteArray TPdfMark::ToBytes() const
{
    return "[ /Title " + ToPostScriptString(FTitle) + "\r\n" + "  /Creator " +
           ToPostScriptString(FCreator) + "\r\n" + "  /Producer " + ToPostScriptString(FProducer) +
           "\r\n" + "  /Author " + ToPostScriptString(FAuthor) + "\r\n" + "  /DOCINFO pdfmark\r\n";
}

bool TPdfMark::SaveToFile(const QString &i_Filename)
{
    FLastError.clear();
    if (i_Filename.isEmpty()) {
        return false;
    }
    QFile file(i_Filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FLastError = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        FLastError = file.errorString();
        file.close();
        QFile::remove(i_Filename);
        return false;
    }
    file.close();
    return true;
}
