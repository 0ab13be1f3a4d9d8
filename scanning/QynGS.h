#pragma once

// Ghostscript, the console program that rasterises PDF pages and writes PDF/A. It is located
// once per run: the configured path (section "Ghostscript", key "Path" of config.cfg, or the
// one given to SetGSFilenameSetting), else "gs" in the program folder, else "gs" on the PATH;
// the path found is traced.

#include "scanning/QynShell.h"

#include <QString>
#include <QStringList>

class TQynGS
{
public:
    // Absolute path of the Ghostscript executable, or empty when there is none.
    static QString GetGSFilename();
    // Overrides the configured path (empty: back to the settings file) and locates again.
    static void SetGSFilenameSetting(const QString &i_Path);

    // Runs Ghostscript with i_ConvertParameter, the output file and the source, after deleting
    // any earlier file of the destination's name. True only when Ghostscript exits with 0 and
    // the destination exists; on any failure no destination is left behind.
    static bool Convert(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                        const QStringList &i_ConvertParameter,
                        const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                        const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms = 5,
                        const TQynShell::TFuncOutputLine &i_OnOutputLine = {});
    // The same with several inputs read in order (e.g. a definition file, the document and a
    // document-information file).
    static bool ConvertFiles(const QStringList &i_SourceFilenames,
                             const QString &i_DestinationFilename,
                             const QStringList &i_ConvertParameter,
                             const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                             const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms);
    // Whole document to a TIFF: G4 when i_Monochrome, else 24-bit colour.
    static bool Convert(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                        int i_Resolution, bool i_Monochrome,
                        const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                        const TFuncAppClosing &i_FuncAppClosing);
    // Pages i_FromPage to i_ToPage (counted from 1), under the bounds of that many pages;
    // *o_bOverBounds (when given) tells a run ended by them.
    static bool ConvertAndSplit(const QString &i_SourceFilename,
                                const QString &i_DestinationFilename, int i_FromPage, int i_ToPage,
                                const QStringList &i_ConvertParameter, int i_PollingTime_ms,
                                const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                                const TFuncAppClosing &i_FuncAppClosing,
                                bool *o_bOverBounds = nullptr);

    // The full argument list of a run: the parameters, -dSAFER unless given, the output file
    // (absolute, every '%' doubled since Ghostscript reads '%d' in it as a page number) and the
    // absolute source.
    static QStringList BuildArguments(const QStringList &i_ConvertParameter,
                                      const QString &i_DestinationFilename,
                                      const QStringList &i_SourceFilenames);
    // Rasterises into one file per page in i_Folder (see PageFilename), handing each output line
    // to i_OnOutputLine while Ghostscript runs (which may read and remove finished pages). True
    // when Ghostscript exits with 0: the caller checks the pages; on failure every page file is
    // removed.
    static bool ConvertToPageFiles(const QString &i_SourceFilename, const QString &i_Folder,
                                   const QStringList &i_ConvertParameter,
                                   const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                                   const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms,
                                   const TQynShell::TFuncOutputLine &i_OnOutputLine);
    // The file of the i_Index-th page (counted from 1) written by ConvertToPageFiles.
    static QString PageFilename(const QString &i_Folder, int i_Index);
    // The runner behind the public conversions.
    static bool RunConvert(const QStringList &i_SourceFilenames,
                           const QString &i_DestinationFilename,
                           const QStringList &i_ConvertParameter,
                           const TFuncParameterizedProcessMessage &i_FuncAppProcessMessage,
                           const TFuncAppClosing &i_FuncAppClosing, int i_PollingTime_ms,
                           const TQynShell::TFuncOutputLine &i_OnOutputLine,
                           const std::optional<imaging::ProgramBounds> &i_Bounds = std::nullopt,
                           bool *o_bOverBounds = nullptr);
    // The rasterising parameters of one page range at a resolution (8-bit grey, fitted to A4).
    static QStringList RasterParameters(int i_Resolution_dpi);

    // Bounds of one rasterising run of i_Pages pages (a few hundred bytes of PDF can hold
    // hours of drawing): kRasterCpuBase_s of processor time and kRasterCpuPerPage_s more a
    // page; kRasterMemoryBase of address space and kRasterMemoryPerPage more a page, at most
    // kRasterMemoryMax. A run past them is ended and fails like an unreadable PDF.
    static constexpr int kRasterCpuBase_s = 10;
    static constexpr int kRasterCpuPerPage_s = 2;
    static constexpr size_t kRasterMemoryBase = size_t(256) << 20;
    static constexpr size_t kRasterMemoryPerPage = size_t(1) << 20;
    static constexpr size_t kRasterMemoryMax = size_t(1) << 30;
    static imaging::ProgramBounds RasterBounds(int i_Pages);
    // Sets the processor time of every rasterising run to i_Seconds (0: back to the rule
    // above): for tests that must see the bound passed without waiting minutes for it.
    static void SetRasterProcessorTime(int i_Seconds);
    // Processor time a rasterising run may spend on one page past the one before it (the first
    // page's includes reading the document): a page that has not come by then ends the run, so
    // that one hostile page costs seconds whatever the document's length.
    static constexpr int kRasterCpuFirstPage_s = kRasterCpuBase_s;
    static constexpr int kRasterCpuNextPage_s = 5;
    static int PageProcessorTime_s(bool i_bFirstPage);
    // Sets both to i_Seconds (0: back to the values above), for tests.
    static void SetPageProcessorTime(int i_Seconds);
};
