/*
 * Checks TQynIniFile, which reads and rewrites INI files line by line: section and key names match
 * in any case, values come back raw, writes touch only their own line and add a missing section at
 * the end, and numbers give the default on malformed or out-of-range text. Two objects on one path
 * see and keep each other's writes. The fixture writes raw bytes with Write and reads them with
 * Read, so expectations are stated byte for byte; FileMode gives the permission bits, or -1 when
 * stat fails.
 */
#include "foundation/QynIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

int FileMode(const QString &i_Path)
{
    struct stat st;
    return ::stat(QFile::encodeName(i_Path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class IniTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("config.cfg"));

    void Write(const QByteArray &i_Bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(i_Bytes);
    }
    QByteArray Read() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// Values come back raw: commas, backslashes, quotes, '=' kept; only outer blanks trimmed.
TEST_F(IniTest, RawValuesAndCaseInsensitiveNames)
{
    Write("; comment\r\n[Configuration]\r\nList=a,b, c\r\nPath = C:\\Users\\x \r\n"
          "Quoted=\"q\"\r\nEq=a=b\r\nEmpty=\r\n[PARAMS]\r\nLOGIN=me@example.com\r\n");
    TQynIniFile ini(path);
    EXPECT_EQ(ini.ReadString("configuration", "list", ""), QStringLiteral("a,b, c"));
    EXPECT_EQ(ini.ReadString("CONFIGURATION", "PATH", ""), QStringLiteral("C:\\Users\\x"));
    EXPECT_EQ(ini.ReadString("Configuration", "Quoted", ""), QStringLiteral("\"q\""));
    EXPECT_EQ(ini.ReadString("Configuration", "Eq", ""), QStringLiteral("a=b"));
    // An empty value is still present, so it gives an empty string, not the default.
    EXPECT_EQ(ini.ReadString("Configuration", "Empty", "def"), QString());
    EXPECT_EQ(ini.ReadString("Configuration", "Missing", "def"), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString("Params", "login", ""), QStringLiteral("me@example.com"));
    EXPECT_TRUE(ini.SectionExists("params"));
    EXPECT_FALSE(ini.SectionExists("proxy"));
    EXPECT_TRUE(ini.ValueExists("PARAMS", "Login"));
    // Keys and sections come back in file order with the case they were written in.
    EXPECT_EQ(ini.ReadSection("configuration"),
              QStringList({"List", "Path", "Quoted", "Eq", "Empty"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Configuration", "PARAMS"}));
}

// Writes change only their line; comments, unknown keys and sections stay byte for byte.
TEST_F(IniTest, WritesKeepTheRestOfTheFile)
{
    // Starts with a UTF-8 byte-order mark and a comment, both of which must survive the writes
    // unchanged.
    Write("\xEF\xBB\xBF; keep "
          "me\r\n[A]\r\nx=1\r\nunknown=\\\\srv\\share,\"z\"\r\n\r\n[B]\r\ny=2\r\n");
    TQynIniFile ini(path);
    ASSERT_TRUE(ini.WriteString("a", "X", "new, value\\"));
    ASSERT_TRUE(ini.WriteInteger("A", "added", -5));
    ASSERT_TRUE(ini.WriteBool("C", "flag", true));
    // Per this expectation, a new key of [A] goes after its last key and before the blank line,
    // the new section [C] is appended, and CR LF is written throughout.
    EXPECT_EQ(Read(), QByteArray("\xEF\xBB\xBF; keep me\r\n[A]\r\nx=new, value\\\r\n"
                                 "unknown=\\\\srv\\share,\"z\"\r\nadded=-5\r\n\r\n[B]\r\ny=2\r\n"
                                 "[C]\r\nflag=1\r\n"));
    EXPECT_EQ(ini.ReadInteger("a", "added", 0), -5);
    EXPECT_TRUE(ini.ReadBool("c", "FLAG", false));
}

TEST_F(IniTest, EraseSectionAndDeleteKey)
{
    // LF-only endings, and two sections, PROXY and proxy, that differ only in case.
    Write("[PROXY]\nServer=p\nPort=8080\n[Configuration]\nDepth=30\n[proxy]\nUser=u\n");
    TQynIniFile ini(path);
    ASSERT_TRUE(ini.DeleteKey("configuration", "depth"));
    EXPECT_FALSE(ini.ValueExists("Configuration", "Depth"));
    EXPECT_TRUE(ini.SectionExists("Configuration"));
    // Erasing one name removes both case variants with their keys, and the rewrite leaves the
    // emptied Configuration section as one CR LF line.
    ASSERT_TRUE(ini.EraseSection("Proxy"));
    EXPECT_FALSE(ini.SectionExists("PROXY"));
    EXPECT_EQ(Read(), QByteArray("[Configuration]\r\n"));
    ASSERT_TRUE(ini.DeleteKey("none", "none")); // nothing to do, no error
}

TEST_F(IniTest, NumbersBooleansFloats)
{
    Write("[N]\nhex=0x1F\ndollar=$10\nbad=12a\nspace= 7\nf1=99,5\nf2=1.25\nb0=0\nbw=true\n");
    TQynIniFile ini(path);
    // Both the 0x and the $ prefix read hexadecimal, so "$10" is 16; trailing letters ("12a") make
    // the whole value invalid, and leading blanks are trimmed.
    EXPECT_EQ(ini.ReadInteger("N", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "dollar", 0), 16);
    EXPECT_EQ(ini.ReadInteger("N", "bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("N", "space", 0), 7);
    // A comma is accepted as decimal separator as well as a dot, so "99,5" reads as 99.5.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f1", 0), 99.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f2", 0), 1.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "bad", 3.5), 3.5);
    EXPECT_FALSE(ini.ReadBool("N", "b0", true));
    EXPECT_TRUE(ini.ReadBool("N", "bw", true)); // not an integer: the default
    EXPECT_FALSE(ini.ReadBool("N", "bw", false));
    // Reading back what WriteFloat wrote gives 0.1 again, as close as EXPECT_DOUBLE_EQ asks.
    ASSERT_TRUE(ini.WriteFloat("N", "w", 0.1));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "w", 0), 0.1);
}

// Integers at and beyond the 32-bit edges, in every notation, never overflow: out of range or
// malformed text gives the default.
TEST_F(IniTest, IntegerEdges)
{
    struct Case
    {
        const char *text;
        int expected;
    } cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", INT_MIN},
        {"2147483648", 7},
        {"-2147483649", 7},
        {"0x7FFFFFFF", INT_MAX},
        {"0x80000000", 7},
        {"-0x80000000", INT_MIN},
        {"-0x-80000000", 7},
        {"-0x80000001", 7},
        {"$7fffffff", INT_MAX},
        {"$-1", 7},
        {"0x+1", 7},
        {"-0x1F", -31},
        {"99999999999999999999", 7},
        {"", 7},
    };
    // Each case rewrites the file and opens a new object, so nothing read earlier carries over;
    // per the table, a sign may stand only before the prefix ("0x+1", "-0x-80000000" fail),
    // "-0x80000000" reaches INT_MIN while "0x80000000" is out of range, and empty text gives the
    // default 7.
    for (const Case &c : cases) {
        Write(QByteArray("[N]\nv=") + c.text + "\n");
        TQynIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("N", "v", 7), c.expected) << c.text;
    }
}

// Two objects on one file (scan settings and last login share config.cfg) never undo each
// other's writes; a value with a line break cannot split into a second entry.
TEST_F(IniTest, ObjectsShareTheFileAndLineBreaksAreFlattened)
{
    TQynIniFile scan(path);
    TQynIniFile login(path);
    ASSERT_TRUE(scan.WriteString("Configuration", "Resolution", "200"));
    ASSERT_TRUE(login.WriteString("PARAMS", "LOGIN", "a@b.c"));
    ASSERT_TRUE(scan.WriteString("Configuration", "Mode", "1"));
    EXPECT_EQ(login.ReadString("Configuration", "Mode", ""), QStringLiteral("1"));
    EXPECT_EQ(scan.ReadString("PARAMS", "LOGIN", ""), QStringLiteral("a@b.c"));
    // Each CR LF or LF inside a value becomes one space, so "Injected=1" stays part of Note's
    // value instead of becoming a key.
    ASSERT_TRUE(scan.WriteString("Configuration", "Note", "one\r\ntwo\nInjected=1"));
    EXPECT_EQ(scan.ReadString("Configuration", "Note", ""), QStringLiteral("one two Injected=1"));
    EXPECT_FALSE(scan.ValueExists("Configuration", "Injected"));
}

TEST_F(IniTest, PermissionsAndFailures)
{
    TQynIniFile ini(path);
    // Owner-only rights are asked for before the first write, and the created file has mode 0600.
    ini.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(ini.WriteString("PROXY", "Password", "enciphered"));
    EXPECT_EQ(FileMode(path), 0600);
    EXPECT_TRUE(ini.UpdateFile());
    // Another object keeps the file owner-only.
    TQynIniFile other(path);
    ASSERT_TRUE(other.WriteString("PROXY", "Server", "proxy.local"));
    EXPECT_EQ(FileMode(path), 0600);

    // Settings files are the owner's only, also without permissions asked for.
    const QString settings = dir.filePath(QStringLiteral("proxy.cfg"));
    TQynIniFile plain(settings);
    ASSERT_TRUE(plain.WriteString("PARAMS", "LOGIN", "anne@example.test"));
    EXPECT_EQ(FileMode(settings), 0600);

    // The folder does not exist: reads give the default, and the write returns a failed TOutcome
    // whose kind is MissingFile.
    TQynIniFile missing(dir.filePath(QStringLiteral("no/dir/x.cfg")));
    EXPECT_EQ(missing.ReadString("A", "b", "d"), QStringLiteral("d"));
    const TOutcome written = missing.WriteString("A", "b", "c");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Failed()->Kind, TeFailureKind::MissingFile);
}
