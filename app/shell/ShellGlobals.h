#pragma once

// The shell's global section: creates, in a fixed order, the global objects every other part
// borrows (paths, working folder, environment, scan settings, language, scanner engine, proxy
// settings) and frees them again after the message loop. One instance lives in main(); it
// needs the application object (program folder, data folder) but no window.
//
// Order of Initialize:
//   1. gPathManager reads path.cfg (program folder);
//   2. gWorkingDir = <local application data>/<WorkingDir or early title>, created; a
//      WorkingDir that would leave the data folder is refused (trace line, default used);
//   3. gEnvironmentManager reads env.rest; failure: the error box "Impossible de charger les
//      paramètres de configuration." and empty endpoints; a server address that is not https
//      (loopback hosts excepted) is refused with a box of its own. Either way the program
//      block then ends the run without showing the login window;
//   4. gConfigNumerisation from config.cfg;
//   5. gCustomization reads lang.cfg; empty language: "en_GB" (English edition) or "fr_FR";
//   6. the translation layer switches to that language;
//   7. gScanEngine in TWAIN mode;
//   8. gConfigProxy from proxy.cfg (moving a PROXY section left in config.cfg).
// Finalize frees gConfigProxy, gCustomization, gScanEngine, gEnvironmentManager,
// gPathManager, gLog, and clears the scan settings and gWorkingDir. main() runs it after the
// program block has destroyed the windows (which still use these objects while they close);
// gSkinFactory goes with the skin window in the program block.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TPathManager;
class TCustomization;
class TEnvironmentManager;
class TScanEngine;
class TConfigProxy;
class TQynFileTracer;

extern TPathManager *gPathManager;
extern TCustomization *gCustomization;

struct TShellStartupInputs
{
    QString ExecutablePath; // the running executable (its name gives the early title)
    QString AppDataBase;    // the local application-data folder ("" when unknown)
    QString ProgramFolder;  // where path.cfg, env.rest and lang.cfg lie, ending with '/'
};

class TShellGlobals
{
public:
    TShellGlobals();
    ~TShellGlobals(); // Finalize when not done
    TShellGlobals(const TShellGlobals &) = delete;
    TShellGlobals &operator=(const TShellGlobals &) = delete;

    // The inputs of a real run: this executable and QStandardPaths' data folder.
    static TShellStartupInputs RunningInputs();

    void Initialize(const TShellStartupInputs &i_Inputs);
    void Finalize();

    // The program's trace, "trace.log" in gWorkingDir: the previous run's file is deleted, and
    // lines are written only when the arguments hold the switch "trace" ("-trace", "/trace").
    static std::unique_ptr<TQynFileTracer> CreateTrace(const QStringList &i_Arguments);

    // The proxy window's edited settings take the place of gConfigProxy (the old ones are
    // freed); null is ignored.
    void ReplaceConfigProxy(std::unique_ptr<TConfigProxy> i_Proxy);

    // env.rest was read and every server address in it is acceptable.
    bool EnvironmentLoaded() const { return m_bEnvironmentLoaded; }
    // The addresses refused for not being https (EnvironmentLoaded() is then false).
    QStringList InsecureAddresses() const { return m_InsecureAddresses; }
    bool WorkingDirRefused() const { return m_bWorkingDirRefused; }

    // Told the name of each object as it is created ("+gPathManager") or freed
    // ("-gPathManager"): start-up and shut-down order, for diagnostics and tests.
    std::function<void(const QString &)> OnStep;

private:
    void Step(const QString &i_StrStep);

    std::unique_ptr<TPathManager> m_PathManager;
    std::unique_ptr<TEnvironmentManager> m_EnvironmentManager;
    std::unique_ptr<TCustomization> m_Customization;
    std::unique_ptr<TScanEngine> m_ScanEngine;
    std::unique_ptr<TConfigProxy> m_ConfigProxy;
    bool m_bInitialized = false;
    bool m_bEnvironmentLoaded = false;
    QStringList m_InsecureAddresses;
    bool m_bWorkingDirRefused = false;
};
