/*
 * Reads the program's JSON array files, drops a leading UTF-8 BOM before parsing, and writes them
 * back with CR LF line ends; GetString reads one text key of an element.
 */
#include "workspace/JsonArrayFile.h"

#include "foundation/QynFileTracer.h"

#include <QFile>
#include <stdexcept>

namespace JsonArrayFile {

std::optional<TJSONObject> Read(const QString &i_Filename)
{
    QFile file(i_Filename);
    // A missing file gives nullopt rather than an error, while an existing file that cannot be
    // opened throws.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + i_Filename.toStdString());
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TJSONObject value = TqynJSON::Parse(bytes);
    if (!value.is_array())
        throw std::runtime_error("not a JSON array: " + i_Filename.toStdString());
    return value;
}

QString GetString(const TJSONObject &i_Element, const char *i_Key, const QString &i_Default)
{
    const auto it = i_Element.find(i_Key);
    // A missing key or a value that is not a string, such as a number, falls back to the default.
    if (it == i_Element.end() || !it->is_string())
        return i_Default;
    return QString::fromStdString(it->get<std::string>());
}

TOutcome Write(const QString &i_Filename, const TJSONObject &i_Array)
{
    return TqynJSON::ToFile(i_Filename, i_Array, QByteArrayLiteral("\r\n"));
}

} // namespace JsonArrayFile
