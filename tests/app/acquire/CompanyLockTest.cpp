// The company lock: only a holder alive on this machine keeps a company; every other lock
// (a power cut's empty file, an unreadable one, a folder in its place, a process of another
// host or of an earlier boot, one that ended, a zombie, a pid used again) is taken over.

#include "app/acquire/CompanyLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const TLockMachine kHere{"poste-1", "machine-1", "boot-2"};

// A lock file's text as QLockFile writes it.
QByteArray LockText(qint64 i_iPid, const QByteArray &i_Host, const QByteArray &i_Machine,
                    const QByteArray &i_Boot)
{
    return QByteArray::number(i_iPid) + "\nfolianta\n" + i_Host + "\n" + i_Machine + "\n" + i_Boot +
           "\n";
}

void Write(const QString &i_Path, const QByteArray &i_Text)
{
    QFile file(i_Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(i_Text), i_Text.size());
}

} // namespace

TEST(CompanyLock, OnlyAHolderAliveOnThisMachineKeepsTheLock)
{
    constexpr qint64 kRunning = 4242, kEnded = 4343;
    const auto isRunning = [](qint64 i_iPid, const QDateTime &) { return i_iPid == kRunning; };
    const QDateTime written = QDateTime::currentDateTimeUtc();
    const struct
    {
        const char *what;
        QByteArray text;
        bool nativeLocked;
        bool live;
    } cases[] = {
        {"empty file (power cut)", "", false, false},
        {"no pid", "\nfolianta\nposte-1\n", false, false},
        {"garbage", "\x01\x02zz", false, false},
        {"running process here", LockText(kRunning, "poste-1", "machine-1", "boot-2"), false, true},
        {"ended process here", LockText(kEnded, "poste-1", "machine-1", "boot-2"), false, false},
        {"another host, dead", LockText(kEnded, "poste-2", "machine-2", "boot-9"), false, false},
        {"another host, same pid running here", LockText(kRunning, "poste-2", "machine-2", ""),
         false, false},
        {"host renamed, same machine", LockText(kRunning, "ancien-nom", "machine-1", "boot-2"),
         false, true},
        {"earlier boot", LockText(kRunning, "poste-1", "machine-1", "boot-1"), false, false},
        {"old format, no ids", LockText(kRunning, "poste-1", "", ""), false, true},
        // A live holder keeps its native lock, whatever its file says.
        {"native lock held, empty file", "", true, true},
        {"native lock held, another host", LockText(kEnded, "poste-2", "", ""), true, true},
    };
    for (const auto &c : cases) {
        const TLockHolder holder = CompanyLock::ParseHolder(c.text);
        EXPECT_EQ(CompanyLock::IsLive(holder, kHere, c.nativeLocked, written, isRunning), c.live)
            << c.what;
    }
    const TLockHolder parsed =
        CompanyLock::ParseHolder(LockText(kRunning, "poste-1", "machine-1", "boot-2"));
    EXPECT_EQ(parsed.iPid, kRunning);
    EXPECT_EQ(parsed.StrProgram, "folianta");
    EXPECT_EQ(parsed.StrHost, "poste-1");
    EXPECT_EQ(parsed.StrBootId, "boot-2");
}

// Real lock files: the stale ones are taken over, a live holder keeps its lock and is named.
TEST(CompanyLock, StaleLocksAreTakenOverAndALiveHolderIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TLockMachine here = TLockMachine::Current();
    QProcess sleeper; // a process that got a pid after the lock naming it was written
    sleeper.start("sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const pid_t zombie = ::fork(); // ended, not reaped
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    ::usleep(200 * 1000);

    enum TKind
    {
        File,
        Unreadable,
        Folder,
    };
    const struct
    {
        const char *what;
        TKind kind;
        QByteArray text;
        int ageSeconds;
    } stale[] = {
        {"empty file", File, "", 0},
        {"unreadable file", Unreadable, "", 0},
        {"empty folder", Folder, "", 0},
        {"another host", File, LockText(::getpid(), "ailleurs.example", "autre", "autre"), 0},
        {"zombie", File, LockText(zombie, here.StrHost.toUtf8(), "", ""), 0},
        {"pid used again", File,
         LockText(sleeper.processId(), here.StrHost.toUtf8(), here.StrMachineId.toUtf8(),
                  here.StrBootId.toUtf8()),
         3600},
        // This process holds its locks natively: its pid in a file it does not hold is a pid
        // used again after a restart.
        {"this process's pid, its lock not held", File,
         LockText(::getpid(), here.StrHost.toUtf8(), here.StrMachineId.toUtf8(),
                  here.StrBootId.toUtf8()),
         0},
    };
    for (const auto &c : stale) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + ".lock");
        if (c.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            ASSERT_NO_FATAL_FAILURE(Write(path, c.text));
            if (c.kind == Unreadable) {
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
            }
        }
        if (c.ageSeconds > 0) {
            const time_t when = time(nullptr) - c.ageSeconds;
            const timespec times[2] = {{when, 0}, {when, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        const TCompanyLockTake take = CompanyLock::Take(path);
        EXPECT_EQ(take.Result, TCompanyLockTake::TeResult::Taken);
        ASSERT_TRUE(take.Lock);
        EXPECT_TRUE(take.Lock->IsLocked());
        EXPECT_EQ(CompanyLock::ParseHolder([&] {
                      QFile f(path);
                      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                  }())
                      .iPid,
                  QCoreApplication::applicationPid());
    }

    // A live holder (this process, through its own lock) keeps it, and is named.
    const QString held = dir.filePath("held.lock");
    const TCompanyLockTake first = CompanyLock::Take(held);
    ASSERT_EQ(first.Result, TCompanyLockTake::TeResult::Taken);
    const TCompanyLockTake second = CompanyLock::Take(held);
    EXPECT_EQ(second.Result, TCompanyLockTake::TeResult::InUse);
    EXPECT_EQ(second.Holder.iPid, QCoreApplication::applicationPid());
    EXPECT_FALSE(second.Holder.StrProgram.isEmpty());
    EXPECT_TRUE(first.Lock->IsLocked());

    // A folder with files in the lock's place is not removed: told with its path.
    const QString filled = dir.filePath("filled.lock");
    ASSERT_TRUE(QDir().mkpath(filled + "/inside"));
    const TCompanyLockTake blocked = CompanyLock::Take(filled);
    EXPECT_EQ(blocked.Result, TCompanyLockTake::TeResult::Blocked);
    EXPECT_EQ(blocked.StrPath, filled);
    EXPECT_TRUE(QFileInfo::exists(filled + "/inside"));

    sleeper.kill();
    sleeper.waitForFinished();
    ::waitpid(zombie, nullptr, 0);
}

// Copies of the program started together on a company whose lock names a dead process, or is
// empty, or is missing: exactly one opens it in every round, and the lock file is the same file
// from start to end (no copy removes what another took).
TEST(CompanyLock, CopiesStartedTogetherOverAStaleLockTakeItOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TLockMachine here = TLockMachine::Current();
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const struct
    {
        const char *what;
        std::optional<QByteArray> text; // none: no file
    } starts[] = {
        {"dead holder", LockText(dead, here.StrHost.toUtf8(), here.StrMachineId.toUtf8(),
                                 here.StrBootId.toUtf8())},
        {"emptied", QByteArray()},
        {"missing", std::nullopt},
    };
    constexpr int kCopies = 8, kRounds = 10;
    for (const auto &start : starts) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(start.what) + " round " + std::to_string(round));
            const QString path = dir.filePath(
                QStringLiteral("race-%1-%2.lock").arg(QString::fromLatin1(start.what)).arg(round));
            if (start.text) {
                ASSERT_NO_FATAL_FAILURE(Write(path, *start.text));
            }
            int go[2];
            int results[2];
            int done[2]; // closed by this test once every copy answered: they hold till then
            ASSERT_EQ(::pipe(go), 0);
            ASSERT_EQ(::pipe(results), 0);
            ASSERT_EQ(::pipe(done), 0);
            QList<pid_t> copies;
            for (int i = 0; i < kCopies; ++i) {
                const pid_t copy = ::fork();
                if (copy == 0) {
                    ::alarm(30); // a copy stuck in the library after fork still ends
                    char c = 0;
                    ::close(go[1]);
                    ::close(done[1]);
                    if (::read(go[0], &c, 1) != 0)
                        ::_exit(2);
                    const TCompanyLockTake take = CompanyLock::Take(path);
                    struct stat status
                    {};
                    const bool bTaken = take.Result == TCompanyLockTake::TeResult::Taken;
                    // Held a while, as a session is, then checked still in place.
                    ::usleep(200 * 1000);
                    const bool bInPlace = ::stat(QFile::encodeName(path).constData(), &status) == 0;
                    const char answer = bTaken ? (bInPlace ? 'T' : 'L') : 'R';
                    if (::write(results[1], &answer, 1) != 1)
                        ::_exit(3);
                    // A session holds its lock: a copy that ended here would free it for a
                    // copy that a busy machine started late, which could then rightly take it.
                    ::close(results[1]);
                    const ssize_t released = ::read(done[0], &c, 1); // every copy answered
                    ::_exit(released < 0 ? 4 : 0);
                }
                ASSERT_GT(copy, 0);
                copies.append(copy);
            }
            ::close(go[0]);
            ::close(results[1]);
            ::close(go[1]); // all start together
            ::close(done[0]);
            QByteArray answers;
            char c = 0;
            while (answers.size() < kCopies && ::read(results[0], &c, 1) == 1)
                answers.append(c);
            ::close(done[1]);
            ::close(results[0]);
            for (const pid_t copy : copies)
                ::waitpid(copy, nullptr, 0);
            EXPECT_EQ(answers.count('T'), 1) << answers.constData();
            EXPECT_EQ(answers.count('L'), 0) << answers.constData();
            EXPECT_EQ(answers.size(), kCopies);
        }
    }
}
