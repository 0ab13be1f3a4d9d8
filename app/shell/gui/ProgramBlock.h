#pragma once

// The program's main block: after the shell's global section it names the application,
// creates the trace, the event log and the skin, then the windows in their fixed order
// (login, proxy, tree picker, scan configuration, data module, main window, accounting REST
// client, trace window, document-management REST client), wires them together and runs the
// message loop from the login window. The destructor destroys the windows in the reverse order
// of their creation, the skin window last; the trace is freed by main() after everything else.

#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TShellGlobals;
class TQynFileTracer;
class TFrmLoginMFA;
class TFrmSelectInTreeView;
class TFrmPopupMessage;
class TFrmAcquire;
class TFrmREST;
class TFrmSkin;
class TFrmConfigProxy;
class TFrmConfig;
class TFrmUpdate;
class TDMS;
class TRestClientAdapter;
class TRestSendServer;
class TShellLoginHost;
class TTerminationSignals;

class TProgramBlock
{
public:
    // o_Tracer receives the trace; its owner frees it after the block and the globals.
    TProgramBlock(TShellGlobals &i_Globals, std::unique_ptr<TQynFileTracer> &o_Tracer);
    ~TProgramBlock();
    TProgramBlock(const TProgramBlock &) = delete;
    TProgramBlock &operator=(const TProgramBlock &) = delete;

    // Steps 1 to 8 of the main block (no window is visible afterwards).
    void Create(const QStringList &i_Arguments);
    // Shows the login window and runs the message loop, ended in order by i_Signals; its exit
    // code. A signal read before (during Create) ends the run at once.
    int Run(TTerminationSignals &i_Signals);
    // The display is gone: no window can be used any more; the reads under way are stopped,
    // the current document is committed and the clients log out (the process then ends at
    // once). Also called while the block is being destroyed: it uses what is left.
    void EndOnLostDisplay();

    TFrmLoginMFA *Login() const { return m_Login.get(); }
    TFrmAcquire *MainWindow() const { return m_Acquire.get(); }

    // Told each object's name as it is created ("+FrmLoginMFA") or destroyed.
    std::function<void(const QString &)> OnStep;

private:
    void Step(const QString &i_StrStep);
    void CreateTrace(const QStringList &i_Arguments);
    void CreateLogin();
    void CreateMainWindow();
    void CreateRestClients();
    int CheckForUpdate();
    int EditProxySettings();
    // Ends the run after a termination signal: the main window closes as if confirmed but
    // without questions, or the login window's loop ends.
    void EndOnSignal(int i_iSignal);

    TShellGlobals &m_Globals;
    std::unique_ptr<TQynFileTracer> &m_Tracer;

    // Declared in creation order: destroyed in the reverse order by the destructor.
    std::unique_ptr<TFrmSkin> m_Skin;
    std::unique_ptr<TShellLoginHost> m_LoginHost;
    std::shared_ptr<TRestClientAdapter> m_Server;
    std::unique_ptr<TFrmLoginMFA> m_Login;
    std::unique_ptr<TFrmConfigProxy> m_ConfigProxy;
    std::unique_ptr<TFrmSelectInTreeView> m_SelectInTreeView;
    std::unique_ptr<TFrmConfig> m_Config;
    std::unique_ptr<TDMS> m_Dms;
    std::unique_ptr<TFrmAcquire> m_Acquire;
    std::unique_ptr<TFrmREST> m_Rest;
    std::unique_ptr<TFrmPopupMessage> m_PopupMessage;
    std::unique_ptr<TFrmREST> m_RestGED;
    // The clients as the sends see them, handed to the main window once the clients exist.
    std::unique_ptr<TRestSendServer> m_SendServer;
    std::unique_ptr<TRestSendServer> m_SendServerGED;
    std::unique_ptr<TFrmUpdate> m_Update;
    bool m_bEndingOnSignal = false;
};
