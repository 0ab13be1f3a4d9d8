#pragma once

// Bytes this process has read from files and pipes so far (/proc/self/io), -1 when unknown: a
// count of the reads a step costs, with no clock involved.

#include <QFile>

inline qint64 BytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
