#include "workspace/JsonArrayFile.h"

#include <QFile>
#include <limits>
#include <stdexcept>

namespace JsonArrayFile {

std::optional<TJSONObject> Read(const QString &i_Filename)
{
    QFile file(i_Filename);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + i_Filename.toStdString());
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TJSONObject value = TJSONObject::parse(bytes.constBegin(), bytes.constEnd());
    if (!value.is_array())
        throw std::runtime_error("not a JSON array: " + i_Filename.toStdString());
    return value;
}

int GetInt(const TJSONObject &i_Element, const char *i_Key, int i_Default)
{
    const auto it = i_Element.find(i_Key);
    if (it == i_Element.end())
        return i_Default;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(v)
                   : i_Default;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                   ? static_cast<int>(v)
                   : i_Default;
    }
    return i_Default;
}

QString GetString(const TJSONObject &i_Element, const char *i_Key, const QString &i_Default)
{
    const auto it = i_Element.find(i_Key);
    if (it == i_Element.end() || !it->is_string())
        return i_Default;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace JsonArrayFile
