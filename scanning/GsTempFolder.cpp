/*
 * Creates this run's private Ghostscript work folder on first request and hands out its path, or
 * the program's environment with the temporary-folder variables pointing at it.
 */
#include "scanning/GsTempFolder.h"

#include "foundation/QynFileTracer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

QString GsTempFolder::Path()
{
    // Made once per run; conversions on worker threads may ask first.
    static std::once_flag made;
    // Static, so the folder lives until the program exits and is then removed by QTemporaryDir's
    // destructor.
    static std::unique_ptr<QTemporaryDir> folder;
    std::call_once(made, [] {
        folder = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath())
                .filePath(QStringLiteral("folianta-gs-%1-run-XXXXXX")
                              .arg(QCoreApplication::applicationPid())));
        if (!folder->isValid()) {
            QynTrace(QStringLiteral("No private folder for Ghostscript's work files: %1")
                         .arg(folder->errorString()));
            // A failed folder is dropped and never retried: every later call returns empty.
            folder.reset();
        }
    });
    return folder ? folder->path() : QString();
}

QProcessEnvironment GsTempFolder::Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path = Path();
    if (!path.isEmpty()) {
        for (const QString &name :
             {QStringLiteral("TMPDIR"), QStringLiteral("TEMP"), QStringLiteral("TMP")})
            environment.insert(name, path);
    }
    return environment;
}
