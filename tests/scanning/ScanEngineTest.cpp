// The scanner engine over SANE's test device (SANE_CONFIG_DIR points at the sane/ fixture).

#include "scanning/ScanEngine.h"
#include "platform/scanner/SaneBackend.h"
#include "scanning/HALIOParamsVals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// SANE reads its configuration folder once, at its first use: point it at the fixture before.
const bool kSaneFixture = [] {
    // The assignment runs during static initialisation of this file, before any test body reaches
    // SANE; the bool exists only so the call can happen at namespace scope.
    qputenv("SANE_CONFIG_DIR", QYN_TEST_SOURCE_DIR "/sane");
    return true;
}();

// The test cases select the device by this exact display name, and expect its upper-case form to
// be refused.
const QString kTest0 = QStringLiteral("Noname frontend-tester (test:0)");

struct Batch
{
    QList<QImage> pages;
    scanner::ScanResult result;
    // Set only by AcquisitionFinished: it stays false when Acquire refuses or the 60-second wait
    // runs out, so tests check it before trusting result.
    bool finished = false;
    // Starts true and is ANDed on every page, so a single page delivered off the application
    // thread makes it false for good.
    bool pagesOnCallerThread = true;
};

// Runs one acquisition and pumps events until its end arrives.
Batch acquire(TScanEngine &io_Engine, const scanner::ScanRequest &i_Request)
{
    Batch batch;
    // Both connections are made before Acquire so that no early signal is lost; the lambdas hold
    // batch by reference, which is why they are disconnected before batch is returned.
    auto pageConnection = QObject::connect(
        &io_Engine, &TScanEngine::PageAcquired, [&batch](const QImage &i_Image, int) {
            batch.pagesOnCallerThread =
                batch.pagesOnCallerThread && QThread::currentThread() == qApp->thread();
            batch.pages.append(i_Image);
        });
    auto endConnection = QObject::connect(&io_Engine, &TScanEngine::AcquisitionFinished,
                                          [&batch](const scanner::ScanResult &i_Result) {
                                              batch.result = i_Result;
                                              batch.finished = true;
                                          });
    // When Acquire refuses, there is no wait, and the batch comes back unfinished.
    if (io_Engine.Acquire(i_Request)) {
        QElapsedTimer timer;
        timer.start();
        // processEvents lets the engine's signals reach the lambdas on this thread; the 60000 ms
        // cap turns a hung device into a failed case rather than a hang.
        while (!batch.finished && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    QObject::disconnect(pageConnection);
    QObject::disconnect(endConnection);
    return batch;
}

scanner::ScanRequest request(TScanEngine &i_Engine, TeEmplacementDoc i_Source, bool i_Monochrome)
{
    TSConfigNumerisation config;
    config.eEmplacementDocument = i_Source;
    THALIOParamsVals preset(i_Monochrome);
    // The last two arguments are the image limit and duplex, as RequestFromSettingsAndPreset shows
    // through maxImages and duplex.
    scanner::ScanRequest r = i_Engine.BuildRequest(config, preset, 0, false);
    r.dpi = 50; // small pages keep the tests fast
    // Backend options are appended as name and value pairs for the device; the test device draws a
    // grid pattern rather than a blank page.
    r.backendOptions.append({QStringLiteral("test-picture"), QStringLiteral("Grid")});
    return r;
}

} // namespace

TEST(ScanEngineTest, ListsAndSelectsByExactName)
{
    TScanEngine engine(TeMode_TWAIN);
    // The list starts with an entry, which shows that FillWithScannerNames replaces the contents
    // instead of appending to them.
    QStringList names{QStringLiteral("old line")};
    engine.FillWithScannerNames(&names);
    EXPECT_EQ(names, QStringList({kTest0, QStringLiteral("Noname frontend-tester (test:1)")}));
    // Both modes list the same SANE devices here, so the WIA list equals the TWAIN one.
    engine.SetModeScanner(TeMode_WIA);
    QStringList wia;
    engine.FillWithScannerNames(&wia);
    EXPECT_EQ(wia, names);

    EXPECT_TRUE(engine.SetScannerSourceByName(kTest0));
    EXPECT_TRUE(engine.IsScanFound());
    EXPECT_EQ(engine.SelectedDevice(), QStringLiteral("test:0"));
    // A failed selection also clears the earlier one, as IsScanFound turns false.
    EXPECT_FALSE(engine.SetScannerSourceByName(kTest0.toUpper()));
    EXPECT_FALSE(engine.IsScanFound());
    EXPECT_FALSE(engine.SetScannerSourceByName(QString()));

    QStringList errors;
    engine.SetErrorHandler([&errors](const QString &i_Text) {
        errors.append(i_Text);
        return 0;
    });
    // For an unknown mode value, the handler receives a message quoting the value, and the list is
    // emptied.
    engine.SetModeScanner(static_cast<TeModeScanner>(5));
    engine.FillWithScannerNames(&names);
    EXPECT_TRUE(names.isEmpty());
    // A null list is reported through the same handler with a message of its own.
    engine.FillWithScannerNames(nullptr);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Le type de scanner est imprévu (5)."),
                                   QStringLiteral("L'objet d'acquisition n'est pas spécifié.")}));
}

TEST(ScanEngineTest, CapabilitiesOfTheSelectedDevice)
{
    TScanEngine engine(TeMode_TWAIN);
    // Without a selected device, there are no capabilities to report.
    EXPECT_FALSE(engine.GetCapabilities().has_value());
    ASSERT_TRUE(engine.SetScannerSourceByName(kTest0));
    const auto caps = engine.GetCapabilities();
    ASSERT_TRUE(caps.has_value());
    EXPECT_TRUE(caps->hasFlatbed);
    EXPECT_TRUE(caps->hasFeeder);
    EXPECT_FALSE(caps->hasDuplex);
    EXPECT_TRUE(caps->modes.contains(QStringLiteral("Color")));
    // The device may describe its resolutions either as a range or as a list, so either is
    // accepted.
    EXPECT_TRUE(caps->resolutionRange.isValid() || !caps->resolutions.isEmpty());
    EXPECT_DOUBLE_EQ(caps->maxWidthMm, 200);
    // The test device has no paper sensor: its feeder finds out only when it feeds.
    EXPECT_EQ(engine.FeederPaper(), scanner::FeederPaper::Unknown);
    EXPECT_EQ(TScanEngine(TeMode_TWAIN).FeederPaper(), scanner::FeederPaper::Unknown);
}

// The feeder gives its ten sheets, in order, on the caller's thread, then the batch ends well.
TEST(ScanEngineTest, FeederBatchInBlackAndWhite)
{
    TScanEngine engine(TeMode_TWAIN);
    ASSERT_TRUE(engine.SetScannerSourceByName(kTest0));
    // Chargeur is the feeder source; true asks for black and white.
    const Batch batch = acquire(engine, request(engine, Chargeur, true));
    ASSERT_TRUE(batch.finished);
    EXPECT_EQ(batch.result.status, scanner::ScanStatus::Ok) << batch.result.message.toStdString();
    EXPECT_EQ(batch.pages.size(), 10);
    EXPECT_EQ(batch.result.images, 10);
    EXPECT_TRUE(batch.pagesOnCallerThread);
    EXPECT_FALSE(engine.IsBusy());
    const QImage &page = batch.pages.first();
    EXPECT_EQ(page.format(), QImage::Format_Mono);
    // A4 clamped to the device's 200 mm: 200 mm x 200 mm at 50 dpi.
    EXPECT_NEAR(page.width(), 394, 2);
    // Converts dots per metre back to dpi: 50 dpi is about 1968.5 dots per metre.
    EXPECT_NEAR(page.dotsPerMeterX() * 0.0254, 50, 0.5);
}

TEST(ScanEngineTest, FlatbedGivesOnePageInColourOrGrey)
{
    TScanEngine engine(TeMode_TWAIN);
    ASSERT_TRUE(engine.SetScannerSourceByName(kTest0));
    Batch batch = acquire(engine, request(engine, Plateau, false));
    EXPECT_EQ(batch.result.status, scanner::ScanStatus::Ok);
    ASSERT_EQ(batch.pages.size(), 1);
    EXPECT_EQ(batch.pages[0].format(), QImage::Format_RGB888);
    scanner::ScanRequest grey = request(engine, Plateau, false);
    // Overriding the colour after BuildRequest shows that the request field alone decides the page
    // format.
    grey.colour = scanner::ColourMode::Grey;
    batch = acquire(engine, grey);
    ASSERT_EQ(batch.pages.size(), 1);
    EXPECT_EQ(batch.pages[0].format(), QImage::Format_Grayscale8);
}

// Each failure the device reports arrives as its own status, with the images sent before it.
TEST(ScanEngineTest, DeviceErrorsAreDistinct)
{
    TScanEngine engine(TeMode_TWAIN);
    ASSERT_TRUE(engine.SetScannerSourceByName(kTest0));
    const struct
    {
        const char *value;
        scanner::ScanStatus status;
    } cases[] = {{"SANE_STATUS_NO_DOCS", scanner::ScanStatus::NoPaper},
                 {"SANE_STATUS_JAMMED", scanner::ScanStatus::Jammed},
                 {"SANE_STATUS_DEVICE_BUSY", scanner::ScanStatus::Busy},
                 {"SANE_STATUS_COVER_OPEN", scanner::ScanStatus::CoverOpen},
                 {"SANE_STATUS_IO_ERROR", scanner::ScanStatus::IoError}};
    for (const auto &c : cases) {
        scanner::ScanRequest r = request(engine, Chargeur, true);
        // read-return-value makes the test device's read return the named status instead of data.
        r.backendOptions.append(
            {QStringLiteral("read-return-value"), QString::fromLatin1(c.value)});
        const Batch batch = acquire(engine, r);
        ASSERT_TRUE(batch.finished) << c.value;
        EXPECT_EQ(batch.result.status, c.status) << c.value;
        // The device fails on its first read, so no page comes before the status.
        EXPECT_TRUE(batch.pages.isEmpty()) << c.value;
        EXPECT_FALSE(TScanEngine::StatusMessage(c.status).isEmpty());
        // Each failure must leave the engine idle, or the next loop turn's Acquire would be
        // refused.
        EXPECT_FALSE(engine.IsBusy());
    }
    EXPECT_EQ(TScanEngine::StatusMessage(scanner::ScanStatus::NoPaper),
              QStringLiteral("Aucun document n'a été détecté dans le bac."));
}

TEST(ScanEngineTest, BusyAndCancel)
{
    TScanEngine engine(TeMode_TWAIN);
    QStringList errors;
    engine.SetErrorHandler([&errors](const QString &i_Text) {
        errors.append(i_Text);
        return 0;
    });
    // With no device selected, Acquire refuses a default request.
    EXPECT_FALSE(engine.Acquire(scanner::ScanRequest())); // no scanner selected
    ASSERT_TRUE(engine.SetScannerSourceByName(kTest0));
    scanner::ScanRequest slow = request(engine, Chargeur, false);
    // High resolution plus a read delay keeps the batch running long enough for the cancel to
    // arrive while it is mid-scan.
    slow.dpi = 300;
    slow.backendOptions.append({QStringLiteral("read-delay"), QStringLiteral("yes")});
    slow.backendOptions.append({QStringLiteral("read-delay-duration"), QStringLiteral("20000")});
    // The test device keeps its options between openings: an error injected by another case
    // would end this batch before the cancel.
    slow.backendOptions.append({QStringLiteral("read-return-value"), QStringLiteral("Default")});
    ASSERT_TRUE(engine.Acquire(slow));
    EXPECT_TRUE(engine.IsBusy());
    // A second Acquire while the first runs is refused, and the busy message reaches the handler.
    EXPECT_FALSE(engine.Acquire(slow));
    EXPECT_EQ(errors.last(), QStringLiteral("Le scanner est occupé."));
    std::optional<scanner::ScanResult> result;
    QObject::connect(&engine, &TScanEngine::AcquisitionFinished,
                     [&result](const scanner::ScanResult &i_Result) { result = i_Result; });
    engine.CancelAcquisition();
    QElapsedTimer timer;
    timer.start();
    // Pumps events until the end arrives, giving up after 30000 ms.
    while (!result && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, scanner::ScanStatus::Cancelled);
    // Fewer than ten images: the cancel stopped the feeder before it gave all its sheets.
    EXPECT_LT(result->images, 10);
    EXPECT_FALSE(engine.IsBusy());
}

TEST(ScanEngineTest, RequestFromSettingsAndPreset)
{
    TScanEngine engine(TeMode_TWAIN);
    TSConfigNumerisation config;
    config.eEmplacementDocument = Automatique;
    config.eFormatPage = TeFormat_A3;
    // The expectations below tie each setting to a request field: Automatique to Automatic, the
    // preset's false to colour, 2 to maxImages and true to duplex.
    const scanner::ScanRequest r = engine.BuildRequest(config, THALIOParamsVals(false), 2, true);
    EXPECT_EQ(r.source, scanner::Source::Automatic);
    EXPECT_EQ(r.paper, scanner::PaperSize::A3);
    EXPECT_EQ(r.colour, scanner::ColourMode::Colour);
    EXPECT_EQ(r.dpi, 300);
    EXPECT_EQ(r.maxImages, 2);
    EXPECT_TRUE(r.duplex);
}

// A process that scanned ends at once: no driver thread cancelled mid-work leaves a lock of the
// C library taken, on which the exit handlers would wait for good. The scanning cases run again
// in programs of their own, several at once (the fault showed under load), and each program's
// end is timed from the last line of its cases to its exit.
TEST(ScanEngineTest, ProgramsThatScannedEndPromptly)
{
    // The child programs are this very binary with the variable set; skipping there keeps this
    // case from starting children of its own.
    if (qEnvironmentVariableIsSet("QYN_SCAN_EXIT_CHILD")) {
        GTEST_SKIP() << "run by the parent case";
    }
    // The filter leaves this case out, so each child runs only the scanning cases.
    const QString filter = QStringLiteral("--gtest_filter=ScanEngineTest.FeederBatch*:"
                                          "ScanEngineTest.FlatbedGives*:ScanEngineTest.Device*:"
                                          "ScanEngineTest.BusyAndCancel");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QYN_SCAN_EXIT_CHILD"), QStringLiteral("1"));
    // Four programs at once for four rounds give the load under which the hang appeared.
    constexpr int kAtOnce = 4;
    for (int round = 0; round < 4; ++round) {
        struct Child
        {
            // Each child lives behind a pointer, and the vector is never resized, so the
            // references the lambdas capture stay valid.
            std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
            QByteArray output;
            QElapsedTimer sinceSummary; // started when the cases' summary is out
            qint64 end = -1;            // ms from the summary to the exit
        };
        std::vector<Child> children(kAtOnce);
        int running = kAtOnce;
        QEventLoop loop;
        for (Child &child : children) {
            QProcess *process = child.process.get();
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::MergedChannels);
            // The test framework flushes each line: the summary arrives when it is printed.
            QObject::connect(process, &QProcess::readyRead, [&child, process] {
                child.output += process->readAll();
                // The pattern matches the end of the test framework's summary line together with
                // the start of the next line; the timer starts only at the first match.
                if (!child.sinceSummary.isValid() && child.output.contains("ms total)\n[")) {
                    child.sinceSummary.start();
                }
            });
            // Each exit counts down running, and the loop quits once all four have ended.
            QObject::connect(process, &QProcess::finished, [&child, &running, &loop] {
                if (child.sinceSummary.isValid()) {
                    child.end = child.sinceSummary.elapsed();
                }
                if (--running == 0) {
                    loop.quit();
                }
            });
            process->start(QCoreApplication::applicationFilePath(), {filter});
        }
        // The 60-second timer quits the loop even if a child never exits.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        for (Child &child : children) {
            // The state is read before any kill, so a hung child is still reported as not ended.
            const bool ended = child.process->state() == QProcess::NotRunning;
            if (!ended) {
                // A child still running is killed and reaped, so none outlives the case.
                child.process->kill();
                child.process->waitForFinished();
            }
            child.output += child.process->readAll();
            // Without a summary, the child never finished its cases; its output is shown.
            ASSERT_TRUE(child.sinceSummary.isValid()) << child.output.toStdString();
            ASSERT_TRUE(ended) << "round " << round << ": a program that scanned still ran "
                               << child.sinceSummary.elapsed() << " ms after its cases ended";
            // The exit must follow the summary within 2000 ms.
            EXPECT_LE(child.end, 2000) << "round " << round;
            EXPECT_EQ(child.process->exitCode(), 0) << child.output.toStdString();
        }
    }
}
