/*
 * Writes each input to a file in one temporary folder made on first use; failing to make either
 * aborts.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace fuzzsupport {

QString Folder()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

QString WriteInput(const QString &i_Name, const uint8_t *i_Data, size_t i_Size)
{
    const QString path = QDir(Folder()).filePath(i_Name);
    // Names with a subfolder, such as "repo/_Index.dsms", need it created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(i_Data), qint64(i_Size));
    return path;
}

} // namespace fuzzsupport
