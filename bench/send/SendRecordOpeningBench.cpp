// What the opening of a company does with a send record that holds N finished entries (default
// 10,000: documents the platform accepted and that left their trays, the record not yet told):
// reads the record, finds each entry done, and records that. Prints the record's size, the time
// and the number of data syncs the step made (this program's fdatasync and fsync stand in for
// the C library's and count them).
// Run: cmake --build <build> --target bench_send_record_opening &&
//      <build>/bin/bench_send_record_opening [entries]

#include "app/acquire/SendContext.h"
#include "app/acquire/SendRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> gSyncs{0};

QByteArray RecordOf(int i_iEntries)
{
    QJsonArray accepted;
    const QByteArray sha(64, 'a');
    for (int i = 0; i < i_iEntries; ++i)
        accepted.append(QJsonObject{{"file", QStringLiteral("ACH/Facture %1.tif").arg(i)},
                                    {"archive", "ACH"},
                                    {"time", "2026-03-14T10:11:12.013"},
                                    {"source", false},
                                    {"metadataWithExtension", false},
                                    {"size", 123456},
                                    {"sha256", QString::fromLatin1(sha)}});
    return QJsonDocument(QJsonObject{{"accepted", accepted},
                                     {"unsummarised", QJsonObject{{"ACH", i_iEntries}}}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

} // namespace

extern "C" int fdatasync(int i_Fd)
{
    ++gSyncs;
    return static_cast<int>(::syscall(SYS_fdatasync, i_Fd));
}

extern "C" int fsync(int i_Fd)
{
    ++gSyncs;
    return static_cast<int>(::syscall(SYS_fsync, i_Fd));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString company = dir.filePath("Documents/11/501");
    const QString archive = dir.filePath("Archivage/11/501");
    if (!QDir().mkpath(company + "/ACH") || !QDir().mkpath(archive))
        return 1;
    QFile file(company + "/" + TSendRecord::FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(RecordOf(entries)) < 0)
        return 1;
    file.close();
    const qint64 size = QFileInfo(file).size();

    TSendContext context;
    context.StrRepertoireSociete = company;
    context.StrRepertoireArchivage = archive;
    gSyncs = 0;
    QElapsedTimer timer;
    timer.start();
    int left = -1;
    {
        TSendRecord record(company);
        if (!record.ReadRefusal().isEmpty())
            return 1;
        (void)record.ArchiveAccepted(context); // every entry is out of its tray: none listed
        left = static_cast<int>(record.Accepted().size());
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("%d finished entries, record of %lld bytes: %lld ms, %d data syncs, %d entries "
                "left\n",
                entries, static_cast<long long>(size), static_cast<long long>(elapsed),
                gSyncs.load(), left);
    return left == 0 ? 0 : 1;
}
