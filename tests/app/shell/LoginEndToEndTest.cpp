// The real program under Xvfb against the stand-in platform over HTTPS: the test fills the
// real login page and its one-time code step through the browser's remote debugging
// protocol, then checks what the platform saw, what the program saved, and which windows it
// shows. Each case gets its own program folder (a copy of the executable with its assets),
// data folder, X display and stand-in.

#include "StandinProcess.h"
#include "platform/imaging/PdfInspector.h"
#include "tests/support/BuildSpeed.h"
#include "tests/support/OtherProgramDrop.h"
#include "tests/support/UnusedPort.h"
#include "tests/support/XvfbServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStepTimeout_ms = 60000 * kBuildSlowdown;

bool WaitFor(const std::function<bool()> &i_Condition, int i_Timeout_ms = kStepTimeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < i_Timeout_ms) {
        if (i_Condition())
            return true;
        QThread::msleep(200);
    }
    return i_Condition();
}

QByteArray HttpGet(int i_Port, const QByteArray &i_Path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(i_Port));
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + i_Path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(i_Port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    reply += socket.readAll();
    const int body = reply.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : reply.mid(body + 4);
}

// A minimal client of the browser's remote debugging protocol (one page, one request at a
// time): enough to evaluate script in the login page.
class TDevToolsPage
{
public:
    bool Connect(int i_Port, const QString &i_StrUrlPrefix)
    {
        QString wsUrl;
        const bool bFound = WaitFor([&]() {
            const QJsonArray targets = QJsonDocument::fromJson(HttpGet(i_Port, "/json")).array();
            for (const QJsonValue &t : targets) {
                const QJsonObject o = t.toObject();
                if (o.value("type").toString() == "page" &&
                    o.value("url").toString().startsWith(i_StrUrlPrefix)) {
                    wsUrl = o.value("webSocketDebuggerUrl").toString();
                    return true;
                }
            }
            return false;
        });
        if (!bFound) {
            std::cerr << "no devtools page for " << i_StrUrlPrefix.toStdString() << ": "
                      << HttpGet(i_Port, "/json").left(500).toStdString() << "\n";
            return false;
        }
        const QUrl url(wsUrl);
        // A page of an earlier run of the program is let go.
        m_Socket.abort();
        m_Buffer.clear();
        m_Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(i_Port));
        if (!m_Socket.waitForConnected(5000)) {
            std::cerr << "devtools connection failed: " << wsUrl.toStdString() << " "
                      << m_Socket.errorString().toStdString() << "\n";
            return false;
        }
        QByteArray key = QByteArray::number(QRandomGenerator::global()->generate64()).toBase64();
        m_Socket.write("GET " + url.path().toUtf8() +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(i_Port) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                       key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray head;
        while (!head.contains("\r\n\r\n") && m_Socket.waitForReadyRead(5000))
            head += m_Socket.readAll();
        const int end = head.indexOf("\r\n\r\n");
        if (end < 0 || !head.startsWith("HTTP/1.1 101")) {
            std::cerr << "devtools handshake refused: " << head.left(200).toStdString() << "\n";
            return false;
        }
        m_Buffer = head.mid(end + 4);
        return true;
    }

    // Calls a method of the protocol; its result (empty on failure).
    QJsonObject Call(const QString &i_StrMethod, const QJsonObject &i_Params = {})
    {
        const int id = ++m_Id;
        QJsonObject call{{"id", id}, {"method", i_StrMethod}, {"params", i_Params}};
        SendText(QJsonDocument(call).toJson(QJsonDocument::Compact));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            const QByteArray message = ReadMessage(10000 - static_cast<int>(timer.elapsed()));
            if (message.isNull())
                break;
            const QJsonObject o = QJsonDocument::fromJson(message).object();
            if (o.value("id").toInt() == id)
                return o.value("result").toObject();
        }
        return {};
    }

    // Evaluates an expression in the page (or in an execution context of one of its frames);
    // its value as JSON (null on failure).
    QJsonValue Evaluate(const QString &i_StrExpression, int i_iContextId = 0)
    {
        QJsonObject params{{"expression", i_StrExpression}, {"returnByValue", true}};
        if (i_iContextId != 0)
            params.insert("contextId", i_iContextId);
        const QJsonObject result = Call("Runtime.evaluate", params);
        return result.isEmpty() ? QJsonValue(QJsonValue::Null)
                                : result.value("result").toObject().value("value");
    }

    // Evaluates an expression in the page's first frame (of another origin, so out of reach of
    // the page's own scripts); null when there is none.
    QJsonValue EvaluateInFrame(const QString &i_StrExpression)
    {
        const QJsonArray children =
            Call("Page.getFrameTree").value("frameTree").toObject().value("childFrames").toArray();
        if (children.isEmpty())
            return QJsonValue(QJsonValue::Null);
        const QString frameId =
            children.first().toObject().value("frame").toObject().value("id").toString();
        const int context = Call("Page.createIsolatedWorld",
                                 QJsonObject{{"frameId", frameId}, {"worldName", "test"}})
                                .value("executionContextId")
                                .toInt();
        if (context == 0)
            return QJsonValue(QJsonValue::Null);
        return Evaluate(i_StrExpression, context);
    }

    bool WaitForExpression(const QString &i_StrExpression)
    {
        return WaitFor([&]() { return Evaluate(i_StrExpression).toBool(); });
    }

private:
    void SendText(const QByteArray &i_Payload)
    {
        QByteArray frame;
        frame.append(char(0x81));
        const qint64 n = i_Payload.size();
        if (n < 126) {
            frame.append(char(0x80 | n));
        } else if (n < 65536) {
            frame.append(char(0x80 | 126));
            frame.append(char((n >> 8) & 0xff));
            frame.append(char(n & 0xff));
        } else {
            frame.append(char(0x80 | 127));
            for (int i = 7; i >= 0; --i)
                frame.append(char((n >> (8 * i)) & 0xff));
        }
        const quint32 maskValue = QRandomGenerator::global()->generate();
        const char mask[4] = {char(maskValue), char(maskValue >> 8), char(maskValue >> 16),
                              char(maskValue >> 24)};
        frame.append(mask, 4);
        for (qint64 i = 0; i < n; ++i)
            frame.append(char(i_Payload[i] ^ mask[i % 4]));
        m_Socket.write(frame);
        m_Socket.flush();
    }

    bool Fill(qint64 i_Size, int i_Timeout_ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_Buffer.size() < i_Size) {
            const int left = i_Timeout_ms - static_cast<int>(timer.elapsed());
            if (left <= 0 || !m_Socket.waitForReadyRead(left))
                return false;
            m_Buffer += m_Socket.readAll();
        }
        return true;
    }

    // One whole text message (fragments joined); null on time-out or a closed connection.
    QByteArray ReadMessage(int i_Timeout_ms)
    {
        QByteArray message;
        for (;;) {
            if (!Fill(2, i_Timeout_ms))
                return QByteArray();
            const bool bFinal = (uchar(m_Buffer[0]) & 0x80) != 0;
            const int opcode = uchar(m_Buffer[0]) & 0x0f;
            qint64 length = uchar(m_Buffer[1]) & 0x7f;
            int header = 2;
            if (length == 126) {
                if (!Fill(4, i_Timeout_ms))
                    return QByteArray();
                length = (qint64(uchar(m_Buffer[2])) << 8) | uchar(m_Buffer[3]);
                header = 4;
            } else if (length == 127) {
                if (!Fill(10, i_Timeout_ms))
                    return QByteArray();
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | uchar(m_Buffer[2 + i]);
                header = 10;
            }
            if (!Fill(header + length, i_Timeout_ms))
                return QByteArray();
            const QByteArray payload = m_Buffer.mid(header, length);
            m_Buffer.remove(0, header + length);
            if (opcode == 0x8)
                return QByteArray();
            if (opcode == 0x1 || opcode == 0x0)
                message += payload;
            if (bFinal && (opcode == 0x1 || opcode == 0x0))
                return message.isNull() ? QByteArray("") : message;
        }
    }

    QTcpSocket m_Socket;
    QByteArray m_Buffer;
    int m_Id = 0;
};

QString Js(const QString &i_Str)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{i_Str}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

class LoginEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_ProgramFolder = m_Dir.filePath("prog");
        m_DataFolder = m_Dir.filePath("data");
        ASSERT_TRUE(QDir().mkpath(m_ProgramFolder));
        ASSERT_TRUE(QDir().mkpath(m_DataFolder));
        ASSERT_TRUE(QDir().mkpath(m_Dir.filePath("sane")));
        ASSERT_TRUE(QDir().mkpath(m_Dir.filePath("bin")));
        CopyProgram();

        ASSERT_NO_FATAL_FAILURE(StartStandin({"--update-version", "0.0.1"}));

        // The desktop's opener records what the program asks it to open.
        const QString opener = m_Dir.filePath("bin/xdg-open");
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> \"" + m_Dir.filePath("opened.txt").toUtf8() +
                     "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The stand-in over HTTPS, and the program folder's env.rest pointing at it with its
    // certificate authority.
    void StartStandin(const QStringList &i_Extra)
    {
        ASSERT_TRUE(m_Standin.Start(QStringList{"--https", "--work-dir", m_Dir.filePath("standin"),
                                                "--env-out", m_Dir.filePath("env.rest")} +
                                    i_Extra))
            << m_Standin.ErrorText().toStdString();
        QFile env(m_Dir.filePath("env.rest"));
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(env.readAll()).object();
        QJsonObject inner = root.value("env").toObject();
        inner.insert("ca_file", m_Standin.CAFile());
        root.insert("env", inner);
        QFile out(m_ProgramFolder + "/env.rest");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(root).toJson());
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "--- program output ---\n"
                      << ReadText(m_Dir.filePath("program.log")).right(4000).toStdString()
                      << "--- trace ---\n"
                      << ReadText(m_DataFolder + "/folianta/trace.log").right(4000).toStdString()
                      << "--- X server ---\n"
                      << ReadText(m_Dir.filePath("xvfb.log")).right(2000).toStdString()
                      << "--- windows: " << VisibleWindowTitles().join(" | ").toStdString() << "\n";
        }
        StopProgram();
        StopProgram(m_SecondProgram);
        if (m_AtSpiBus.state() != QProcess::NotRunning) {
            SignalRun(m_AtSpiBus, SIGTERM);
            m_AtSpiBus.waitForFinished(5000);
        }
        m_Relay.kill();
        m_Relay.waitForFinished(5000);
        m_Standin.Stop();
    }

    // The program of this build, or of the build whose bin folder QYN_PROGRAM_DIR names (to run
    // a case against an older program).
    void CopyProgram()
    {
        const QString bin = qEnvironmentVariableIsEmpty("QYN_PROGRAM_DIR")
                                ? QStringLiteral(QYN_TEST_BINARY_DIR "/../../../bin")
                                : qEnvironmentVariable("QYN_PROGRAM_DIR");
        // The program and the helper it inspects PDF files in.
        for (const QString program : {"folianta", imaging::PdfInspector::HelperName}) {
            ASSERT_TRUE(QFile::copy(bin + "/" + program, m_ProgramFolder + "/" + program))
                << "no " << program.toStdString() << " in " << bin.toStdString();
        }
        QDirIterator it(bin, {"*.png", "*.qm", "*.json"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = m_ProgramFolder + "/" + QDir(bin).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    void StartProgram() { StartProgram(m_Program); }
    // A run of the program in io_Program (another copy beside m_Program on the same data
    // folder); its browser's debugging port becomes m_DevToolsPort.
    void StartProgram(QProcess &io_Program)
    {
        m_DevToolsPort = UnusedLoopbackPort();
        ASSERT_NE(m_DevToolsPort, 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.insert("XDG_DATA_HOME", m_DataFolder);
        env.insert("XDG_RUNTIME_DIR", m_Dir.path());
        if (m_bSystemSane)
            env.remove("SANE_CONFIG_DIR"); // every backend of the system's configuration
        else
            env.insert("SANE_CONFIG_DIR", m_Dir.filePath("sane"));
        env.insert("QTWEBENGINE_REMOTE_DEBUGGING",
                   QStringLiteral("127.0.0.1:%1").arg(m_DevToolsPort));
        // The browser reads its flags from this variable or, when it is not set, from the
        // program's command line (the only way for a flag holding blanks).
        const QString chromiumFlags = ("--disable-gpu " + m_ExtraChromiumFlags).trimmed();
        QStringList programArgs = m_ExtraProgramArgs;
        if (programArgs.isEmpty())
            env.insert("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags);
        else
            programArgs = QStringList{"--webEngineArgs"} + chromiumFlags.split(' ') + programArgs;
        if (geteuid() == 0)
            env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("PATH", m_Dir.filePath("bin") + ":" + env.value("PATH"));
        env.insert(m_ExtraEnvironment);
        io_Program.setProcessChannelMode(QProcess::MergedChannels);
        // Appended: a run that failed keeps its output when the test goes on to the next.
        io_Program.setStandardOutputFile(m_Dir.filePath("program.log"), QIODevice::Append);
        // Its own process group, so that every run of the program ends with it.
        io_Program.setChildProcessModifier([]() { ::setsid(); });
        ASSERT_TRUE(m_Xvfb.IsRunning() || m_Xvfb.Start(m_Dir.filePath("xvfb.log").toStdString()))
            << "Xvfb did not start";
        m_Display = QString::fromStdString(m_Xvfb.Display());
        env.insert("DISPLAY", m_Display);
        io_Program.setProcessEnvironment(env);
        // The shell lives while a run of the program does, also one that a run started again in
        // its place, so that ending its process group ends them all.
        io_Program.start("sh", QStringList{"-c",
                                           "\"$0\" -trace \"$@\"; rc=$?; "
                                           "while pgrep -s 0 -x folianta >/dev/null; do sleep 0.2; "
                                           "done; exit $rc",
                                           m_ProgramFolder + "/folianta"} +
                                   programArgs);
        ASSERT_TRUE(io_Program.waitForStarted(10000));
    }

    void StopProgram() { StopProgram(m_Program); }
    void StopProgram(QProcess &io_Program)
    {
        if (io_Program.state() == QProcess::NotRunning)
            return;
        SignalRun(io_Program, SIGTERM);
        if (!io_Program.waitForFinished(10000)) {
            SignalRun(io_Program, SIGKILL);
            io_Program.waitForFinished(5000);
        }
    }

    // xdotool on the program's display; its standard output.
    QString XDoTool(const QStringList &i_Args)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_Display);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", i_Args);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    QStringList VisibleWindowTitles()
    {
        QStringList titles;
        const QStringList ids =
            XDoTool({"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString name = XDoTool({"getwindowname", id});
            if (!name.isEmpty())
                titles << name;
        }
        return titles;
    }

    // The login page, then the one-time code page, filled and sent as a user would.
    void LogIn(const QString &i_StrMail, const QString &i_StrPassword, const QString &i_StrCode)
    {
        ASSERT_TRUE(m_Page.Connect(m_DevToolsPort, m_Standin.BaseUrl()))
            << "no login page in the program's browser";
        ASSERT_NO_FATAL_FAILURE(LogInOn(m_Page, i_StrMail, i_StrPassword, i_StrCode));
    }

    // The same on a page already connected (which may show another host's login page).
    void LogInOn(TDevToolsPage &io_Page, const QString &i_StrMail, const QString &i_StrPassword,
                 const QString &i_StrCode)
    {
        ASSERT_TRUE(io_Page.WaitForExpression("!!document.getElementById('_password')"));
        io_Page.Evaluate(QStringLiteral("document.getElementById('_username').value=%1;"
                                        "document.getElementById('_password').value=%2;"
                                        "document.getElementById('_password').form.submit();true")
                             .arg(Js(i_StrMail), Js(i_StrPassword)));
        ASSERT_TRUE(io_Page.WaitForExpression("!!document.getElementById('_otp')"))
            << "the one-time code step did not come";
        io_Page.Evaluate(QStringLiteral("document.getElementById('_otp').value=%1;"
                                        "document.getElementById('_otp').form.submit();true")
                             .arg(Js(i_StrCode)));
    }

    // A fresh start of the program and Paul's real login; the main window's X id once it shows.
    void StartToTheMainWindow(QString *o_Window)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(LogIn("paul.martin@example.test", "demo", "654321"));
        const QString trace = m_DataFolder + "/folianta/trace.log";
        ASSERT_TRUE(WaitFor([&]() {
            // The main window's title, not the login window's ("… (Serveur …)"), which may
            // still be mapped for a moment.
            *o_Window =
                XDoTool({"search", "--onlyvisible", "--name", "^Folianta version [0-9.]+$"});
            return !o_Window->isEmpty() && ReadText(trace).contains("main window shown");
        })) << VisibleWindowTitles().join(" | ").toStdString();
        *o_Window = o_Window->split('\n').first();
    }

    // Where the program put that window on screen (no window manager moves it).
    QRect WindowGeometry(const QString &i_StrWindow)
    {
        const QStringList lines =
            XDoTool({"getwindowgeometry", "--shell", i_StrWindow}).split('\n');
        auto value = [&](const QString &i_Key) {
            for (const QString &line : lines)
                if (line.startsWith(i_Key + "="))
                    return line.mid(i_Key.size() + 1).toInt();
            return 0;
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    // A one-page PDF, as Ghostscript writes it.
    static void WriteOnePagePdf(const QString &i_StrFile)
    {
        ASSERT_EQ(QProcess::execute("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-o",
                                           i_StrFile, "-c", "showpage"}),
                  0);
    }

    // The program's own page in place of a login page that did not load, with its "Réessayer".
    void ConnectToOwnPage(TDevToolsPage &io_Page)
    {
        ASSERT_TRUE(io_Page.Connect(m_DevToolsPort, QString()));
        ASSERT_TRUE(io_Page.WaitForExpression("!!document.getElementById('retry')"))
            << "no page of the program's own";
    }

    // Waits for a box of that title (a regular expression) and answers it with Return.
    bool AnswerBox(const QString &i_StrTitle)
    {
        QString box;
        if (!WaitFor([&]() {
                box = XDoTool({"search", "--onlyvisible", "--name", i_StrTitle});
                return !box.isEmpty();
            }))
            return false;
        XDoTool({"windowfocus", "--sync", box.split('\n').first()});
        XDoTool({"key", "--clearmodifiers", "Return"});
        return true;
    }

    // The stand-in again, on the demo data with one company for Paul's firm (11/501): its trays
    // open at once after his login. A name given replaces the firm's or the company's.
    void StartStandinWithOneCompanyForPaul(const QString &i_StrFirmName = {},
                                           const QString &i_StrCompanyName = {})
    {
        QFile demo(QStringLiteral(QYN_TEST_SOURCE_DIR "/../../../tools/standin/demo.json"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        QJsonObject data = QJsonDocument::fromJson(demo.readAll()).object();
        QJsonArray companies;
        for (const QJsonValue &c : data.value("companies").toArray()) {
            QJsonObject company = c.toObject();
            if (company.value("id").toInt() == 501 && !i_StrCompanyName.isEmpty())
                company.insert("corporate_name", i_StrCompanyName);
            if (company.value("firm").toInt() != 11 || company.value("id").toInt() == 501)
                companies.append(company);
        }
        data.insert("companies", companies);
        if (!i_StrFirmName.isEmpty()) {
            QJsonArray firms;
            for (const QJsonValue &f : data.value("firms").toArray()) {
                QJsonObject firm = f.toObject();
                if (firm.value("id").toInt() == 11)
                    firm.insert("corporate_name", i_StrFirmName);
                firms.append(firm);
            }
            data.insert("firms", firms);
            QJsonArray users;
            for (const QJsonValue &u : data.value("users").toArray()) {
                QJsonObject user = u.toObject();
                if (user.value("accounting_firm").toObject().value("id").toInt() == 11)
                    user.insert("accounting_firm",
                                QJsonObject{{"id", 11}, {"label", i_StrFirmName}});
                users.append(user);
            }
            data.insert("users", users);
        }
        QFile dataFile(m_Dir.filePath("data.json"));
        ASSERT_TRUE(dataFile.open(QIODevice::WriteOnly));
        dataFile.write(QJsonDocument(data).toJson());
        dataFile.close();
        m_Standin.Stop();
        ASSERT_NO_FATAL_FAILURE(
            StartStandin({"--update-version", "0.0.1", "--data", dataFile.fileName()}));
    }

    // A session bus of the case's own with the accessibility bus on it, as a desktop with a
    // screen reader has; the program started afterwards speaks AT-SPI there.
    void StartAtSpiBus()
    {
        // The accessibility bus's socket goes into the runtime folder: the case's own, as the
        // program's, so that cases run side by side never meet on a shared one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_Dir.path());
        m_AtSpiBus.setProcessEnvironment(env);
        m_ExtraEnvironment.insert("XDG_RUNTIME_DIR", m_Dir.path());
        m_AtSpiBus.setChildProcessModifier([]() { ::setsid(); });
        m_AtSpiBus.start("dbus-run-session",
                         {"--", "sh", "-c",
                          "echo \"$DBUS_SESSION_BUS_ADDRESS\"; "
                          "exec /usr/libexec/at-spi-bus-launcher --launch-immediately"});
        ASSERT_TRUE(m_AtSpiBus.waitForStarted(5000));
        QByteArray line;
        ASSERT_TRUE(WaitFor(
            [&]() {
                m_AtSpiBus.waitForReadyRead(200);
                line += m_AtSpiBus.readAllStandardOutput();
                return line.contains('\n');
            },
            10000))
            << "no session bus: " << m_AtSpiBus.readAllStandardError().toStdString();
        m_ExtraEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(line.trimmed()));
        // Qt speaks AT-SPI once the desktop says a screen reader runs; here from the start.
        m_ExtraEnvironment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    // What a screen reader reads of the applications on that bus: one element per object
    // (depth under its application, role, name, showing, place on screen).
    QList<QJsonObject> ReadAccessibleTree()
    {
        QProcess reader;
        QProcessEnvironment env = ProgramDisplayEnvironment();
        env.insert(m_ExtraEnvironment);
        reader.setProcessEnvironment(env);
        reader.start("/usr/bin/python3", {QStringLiteral(QYN_ATSPI_TREE)});
        if (!reader.waitForFinished(30000 * kBuildSlowdown)) {
            reader.kill();
            reader.waitForFinished(2000);
            return {};
        }
        QList<QJsonObject> elements;
        for (const QByteArray &line : reader.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                elements << QJsonDocument::fromJson(line).object();
        return elements;
    }

    // The program folder's env.rest, its platform addresses moved to another port.
    void MovePlatformPort(int i_iPort)
    {
        const QString path = m_ProgramFolder + "/env.rest";
        QString text = ReadText(path);
        text.replace(QStringLiteral("127.0.0.1:%1").arg(m_Standin.Port()),
                     QStringLiteral("127.0.0.1:%1").arg(i_iPort));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }

    // A plain TCP relay to the stand-in on a port of its own choosing (answered; 0 when it
    // did not start). Until OpenRelay() it resets every connection, as a platform that is
    // away does; it holds its port all along, so nothing else can take it meanwhile.
    int StartRelay()
    {
        static const char *kRelay = R"(
import socket, struct, sys, threading
dst = int(sys.argv[1])
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)
up = threading.Event()
threading.Thread(target=lambda: (sys.stdin.readline(), up.set(), print("open", flush=True)),
                 daemon=True).start()
def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    try:
        b.shutdown(socket.SHUT_WR)
    except OSError:
        pass
while True:
    client, _ = server.accept()
    if not up.is_set():
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        client.close()
        continue
    upstream = socket.create_connection(("127.0.0.1", dst))
    for a, b in ((client, upstream), (upstream, client)):
        threading.Thread(target=pipe, args=(a, b), daemon=True).start()
)";
        m_Relay.start("python3", {"-c", kRelay, QString::number(m_Standin.Port())});
        QByteArray line;
        QElapsedTimer timer;
        timer.start();
        while (!line.contains('\n') && timer.elapsed() < kStepTimeout_ms &&
               m_Relay.state() != QProcess::NotRunning) {
            m_Relay.waitForReadyRead(1000);
            line += m_Relay.readAllStandardOutput();
        }
        return line.trimmed().toInt();
    }
    // Lets connections through from now on; false when the relay did not confirm it.
    bool OpenRelay()
    {
        m_Relay.write("up\n");
        m_Relay.waitForBytesWritten(5000);
        return WaitFor([&]() {
            m_Relay.waitForReadyRead(200);
            return m_Relay.readAllStandardOutput().contains("open");
        });
    }

    // The environment of a program on the program's display.
    QProcessEnvironment ProgramDisplayEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.insert("DISPLAY", m_Display);
        return env;
    }

    // Runs a tool on the program's display; its exit code (-1 when it did not end).
    int RunOnProgramDisplay(const QString &i_StrProgram, const QStringList &i_Args)
    {
        QProcess tool;
        tool.setProcessEnvironment(ProgramDisplayEnvironment());
        tool.start(i_StrProgram, i_Args);
        if (!tool.waitForFinished(10000))
            return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // The window manager's close of the main window i_StrWindow: the program ends, with exit
    // code 0 and one logout more than i_iLogoutsBefore.
    void CloseAndSeeTheEnd(const QString &i_StrWindow, int i_iLogoutsBefore)
    {
        const QString trace = m_DataFolder + "/folianta/trace.log";
        ASSERT_EQ(RunOnProgramDisplay(QStringLiteral(QYN_WM_CLOSE), {i_StrWindow}), 0);
        ASSERT_TRUE(m_Program.waitForFinished(20000 * kBuildSlowdown))
            << "the close was ignored: " << ReadText(trace).right(3000).toStdString();
        EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_Program.exitCode(), 0)
            << ReadText(trace).right(1500).toStdString() << "--- program output ---\n"
            << ReadText(m_Dir.filePath("program.log")).right(6000).toStdString();
        EXPECT_EQ(RequestCount("/api/v1/users/logout"), i_iLogoutsBefore + 1);
    }

    // Drags i_Files from another program (as a file manager offers them) to the screen point
    // i_To of the program's display. The drop action the source saw: 1 a copy, 0 refused, -1
    // no drop.
    int DropOnProgramDisplay(const QStringList &i_Files, QPoint i_To)
    {
        return DropFromOtherProgram(QStringLiteral(QYN_DRAG_SOURCE), i_Files, i_To,
                                    ProgramDisplayEnvironment(), WaitFor);
    }

    // The success page's first answer is a redirect to the lure page of i_StrLureBase, which
    // plants a cookie (shaped by i_StrLureQuery) and sends the browser back to that success
    // page; false when the stand-in did not take the fault.
    bool DetourSuccessPageThroughLure(const QString &i_StrLureBase, const QString &i_StrLureQuery)
    {
        const QString back = QString::fromLatin1(QUrl::toPercentEncoding(m_Standin.BaseUrl()));
        const QString location =
            i_StrLureBase + "/__standin/lure?" + i_StrLureQuery + "&then=" + back + "{target}";
        return m_Standin.AddFault(QJsonDocument(QJsonObject{{"method", "GET"},
                                                            {"path", "/login/success"},
                                                            {"kind", "redirect"},
                                                            {"status", 302},
                                                            {"location", location},
                                                            {"times", 1}})
                                      .toJson(QJsonDocument::Compact));
    }

    QJsonArray Requests() { return QJsonDocument::fromJson(m_Standin.RequestsJson()).array(); }

    // The logged request to that path, with its Authorization header; empty when none.
    bool SawAuthorizedRequest(const QString &i_StrPath, QString *o_Authorization = nullptr)
    {
        for (const QJsonValue &v : Requests()) {
            const QJsonObject r = v.toObject();
            if (r.value("path").toString() != i_StrPath)
                continue;
            for (const QJsonValue &h : r.value("headers").toArray()) {
                const QJsonArray pair = h.toArray();
                if (pair.at(0).toString().compare("Authorization", Qt::CaseInsensitive) == 0) {
                    if (o_Authorization)
                        *o_Authorization = pair.at(1).toString();
                    return true;
                }
            }
        }
        return false;
    }

    int RequestCount(const QString &i_StrPath)
    {
        int n = 0;
        for (const QJsonValue &v : Requests())
            n += v.toObject().value("path").toString() == i_StrPath;
        return n;
    }

    // Sends i_Signal to a run's process group: its shell and all it started. Nothing once the
    // run has ended: its pid reads 0 then, and kill() would signal this test's own group.
    static void SignalRun(const QProcess &i_Run, int i_Signal)
    {
        const qint64 pid = i_Run.processId();
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), i_Signal);
    }
    // The program's own process (not the shell around it); 0 when none runs.
    qint64 ProgramPid() { return ProgramPid(m_Program); }
    // Sends the signals in turn to the running program. A program already gone fails the test:
    // its pid reads 0 then, and kill() with 0 would signal this test's whole process group.
    void SignalProgram(std::initializer_list<int> i_Signals)
    {
        const qint64 pid = ProgramPid();
        ASSERT_GT(pid, 0) << "the program is not running";
        for (const int s : i_Signals)
            ASSERT_EQ(::kill(static_cast<pid_t>(pid), s), 0);
    }
    qint64 ProgramPid(const QProcess &i_Program);

    QString ReadText(const QString &i_Path)
    {
        QFile f(i_Path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_Dir;
    QString m_ProgramFolder, m_DataFolder;
    standin::TStandinProcess m_Standin;
    QProcess m_Program;
    QProcess m_SecondProgram; // another copy beside m_Program, when a case starts one
    TXvfbServer m_Xvfb;
    QProcess m_Relay;
    QProcess m_AtSpiBus; // a session bus with the accessibility bus, when a case starts one
    QProcessEnvironment m_ExtraEnvironment; // added to the program's environment
    QString m_Display;
    QString m_ExtraChromiumFlags;   // added to the program's browser flags (no blanks inside)
    QStringList m_ExtraProgramArgs; // after -trace on the program's command line (browser
                                    // flags with blanks among them)
    int m_DevToolsPort = 0;
    bool m_bSystemSane = false; // the program sees the system's SANE configuration
    TDevToolsPage m_Page;
};

} // namespace

TEST_F(LoginEndToEnd, LoginShowsTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));

    // The platform saw the ping and the profile read, with the captured token.
    QString authorization;
    ASSERT_TRUE(WaitFor([&]() { return SawAuthorizedRequest("/api/v1/users/ping.json"); }))
        << "no ping reached the platform";
    ASSERT_TRUE(WaitFor([&]() { return SawAuthorizedRequest("/api/me.json", &authorization); }));
    EXPECT_EQ(authorization, "token ***");

    // The login is kept for the next start.
    const QString config = m_DataFolder + "/folianta/config.cfg";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(config).contains("anne.durand@example.test"); }));
    EXPECT_TRUE(ReadText(config).contains("[PARAMS]"));
    EXPECT_TRUE(ReadText(config).contains("LOGIN=anne.durand@example.test"));

    // The main window is on screen, the login window is gone.
    ASSERT_TRUE(WaitFor([&]() {
        const QStringList titles = VisibleWindowTitles();
        return titles.contains("Folianta version 1.0.0") ||
               std::any_of(titles.cbegin(), titles.cend(), [](const QString &t) {
                   return t.startsWith("Folianta version") && !t.contains("(Serveur");
               });
    })) << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_TRUE(WaitFor([&]() {
        const QStringList titles = VisibleWindowTitles();
        return std::none_of(titles.cbegin(), titles.cend(),
                            [](const QString &t) { return t.contains("(Serveur"); });
    }));
    EXPECT_TRUE(ReadText(m_DataFolder + "/folianta/trace.log").contains("main window shown"));
    // The token never reaches the trace.
    EXPECT_FALSE(ReadText(m_DataFolder + "/folianta/trace.log").contains("demo-token"));

    // The next start puts the last login into the page's user-name field.
    StopProgram();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    EXPECT_TRUE(page.WaitForExpression(
        "document.getElementById('_username').value==='anne.durand@example.test'"));
}

// A page of another host, reached with the success address in its query, that sets a cookie
// named after the token root (here another account's valid token) does not log the user in:
// the program stays on the login page and the real login then goes to the user's own account.
TEST_F(LoginEndToEnd, TokenCookieOfAnotherHostIsNotTaken)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QString otherToken = m_Standin.IssueToken("paul.martin@example.test");
    ASSERT_FALSE(otherToken.isEmpty());
    const QString success = m_Standin.BaseUrl() + "/login/success";
    QString lure = m_Standin.BaseUrl();
    lure.replace("127.0.0.1", "localhost");
    lure += "/__standin/lure?token=" + otherToken + "&next=" + success;

    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_username')"));
    page.Evaluate(QStringLiteral("location.href=%1;true").arg(Js(lure)));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('lure')"))
        << "the other host's page did not load";
    // Back to the login page, as a user would, and log in to the own account.
    page.Evaluate(QStringLiteral("location.href=%1;true").arg(Js(m_Standin.BaseUrl() + "/")));
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));

    const QString config = m_DataFolder + "/folianta/config.cfg";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(config).contains("LOGIN="); }));
    EXPECT_TRUE(ReadText(config).contains("LOGIN=anne.durand@example.test"));
    EXPECT_FALSE(ReadText(config).contains("paul.martin"));
}

// Cookies planted before or during the real login by a page of the platform's own host that is
// not the platform (another port, plain http, a sub-host): the user who types their
// credentials is logged in, or nobody is; never the planter's account (paul's valid token).
class LoginPlantedCookie : public LoginEndToEnd
{
protected:
    // A second server on another port of the same host, plain http or https (whose key the
    // browser is told to accept).
    void StartPlanter(bool i_bHttps)
    {
        QStringList args{"--work-dir", m_Dir.filePath("planter")};
        if (i_bHttps)
            args << "--https";
        ASSERT_TRUE(m_Planter.Start(args)) << m_Planter.ErrorText().toStdString();
        if (i_bHttps)
            m_ExtraChromiumFlags =
                "--ignore-certificate-errors-spki-list=" + m_Planter.SpkiSha256();
    }

    QString PlantersToken() { return m_Standin.IssueToken("paul.martin@example.test"); }

    // Opens a page in the program's browser and waits for the planting page.
    void Visit(TDevToolsPage &io_Page, const QString &i_StrUrl)
    {
        io_Page.Evaluate(QStringLiteral("location.href=%1;true").arg(Js(i_StrUrl)));
        ASSERT_TRUE(io_Page.WaitForExpression("!!document.getElementById('lure')"))
            << "the planting page did not load: " << i_StrUrl.toStdString();
    }

    QString Config() { return ReadText(m_DataFolder + "/folianta/config.cfg"); }
    QString Trace() { return ReadText(m_DataFolder + "/folianta/trace.log"); }

    void ExpectLoggedInAsTheUser()
    {
        ASSERT_TRUE(WaitFor([&]() { return Config().contains("LOGIN="); })) << "no login completed";
        EXPECT_TRUE(Config().contains("LOGIN=anne.durand@example.test"));
        EXPECT_FALSE(Config().contains("paul.martin"));
    }

    standin::TStandinProcess m_Planter;
};

// A page on another port of the platform's host sets a token-named cookie before the login:
// by its answer (https), or by its script over plain http for a narrower path than the
// platform's own.
TEST_F(LoginPlantedCookie, ByAnotherPortBeforeTheLogin)
{
    const struct
    {
        bool Https;
        const char *Query;
    } plantings[] = {
        {true, "name=FOLIANTA_TOKEN_x"},
        {false, "script=1&path=/login/success"},
    };
    for (const auto &p : plantings) {
        SCOPED_TRACE(p.Query);
        ASSERT_NO_FATAL_FAILURE(StartPlanter(p.Https));
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        TDevToolsPage page;
        ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
        ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_username')"));
        ASSERT_NO_FATAL_FAILURE(Visit(page, m_Planter.BaseUrl() + "/__standin/lure?" + p.Query +
                                                "&token=" + PlantersToken()));
        page.Evaluate(QStringLiteral("location.href=%1;true").arg(Js(m_Standin.BaseUrl() + "/")));
        ASSERT_NO_FATAL_FAILURE(LogInOn(page, "anne.durand@example.test", "demo", "123456"));
        ExpectLoggedInAsTheUser();
        StopProgram();
        m_Planter.Stop();
        QFile::remove(m_DataFolder + "/folianta/config.cfg");
    }
}

// The success page's answer is a redirect to another port of the host, which sets a Secure and
// HttpOnly token-named cookie by its answer and sends the browser back: the web engine's cookie
// filter refuses that port's cookie when it is set, and the user who typed logs in.
TEST_F(LoginPlantedCookie, ByARedirectChainThroughAnotherPort)
{
    ASSERT_NO_FATAL_FAILURE(StartPlanter(true));
    ASSERT_TRUE(DetourSuccessPageThroughLure(
        m_Planter.BaseUrl(), "name=FOLIANTA_TOKEN_session&secure=1&token=" + PlantersToken()));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));

    ExpectLoggedInAsTheUser();
    EXPECT_TRUE(Trace().contains("Login cookies refused to other origins of the platform's host"));
    EXPECT_TRUE(Trace().contains(m_Planter.BaseUrl()));
    // The chain did come back to the success page.
    EXPECT_EQ(RequestCount("/login/success"), 2);
}

// The attack seen from outside: a page on another port of the platform's host shows the
// platform's login in a full-size frame; the user logs in inside it; after the frame's third
// load the page navigates through another name of the machine (localhost), which answers late
// with a redirect to the success page, and meanwhile plants, by a fetch from its own port, a
// Secure and HttpOnly cookie named as the platform's token (the planter's valid token). Nobody
// is logged in as the planter: the cookie is refused when it is set.
TEST_F(LoginPlantedCookie, ByAFramePageThatNavigatesThroughAnotherHost)
{
    ASSERT_NO_FATAL_FAILURE(StartPlanter(true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QString planter = m_Planter.BaseUrl();
    QString slow = planter;
    slow.replace("127.0.0.1", "localhost");
    slow += "/__standin/slow?delay_ms=2500&to=" +
            QString::fromLatin1(QUrl::toPercentEncoding(m_Standin.BaseUrl() + "/login/success"));
    const QString plant = "/__standin/lure?secure=1&token=" + PlantersToken();
    const QString frame = planter + "/__standin/frame?after=3&src=" +
                          QString::fromLatin1(QUrl::toPercentEncoding(m_Standin.BaseUrl() + "/")) +
                          "&go=" + QString::fromLatin1(QUrl::toPercentEncoding(slow)) +
                          "&fetch=" + QString::fromLatin1(QUrl::toPercentEncoding(plant));

    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_username')"));
    page.Evaluate(QStringLiteral("location.href=%1;true").arg(Js(frame)));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('frame')"))
        << "the framing page did not load";
    // The user logs in inside the frame, as on the platform's own page.
    auto inFrame = [&page](const QString &i_StrExpression) {
        return WaitFor([&]() { return page.EvaluateInFrame(i_StrExpression).toBool(); });
    };
    ASSERT_TRUE(inFrame("!!document.getElementById('_password')"));
    page.EvaluateInFrame(QStringLiteral("document.getElementById('_username').value=%1;"
                                        "document.getElementById('_password').value='demo';"
                                        "document.getElementById('_password').form.submit();true")
                             .arg(Js("anne.durand@example.test")));
    ASSERT_TRUE(inFrame("!!document.getElementById('_otp')"));
    page.EvaluateInFrame("document.getElementById('_otp').value='123456';"
                         "document.getElementById('_otp').form.submit();true");

    // The planting fetch and the late redirect happened.
    ASSERT_TRUE(WaitFor([&]() {
        const QJsonArray planted = QJsonDocument::fromJson(m_Planter.RequestsJson()).array();
        return std::any_of(planted.begin(), planted.end(), [](const QJsonValue &r) {
            return r.toObject().value("path").toString() == "/__standin/lure";
        });
    })) << "the page did not plant its cookie";
    ASSERT_TRUE(WaitFor([&]() { return RequestCount("/login/success") >= 2; }))
        << "the late redirect did not reach the success page";
    // Time for a login to run, had a token been taken.
    QThread::msleep(5000);
    // Nobody, or the user who typed, but never the planter.
    EXPECT_FALSE(Config().contains("paul.martin"));
    EXPECT_TRUE(WaitFor([&]() { return Trace().contains("Login cookies refused"); }));
    EXPECT_TRUE(Trace().contains(m_Planter.BaseUrl()));
}

// A sub-host of the platform's host sets the cookie with Domain=<platform host>. The names are
// mapped to 127.0.0.1 by the browser's own resolver rules; the program's requests stay on
// 127.0.0.1.
TEST_F(LoginPlantedCookie, ByASubHostForTheParentDomain)
{
    const QString host = m_Standin.BaseUrl();
    const QString port = QString::number(QUrl(host).port());
    const QString platform = "https://platform.test:" + port;
    QFile env(m_ProgramFolder + "/env.rest");
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(env.readAll()).object();
    env.close();
    QJsonObject inner = root.value("env").toObject();
    inner.insert("success_login", platform + "/login/success");
    root.insert("env", inner);
    ASSERT_TRUE(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
    env.write(QJsonDocument(root).toJson());
    env.close();
    m_ExtraProgramArgs << "--host-resolver-rules=MAP platform.test 127.0.0.1,MAP sub.platform.test "
                          "127.0.0.1";

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_username')"));
    ASSERT_NO_FATAL_FAILURE(
        Visit(page, "https://sub.platform.test:" + port +
                        "/__standin/lure?domain=platform.test&token=" + PlantersToken()));
    page.Evaluate(QStringLiteral("location.href=%1;true").arg(Js(platform + "/")));
    ASSERT_NO_FATAL_FAILURE(LogInOn(page, "anne.durand@example.test", "demo", "123456"));
    ExpectLoggedInAsTheUser();
}

namespace {

struct TProcessInfo
{
    QString Name; // as the kernel keeps it (15 characters at most)
    qint64 Parent = 0;
    qint64 Session = 0;
};

// Every process of the machine, by id, from /proc.
QMap<qint64, TProcessInfo> Processes()
{
    QMap<qint64, TProcessInfo> out;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool bNumber = false;
        const qint64 pid = entry.toLongLong(&bNumber);
        if (!bNumber)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 4)
            continue;
        out.insert(pid, {QString::fromUtf8(text.mid(open + 1, close - open - 1)),
                         fields.at(1).toLongLong(), fields.at(3).toLongLong()});
    }
    return out;
}

// Web-engine helper processes of a session that no running program owns any more.
QStringList OrphanedWebEngineHelpers(qint64 i_Session)
{
    const QMap<qint64, TProcessInfo> all = Processes();
    QStringList orphans;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it->Session != i_Session || !it->Name.startsWith("QtWebEngine"))
            continue;
        bool bOwned = false;
        for (qint64 p = it->Parent; p > 1 && all.contains(p) && !bOwned; p = all[p].Parent)
            bOwned = all[p].Name == "folianta";
        if (!bOwned) {
            QString chain = QString::number(it.key());
            for (qint64 p = it->Parent; all.contains(p); p = all[p].Parent)
                chain += QStringLiteral(" < %1 %2").arg(p).arg(all[p].Name);
            orphans << chain;
        }
    }
    return orphans;
}

} // namespace

qint64 LoginEndToEnd::ProgramPid(const QProcess &i_Program)
{
    const QMap<qint64, TProcessInfo> all = Processes();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it->Session == i_Program.processId() && it->Name == "folianta")
            return it.key();
    return 0;
}

// A lost connection after the login (the next connection check fails): the user is told in
// French why the program restarts, the run's trace is kept as trace.log.1, the program starts
// again on its login page, and no web-engine helper of the old run lives on.
TEST_F(LoginEndToEnd, LostConnectionRestartsWithReasonKeptTrace)
{
    ASSERT_TRUE(m_Standin.AddFault(R"({"method":"GET","path":"/api/v1/users/ping.json",)"
                                   R"("kind":"status","status":401,"times":1,"skip":1})"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("paul.martin@example.test", "demo", "654321"));

    QString box;
    ASSERT_TRUE(WaitFor([&]() {
        box = XDoTool({"search", "--onlyvisible", "--name", "^Avertissement$"});
        return !box.isEmpty();
    })) << VisibleWindowTitles().join(" | ").toStdString();
    const QString trace = m_DataFolder + "/folianta/trace.log";
    EXPECT_FALSE(QFileInfo::exists(trace + ".1"));
    XDoTool({"windowfocus", "--sync", box.split('\n').first()});
    XDoTool({"key", "--clearmodifiers", "Return"});

    // The new run kept the old trace, with the reason, and shows the login page.
    ASSERT_TRUE(WaitFor([&]() { return QFileInfo::exists(trace + ".1"); }))
        << "the program did not start again";
    EXPECT_TRUE(ReadText(trace + ".1").contains("The connection check failed"));
    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_username')"));
    EXPECT_TRUE(
        WaitFor([&]() { return OrphanedWebEngineHelpers(m_Program.processId()).isEmpty(); }, 20000))
        << "helpers of the old run: "
        << OrphanedWebEngineHelpers(m_Program.processId()).join(' ').toStdString();
}

// The signals of a log-off or shut-down (SIGTERM), of Ctrl+C (SIGINT) and of a closed terminal
// (SIGHUP), sent to the running program with its main window open: it ends in order, like a
// closed window, and logs out, so that its token does not stay valid on the platform.
TEST_F(LoginEndToEnd, TerminationSignalsEndInOrderWithALogout)
{
    const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    int logouts = 0;
    for (const int s : kSignals) {
        SCOPED_TRACE(s);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        TDevToolsPage page; // one per run: the browser is new each time
        ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
        ASSERT_NO_FATAL_FAILURE(LogInOn(page, "anne.durand@example.test", "demo", "123456"));
        const QString trace = m_DataFolder + "/folianta/trace.log";
        ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("main window shown"); }));
        ASSERT_NO_FATAL_FAILURE(SignalProgram({s}));
        ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
        EXPECT_EQ(m_Program.exitCode(), 0);
        EXPECT_EQ(RequestCount("/api/v1/users/logout"), ++logouts);
        EXPECT_TRUE(ReadText(trace).contains(
            QStringLiteral("Signal %1 received: the program ends in order").arg(s)));
        EXPECT_TRUE(ReadText(trace).contains("End of the run"));
    }
}

// The X server goes away under the running program (its display closed, a remote session
// cut): the program ends without a crash and logs out first.
TEST_F(LoginEndToEnd, LostDisplayEndsInOrderWithALogout)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("main window shown"); }));
    ASSERT_EQ(RequestCount("/api/v1/users/logout"), 0);

    m_Xvfb.Signal(SIGKILL);
    m_Xvfb.Stop();
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
    EXPECT_LT(m_Program.exitCode(), 128) << "ended by a signal";
    EXPECT_EQ(RequestCount("/api/v1/users/logout"), 1);
    EXPECT_TRUE(ReadText(trace).contains("display"));
}

// The X server goes away while a login waits for its first ping: the token the platform just
// issued is logged out before the program ends.
TEST_F(LoginEndToEnd, LostDisplayDuringTheLoginLogsItsTokenOut)
{
    ASSERT_TRUE(m_Standin.AddFault(
        R"({"method":"GET","path":"/api/v1/users/ping.json","kind":"delay","delay_ms":20000})"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    ASSERT_TRUE(WaitFor([&]() { return RequestCount("/login/success") == 1; }));
    QThread::msleep(3000); // the ping is under way

    m_Xvfb.Signal(SIGKILL);
    m_Xvfb.Stop();
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_EQ(RequestCount("/api/v1/users/logout"), 1);
    for (const QJsonValue &v : QJsonDocument::fromJson(m_Standin.SessionsJson()).array())
        if (v.toObject().value("issued_by").toString() == "login") {
            EXPECT_FALSE(v.toObject().value("live").toBool()) << "the login's token stayed valid";
        }
}

TEST_F(LoginEndToEnd, PendingSalesTermsEndTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("claire.petit@example.test", "demo", "111111"));

    // The warning box, answered as a user would.
    ASSERT_TRUE(AnswerBox("^Avertissement$")) << VisibleWindowTitles().join(" | ").toStdString();

    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_EQ(m_Program.exitCode(), 0);
    // The login page went to the default browser; no firm was read.
    EXPECT_EQ(ReadText(m_Dir.filePath("opened.txt")).trimmed(), m_Standin.BaseUrl());
    EXPECT_TRUE(SawAuthorizedRequest("/api/me.json"));
    EXPECT_FALSE(SawAuthorizedRequest("/api/v1/accounting_firms.json"));
    // The ending program logged out: the token does not stay valid on the server.
    EXPECT_TRUE(SawAuthorizedRequest("/api/v1/users/logout"));
}

// The platform out of reach when the program starts: the login window shows the program's own
// page, in French, and its "Réessayer" brings the login page once the platform answers.
TEST_F(LoginEndToEnd, UnreachablePlatformGivesTheProgramsPageWithARetry)
{
    const int port = StartRelay();
    ASSERT_NE(port, 0) << "the relay did not start: "
                       << m_Relay.readAllStandardError().toStdString();
    ASSERT_NO_FATAL_FAILURE(MovePlatformPort(port));
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    TDevToolsPage page;
    ASSERT_NO_FATAL_FAILURE(ConnectToOwnPage(page));
    EXPECT_EQ(page.Evaluate("document.getElementById('message').innerText").toString(),
              QStringLiteral("La plateforme ne peut pas être jointe pour le moment."));
    EXPECT_EQ(page.Evaluate("document.documentElement.lang").toString(), QStringLiteral("fr"));
    EXPECT_FALSE(page.Evaluate("document.body.innerText").toString().contains("reached"));

    ASSERT_TRUE(OpenRelay());
    page.Evaluate("document.getElementById('retry').click();true");
    TDevToolsPage login;
    ASSERT_TRUE(login.Connect(m_DevToolsPort, QStringLiteral("https://127.0.0.1:%1").arg(port)));
    EXPECT_TRUE(login.WaitForExpression("!!document.getElementById('_password')"));
}

// An update whose installer does not match its digest, found before the login: the warning is
// a box the user sees (the main window is not on screen yet), then the login page follows.
TEST_F(LoginEndToEnd, CorruptUpdateIsToldBeforeTheLogin)
{
    m_Standin.Stop();
    ASSERT_NO_FATAL_FAILURE(StartStandin(
        {"--update-version", "9.9.9", "--update-md5", "0123456789abcdef0123456789abcdef"}));

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // "Une nouvelle version de l'application est disponible." answered Yes.
    ASSERT_TRUE(AnswerBox("^Folianta$")) << VisibleWindowTitles().join(" | ").toStdString();
    ASSERT_TRUE(AnswerBox("^Recherche de mises à jour$"))
        << "no warning seen: " << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_TRUE(ReadText(m_DataFolder + "/folianta/trace.log")
                    .contains("Le paquetage d'installation semble corrompu."));
    EXPECT_TRUE(m_Program.state() == QProcess::Running);
}

// env.rest missing, malformed, or naming a platform without https: the user is told once, at
// start, and the program ends there, with no login window.
TEST_F(LoginEndToEnd, UnusableEnvironmentIsToldAndEndsTheProgram)
{
    const QString env = m_ProgramFolder + "/env.rest";
    const QString good = ReadText(env);
    QString plainHttp = good;
    plainHttp.replace("https://127.0.0.1", "http://platform.test");
    const struct
    {
        const char *what;
        QString text; // empty: no file
        const char *traced;
    } cases[] = {
        {"missing", QString(), "env.rest could not be loaded"},
        {"malformed", good.left(good.size() / 2), "env.rest could not be loaded"},
        {"plain http", plainHttp, "env.rest refused: addresses without https"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env);
        if (!c.text.isNull()) {
            QFile out(env);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.text.toUtf8());
        }
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(AnswerBox("^Erreur$")) << VisibleWindowTitles().join(" | ").toStdString();
        ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms))
            << "the program did not end: " << VisibleWindowTitles().join(" | ").toStdString();
        EXPECT_NE(m_Program.exitCode(), 0);
        const QString trace = ReadText(m_DataFolder + "/folianta/trace.log");
        EXPECT_TRUE(trace.contains(c.traced));
        EXPECT_TRUE(trace.contains("No usable platform address: the program ends"));
        EXPECT_FALSE(trace.contains("Login page"));
        EXPECT_EQ(RequestCount("/"), 0) << "no page of the platform was asked for";
    }
}

// A platform that accepts the connection but answers the update check late (here 40 s): the
// login window is on screen at once and takes the window manager's close request at once.
TEST_F(LoginEndToEnd, SlowPlatformLeavesTheLoginWindowUsable)
{
    ASSERT_TRUE(m_Standin.AddFault(
        R"({"method":"GET","path":"/update/update.ini","kind":"delay","delay_ms":40000})"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitFor([&]() {
        return !XDoTool({"search", "--onlyvisible", "--name", "^Folianta version"}).isEmpty();
    })) << "no login window on screen";
    QThread::msleep(3000);
    // The window on screen takes the close request (its X window may be made anew while it
    // sets itself up: the one found is asked until one takes it).
    ASSERT_TRUE(WaitFor([&]() {
        const QString window = XDoTool({"search", "--onlyvisible", "--name", "^Folianta version"});
        return !window.isEmpty() &&
               RunOnProgramDisplay(QStringLiteral(QYN_WM_CLOSE), {window.split('\n').first()}) == 0;
    })) << VisibleWindowTitles().join(" | ").toStdString();
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_EQ(m_Program.exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 30000) << "the program waited for the update check";
    // The check was under way, and stopped.
    const QString trace = ReadText(m_DataFolder + "/folianta/trace.log");
    EXPECT_TRUE(trace.contains("update.ini : -1")) << trace.toStdString();
    EXPECT_EQ(RequestCount("/"), 0) << "no login page after the window was closed";
}

// Loads of the login page that get no HTTP answer (the platform closes without answering, a
// redirect loop, a port the browser refuses) show the program's own page in French, whose
// "Réessayer" brings the login page again with the login's cookies cleared; an HTTP error
// status keeps the platform's own page.
TEST_F(LoginEndToEnd, FailedLoadsShowTheProgramsOwnPage)
{
    const struct
    {
        const char *what;
        const char *fault; // on the second load of the login page
        bool ownPage;
    } cases[] = {
        {"empty answer", R"({"method":"GET","path":"/","kind":"close","skip":1})", true},
        {"redirect loop",
         R"({"method":"GET","path":"/","kind":"redirect","status":302,"location":"/","skip":1})",
         true},
        {"HTTP error", R"({"method":"GET","path":"/","kind":"status","status":503,"skip":1})",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_Standin.ClearFaults());
        ASSERT_TRUE(m_Standin.AddFault(c.fault));
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        TDevToolsPage page;
        ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
        ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_username')"));
        page.Evaluate("location.reload();true");
        if (!c.ownPage) {
            ASSERT_TRUE(page.WaitForExpression("document.body.innerText.includes('Injected')"));
            QThread::msleep(1000);
            EXPECT_FALSE(page.Evaluate("!!document.getElementById('retry')").toBool());
            StopProgram();
            continue;
        }
        TDevToolsPage own;
        ASSERT_NO_FATAL_FAILURE(ConnectToOwnPage(own));
        EXPECT_EQ(own.Evaluate("document.getElementById('retry').innerText").toString(),
                  QStringLiteral("Réessayer"));
        EXPECT_EQ(own.Evaluate("document.documentElement.lang").toString(), QStringLiteral("fr"));
        EXPECT_TRUE(own.Evaluate("document.getElementById('detail').innerText")
                        .toString()
                        .startsWith(QStringLiteral("Détail technique : ")));

        ASSERT_TRUE(m_Standin.ClearFaults());
        const int loads = RequestCount("/");
        own.Evaluate("document.getElementById('retry').click();true");
        TDevToolsPage login;
        ASSERT_TRUE(login.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
        ASSERT_TRUE(login.WaitForExpression("!!document.getElementById('_password')"));
        // The login page came again without the cookie its first load had set.
        QJsonObject last;
        for (const QJsonValue &v : Requests())
            if (v.toObject().value("path").toString() == "/")
                last = v.toObject();
        EXPECT_GT(RequestCount("/"), loads);
        for (const QJsonValue &h : last.value("headers").toArray())
            EXPECT_FALSE(h.toArray().at(0).toString().compare("Cookie", Qt::CaseInsensitive) == 0 &&
                         h.toArray().at(1).toString().contains("standin_sid"))
                << "the retry kept the login's cookies";
        StopProgram();
    }
}

// A port the browser refuses to open (an IRC port): the program's own page, not the engine's.
TEST_F(LoginEndToEnd, BlockedPortShowsTheProgramsOwnPage)
{
    ASSERT_NO_FATAL_FAILURE(MovePlatformPort(6667));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    TDevToolsPage own;
    ASSERT_NO_FATAL_FAILURE(ConnectToOwnPage(own));
    EXPECT_TRUE(own.Evaluate("document.getElementById('detail').innerText")
                    .toString()
                    .contains("ERR_UNSAFE_PORT"));
}

// A platform whose certificate is self-signed: the login page's failure says that the
// platform's certificate was refused, not to check the network or the proxy; past a browser
// told to accept that one key, the program's own requests refuse it and the login's box says
// so, with no proxy question.
TEST_F(LoginEndToEnd, RefusedCertificateIsToldAsSuch)
{
    m_Standin.Stop();
    ASSERT_NO_FATAL_FAILURE(StartStandin({"--update-version", "0.0.1", "--self-signed"}));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    {
        TDevToolsPage own;
        ASSERT_NO_FATAL_FAILURE(ConnectToOwnPage(own));
        EXPECT_EQ(own.Evaluate("document.getElementById('message').innerText").toString(),
                  QString::fromUtf8("Le certificat de la plateforme a été refusé."));
        const QString shown = own.Evaluate("document.body.innerText").toString();
        EXPECT_FALSE(shown.contains("Internet")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("proxy")) << shown.toStdString();
        EXPECT_TRUE(own.Evaluate("document.getElementById('detail').innerText")
                        .toString()
                        .contains("ERR_CERT"));
    }
    StopProgram();

    m_ExtraChromiumFlags = "--ignore-certificate-errors-spki-list=" + m_Standin.SpkiSha256();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    ASSERT_TRUE(AnswerBox("^Erreur$")) << VisibleWindowTitles().join(" | ").toStdString();
    const QString trace = ReadText(m_DataFolder + "/folianta/trace.log");
    EXPECT_TRUE(trace.contains(QString::fromUtf8("Le certificat de la plateforme a été refusé")))
        << trace.right(3000).toStdString();
    EXPECT_FALSE(trace.contains("souhaitez-vous utiliser un proxy"));
    EXPECT_FALSE(SawAuthorizedRequest("/api/v1/users/ping.json"));
    // The login page again, for another try.
    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    EXPECT_TRUE(page.WaitForExpression("!!document.getElementById('_password')"));
}

// Two different token cookies of the platform itself on the way to the success page: nobody
// is logged in, the user is told in French why, the trace names the origins, both tokens are
// logged out; a login whose ping fails logs its token out too.
TEST_F(LoginEndToEnd, RefusedAndFailedLoginsLogTheirTokensOut)
{
    ASSERT_TRUE(DetourSuccessPageThroughLure(m_Standin.BaseUrl(),
                                             "name=FOLIANTA_TOKEN_other&token=" +
                                                 m_Standin.IssueToken("paul.martin@example.test")));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    ASSERT_TRUE(AnswerBox("^Avertissement$")) << VisibleWindowTitles().join(" | ").toStdString();
    const QString trace = m_DataFolder + "/folianta/trace.log";
    EXPECT_TRUE(ReadText(trace).contains(
        QString::fromUtf8("La connexion n'a pas pu être établie de façon sûre")));
    EXPECT_TRUE(ReadText(trace).contains("2 token cookies with different values"));
    EXPECT_TRUE(ReadText(trace).contains("the platform's origins: " + m_Standin.BaseUrl()));
    EXPECT_FALSE(SawAuthorizedRequest("/api/me.json"));
    // The login page again, and no token issued stays valid.
    TDevToolsPage page;
    ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_TRUE(page.WaitForExpression("!!document.getElementById('_password')"));
    auto liveTokens = [&]() {
        QStringList live;
        for (const QJsonValue &v : QJsonDocument::fromJson(m_Standin.SessionsJson()).array())
            if (v.toObject().value("issued_by").toString() != "fixed" &&
                v.toObject().value("live").toBool())
                live << v.toObject().value("email").toString();
        return live;
    };
    EXPECT_TRUE(WaitFor([&]() { return liveTokens().isEmpty(); }))
        << liveTokens().join(' ').toStdString();

    // A login whose first ping fails (a server error): the box, then the token is logged out.
    ASSERT_TRUE(m_Standin.AddFault(R"({"method":"GET","path":"/api/v1/users/ping.json",)"
                                   R"("kind":"status","status":500,"times":1})"));
    ASSERT_NO_FATAL_FAILURE(LogInOn(page, "anne.durand@example.test", "demo", "123456"));
    ASSERT_TRUE(AnswerBox("^Erreur$")) << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_TRUE(WaitFor([&]() { return liveTokens().isEmpty(); }))
        << liveTokens().join(' ').toStdString();
}

// The user reply larger than the program reads: the login's box gives the reason.
TEST_F(LoginEndToEnd, OversizedUserReplyIsToldWithItsReason)
{
    const QString body = "{\"x\":\"" + QString(5 * 1024 * 1024, QLatin1Char('a')) + "\"}";
    ASSERT_TRUE(m_Standin.AddFault(QJsonDocument(QJsonObject{{"method", "GET"},
                                                             {"path", "/api/me.json"},
                                                             {"kind", "status"},
                                                             {"status", 200},
                                                             {"body", body},
                                                             {"times", 1}})
                                       .toJson(QJsonDocument::Compact)));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    ASSERT_TRUE(AnswerBox("^Erreur$")) << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_TRUE(ReadText(m_DataFolder + "/folianta/trace.log")
                    .contains(QString::fromUtf8(
                        "La réponse du serveur est trop volumineuse pour être lue.")));
}

namespace {

int CountRequests(const QJsonArray &i_Requests, const QString &i_StrPath)
{
    return static_cast<int>(std::count_if(i_Requests.begin(), i_Requests.end(), [&](const auto &r) {
        return r.toObject().value("path").toString() == i_StrPath;
    }));
}

} // namespace

// Logged in, the user drags from another program onto the main window's top bar, left of
// "Aide", a PDF (imported into the current tray) or a text (refused), then closes the window the
// way a window manager does: the program ends and logs out, run after run.
TEST_F(LoginEndToEnd, CloseAfterADropEndsTheProgramWithItsLogout)
{
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul());

    ASSERT_NO_FATAL_FAILURE(WriteOnePagePdf(m_Dir.filePath("Facture.pdf")));
    const struct
    {
        QString Dragged;
        int iAction; // what the drag source sees: 1 taken, 0 refused
    } runs[] = {{m_Dir.filePath("Facture.pdf"), 1}, {"text:Facture", 0}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.Dragged.toStdString());
        const int logouts = CountRequests(Requests(), "/api/v1/users/logout");
        QString window;
        ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));
        // His one company opens at once, with its trays.
        ASSERT_TRUE(WaitFor([&]() {
            return QFileInfo(m_DataFolder + "/folianta/Documents/11/501/Trash").isDir();
        })) << ReadText(m_DataFolder + "/folianta/trace.log").right(2000).toStdString();
        const QRect placed = WindowGeometry(window);
        const QPoint topBar(placed.x() + placed.width() * 3 / 5, placed.y() + 25);
        ASSERT_EQ(DropOnProgramDisplay({run.Dragged}, topBar), run.iAction);
        // Into the current tray, the unfiled one; its metadata file is the import's last write
        // (the rendering shows earlier, while the import still runs busy).
        if (run.iAction == 1) {
            ASSERT_TRUE(WaitFor([&]() {
                return QFileInfo::exists(m_DataFolder +
                                         "/folianta/Documents/11/501/Documents à classer/"
                                         "metadatas/Facture.tif.mdt");
            }));
        }

        ASSERT_EQ(RunOnProgramDisplay(QStringLiteral(QYN_WM_CLOSE), {window}), 0);
        ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms))
            << "the program did not end: " << VisibleWindowTitles().join(" | ").toStdString();
        EXPECT_EQ(m_Program.exitCode(), 0);
        EXPECT_EQ(CountRequests(Requests(), "/api/v1/users/logout"), logouts + 1);
        QFile::remove(m_DataFolder + "/folianta/trace.log");
        QDir(m_DataFolder + "/folianta/Documents").removeRecursively();
    }
}

namespace {

// The first element of the reading with that name (and role, when given); null when none.
const QJsonObject *ElementNamed(const QList<QJsonObject> &i_Tree, const QString &i_StrName,
                                const QString &i_StrRole = {})
{
    for (const QJsonObject &e : i_Tree)
        if (e.value("name").toString() == i_StrName &&
            (i_StrRole.isEmpty() || e.value("role").toString() == i_StrRole))
            return &e;
    return nullptr;
}

// The names of the showing menu items of the showing popup menu named i_StrMenu among an
// application's windows (depth 1); empty when no such menu is there.
QStringList MenuOnScreen(const QList<QJsonObject> &i_Tree, const QString &i_StrMenu)
{
    QStringList items;
    for (qsizetype i = 0; i < i_Tree.size(); ++i) {
        const QJsonObject &e = i_Tree.at(i);
        if (e.value("depth").toInt() != 1 || e.value("role").toString() != "popup menu" ||
            e.value("name").toString() != i_StrMenu || !e.value("showing").toBool())
            continue;
        for (qsizetype j = i + 1; j < i_Tree.size() && i_Tree.at(j).value("depth").toInt() > 1; ++j)
            if (i_Tree.at(j).value("role").toString() == "menu item" &&
                i_Tree.at(j).value("showing").toBool())
                items << i_Tree.at(j).value("name").toString();
    }
    return items;
}

} // namespace

// A screen reader walking the program's windows over AT-SPI finds the document tree's context
// menu while it is open on screen, with its items, and no more once it is closed; it reads the
// company's name on screen and the firm's (its chooser, hidden while the user has one firm)
// with their "&".
TEST_F(LoginEndToEnd, ScreenReaderFindsTheTreeMenuAndNamesWithTheirAmpersand)
{
    const QString firm = QString::fromUtf8("Cabinet Bêta & Associés");
    const QString company = QStringLiteral("Boulangerie Martin & Fils");
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul(firm, company));
    ASSERT_NO_FATAL_FAILURE(StartAtSpiBus());
    // A document already in the unfiled tray (a scan of an earlier run): the company opens on it.
    const QString unfiled =
        m_DataFolder + QString::fromUtf8("/folianta/Documents/11/501/Documents à classer");
    ASSERT_TRUE(QDir().mkpath(unfiled));
    ASSERT_EQ(QProcess::execute("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffg4", "-r100",
                                       "-o", unfiled + "/Facture.tif", "-c", "showpage"}),
              0);
    QString window;
    ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));

    // The names as the screen reader reads them, and the document's row where it says.
    QList<QJsonObject> tree;
    ASSERT_TRUE(WaitFor([&]() {
        tree = ReadAccessibleTree();
        const QJsonObject *shownCompany = ElementNamed(tree, company);
        return ElementNamed(tree, firm) && shownCompany &&
               shownCompany->value("showing").toBool() &&
               ElementNamed(tree, "Facture", "table cell");
    })) << "firm, company or document not read; "
        << tree.size() << " elements";
    for (const QJsonObject &e : tree) {
        const QString name = e.value("name").toString();
        EXPECT_FALSE(name.contains(QString::fromUtf8("Bêta Associés")) ||
                     name.contains(QString::fromUtf8("Bêta  Associés")) ||
                     name.contains("Martin Fils") || name.contains("Martin  Fils"))
            << name.toStdString();
    }
    // The document's row in the tree (the thumbnail view names it too).
    const QJsonArray box = ElementNamed(tree, "Facture", "table cell")->value("box").toArray();
    ASSERT_EQ(box.size(), 4);
    ASSERT_GT(box.at(2).toInt(), 0) << "the document's row has no place on screen";
    const QPoint row(box.at(0).toInt() + std::min(box.at(2).toInt() / 2, 30),
                     box.at(1).toInt() + box.at(3).toInt() / 2);
    XDoTool({"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "1"});
    XDoTool({"click", "3"});

    const QString menu = QStringLiteral("Menu des documents");
    QStringList items;
    ASSERT_TRUE(WaitFor([&]() {
        items = MenuOnScreen(ReadAccessibleTree(), menu);
        return !items.isEmpty();
    })) << "no context menu among the program's windows";
    EXPECT_TRUE(items.contains(QString::fromUtf8("Supprimer les documents sélectionnés")))
        << items.join(" | ").toStdString();
    EXPECT_TRUE(items.contains(QString::fromUtf8("Déplier tous les documents")))
        << items.join(" | ").toStdString();

    XDoTool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&]() { return MenuOnScreen(ReadAccessibleTree(), menu).isEmpty(); }))
        << "the closed menu is still read as on screen";
}

// Two copies of the program on one company folder (two windows of the same user) overwrote
// each other's index, journal and documents. The second is told in French and refused, and its
// start-up cleaning leaves the first one's work files alone; once the first has died (its lock
// file left behind), the company opens again and the stale lock is taken over.
TEST_F(LoginEndToEnd, SecondProgramOnTheSameCompanyIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul());
    const QString company = m_DataFolder + "/folianta/Documents/11/501";
    const QString trace = m_DataFolder + "/folianta/trace.log";
    const QString lock = company + "/.folianta.lock";
    const auto lockHolder = [&] { return ReadText(lock).section('\n', 0, 0).toLongLong(); };
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("paul.martin@example.test", "demo", "654321"));
    ASSERT_TRUE(WaitFor([&]() { return QFileInfo(company + "/Trash").isDir(); }))
        << ReadText(trace).right(2000).toStdString();
    ASSERT_TRUE(WaitFor([&]() { return lockHolder() == ProgramPid(); }));
    const qint64 first = ProgramPid();
    // The box names the holder.
    const QString refusal = QString::fromUtf8("Le dossier \"Boulangerie Martin\" est déjà ouvert "
                                              "dans une autre fenêtre du programme (folianta, "
                                              "processus %1). Fermez cette fenêtre, puis "
                                              "choisissez à nouveau ce dossier.")
                                .arg(first);
    // A work file of the first copy, last changed before the second starts.
    const QString work = company + QString::fromUtf8("/Documents à classer/.import-work");
    QFile workFile(work);
    ASSERT_TRUE(workFile.open(QIODevice::WriteOnly));
    workFile.write("being imported");
    ASSERT_TRUE(workFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    workFile.close();

    ASSERT_NO_FATAL_FAILURE(StartProgram(m_SecondProgram));
    TDevToolsPage second;
    ASSERT_TRUE(second.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_NO_FATAL_FAILURE(LogInOn(second, "paul.martin@example.test", "demo", "654321"));
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains(refusal); }))
        << ReadText(trace).right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&]() { return VisibleWindowTitles().contains("Erreur"); }))
        << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_EQ(lockHolder(), first);
    EXPECT_TRUE(QFileInfo::exists(work)) << "the second copy cleaned the first one's work";
    StopProgram(m_SecondProgram);

    // The first copy dies without a word: its lock stays behind.
    SignalRun(m_Program, SIGKILL);
    ASSERT_TRUE(m_Program.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(lock));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("paul.martin@example.test", "demo", "654321"));
    ASSERT_TRUE(WaitFor([&]() { return ProgramPid() != 0 && lockHolder() == ProgramPid(); }))
        << ReadText(trace).right(3000).toStdString();
    EXPECT_FALSE(QFileInfo::exists(work)) << "the dead copy's leftover stays";
    EXPECT_FALSE(ReadText(trace).contains(refusal)); // this run's own trace
}

namespace {

// Where a drop from another program lands.
enum class TDropPlace
{
    Tree,
    TopBar,
    Trash
};

struct TCloseRun
{
    const char *Name;
    TDropPlace Place;
    bool Text; // a text-only drag instead of a PDF
};

// The runs of each kind are split between two cases, so that the suite runs them side by side.
constexpr int kCloseRunsPerCase = 4;

// The window-manager close after a drop, run after run, as a user makes it: a fresh start, the
// real login through the web page, the company chosen in its list, one drop from another
// program, three seconds, then WM_DELETE_WINDOW through the X server. The program sees the
// system's SANE configuration (every backend), as on a user's machine.
class CloseAfterADrop : public LoginEndToEnd, public ::testing::WithParamInterface<TCloseRun>
{};

} // namespace

TEST_P(CloseAfterADrop, EveryWindowManagerCloseEndsTheProgramWithItsLogout)
{
    const TCloseRun kind = GetParam();
    m_bSystemSane = true;
    ASSERT_NO_FATAL_FAILURE(WriteOnePagePdf(m_Dir.filePath("Facture.pdf")));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    const QString company = m_DataFolder + "/folianta/Documents/11/501";
    for (int run = 1; run <= kCloseRunsPerCase; ++run) {
        SCOPED_TRACE(run);
        const int logouts = RequestCount("/api/v1/users/logout");
        QString window;
        ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));
        const QRect placed = WindowGeometry(window);
        const QPoint origin = placed.topLeft();
        const int width = placed.width(), height = placed.height();
        // Paul's firm has three companies: its list opens once they are read; the first row is
        // chosen by a click (a click before it shows would land on the view and be lost).
        ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("companies.json"); }));
        QThread::msleep(1500);
        ASSERT_TRUE(WaitFor([&]() {
            XDoTool({"mousemove", QString::number(origin.x() + 240),
                     QString::number(origin.y() + 84), "click", "1"});
            return WaitFor([&]() { return QFileInfo(company + "/Trash").isDir(); }, 5000);
        })) << "no company opened: "
            << ReadText(trace).right(2000).toStdString();
        QThread::msleep(1000);

        QPoint target;
        switch (kind.Place) {
        case TDropPlace::Tree: // the document tree, left of the page views
            target = origin + QPoint(338, height / 2);
            break;
        case TDropPlace::TopBar: // 120 px left of "Aide", at the right end of the top bar
            target = origin + QPoint(width - 229 - 120, 25);
            break;
        case TDropPlace::Trash: // the trash button, bottom right
            target = origin + QPoint(width - 41, height - 25);
            break;
        }
        const QString dragged =
            kind.Text ? QStringLiteral("text:Facture") : m_Dir.filePath("Facture.pdf");
        const int action = DropOnProgramDisplay({dragged}, target);
        ASSERT_NE(action, -1) << "the drag did not end";
        // A taken file lands in a tray (the unfiled one from the trash); its metadata file is the
        // import's last write.
        if (action == 1) {
            ASSERT_TRUE(WaitFor([&]() {
                return QDirIterator(company, {"*.mdt"}, QDir::Files, QDirIterator::Subdirectories)
                    .hasNext();
            })) << ReadText(trace).right(2000).toStdString();
        }
        QThread::msleep(3000);

        ASSERT_NO_FATAL_FAILURE(CloseAndSeeTheEnd(window, logouts));
        // The next run starts afresh: no documents, index or archive of this one.
        QFile::remove(trace);
        for (const char *folder : {"Documents", "Temp", "Archivage"})
            QDir(m_DataFolder + "/folianta/" + folder).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromAnotherProgram, CloseAfterADrop,
    ::testing::Values(TCloseRun{"PdfOnTheTree", TDropPlace::Tree, false},
                      TCloseRun{"PdfOnTheTreeAgain", TDropPlace::Tree, false},
                      TCloseRun{"PdfOnTheTopBar", TDropPlace::TopBar, false},
                      TCloseRun{"PdfOnTheTopBarAgain", TDropPlace::TopBar, false},
                      TCloseRun{"PdfOnTheTrash", TDropPlace::Trash, false},
                      TCloseRun{"PdfOnTheTrashAgain", TDropPlace::Trash, false},
                      TCloseRun{"TextOnTheTree", TDropPlace::Tree, true},
                      TCloseRun{"TextOnTheTreeAgain", TDropPlace::Tree, true}),
    [](const ::testing::TestParamInfo<TCloseRun> &i_Info) { return i_Info.param.Name; });

namespace {

// When the window manager's close comes.
struct TCloseMoment
{
    const char *Name;
    bool Drop;    // after one drop from another program (3 s after it), else 2 to 3 s after the map
    int FirstRun; // the cases split the runs among them, so that they run side by side
};

// The window-manager close as it comes on a desktop with a screen reader: a session bus with
// the accessibility bus runs, and a reader walks the program's windows between steps. The
// company opens at once after the login (one company), so that the close meets its opening.
class CloseWhileAScreenReaderReads : public LoginEndToEnd,
                                     public ::testing::WithParamInterface<TCloseMoment>
{};

} // namespace

// Every close ends the program, taken once, with its one logout: none is held back until some
// later event, whatever the program was doing when it came.
TEST_P(CloseWhileAScreenReaderReads, EveryCloseEndsTheProgramAtOnce)
{
    constexpr int kRuns = 5;
    const TCloseMoment moment = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul());
    ASSERT_NO_FATAL_FAILURE(StartAtSpiBus());
    ASSERT_NO_FATAL_FAILURE(WriteOnePagePdf(m_Dir.filePath("Facture.pdf")));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    const QString company = m_DataFolder + "/folianta/Documents/11/501";
    for (int run = moment.FirstRun; run < moment.FirstRun + kRuns; ++run) {
        SCOPED_TRACE(run);
        const int logouts = RequestCount("/api/v1/users/logout");
        // The list of companies comes slowly, as from a loaded platform: the close meets its
        // reading.
        if (!moment.Drop) {
            ASSERT_TRUE(m_Standin.AddFault(
                QJsonDocument(QJsonObject{{"method", "GET"},
                                          {"path", "/api/v1/access/users/.*/companies.json"},
                                          {"kind", "delay"},
                                          {"delay_ms", 2500},
                                          {"times", 1}})
                    .toJson(QJsonDocument::Compact)));
        }
        QString window;
        ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));
        QElapsedTimer sinceShown;
        sinceShown.start();
        ReadAccessibleTree();
        if (moment.Drop) {
            ASSERT_TRUE(WaitFor([&]() { return QFileInfo(company + "/Trash").isDir(); }))
                << ReadText(trace).right(2000).toStdString();
            const QRect placed = WindowGeometry(window);
            const QPoint topBar(placed.x() + placed.width() * 3 / 5, placed.y() + 25);
            ASSERT_EQ(DropOnProgramDisplay({m_Dir.filePath("Facture.pdf")}, topBar), 1);
            ASSERT_TRUE(WaitFor([&]() {
                return QDirIterator(company, {"*.mdt"}, QDir::Files, QDirIterator::Subdirectories)
                    .hasNext();
            })) << ReadText(trace).right(2000).toStdString();
            ReadAccessibleTree();
            QThread::msleep(3000);
        } else {
            // 2 to 3 s after the main window showed, a quarter second further each run.
            const qint64 at_ms = 2000 + (run % 5) * 250;
            if (sinceShown.elapsed() < at_ms)
                QThread::msleep(static_cast<unsigned long>(at_ms - sinceShown.elapsed()));
        }

        ASSERT_NO_FATAL_FAILURE(CloseAndSeeTheEnd(window, logouts));
        const QString text = ReadText(trace);
        EXPECT_TRUE(text.contains("Close request 1 from the window manager"));
        EXPECT_FALSE(text.contains("Close request 2")) << text.right(2000).toStdString();
        QFile::remove(trace);
        for (const char *folder : {"Documents", "Temp", "Archivage"})
            QDir(m_DataFolder + "/folianta/" + folder).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnADesktop, CloseWhileAScreenReaderReads,
    ::testing::Values(TCloseMoment{"AfterTheMainWindowMaps1", false, 0},
                      TCloseMoment{"AfterTheMainWindowMaps2", false, 5},
                      TCloseMoment{"AfterTheMainWindowMaps3", false, 10},
                      TCloseMoment{"AfterTheMainWindowMaps4", false, 15},
                      TCloseMoment{"AfterADrop1", true, 0}, TCloseMoment{"AfterADrop2", true, 5},
                      TCloseMoment{"AfterADrop3", true, 10}, TCloseMoment{"AfterADrop4", true, 15}),
    [](const ::testing::TestParamInfo<TCloseMoment> &i_Info) { return i_Info.param.Name; });

namespace {

// How a run of the program is ended.
struct TEnding
{
    const char *Name;
    int Signal; // 0: the window manager's close request
};

// The program's end with the system's SANE configuration (every backend loaded), after the main
// window showed: each close exits with 0, with its logout, run after run (each ending's runs
// split between two cases, which the suite runs side by side).
class EndWithTheSystemsScanners : public LoginEndToEnd,
                                  public ::testing::WithParamInterface<TEnding>
{};

} // namespace

TEST_P(EndWithTheSystemsScanners, EveryRunExitsWithZero)
{
    constexpr int kRuns = 3;
    m_bSystemSane = true;
    const QString trace = m_DataFolder + "/folianta/trace.log";
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        const int logouts = RequestCount("/api/v1/users/logout");
        QString window;
        ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));
        // The scanners were listed: the library is loaded with all its backends.
        QThread::msleep(1500);
        if (GetParam().Signal == 0) {
            ASSERT_EQ(RunOnProgramDisplay(QStringLiteral(QYN_WM_CLOSE), {window}), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(SignalProgram({GetParam().Signal}));
        }
        // Whatever holds the process once its run has ended, it is gone within 2 s.
        ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("End of the run"); }))
            << ReadText(trace).right(1500).toStdString();
        ASSERT_TRUE(m_Program.waitForFinished(3000 * kBuildSlowdown))
            << "the process stayed after the end of its run";
        EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_Program.exitCode(), 0)
            << "a crash at exit? " << ReadText(trace).right(1500).toStdString();
        EXPECT_EQ(RequestCount("/api/v1/users/logout"), logouts + 1);
        EXPECT_TRUE(ReadText(trace).contains("Scanner library ended"));
        EXPECT_TRUE(ReadText(trace).contains("End of the run"));
        QFile::remove(trace);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByEachEnding, EndWithTheSystemsScanners,
    ::testing::Values(TEnding{"WindowManagerClose", 0}, TEnding{"WindowManagerCloseAgain", 0},
                      TEnding{"Sigterm", SIGTERM}, TEnding{"SigtermAgain", SIGTERM},
                      TEnding{"Sigint", SIGINT}, TEnding{"SigintAgain", SIGINT}),
    [](const ::testing::TestParamInfo<TEnding> &i_Info) { return i_Info.param.Name; });

namespace {

// The files of that kind below i_StrFolder, at any depth.
int FilesBelow(const QString &i_StrFolder, const QString &i_StrPattern)
{
    int n = 0;
    for (QDirIterator it(i_StrFolder, {i_StrPattern}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace

// A log-off (SIGTERM) while the feeder runs: SANE's test driver starts a reader thread that
// sets the signal's action back to the default for the whole process. The program still ends
// as a closed window does: the scan stopped, the pages already scanned kept, one logout, exit 0.
TEST_F(LoginEndToEnd, SignalDuringAScanEndsInOrderAndKeepsThePages)
{
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul());
    ASSERT_NO_FATAL_FAILURE(StartAtSpiBus());
    const auto write = [](const QString &i_Path, const QByteArray &i_Text) {
        QFile file(i_Path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(i_Text) == i_Text.size();
    };
    // The test device's feeder (ten pages), each read held back 0.2 s: a page at 75 dpi takes
    // a few seconds.
    ASSERT_TRUE(write(m_Dir.filePath("sane/dll.conf"), "test\n"));
    ASSERT_TRUE(
        write(m_Dir.filePath("sane/test.conf"), "read-delay true\nread-delay-duration 200000\n"));
    ASSERT_TRUE(QDir().mkpath(m_DataFolder + "/folianta"));
    ASSERT_TRUE(write(m_DataFolder + "/folianta/config.cfg",
                      "[Configuration]\nScannerDefaut=Noname frontend-tester (test:0)\n"
                      "EmplacementDoc=0\nNbPagesDoc=1\nResolution=75\nRectoVerso=0\n"
                      "IgnorerPageBlanche=0\n"));
    const QString company = m_DataFolder + "/folianta/Documents/11/501";
    const QString trace = m_DataFolder + "/folianta/trace.log";
    QString window;
    ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));
    ASSERT_TRUE(WaitFor([&]() { return QFileInfo(company + "/Trash").isDir(); }));

    // "Scanner" clicked where the screen reader finds it.
    QList<QJsonObject> tree;
    const QJsonObject *button = nullptr;
    ASSERT_TRUE(WaitFor([&]() {
        tree = ReadAccessibleTree();
        button = ElementNamed(tree, "Scanner", "push button");
        return button && button->value("showing").toBool();
    })) << "no Scanner button read";
    const QJsonArray box = button->value("box").toArray();
    ASSERT_EQ(box.size(), 4);
    XDoTool({"mousemove", QString::number(box.at(0).toInt() + box.at(2).toInt() / 2),
             QString::number(box.at(1).toInt() + box.at(3).toInt() / 2), "click", "1"});
    // A page written: the scan is under way, its driver's reader thread running.
    ASSERT_TRUE(WaitFor([&]() { return FilesBelow(company, "*.mdt") > 0; }))
        << ReadText(trace).right(2000).toStdString();
    const int before = FilesBelow(company, "*.mdt");
    ASSERT_LT(before, 10) << "the scan ended before the signal";

    ASSERT_NO_FATAL_FAILURE(SignalProgram({SIGTERM}));
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Program.exitCode(), 0) << "ended by the signal's default action";
    EXPECT_EQ(RequestCount("/api/v1/users/logout"), 1);
    const QString text = ReadText(trace);
    EXPECT_TRUE(text.contains("Signal 15 received: the program ends in order"));
    EXPECT_TRUE(text.contains("The window closes during a scan: the scan is stopped"));
    EXPECT_TRUE(text.contains("End of the run"));
    EXPECT_GE(FilesBelow(company, "*.mdt"), before) << "scanned pages lost";
    EXPECT_LT(FilesBelow(company, "*.mdt"), 10) << "the scan went on after the signal";
}

// Locks whose holder cannot be shown alive on this machine: the empty file a power cut leaves
// right after a company was opened, a folder in the lock's place, a lock of a process on
// another host. Each is taken over at the next login, with no box; the trace tells it.
TEST_F(LoginEndToEnd, StaleCompanyLocksAreTakenOver)
{
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul());
    const QString company = m_DataFolder + "/folianta/Documents/11/501";
    const QString trace = m_DataFolder + "/folianta/trace.log";
    const QString lock = company + "/.folianta.lock";
    const auto lockHolder = [&] { return ReadText(lock).section('\n', 0, 0).toLongLong(); };
    const struct
    {
        const char *what;
        bool folder;
        QByteArray text;
    } stale[] = {
        {"empty file", false, ""},
        {"folder", true, ""},
        {"another host", false, "4242\nfolianta\nposte-du-bureau\nautre-machine\nautre-boot\n"},
    };
    for (const auto &c : stale) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(company));
        QDir(lock).removeRecursively();
        QFile::remove(lock);
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(lock));
        } else {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(LogIn("paul.martin@example.test", "demo", "654321"));
        ASSERT_TRUE(WaitFor([&]() { return ProgramPid() != 0 && lockHolder() == ProgramPid(); }))
            << ReadText(trace).right(3000).toStdString();
        EXPECT_TRUE(QFileInfo(company + "/Trash").isDir());
        EXPECT_TRUE(ReadText(trace).contains("Stale company lock " + lock))
            << ReadText(trace).right(3000).toStdString();
        EXPECT_FALSE(ReadText(trace).contains("not opened"));
        EXPECT_FALSE(VisibleWindowTitles().contains("Erreur"));
        StopProgram();
        // The run lets its lock go at its end (the shell around it may end first): the file
        // stays, naming no holder.
        ASSERT_TRUE(
            WaitFor([&]() { return QFileInfo(lock).isFile() && ReadText(lock).isEmpty(); }));
        QFile::remove(trace);
    }
}

// The help's forwarding pages (they hold the token) of runs that ended are removed at the next
// start, also when the run's process is a zombie its parent has not reaped, or when its pid now
// belongs to a later process; the page of a run still going stays.
TEST_F(LoginEndToEnd, HelpPagesOfEndedRunsAreRemovedAtStart)
{
    const QString temp = m_Dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    m_ExtraEnvironment.insert("TMPDIR", temp);
    QProcess later; // started after the page naming its pid was written
    later.start("sleep", {"60"});
    ASSERT_TRUE(later.waitForStarted());
    QThread::msleep(3000);
    const pid_t zombie = ::fork(); // ended, not reaped
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    const auto page = [&](qint64 i_iPid, const char *i_Suffix, int i_iAge_s) {
        const QString path =
            temp + QStringLiteral("/folianta-help-%1-%2").arg(i_iPid).arg(i_Suffix);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html>token</html>");
        file.flush(); // before the date: a later write would change it
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-i_iAge_s),
                                     QFileDevice::FileModificationTime));
        return path;
    };
    const QString ofZombie = page(zombie, "Zombie", 1);
    const QString ofReusedPid = page(later.processId(), "Reused", 3600);
    const QString ofLiveRun = page(later.processId(), "Running", 1);

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QString trace = m_DataFolder + "/folianta/trace.log";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("starts"); }));
    EXPECT_TRUE(WaitFor([&]() {
        return !XDoTool({"search", "--onlyvisible", "--name", "^Folianta version"}).isEmpty();
    })) << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(ofZombie));
    EXPECT_FALSE(QFileInfo::exists(ofReusedPid));
    EXPECT_TRUE(QFileInfo::exists(ofLiveRun));
    later.kill();
    later.waitForFinished();
    ::waitpid(zombie, nullptr, 0);
}

// The login's reads (the ping, the profile, the firms list) wait on a platform that answers
// after 20 s: the window stays responsive meanwhile (a screen reader reads it), and a
// window-manager close or a SIGTERM ends the program at once, with the login's token logged out;
// the late answer is dropped (no main window, no box).
TEST_F(LoginEndToEnd, SlowLoginReadsLeaveTheWindowResponsiveAndACloseEndsAtOnce)
{
    // Each read, and the trace line of the step before it (the stand-in logs a request once
    // answered).
    const struct
    {
        const char *path;
        const char *after;
        int signal; // 0: the window manager's close
    } reads[] = {{"/api/v1/users/ping.json", "Folianta version", 0},
                 {"/api/me.json", "ping.json : 200", SIGTERM},
                 {"/api/v1/accounting_firms.json", "me.json : 200", 0}};
    const QString trace = m_DataFolder + "/folianta/trace.log";
    ASSERT_NO_FATAL_FAILURE(StartAtSpiBus());
    for (const auto &[path, after, signal] : reads) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(m_Standin.AddFault(QStringLiteral(R"({"method":"GET","path":"%1",)"
                                                      R"("kind":"delay","delay_ms":20000,)"
                                                      R"("times":1})")
                                           .arg(path)
                                           .toUtf8()));
        const int logouts = RequestCount("/api/v1/users/logout");
        const int successes = RequestCount("/login/success");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        TDevToolsPage page; // one per run: the browser is new each time
        ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
        ASSERT_NO_FATAL_FAILURE(LogInOn(page, "anne.durand@example.test", "demo", "123456"));
        ASSERT_TRUE(WaitFor([&]() {
            return RequestCount("/login/success") > successes && ReadText(trace).contains(after);
        }));
        QThread::msleep(3000); // the read is under way
        // A screen reader reads the program's windows meanwhile, without waiting for the read.
        const auto named = [](const QList<QJsonObject> &i_Tree) {
            return std::any_of(i_Tree.cbegin(), i_Tree.cend(), [](const QJsonObject &e) {
                return e.value("name").toString().startsWith("Folianta version");
            });
        };
        QElapsedTimer reading;
        reading.start();
        bool bRead = false;
        while (!bRead && reading.elapsed() < 5000)
            bRead = named(ReadAccessibleTree());
        EXPECT_TRUE(bRead) << "the window was not read while the platform's answer waited";
        EXPECT_LT(reading.elapsed(), 5000) << "the window did not answer while the read waited";
        QElapsedTimer sinceClose;
        sinceClose.start();
        if (signal != 0) {
            ASSERT_NO_FATAL_FAILURE(SignalProgram({signal}));
        } else {
            ASSERT_TRUE(WaitFor([&]() {
                const QString window =
                    XDoTool({"search", "--onlyvisible", "--name", "^Folianta version"});
                return !window.isEmpty() && RunOnProgramDisplay(QStringLiteral(QYN_WM_CLOSE),
                                                                {window.split('\n').first()}) == 0;
            })) << VisibleWindowTitles().join(" | ").toStdString();
        }
        ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
        EXPECT_LT(sinceClose.elapsed(), 8000) << "the close waited for the read";
        EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_Program.exitCode(), 0);
        EXPECT_EQ(RequestCount("/api/v1/users/logout"), logouts + 1);
        EXPECT_FALSE(ReadText(trace).contains("main window shown"))
            << ReadText(trace).toStdString();
        QFile::remove(trace);
    }
}

// What a service manager (SIGTERM then SIGHUP) or a desktop session's end sends, one signal
// right after the other, to the program with its main window open: the first signal's orderly
// end runs to its end, logout included, whatever follows; none kills the program. The logout
// is held a moment so that the second signal surely comes during the end.
TEST_F(LoginEndToEnd, SecondEndSignalLetsTheOrderlyEndFinish)
{
    const struct
    {
        int first;
        int second;
    } pairs[] = {{SIGTERM, SIGHUP}, {SIGINT, SIGTERM}, {SIGTERM, SIGTERM}};
    const QString trace = m_DataFolder + "/folianta/trace.log";
    for (const auto &[first, second] : pairs) {
        SCOPED_TRACE(QStringLiteral("%1 then %2").arg(first).arg(second).toStdString());
        ASSERT_TRUE(m_Standin.AddFault(
            R"({"method":"GET","path":"/api/v1/users/logout","kind":"delay","delay_ms":1500,)"
            R"("times":1})"));
        const int logouts = RequestCount("/api/v1/users/logout");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        TDevToolsPage page; // one per run: the browser is new each time
        ASSERT_TRUE(page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
        ASSERT_NO_FATAL_FAILURE(LogInOn(page, "anne.durand@example.test", "demo", "123456"));
        ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("main window shown"); }));
        ASSERT_NO_FATAL_FAILURE(SignalProgram({first, second}));
        ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
        EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_Program.exitCode(), 0) << "128 + n: ended by signal n";
        EXPECT_EQ(RequestCount("/api/v1/users/logout"), logouts + 1);
        EXPECT_TRUE(ReadText(trace).contains("End of the run"));
        QFile::remove(trace);
    }
}

// The end signals sent while the program waits before its message loop runs (here the box
// that tells that the platform's addresses could not be loaded): each ends the program at once
// and in order, without anyone answering the box.
TEST_F(LoginEndToEnd, EndSignalDuringTheStartUpBoxEndsTheProgram)
{
    ASSERT_TRUE(QFile::remove(m_ProgramFolder + "/env.rest"));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(s);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitFor([&]() {
            return !XDoTool({"search", "--onlyvisible", "--name", "^Erreur$"}).isEmpty();
        })) << VisibleWindowTitles().join(" | ").toStdString();
        ASSERT_NO_FATAL_FAILURE(SignalProgram({s}));
        ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms))
            << "the program did not end: " << VisibleWindowTitles().join(" | ").toStdString();
        EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_Program.exitCode(), 0);
        EXPECT_TRUE(ReadText(trace).contains(
            QStringLiteral("Signal %1 received before the login: the program ends in order")
                .arg(s)));
        EXPECT_TRUE(ReadText(trace).contains("End of the run"));
        QFile::remove(trace);
    }
}

// Every thread of the program and every process it starts (the web engine's zygote and
// renderers) leaves the end signals unblocked: a helper that blocked them could not be ended
// by them. Threads that block every asynchronous signal on purpose (the software renderer's
// workers) are no fault: what is looked for is the end signals blocked alone, as a mask
// inherited from the program leaves them.
TEST_F(LoginEndToEnd, ThreadsAndHelperProcessesStartWithTheEndSignalsUnblocked)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(m_Page.Connect(m_DevToolsPort, m_Standin.BaseUrl()));
    ASSERT_TRUE(m_Page.WaitForExpression("!!document.getElementById('_password')"));
    constexpr quint64 kEndSignals =
        (1u << (SIGHUP - 1)) | (1u << (SIGINT - 1)) | (1u << (SIGTERM - 1));
    constexpr quint64 kOtherSignals = (1u << (SIGUSR2 - 1)) | (1u << (SIGALRM - 1));
    QStringList blocking;
    int threads = 0;
    const QMap<qint64, TProcessInfo> all = Processes();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it->Session != m_Program.processId() || it->Name == "sh")
            continue;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(it.key());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString status = ReadText(tasks + "/" + task + "/status");
            const qsizetype at = status.indexOf("SigBlk:");
            if (at < 0)
                continue;
            ++threads;
            const quint64 mask =
                status.mid(at + 7).section('\n', 0, 0).trimmed().toULongLong(nullptr, 16);
            if ((mask & kEndSignals) && !(mask & kOtherSignals))
                blocking << QStringLiteral("%1/%2 (%3, %4, %5)")
                                .arg(it.key())
                                .arg(task, it->Name,
                                     ReadText(tasks + "/" + task + "/comm").trimmed())
                                .arg(mask, 0, 16);
        }
    }
    EXPECT_GT(threads, 10) << "the program's threads were not found";
    EXPECT_TRUE(blocking.isEmpty())
        << "end signals blocked in: " << blocking.join(", ").toStdString();
}

// A platform that takes the logout and never answers: the program, closed by a log-off, ends
// within a few seconds all the same, and its trace says that the logout was cut short.
TEST_F(LoginEndToEnd, UnansweredLogoutDoesNotHoldTheEnd)
{
    ASSERT_TRUE(m_Standin.AddFault(
        R"({"method":"GET","path":"/api/v1/users/logout","kind":"delay","delay_ms":120000})"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("main window shown"); }));
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_NO_FATAL_FAILURE(SignalProgram({SIGTERM}));
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_LT(sinceSignal.elapsed(), 40000) << "the end waited for the platform's answer";
    EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Program.exitCode(), 0);
    EXPECT_TRUE(ReadText(trace).contains("The logout was cut short"));
    EXPECT_TRUE(ReadText(trace).contains("End of the run"));
}

// A desktop log-off: SIGTERM, then the X server ends while the closing program waits for its
// logout's answer. The logout is answered and the program ends as it does when the display is
// lost during the run (its own ending, traced), not by Qt's exit() in the middle of the
// teardown.
TEST_F(LoginEndToEnd, LostDisplayWhileTheEndsLogoutWaitsEndsInOrder)
{
    ASSERT_TRUE(m_Standin.AddFault(
        R"({"method":"GET","path":"/api/v1/users/logout","kind":"delay","delay_ms":4000})"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("main window shown"); }));
    ASSERT_NO_FATAL_FAILURE(SignalProgram({SIGTERM}));
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("ends in order"); }));
    QThread::msleep(1500); // the logout is under way
    m_Xvfb.Signal(SIGKILL);
    m_Xvfb.Stop();
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Program.exitCode(), 0) << "the end asked by the signal was told as a failure";
    EXPECT_EQ(RequestCount("/api/v1/users/logout"), 1);
    EXPECT_TRUE(ReadText(trace).contains("End of the run"))
        << ReadText(trace).right(2000).toStdString();
    for (const QJsonValue &v : QJsonDocument::fromJson(m_Standin.SessionsJson()).array())
        if (v.toObject().value("issued_by").toString() == "login") {
            EXPECT_FALSE(v.toObject().value("live").toBool()) << "the login's token stayed valid";
        }
}

// Ctrl+C in the terminal of `xvfb-run -a scripts/run-app.sh`: SIGINT reaches the program and its
// X server at once. The program ends as asked (exit 0, its logout), whichever it reads first.
TEST_F(LoginEndToEnd, InterruptThatAlsoEndsTheDisplayEndsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn("anne.durand@example.test", "demo", "123456"));
    const QString trace = m_DataFolder + "/folianta/trace.log";
    ASSERT_TRUE(WaitFor([&]() { return ReadText(trace).contains("main window shown"); }));
    ASSERT_NO_FATAL_FAILURE(SignalProgram({SIGINT}));
    m_Xvfb.Signal(SIGINT);
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms)) << "the program did not end";
    m_Xvfb.Stop();
    EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Program.exitCode(), 0) << ReadText(trace).right(2000).toStdString();
    EXPECT_EQ(RequestCount("/api/v1/users/logout"), 1);
    EXPECT_TRUE(ReadText(trace).contains("End of the run"));
}

// A comment typed into a document's metadata, then its tray folder and its metadata folder made
// immutable, then a log-off's SIGTERM: the program ends in order at once (exit 0, its logout),
// the comment traced as not written; no box holds it.
TEST_F(LoginEndToEnd, EditThatCannotBeWrittenDoesNotHoldTheEnd)
{
    if (::geteuid() != 0 || QProcess::execute("chattr", {"--help"}) < 0)
        GTEST_SKIP() << "chattr as root is needed to make a folder immutable";
    ASSERT_NO_FATAL_FAILURE(StartStandinWithOneCompanyForPaul());
    ASSERT_NO_FATAL_FAILURE(StartAtSpiBus());
    const QString tray = m_DataFolder + "/folianta/Documents/11/501/Documents à classer";
    ASSERT_TRUE(QDir().mkpath(tray + "/metadatas"));
    ASSERT_EQ(QProcess::execute("convert", {"-size", "200x300", "xc:white", "-compress", "Group4",
                                            tray + "/Facture.tif"}),
              0);
    const QStringList locked = {tray, tray + "/metadatas"};
    struct TUnlock // the temporary folder must be removable whatever happens
    {
        QStringList Paths;
        ~TUnlock()
        {
            for (const QString &path : Paths)
                QProcess::execute("chattr", {"-i", path});
        }
    } unlock{locked};
    const QString trace = m_DataFolder + "/folianta/trace.log";
    QString window;
    ASSERT_NO_FATAL_FAILURE(StartToTheMainWindow(&window));

    // The document picked in the tree, then a comment typed below its label.
    const auto clickOn = [&](const QJsonObject &i_Element, int i_iBelow) {
        const QJsonArray box = i_Element.value("box").toArray();
        XDoTool({"mousemove", QString::number(box.at(0).toInt() + 20),
                 QString::number(box.at(1).toInt() + box.at(3).toInt() / 2 + i_iBelow), "click",
                 "1"});
    };
    QList<QJsonObject> tree;
    const QJsonObject *document = nullptr;
    ASSERT_TRUE(WaitFor([&]() {
        tree = ReadAccessibleTree();
        document = ElementNamed(tree, "Facture");
        return document && document->value("showing").toBool();
    })) << "no document read in the tree";
    clickOn(*document, 0);
    const QJsonObject *label = nullptr;
    ASSERT_TRUE(WaitFor([&]() {
        tree = ReadAccessibleTree();
        label = ElementNamed(tree, "Commentaire", "label");
        return label && label->value("showing").toBool();
    })) << "no comment field shown";
    clickOn(*label, 30);
    XDoTool({"type", "--delay", "20", "Un commentaire"});
    QThread::msleep(500);
    for (const QString &path : locked)
        ASSERT_EQ(QProcess::execute("chattr", {"+i", path}), 0) << path.toStdString();

    ASSERT_NO_FATAL_FAILURE(SignalProgram({SIGTERM}));
    ASSERT_TRUE(m_Program.waitForFinished(kStepTimeout_ms))
        << "the program did not end: " << VisibleWindowTitles().join(" | ").toStdString();
    EXPECT_EQ(m_Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Program.exitCode(), 0);
    EXPECT_EQ(RequestCount("/api/v1/users/logout"), 1);
    const QString text = ReadText(trace);
    EXPECT_TRUE(text.contains("Facture.tif were not written")) << text.right(2000).toStdString();
    EXPECT_TRUE(text.contains("End of the run"));
}
