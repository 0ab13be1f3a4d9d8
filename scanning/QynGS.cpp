/*
 * Finds the Ghostscript executable and runs it through TQynShell::Execute for whole-document
 * conversions, bounded page ranges and one-file-per-page rasterising. The located path and the
 * path override are shared under gLocationLock, and the path is found once until
 * SetGSFilenameSetting resets it. Two atomics hold the processor-time overrides read by
 * RasterBounds and PageProcessorTime_s. Each conversion first removes earlier output, so that
 * stale files cannot pass for this run's. It then asks GetGSFilename, and an empty path fails
 * without starting anything. Convert, ConvertFiles and ConvertAndSplit all end in RunConvert,
 * which builds the arguments with BuildArguments.
 */
#include "scanning/QynGS.h"

#include "foundation/Globals.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// Guards gLocation and gSettingOverride; the two atomics below need no lock.
QMutex gLocationLock;
// An empty optional means "not located yet". An empty string inside it means "located, none
// found", and that result is cached too, so a missing program is not searched for again until
// SetGSFilenameSetting resets it.
std::optional<QString> gLocation;           // located path, once per run
std::optional<QString> gSettingOverride;    // set by SetGSFilenameSetting
// 0 means the page-count rule of RasterBounds applies; the setter clamps negative values to 0.
std::atomic<int> gRasterProcessorTime_s{0}; // set by SetRasterProcessorTime
// 0 means PageProcessorTime_s uses kRasterCpuFirstPage_s and kRasterCpuNextPage_s.
std::atomic<int> gPageProcessorTime_s{0};   // set by SetPageProcessorTime

// Runs with gLocationLock held, since it is reached from GetGSFilename through locate. The
// override wins over the settings file. Without a working directory no settings file is read, and
// the empty result sends locate on to the program folder.
QString configuredPath()
{
    if (gSettingOverride) {
        return *gSettingOverride;
    }
    if (gWorkingDir.isEmpty()) {
        return {};
    }
    const TQynIniFile ini(Globals::GetConfigFilename());
    return ini.ReadString(QStringLiteral("Ghostscript"), QStringLiteral("Path"), QString());
}

// A directory, or a file without execute permission, is not accepted.
bool isProgram(const QString &i_Path)
{
    const QFileInfo info(i_Path);
    return info.isFile() && info.isExecutable();
}

// A configured path that is not a program is only traced, and the search goes on to the program
// folder and then the PATH. findExecutable returns an empty string when nothing is found.
QString locate()
{
    const QString configured = configuredPath();
    if (!configured.isEmpty()) {
        if (isProgram(configured)) {
            return QFileInfo(configured).absoluteFilePath();
        }
        QynTrace(
            QStringLiteral("Ghostscript: the configured path %1 is no program").arg(configured));
    }
    const QString local =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gs"));
    if (isProgram(local)) {
        return local;
    }
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

} // namespace

// Only the first call after start or after SetGSFilenameSetting searches. Later calls return the
// cached result, even when it is empty.
QString TQynGS::GetGSFilename()
{
    QMutexLocker lock(&gLocationLock);
    if (!gLocation) {
        gLocation = locate();
        QynTrace(gLocation->isEmpty() ? QStringLiteral("Ghostscript: not found")
                                      : QStringLiteral("Ghostscript: %1").arg(*gLocation));
    }
    return *gLocation;
}

// Resetting gLocation makes the next GetGSFilename search again with the new override. An empty
// i_Path makes configuredPath read the settings file again.
void TQynGS::SetGSFilenameSetting(const QString &i_Path)
{
    QMutexLocker lock(&gLocationLock);
    gSettingOverride = i_Path.isEmpty() ? std::nullopt : std::optional<QString>(i_Path);
    gLocation.reset();
}

QStringList TQynGS::BuildArguments(const QStringList &i_ConvertParameter,
                                   const QString &i_DestinationFilename,
                                   const QStringList &i_SourceFilenames)
{
    // -dSAFER is added only when that exact argument is missing, and it goes first. The order is
    // parameters, output, then sources, which ConvertToPageFiles relies on.
    QStringList arguments = i_ConvertParameter;
    if (!arguments.contains(QStringLiteral("-dSAFER"))) {
        arguments.prepend(QStringLiteral("-dSAFER"));
    }
    QString output = QFileInfo(i_DestinationFilename).absoluteFilePath();
    // Example: /tmp/a%b.tif becomes -sOutputFile=/tmp/a%%b.tif, so Ghostscript writes that literal
    // name.
    output.replace(QLatin1Char('%'), QStringLiteral("%%"));
    arguments.append(QStringLiteral("-sOutputFile=") + output);
    for (const QString &source : i_SourceFilenames) {
        arguments.append(QFileInfo(source).absoluteFilePath());
    }
    return arguments;
}

QString TQynGS::PageFilename(const QString &i_Folder, int i_Index)
{
    // The index is not zero-padded: page-1.tif, page-10.tif.
    return QDir(i_Folder).absoluteFilePath(QStringLiteral("page-%1.tif").arg(i_Index));
}

bool TQynGS::ConvertToPageFiles(const QString &i_SourceFilename, const QString &i_Folder,
                                const QStringList &i_ConvertParameter,
                                const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                                const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms,
                                const TQynShell::TFuncOutputLine &i_OnOutputLine)
{
    // Only files matching page-*.tif are removed, hidden ones included; other files in the folder
    // stay.
    const auto removePages = [&i_Folder] {
        QDir folder(i_Folder);
        for (const QString &name :
             folder.entryList({QStringLiteral("page-*.tif")}, QDir::Files | QDir::Hidden)) {
            folder.remove(name);
        }
    };
    removePages(); // earlier pages must not pass for this run's
    const QString gs = GetGSFilename();
    if (gs.isEmpty()) {
        return false;
    }
    // The folder's own '%' doubled; the page number format added after it.
    QStringList arguments = BuildArguments(i_ConvertParameter, PageFilename(i_Folder, 0),
                                           QStringList{i_SourceFilename});
    // The output argument is second to last because exactly one source follows it. Example: the
    // folder /x gives -sOutputFile=/x/page-0.tif. Chopping "0.tif" and adding "%d.tif" gives
    // /x/page-%d.tif, and Ghostscript fills in the page number. Any '%' in the folder was already
    // doubled by BuildArguments, while the added %d stays single.
    const qsizetype output = arguments.size() - 2;
    arguments[output].chop(QStringLiteral("0.tif").size());
    arguments[output] += QStringLiteral("%d.tif");
    const int code = TQynShell::Execute(gs, arguments, i_PollingTime_ms, i_FuncAppProcessMessage,
                                        i_FuncAppClosing, i_OnOutputLine);
    if (code == 0) {
        return true; // the caller may have taken pages away already; it checks them
    }
    // Partial pages of a failed run are removed so the caller cannot take them for results.
    removePages();
    return false;
}

QStringList TQynGS::RasterParameters(int i_Resolution_dpi)
{
    // -dPDFFitPage with -sPAPERSIZE=a4 scales every page to A4, tiffgray gives 8-bit grey, and
    // -dBATCH makes Ghostscript exit after the input.
    return {QStringLiteral("-dNOPAUSE"),         QStringLiteral("-r%1").arg(i_Resolution_dpi),
            QStringLiteral("-dPDFFitPage"),      QStringLiteral("-sPAPERSIZE=a4"),
            QStringLiteral("-sDEVICE=tiffgray"), QStringLiteral("-dBATCH")};
}

bool TQynGS::ConvertFiles(const QStringList &i_SourceFilenames,
                          const QString &i_DestinationFilename,
                          const QStringList &i_ConvertParameter,
                          const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                          const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms)
{
    return RunConvert(i_SourceFilenames, i_DestinationFilename, i_ConvertParameter,
                      i_FuncAppProcessMessage, i_FuncAppClosing, i_PollingTime_ms, {});
}

bool TQynGS::Convert(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                     const QStringList &i_ConvertParameter,
                     const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                     const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms,
                     const TQynShell::TFuncOutputLine &i_OnOutputLine)
{
    return RunConvert(QStringList{i_SourceFilename}, i_DestinationFilename, i_ConvertParameter,
                      i_FuncAppProcessMessage, i_FuncAppClosing, i_PollingTime_ms, i_OnOutputLine);
}

bool TQynGS::RunConvert(const QStringList &i_SourceFilenames, const QString &i_DestinationFilename,
                        const QStringList &i_ConvertParameter,
                        const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                        const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms,
                        const TQynShell::TFuncOutputLine &i_OnOutputLine,
                        const std::optional<imaging::ProgramBounds> &i_Bounds, bool *o_bOverBounds)
{
    // Reset first, so that success and the early failures below all report false.
    if (o_bOverBounds != nullptr) {
        *o_bOverBounds = false;
    }
    // A file left by an earlier run must not pass for this run's output.
    if (QFileInfo::exists(i_DestinationFilename) && !QFile::remove(i_DestinationFilename)) {
        QynTrace(
            QStringLiteral("Ghostscript: cannot remove the earlier %1").arg(i_DestinationFilename));
        // When the old file cannot be removed, Ghostscript is not started, because its absence
        // could not be checked afterwards.
        return false;
    }
    const QString gs = GetGSFilename();
    if (gs.isEmpty()) {
        return false;
    }
    const int code = TQynShell::Execute(
        gs, BuildArguments(i_ConvertParameter, i_DestinationFilename, i_SourceFilenames),
        i_PollingTime_ms, i_FuncAppProcessMessage, i_FuncAppClosing, i_OnOutputLine, i_Bounds);
    // Both conditions are needed: an exit code of 0 without the file still fails.
    if (code == 0 && QFileInfo::exists(i_DestinationFilename)) {
        return true;
    }
    if (o_bOverBounds != nullptr) {
        *o_bOverBounds = code == TQynShell::kExitOverBounds;
    }
    // Removes whatever a failed or bounded run left, so no partial destination remains.
    QFile::remove(i_DestinationFilename);
    return false;
}

bool TQynGS::Convert(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                     int i_Resolution, bool i_Monochrome,
                     const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                     const TFuncAppClosing &i_FuncAppClosing)
{
    // No -dSAFER here because BuildArguments adds it. The run uses the default 5 ms polling and no
    // output callback.
    const QStringList parameters = {
        QStringLiteral("-dNOPAUSE"), QStringLiteral("-r%1").arg(i_Resolution),
        QStringLiteral("-sDEVICE=%1")
            .arg(i_Monochrome ? QStringLiteral("tiffg4") : QStringLiteral("tiff24nc")),
        QStringLiteral("-dBATCH")};
    return Convert(i_SourceFilename, i_DestinationFilename, parameters, i_FuncAppProcessMessage,
                   i_FuncAppClosing);
}

bool TQynGS::ConvertAndSplit(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                             int i_FromPage, int i_ToPage, const QStringList &i_ConvertParameter,
                             int i_PollingTime_ms,
                             const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                             const TFuncAppClosing &i_FuncAppClosing, bool *o_bOverBounds)
{
    Q_UNUSED(i_PollingTime_ms); // the page runs always poll every 5 ms
    QStringList parameters = i_ConvertParameter;
    // Appended after the caller's parameters. Example: pages 3 to 7 give 5 pages and
    // RasterBounds(5), that is 20 s of processor time and 261 MiB of address space. A reversed
    // range is bounded as 1 page.
    parameters << QStringLiteral("-dFirstPage=%1").arg(i_FromPage)
               << QStringLiteral("-dLastPage=%1").arg(i_ToPage);
    return RunConvert(QStringList{i_SourceFilename}, i_DestinationFilename, parameters,
                      i_FuncAppProcessMessage, i_FuncAppClosing, 5, {},
                      RasterBounds(std::max(i_ToPage - i_FromPage + 1, 1)), o_bOverBounds);
}

imaging::ProgramBounds TQynGS::RasterBounds(int i_Pages)
{
    // Past that many pages the bound no longer grows (and the sum still fits).
    const int pages = std::clamp(i_Pages, 1, 100000);
    // The atomic is read once. An override replaces the whole processor-time rule, while the
    // memory bound still follows the page count.
    const int set = gRasterProcessorTime_s;
    const int cpu = set > 0 ? set : kRasterCpuBase_s + kRasterCpuPerPage_s * pages;
    return {cpu, std::min(kRasterMemoryBase + kRasterMemoryPerPage * static_cast<size_t>(pages),
                          kRasterMemoryMax)};
}

int TQynGS::PageProcessorTime_s(bool i_bFirstPage)
{
    const int set = gPageProcessorTime_s;
    // An override applies to first and later pages alike; otherwise the first page gets 10 s and
    // each later one 5 s.
    return set > 0 ? set : i_bFirstPage ? kRasterCpuFirstPage_s : kRasterCpuNextPage_s;
}

void TQynGS::SetPageProcessorTime(int i_Seconds)
{
    // Negative values become 0, which restores the defaults.
    gPageProcessorTime_s = std::max(i_Seconds, 0);
}

void TQynGS::SetRasterProcessorTime(int i_Seconds)
{
    gRasterProcessorTime_s = std::max(i_Seconds, 0);
}
