#include "foundation/QynFileTracer.h"
#include "foundation/QynSecretFilter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

int FileMode(const QString &i_Path)
{
    struct stat st;
    return ::stat(QFile::encodeName(i_Path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray ReadAll(const QString &i_Path)
{
    QFile file(i_Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TracerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("trace.log"));
};

struct TSampleCaller
{
    static void Trace(TQynFileTracer &t) { t.Add(QStringLiteral("from method"), true); }
    void TraceExc(TQynFileTracer &t) const
    {
        try {
            throw std::invalid_argument("bad");
        } catch (const std::exception &e) {
            t.Add(QStringLiteral("(silent)"), e);
        }
    }
};

} // namespace

// A disabled tracer must never create the file, and Cleanup keeps the previous run's file as
// "<name>.1" (the reason of a restart survives the new run), replacing an older copy.
TEST_F(TracerTest, DisabledWritesNothingAndCleanupKeepsThePreviousRun)
{
    for (const QByteArray &run : {QByteArray("older run\r\n"), QByteArray("previous run\r\n")}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(run);
        old.close();
        TQynFileTracer(path).Cleanup();
    }
    EXPECT_EQ(ReadAll(path + ".1"), QByteArray("previous run\r\n"));
    TQynFileTracer tracer(path);
    tracer.Cleanup();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadAll(path + ".1"), QByteArray("previous run\r\n"));
    for (int i = 0; i < 3; ++i)
        tracer.Add(QStringLiteral("line"));
    EXPECT_FALSE(QFile::exists(path));
    tracer.Cleanup(); // missing file: no error
}

// Catches a run that goes on appending to the previous run's file when that file cannot become
// "<name>.1" (a folder with files in its place): the new run still starts without a trace file,
// and the folder is left alone.
TEST_F(TracerTest, CleanupStartsAfreshWhenThePreviousCopyCannotBeReplaced)
{
    ASSERT_TRUE(QDir().mkpath(path + ".1"));
    QFile inside(path + ".1/keep.txt");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous run\r\n");
    old.close();
    TQynFileTracer tracer(path);
    tracer.Cleanup();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + ".1/keep.txt"));
    tracer.SetEnabled(true);
    tracer.Add(QStringLiteral("new run"));
    EXPECT_FALSE(ReadAll(path).contains("previous run"));
}

// Line format: "dd-MM-yy hh:mm:ss.zzz : message", CR LF, appended, UTF-8, owner-only file.
TEST_F(TracerTest, LinesAreTimeStampedAppendedWithCrLf)
{
    TQynFileTracer tracer(path);
    tracer.SetEnabled(true);
    tracer.Add(QStringLiteral("SENDING START..."));
    tracer.Add(QStringLiteral("Reçu « été »"));
    const QString text = QString::fromUtf8(ReadAll(path));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    const QRegularExpression format(
        QStringLiteral(R"(^\d\d-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d : (.*)$)"));
    const auto first = format.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(first.captured(1), QStringLiteral("SENDING START..."));
    EXPECT_EQ(format.match(lines[1]).captured(1), QStringLiteral("Reçu « été »"));
    EXPECT_FALSE(text.contains(u'\n' + QString(u'\n')));
    EXPECT_EQ(FileMode(path), 0600);

    // A file found with wider rights is narrowed at the next line.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther);
    tracer.Add(QStringLiteral("third"));
    EXPECT_EQ(FileMode(path), 0600);
}

// The caller suffix names Class::Method; the exception form carries prefix, class and message.
TEST_F(TracerTest, CallerAndExceptionForms)
{
    TQynFileTracer tracer(path);
    tracer.SetEnabled(true);
    TSampleCaller::Trace(tracer);
    TSampleCaller().TraceExc(tracer);
    const QStringList lines = QString::fromUtf8(ReadAll(path)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(
        lines[0].endsWith(QStringLiteral(" : from method (caller: TSampleCaller::Trace())")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(
        " : (silent) EXC (std::invalid_argument): bad (caller: TSampleCaller::TraceExc())")))
        << lines[1].toStdString();
}

TEST(TracerCallerName, TrimsSignaturesToClassAndMethod)
{
    const struct
    {
        const char *signature;
        const char *expected;
    } cases[] = {
        {"void TFoo::Bar(int)", "TFoo::Bar"},
        {"bool ns::inner::TFoo::Bar(const QString&) const", "TFoo::Bar"},
        {"void FreeFunction()", "FreeFunction"},
        {"QList<int> TFoo<std::map<int, int> >::Get(std::vector<int>)", "TFoo::Get"},
        {"static void TFoo::Make()", "TFoo::Make"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TQynFileTracer::CallerNameFromSignature(QString::fromUtf8(c.signature)),
                  QString::fromUtf8(c.expected))
            << c.signature;
    // The compiler's own signature of this test body is trimmed to its class and method.
    const QString name = TQynFileTracer::CallerName(std::source_location::current());
    EXPECT_EQ(name,
              QStringLiteral("TracerCallerName_TrimsSignaturesToClassAndMethod_Test::TestBody"));
}

// A path that cannot be opened loses the line silently.
TEST_F(TracerTest, UnwritablePathIsIgnored)
{
    TQynFileTracer tracer(dir.filePath(QStringLiteral("missing/folder/trace.log")));
    tracer.SetEnabled(true);
    tracer.Add(QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(tracer.Filename()));
}

// A symbolic link in the trace's place is not followed: the file it points at stays untouched.
TEST_F(TracerTest, SymbolicLinkIsNotFollowed)
{
    const QString target = dir.filePath(QStringLiteral("other.txt"));
    {
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone's file\n");
    }
    const int mode = FileMode(target);
    ASSERT_TRUE(QFile::link(target, path));
    TQynFileTracer tracer(path);
    tracer.SetEnabled(true);
    tracer.Add(QStringLiteral("line"));
    EXPECT_EQ(ReadAll(target), QByteArray("someone's file\n"));
    EXPECT_EQ(FileMode(target), mode);
}

// Registered secrets and token values never reach the file.
TEST_F(TracerTest, SecretsAreMasked)
{
    TQynFileTracer tracer(path);
    tracer.SetEnabled(true);
    TQynSecretFilter::Register(QStringLiteral("s3cr3t-token-value"));
    tracer.Add(QStringLiteral("cookie s3cr3t-token-value received"));
    tracer.Add(QStringLiteral("GET /api/me.json Authorization: token abcdef123456"));
    TQynSecretFilter::Unregister(QStringLiteral("s3cr3t-token-value"));
    const QByteArray text = ReadAll(path);
    EXPECT_FALSE(text.contains("s3cr3t"));
    EXPECT_FALSE(text.contains("abcdef123456"));
    EXPECT_TRUE(text.contains("cookie *** received"));
    EXPECT_TRUE(text.contains("Authorization: token ***"));
}

// Catches outside text traced whole (a 30 MB reply grew the trace by as much) or a cut that
// leaves the start of a secret behind: fields and lines are cut after masking, with the number
// of characters left out, never inside a character.
TEST_F(TracerTest, LongFieldsAndLinesAreCutAfterMasking)
{
    const QString secret = QStringLiteral("tok-") + QString(40, u'x');
    TQynSecretFilter::Register(secret);
    const QString nearTheCut = QString(TQynFileTracer::MaxField - 10, u'a') + secret;
    const QString field = TQynFileTracer::Field(nearTheCut);
    const QString huge = TQynFileTracer::Field(QByteArray(30 * 1024 * 1024, 'b'));
    const QString emoji = QString(TQynFileTracer::MaxField - 1, u'c') + QString::fromUtf8("😀");
    // Long texts are masked only at their start: secrets cut where that start ends, also after
    // earlier secrets shortened it, leave nothing of themselves.
    const QString filler(20000, u'f');
    QStringList longTexts;
    for (qsizetype at = TQynFileTracer::MaxField; at < TQynFileTracer::MaxField + 5000; at += 13)
        longTexts << QString(at, u'a') + secret + filler;
    longTexts << secret.repeated(200) + filler << secret.repeated(60) + filler;
    for (const QString &text : longTexts) {
        const QString cut = TQynFileTracer::Field(text);
        EXPECT_FALSE(cut.contains(QStringLiteral("tok-"))) << text.indexOf(secret);
        EXPECT_LE(cut.size(), TQynFileTracer::MaxField + 40);
    }
    TQynSecretFilter::Unregister(secret);

    EXPECT_FALSE(field.contains(QStringLiteral("tok-"))) << field.right(40).toStdString();
    EXPECT_TRUE(field.endsWith(QStringLiteral("***"))); // masked first, then short enough
    EXPECT_EQ(huge.left(TQynFileTracer::MaxField), QString(TQynFileTracer::MaxField, u'b'));
    EXPECT_TRUE(huge.endsWith(QStringLiteral("... [%1 more characters]")
                                  .arg(30 * 1024 * 1024 - TQynFileTracer::MaxField)));
    EXPECT_TRUE(TQynFileTracer::Field(emoji).startsWith(emoji.left(TQynFileTracer::MaxField - 1) +
                                                        QStringLiteral("...")));

    TQynFileTracer tracer(path);
    tracer.SetEnabled(true);
    tracer.Add(QString(TQynFileTracer::MaxLine * 3, u'd'));
    const QByteArray text = ReadAll(path);
    EXPECT_LT(text.size(), TQynFileTracer::MaxLine + 100);
    EXPECT_TRUE(text.endsWith("more characters]\r\n"));
}

// The free helpers do nothing without a global tracer, and write through it otherwise.
TEST_F(TracerTest, FreeHelpersFollowGlobalTracer)
{
    gFileTracer = nullptr;
    QynTrace(QStringLiteral("nowhere"));
    TQynFileTracer tracer(path);
    tracer.SetEnabled(true);
    gFileTracer = &tracer;
    QynTrace(QStringLiteral("somewhere"));
    QynTraceExc(QStringLiteral("!!!"), std::runtime_error("boom"));
    gFileTracer = nullptr;
    const QByteArray text = ReadAll(path);
    EXPECT_TRUE(text.contains(" : somewhere\r\n"));
    EXPECT_TRUE(text.contains("!!! EXC (std::runtime_error): boom (caller: "));
}
