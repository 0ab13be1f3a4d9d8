// The child-process runner and the Ghostscript runner, with a fake Ghostscript for the failure
// paths and the real one for a real run.

#include "ScanningTestSupport.h"
#include "scanning/GsTempFolder.h"
#include "scanning/QynGS.h"
#include "scanning/QynShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FakeGs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQynGS::SetGSFilenameSetting(scanningtest::fakeGs());
        qputenv("FAKE_GS_LOG", QFile::encodeName(m_Dir.filePath(QStringLiteral("args.log"))));
        qputenv("FAKE_GS_MODE", "ok");
    }
    void TearDown() override
    {
        TQynGS::SetGSFilenameSetting(QString());
        qunsetenv("FAKE_GS_LOG");
        qunsetenv("FAKE_GS_MODE");
    }
    QStringList loggedArguments() const
    {
        QFile log(m_Dir.filePath(QStringLiteral("args.log")));
        log.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
    QTemporaryDir m_Dir;
};

} // namespace

TEST(QynShellTest, RefusesWhatCannotStart)
{
    EXPECT_EQ(TQynShell::Execute(QString(), {}, 5, {}, {}), TQynShell::kExitNotStarted);
    EXPECT_EQ(TQynShell::Execute(QStringLiteral("/nonexistent/gs"), {}, 5, {}, {}),
              TQynShell::kExitNotStarted);
    EXPECT_EQ(TQynShell::Execute(QStringLiteral("/bin/true"), {}, 0, {}, {}),
              TQynShell::kExitNotStarted);
    EXPECT_EQ(TQynShell::Execute(QStringLiteral("/bin/false"), {}, 5, {}, {}), 1);
}

// The progress callback runs at each poll while waiting; a closing application ends and reaps
// the child. The application closes after a few polls, however slowly they come on a busy
// machine; the child would sleep 30 s.
TEST(QynShellTest, CancelEndsTheChild)
{
    int calls = 0;
    int closingAsked = 0;
    QElapsedTimer timer;
    timer.start();
    const int code = TQynShell::Execute(
        QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, 5,
        [&calls](const TQynProcessMessage *i_Message) {
            EXPECT_EQ(i_Message, nullptr);
            ++calls;
        },
        [&calls, &closingAsked] {
            ++closingAsked;
            return calls > 5;
        });
    EXPECT_EQ(code, TQynShell::kExitGivenUp);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(closingAsked, 6);
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST_F(FakeGs, ArgumentsAreAListWithSaferAndDoubledPercent)
{
    const QString source = m_Dir.filePath(QStringLiteral("in $(touch x) \"q\" 'a'\n.pdf"));
    QFile(source).open(QIODevice::WriteOnly);
    const QString destination = m_Dir.filePath(QStringLiteral("out 100%d.tif"));
    ASSERT_TRUE(TQynGS::Convert(source, destination, {QStringLiteral("-dNOPAUSE")}, {}, {}));
    EXPECT_TRUE(QFileInfo::exists(destination)); // found under the single '%' name
    const QStringList args = loggedArguments();
    ASSERT_GE(args.size(), 4);
    EXPECT_EQ(args[0], QStringLiteral("-dSAFER"));
    EXPECT_EQ(args[1], QStringLiteral("-dNOPAUSE"));
    EXPECT_EQ(args[2],
              QStringLiteral("-sOutputFile=") + m_Dir.path() + QStringLiteral("/out 100%%d.tif"));
    // The odd name reaches the program whole (the log is line based: the newline splits it).
    EXPECT_EQ(args[3] + QLatin1Char('\n') + args[4], source);
    EXPECT_FALSE(QFileInfo::exists(m_Dir.filePath(QStringLiteral("x"))));
}

// Success is exit 0 plus an output of this run; every failure leaves no output.
TEST_F(FakeGs, FailuresLeaveNoOutputAndStaleFilesDoNotCount)
{
    const QString source = m_Dir.filePath(QStringLiteral("in.pdf"));
    QFile(source).open(QIODevice::WriteOnly);
    const QString destination = m_Dir.filePath(QStringLiteral("out.tif"));
    for (const char *mode : {"fail", "nooutput", "crash"}) {
        QFile stale(destination);
        stale.open(QIODevice::WriteOnly);
        stale.write("stale");
        stale.close();
        qputenv("FAKE_GS_MODE", mode);
        EXPECT_FALSE(TQynGS::Convert(source, destination, {}, {}, {})) << mode;
        EXPECT_FALSE(QFileInfo::exists(destination)) << mode;
    }
}

TEST_F(FakeGs, CancelledRunRemovesItsOutput)
{
    qputenv("FAKE_GS_MODE", "hang");
    const QString source = m_Dir.filePath(QStringLiteral("in.pdf"));
    QFile(source).open(QIODevice::WriteOnly);
    const QString destination = m_Dir.filePath(QStringLiteral("out.tif"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(
        TQynGS::Convert(source, destination, {}, {}, [&timer] { return timer.elapsed() > 300; }));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(QFileInfo::exists(destination));
}

// Neither the setting, the program folder nor the PATH has Ghostscript: nothing runs, and a
// file left from before does not pass for a result.
TEST_F(FakeGs, NoGhostscriptNoRun)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    TQynGS::SetGSFilenameSetting(m_Dir.filePath(QStringLiteral("missing-gs")));
    const QString destination = m_Dir.filePath(QStringLiteral("out.tif"));
    QFile stale(destination);
    stale.open(QIODevice::WriteOnly);
    stale.close();
    EXPECT_TRUE(TQynGS::GetGSFilename().isEmpty());
    EXPECT_FALSE(
        TQynGS::Convert(m_Dir.filePath(QStringLiteral("in.pdf")), destination, {}, {}, {}));
    EXPECT_FALSE(QFileInfo::exists(destination));
    qputenv("PATH", path);
    EXPECT_TRUE(loggedArguments().isEmpty());
}

TEST(QynGSTest, LocatesGhostscriptOnThePath)
{
    TQynGS::SetGSFilenameSetting(QString());
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("gs"));
    ASSERT_FALSE(onPath.isEmpty()) << "Ghostscript is not installed"; // else both are empty
    EXPECT_EQ(TQynGS::GetGSFilename(), onPath);
}

TEST(QynGSTest, RealRunRasterisesOnePage)
{
    TQynGS::SetGSFilenameSetting(QString());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    ASSERT_TRUE(scanningtest::makePdf(pdf, 2));
    const QString tif = dir.filePath(QStringLiteral("page2.tif"));
    EXPECT_TRUE(TQynGS::ConvertAndSplit(pdf, tif, 2, 2, TQynGS::RasterParameters(100), 5, {}, {}));
    EXPECT_TRUE(QFileInfo::exists(tif));
    // A page beyond the end gives no file and so no success.
    EXPECT_FALSE(TQynGS::ConvertAndSplit(pdf, tif, 5, 5, TQynGS::RasterParameters(100), 5, {}, {}));
    EXPECT_FALSE(QFileInfo::exists(tif));
}

// Ghostscript's own work files (gs_XXXXXX) go to the run's private folder, where the start-up
// clean-up finds them after a kill, never to the shared temporary folder: a PDF writer run is
// stopped as soon as one appears there.
TEST(QynGSTest, WorkFilesGoToTheRunsPrivateFolder)
{
    TQynGS::SetGSFilenameSetting(QString());
    const QString folder = GsTempFolder::Path();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).path(), QDir::tempPath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(
        QStringLiteral("folianta-gs-%1-").arg(QCoreApplication::applicationPid())));
    EXPECT_EQ(QFileInfo(folder).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("many.pdf"));
    ASSERT_TRUE(scanningtest::makePdf(pdf, 40));
    bool seen = false;
    const auto workFileSeen = [&] {
        seen = seen || !QDir(folder).entryList({QStringLiteral("gs_*")}, QDir::Files).isEmpty();
        return seen;
    };
    TQynGS::ConvertFiles({pdf}, dir.filePath(QStringLiteral("out.pdf")),
                         {QStringLiteral("-sDEVICE=pdfwrite")}, {}, workFileSeen, 1);
    EXPECT_TRUE(seen);
    for (const QString &file : QDir(folder).entryList({QStringLiteral("gs_*")}, QDir::Files))
        QFile::remove(QDir(folder).filePath(file));
}
