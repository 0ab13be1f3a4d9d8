#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#ifndef QYN_TEST_ENV
#define QYN_TEST_ENV ""
#endif

// Applies the test program's environment before Qt starts: the defaults every test gets
// (offscreen windows, UTF-8 locale) unless the caller set them, then the "A=1|B=2" entries
// its CMake declaration asked for, which always win.
inline void ApplyTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    const QList<QByteArray> entries = QByteArray(QYN_TEST_ENV).split('|');
    for (const QByteArray &entry : entries) {
        const qsizetype eq = entry.indexOf('=');
        if (eq > 0)
            qputenv(entry.left(eq).constData(), entry.mid(eq + 1));
    }
}
