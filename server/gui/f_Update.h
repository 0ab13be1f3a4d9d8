#pragma once

// The update window. The login window creates it (which clears the update folder), asks
// CheckForUdpate, and on the user's yes shows it modally: the installer is downloaded with a
// progress bar, its digest checked and the installer started; the result is 1 when the
// installer was started, 2 otherwise (cancel, failure, corrupted package).

#include "server/UpdateManager.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class TQynCyFlatButton;
class TQynCyPanel;
class TQynImage;
class TQynNotifier;

class TFrmUpdate : public QDialog
{
    Q_OBJECT
public:
    // Without a manager, one over the default update folder and the environment's manifest
    // address is made.
    explicit TFrmUpdate(QWidget *i_Parent = nullptr,
                        std::unique_ptr<TUpdateManager> i_Manager = nullptr);
    ~TFrmUpdate() override;

    // True when the server offers a newer version (silent otherwise). The exchange runs aside
    // while the event loop turns; a program that quits meanwhile gets false.
    bool CheckForUdpate();
    int ShowModal();

    // The main window's notifier for the warnings (nullptr: warning boxes instead).
    TQynNotifier *UINotifier() const { return FUINotifier; }
    void SetUINotifier(TQynNotifier *i_Notifier) { FUINotifier = i_Notifier; }

    bool CancelUpdate() const { return FCancelUpdate; }
    void SetCancelUpdate(bool i_bValue);

    // The download step run once the window shows (public for the tests).
    void Timer1Timer();
    void SBCloseClick();

    TUpdateManager &Manager() { return *m_Manager; }
    QLabel *lblFormLib() const { return m_lblFormLib; }
    QLabel *LblInfo() const { return m_LblInfo; }
    QProgressBar *PBar() const { return m_PBar; }
    TQynCyFlatButton *BtClose() const { return m_BtClose; }
    // Whether the download step starts by itself when the window shows (tests turn it off).
    void SetAutoStartDownload(bool i_bOn) { m_bAutoStart = i_bOn; }

protected:
    void showEvent(QShowEvent *i_Event) override;
    void reject() override;

private:
    void Warn(const QString &i_StrMessage);
    void DownloadProgress(int i_iPercent);
    void ShowInfo(const QString &i_StrText);

    std::unique_ptr<TUpdateManager> m_Manager;
    bool FCancelUpdate = false;
    TQynNotifier *FUINotifier = nullptr;
    bool m_bAutoStart = true;
    bool m_bDownloadStarted = false;
    bool m_bDownloading = false;
    TQynCyPanel *m_PanBackground = nullptr;
    TQynImage *m_ImgUpdate = nullptr;
    QLabel *m_lblFormLib = nullptr;
    QProgressBar *m_PBar = nullptr;
    QLabel *m_LblInfo = nullptr;
    TQynCyFlatButton *m_BtClose = nullptr;
};
