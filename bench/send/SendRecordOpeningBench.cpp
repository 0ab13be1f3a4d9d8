// The opening of a company whose send record holds N finished entries (default 10,000:
// documents the platform accepted and that left their trays, the record not yet told): the
// opening reads the record, finds each entry done, and records that. Prints the record's size,
// the time and the number of data syncs of the whole opening, beside the same opening without a
// record (this program's fdatasync and fsync stand in for the C library's and count them).
// Run: cmake --build <build> --target bench_send_record_opening &&
//      <build>/bin/bench_send_record_opening [entries]

#include "app/acquire/CompanyFolderLayout.h"
#include "app/acquire/CompanySession.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "workspace/WorkspaceManager.h"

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
        accepted.append(QJsonObject{{"file", QStringLiteral("7/Facture %1.tif").arg(i)},
                                    {"archive", "7"},
                                    {"time", "2026-03-14T10:11:12.013"},
                                    {"source", false},
                                    {"metadataWithExtension", false},
                                    {"size", 123456},
                                    {"sha256", QString::fromLatin1(sha)}});
    return QJsonDocument(QJsonObject{{"accepted", accepted},
                                     {"unsummarised", QJsonObject{{"7", i_iEntries}}}})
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

namespace {

struct TOpening
{
    qint64 iElapsed_ms = -1;
    int iSyncs = 0;
};

// Opens the company of i_StrWorkingDir once, timed.
TOpening Open(const QString &i_StrWorkingDir)
{
    TWorkspaceManager workspaces;
    TSupportedFileTables tables;
    tables.Build();
    TCompanySession session(workspaces, tables);
    CompanyChoice choice;
    choice.WorkingDir = i_StrWorkingDir;
    choice.FirmId = "11";
    choice.CompanyId = "501";
    choice.CompanyName = "Boulangerie Martin";
    choice.Journals = {{"7", "Achats", "ACH"}};
    gSyncs = 0;
    QElapsedTimer timer;
    timer.start();
    if (!session.Open(choice))
        return {};
    return {timer.elapsed(), gSyncs.load()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const auto folders = CompanyFolderLayout::For(dir.path(), "11", "501");
    if (!folders || !CompanyFolderLayout::Create(*folders))
        return 1;
    const TOpening empty = Open(dir.path());
    QFile file(folders->Documents + "/" + TSendRecord::FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(RecordOf(entries)) < 0)
        return 1;
    file.close();
    const qint64 size = QFileInfo(file).size();
    const TOpening opening = Open(dir.path());
    const int left = static_cast<int>(TSendRecord(folders->Documents).Accepted().size());
    std::printf("opening without a send record: %lld ms, %d data syncs\n",
                static_cast<long long>(empty.iElapsed_ms), empty.iSyncs);
    std::printf("opening with %d finished entries (record of %lld bytes): %lld ms, %d data "
                "syncs, %d entries left\n",
                entries, static_cast<long long>(size), static_cast<long long>(opening.iElapsed_ms),
                opening.iSyncs, left);
    return empty.iElapsed_ms >= 0 && opening.iElapsed_ms >= 0 && left == 0 ? 0 : 1;
}
