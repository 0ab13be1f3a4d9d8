// Archive names of sent documents: every name that fits in a tray fits in the archive, with its
// time prefix, its extension and its metadata file.

#include "app/acquire/SendArchive.h"
#include "SyncRecorder.h"
#include "app/acquire/FreeFileName.h"
#include "foundation/QynDialog.h"
#include "platform/files/DurableFile.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/GED_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

int Utf8Size(const QString &i_Str)
{
    return static_cast<int>(i_Str.toUtf8().size());
}

// A sent document in the tray "ACH" of i_Dir: ACH/Facture.pdf.
void WriteTrayFile(const QTemporaryDir &i_Dir, QString *o_TrayFile)
{
    ASSERT_TRUE(i_Dir.isValid());
    ASSERT_TRUE(QDir().mkpath(i_Dir.filePath("ACH")));
    *o_TrayFile = i_Dir.filePath("ACH/Facture.pdf");
    QFile f(*o_TrayFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 facture");
}

} // namespace

// Catches a name cut inside a UTF-8 character or a surrogate pair, a lost extension, or a
// name that fits and is changed anyway.
TEST(SendArchiveNames, FitNameCutsWholeCharactersAndKeepsTheExtension)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84"); // 4 bytes, two UTF-16 units
    const struct
    {
        QString name;
        int max;
        QString expected;
    } cases[] = {
        {"Facture.pdf", 20, "Facture.pdf"},
        {"Facture.pdf", 11, "Facture.pdf"},
        {"Facture.pdf", 10, "Factur.pdf"},
        {QString::fromUtf8("Relevé.tif"), 10, QString::fromUtf8("Relev.tif")}, // é is 2 bytes
        {QString::fromUtf8("Relevé.tif"), 11, QString::fromUtf8("Relevé.tif")},
        {"ab" + emoji + ".pdf", 9, "ab.pdf"},
        {"ab" + emoji + ".pdf", 10, "ab" + emoji + ".pdf"},
        {"no-extension-here", 8, "no-exten"},
        {"x.averyveryverylongextension", 10, "x.averyver"},
    };
    for (const auto &c : cases) {
        const QString fitted = TFreeFileName::FitName(c.name, c.max);
        EXPECT_EQ(fitted, c.expected) << c.name.toStdString() << " in " << c.max;
        EXPECT_LE(Utf8Size(fitted), c.max);
        EXPECT_FALSE(fitted.toUtf8().contains("\xEF\xBF\xBD")) << "a character was cut";
    }
}

// A document whose tray name takes 240 to 255 bytes was sent but never archived (and so went
// out again at each send); now it is archived under a shortened name, metadata included, for
// both kinds of metadata name and twice in the same second.
TEST(SendArchiveNames, LongTrayNamesAreArchived)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime sent(QDate(2026, 3, 14), QTime(9, 26, 53));
    for (const auto kind : {TSendArchive::TeMetadataName::WithoutExtension,
                            TSendArchive::TeMetadataName::WithExtension}) {
        for (const int length : {240, 251}) {
            const QString trayFolder = dir.filePath(QStringLiteral("tray%1").arg(length));
            ASSERT_TRUE(QDir().mkpath(trayFolder));
            // Two-byte characters, so that a cut between bytes would show.
            const QString stem = QString(length / 2 - 2, QChar(u'é'));
            const QString trayFile = trayFolder + "/" + stem + ".pdf";
            ASSERT_LE(Utf8Size(QFileInfo(trayFile).fileName()), 255);
            QFile f(trayFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << length;
            f.write("%PDF-1.4 long");
            f.close();

            TSendArchive archive(
                dir.filePath("Archivage"),
                kind == TSendArchive::TeMetadataName::WithExtension ? "GED" : "ACH", sent, kind);
            for (int copy = 0; copy < 2; ++copy) {
                std::unique_ptr<TMyMetadata> metadata;
                if (kind == TSendArchive::TeMetadataName::WithExtension)
                    metadata = std::make_unique<TGEDMetadata>();
                else
                    metadata = std::make_unique<TAccountingDocMetadata>();
                metadata->Load(trayFile, true);
                QString archived;
                const TOutcome done = archive.Archive(trayFile, trayFile, {}, *metadata, &archived);
                ASSERT_TRUE(done) << length << " copy " << copy << done.TraceText().toStdString();
                const QString name = QFileInfo(archived).fileName();
                EXPECT_TRUE(name.startsWith("09h26min53s_")) << name.toStdString();
                EXPECT_TRUE(name.endsWith(".pdf")) << name.toStdString();
                EXPECT_LE(Utf8Size(name), 255);
                EXPECT_TRUE(QFileInfo::exists(archive.MetadataPath(archived)));
            }
        }
    }
}

// Catches a sent document lost, or archived without its metadata, when the archive's metadata
// file cannot be written (a file where the "metadatas" folder goes): the copy leaves the
// archive, the document and its metadata stay in the tray, and the user is told why.
TEST(SendArchive, MetadataNotArchivedKeepsTheDocumentInItsTray)
{
    const QDateTime sent(QDate(2026, 3, 14), QTime(9, 26, 53));
    for (const bool withMetadataFile : {true, false}) {
        QTemporaryDir dir;
        QString trayFile;
        ASSERT_NO_FATAL_FAILURE(WriteTrayFile(dir, &trayFile));
        TAccountingDocMetadata metadata;
        metadata.Load(trayFile, false);
        if (withMetadataFile) {
            ASSERT_TRUE(metadata.Save());
        }
        const QString trayMetadata = metadata.MetadataFullFileName();

        TSendArchive archive(dir.filePath("Archivage"), "ACH", sent,
                             TSendArchive::TeMetadataName::WithoutExtension);
        ASSERT_TRUE(archive.CreateFolder());
        QFile blocker(archive.Folder() + "/metadatas");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const auto dialog = std::make_shared<TQynRecordingDialog>();
        const TQynDialogScope scope(dialog);
        EXPECT_FALSE(archive.ArchiveAndRemove(trayFile, trayFile, {}, metadata, nullptr))
            << withMetadataFile;
        ASSERT_EQ(1, dialog->Requests().size()) << withMetadataFile;
        const QString told = dialog->Requests()[0].Message;
        EXPECT_TRUE(told.startsWith("Le document Facture.pdf a été envoyé mais n'a pas pu être "
                                    "archivé : il reste dans sa bannette.\n"))
            << told.toStdString();
        EXPECT_TRUE(told.contains("Détail technique : ")) << told.toStdString();
        QFile kept(trayFile);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << withMetadataFile;
        EXPECT_EQ("%PDF-1.4 facture", kept.readAll().toStdString());
        EXPECT_EQ(withMetadataFile, QFileInfo::exists(trayMetadata));
        EXPECT_EQ("metadatas",
                  QDir(archive.Folder())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .join(" | ")
                      .toStdString())
            << withMetadataFile;
    }
}

// Catches a tray file that cannot leave its tray told without why: the archive is undone, the
// document stays, and the box gives the system's reason (an immutable file, which even root
// cannot delete).
TEST(SendArchive, TrayFileThatCannotLeaveIsToldWithTheReason)
{
    QTemporaryDir dir;
    QString trayFile;
    ASSERT_NO_FATAL_FAILURE(WriteTrayFile(dir, &trayFile));
    TAccountingDocMetadata metadata;
    metadata.Load(trayFile, false);
    TSendArchive archive(dir.filePath("Archivage"), "ACH",
                         QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)),
                         TSendArchive::TeMetadataName::WithoutExtension);
    ASSERT_TRUE(archive.CreateFolder());
    if (QProcess::execute("chattr", {"+i", trayFile}) != 0)
        GTEST_SKIP() << "no immutable files on this file system";
    struct TMutable
    {
        QString File;
        ~TMutable() { QProcess::execute("chattr", {"-i", File}); }
    } undo{trayFile};

    const auto dialog = std::make_shared<TQynRecordingDialog>();
    const TQynDialogScope scope(dialog);
    EXPECT_FALSE(archive.ArchiveAndRemove(trayFile, trayFile, {}, metadata, nullptr));
    ASSERT_EQ(1, dialog->Requests().size());
    EXPECT_EQ("Le document Facture.pdf a été envoyé mais n'a pas pu être archivé : il reste "
              "dans sa bannette.\n"
              "Le programme n'a pas le droit de lire ou d'écrire ce fichier ou son dossier.\n"
              "Détail technique : Operation not permitted",
              dialog->Requests()[0].Message.toStdString());
    EXPECT_TRUE(QFileInfo::exists(trayFile));
    EXPECT_EQ(QDir(archive.Folder()).entryList(QDir::Files), QStringList());
}

// Catches a document's metadata lost when the archive cannot be flushed to the disk once the
// metadata file was moved into it (the archive's files were removed, the moved metadata with
// them): the metadata goes back beside the document in its tray, and the user is told why.
TEST(SendArchive, AnArchiveThatCannotBeFlushedPutsTheMetadataBack)
{
    QTemporaryDir dir;
    QString trayFile;
    ASSERT_NO_FATAL_FAILURE(WriteTrayFile(dir, &trayFile));
    TAccountingDocMetadata metadata;
    metadata.Load(trayFile, false);
    metadata.SetComment("à garder");
    ASSERT_TRUE(metadata.Save());
    const QString trayMetadata = metadata.MetadataFullFileName();
    TSendArchive archive(dir.filePath("Archivage"), "ACH",
                         QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)),
                         TSendArchive::TeMetadataName::WithoutExtension);
    ASSERT_TRUE(archive.CreateFolder());

    const auto dialog = std::make_shared<TQynRecordingDialog>();
    const TQynDialogScope scope(dialog);
    SyncRecorder::FailSyncs(archive.Folder() + "/metadatas", EIO);
    const bool archived = archive.ArchiveAndRemove(trayFile, trayFile, {}, metadata, nullptr);
    SyncRecorder::FailSyncs({}, 0);
    EXPECT_FALSE(archived);
    ASSERT_EQ(1, dialog->Requests().size());
    EXPECT_TRUE(dialog->Requests()[0].Message.contains(QString::fromLocal8Bit(strerror(EIO))))
        << dialog->Requests()[0].Message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(trayFile));
    TAccountingDocMetadata kept;
    kept.Load(trayFile, true);
    EXPECT_EQ(kept.MetadataFullFileName(), trayMetadata);
    ASSERT_TRUE(QFileInfo::exists(trayMetadata)) << "the document's metadata was lost";
    EXPECT_EQ(kept.Comment(), "à garder");
    EXPECT_EQ(QDir(archive.Folder()).entryList(QDir::Files), QStringList());
}

// Catches a tray file deleted while its archive copy, the copy's metadata or their folders'
// entries were still only in memory: a power cut then lost both. Each is flushed to the disk
// while the tray file still exists.
TEST(SendArchive, ArchiveIsOnTheDiskBeforeTheTrayFileGoes)
{
    QTemporaryDir dir;
    QString trayFile;
    ASSERT_NO_FATAL_FAILURE(WriteTrayFile(dir, &trayFile));
    TAccountingDocMetadata metadata;
    metadata.Load(trayFile, false);
    metadata.SetComment("à archiver");
    ASSERT_TRUE(metadata.Save());
    TSendArchive archive(dir.filePath("Archivage"), "ACH",
                         QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)),
                         TSendArchive::TeMetadataName::WithoutExtension);

    SyncRecorder::Start(trayFile);
    const bool archived = archive.ArchiveAndRemove(trayFile, trayFile, {}, metadata, nullptr);
    const QList<SyncRecorder::TSync> syncs = SyncRecorder::Stop();
    ASSERT_TRUE(archived);
    ASSERT_FALSE(QFileInfo::exists(trayFile));

    const QStringList copies = QDir(archive.Folder()).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = archive.Folder() + "/" + copies.first();
    const QString copyMetadata = archive.MetadataPath(copy);
    ASSERT_TRUE(QFileInfo::exists(copy));
    ASSERT_TRUE(QFileInfo::exists(copyMetadata));
    const auto flushedBeforeDeletion = [&](const QString &i_Path) {
        const QString canonical = QFileInfo(i_Path).canonicalFilePath();
        for (const SyncRecorder::TSync &sync : syncs)
            if (sync.Path == canonical && sync.bWatchedExisted)
                return true;
        return false;
    };
    for (const QString &path :
         {copy, copyMetadata, archive.Folder(), QFileInfo(copyMetadata).path()})
        EXPECT_TRUE(flushedBeforeDeletion(path)) << path.toStdString();
}

// Catches a durable write that goes on when the disk could not take the file or the folder's
// entries (fsync failing, as on an I/O error): the operation fails at that step, the target
// keeps its old content and no temporary file stays.
TEST(DurableFile, AFailedSyncIsAFailedWrite)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("index.json");
    const QString other = dir.filePath("autre.json");
    ASSERT_TRUE(TDurableFile::Write(target, "old"));
    ASSERT_TRUE(TDurableFile::Write(other, "other"));
    const struct
    {
        const char *name;
        std::function<TDurableOutcome()> run;
        QString step;
    } cases[] = {
        {"write", [&] { return TDurableFile::Write(target, "new"); }, "sync"},
        {"copy", [&] { return TDurableFile::Copy(other, target, true); }, "sync"},
        {"sync", [&] { return TDurableFile::Sync(target); }, "sync"},
        {"folder", [&] { return TDurableFile::SyncFolder(dir.path()); }, "folder sync"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SyncRecorder::FailSyncs(QFileInfo(dir.path()).canonicalFilePath(), EIO);
        const TDurableOutcome outcome = c.run();
        SyncRecorder::FailSyncs({}, 0);
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.FailedStep, c.step);
        EXPECT_EQ(outcome.Errno, EIO);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"autre.json", "index.json"}));
    }
}
