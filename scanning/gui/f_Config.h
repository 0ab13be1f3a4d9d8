#pragma once

// The scan configuration window: the scanner to use and the scan settings. Each showing
// reloads the settings from config.cfg; OK validates the controls, writes the settings and
// only then closes (result 1); "Annuler" closes without saving (result 2). Ticking a device
// selects it in the scanner engine at once. Ctrl+F12 reveals the troubleshooting button that
// opens the scanner diagnostics window.

#include "scanning/ConfigNumerisation.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class TQynCyFlatButton;
class TQynCyPanel;
class TScanEngine;

class TFrmConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConfig(QWidget *i_Parent = nullptr);
    ~TFrmConfig() override;

    // Where the window reads and writes (defaults: config.cfg of the working folder, the
    // program's settings record and scanner engine); tests and the render tool set their own.
    void SetConfigFilename(const QString &i_StrFilename) { m_StrConfigFilename = i_StrFilename; }
    void SetConfigRecord(TSConfigNumerisation *i_Record) { m_pConfig = i_Record; }
    void SetScanEngine(TScanEngine *i_Engine) { m_pScanEngine = i_Engine; }
    // The online shop's address (default: the environment's).
    void SetOnlineStoreUrl(const QString &i_StrUrl) { m_StrOnlineStore = i_StrUrl; }

    // 1 after a successful OK, 2 otherwise.
    int ShowModal();

    void FormShow();
    void RGDeviceTypeClick();
    void CLBDevicesClickCheck(QListWidgetItem *i_Item);
    // Validation and saving of the OK button; false keeps the window open.
    bool ValidateAndSave();
    // Cameras are not scanners: names containing "webcam" or "camera" (any case) are left out.
    static bool IsListedDevice(const QString &i_StrName);

    // Controls, for the tests and the render tool.
    QCheckBox *CBTwainBuffer() const { return m_CBTwainBuffer; }
    QGroupBox *RGDeviceType() const { return m_RGDeviceType; }
    QButtonGroup *RGDeviceTypeGroup() const { return m_RGDeviceTypeGroup; }
    QListWidget *CLBDevices() const { return m_CLBDevices; }
    // Shown instead of an empty device list.
    QLabel *LblNoScanner() const { return m_LblNoScanner; }
    TQynCyPanel *PanBtOnlineStore() const { return m_PanBtOnlineStore; }
    QComboBox *CBResolution() const { return m_CBResolution; }
    QComboBox *CBPalette() const { return m_CBPalette; }
    QComboBox *cbSourceDoc() const { return m_cbSourceDoc; }
    QComboBox *CBFormatPage() const { return m_CBFormatPage; }
    QLineEdit *EditPagesDoc() const { return m_EditPagesDoc; }
    QCheckBox *CBRectoVerso() const { return m_CBRectoVerso; }
    QCheckBox *CBIgnorerPageBlanche() const { return m_CBIgnorerPageBlanche; }
    QLineEdit *EditPourcentBlanc() const { return m_EditPourcentBlanc; }
    QLineEdit *tbArchiveDepth() const { return m_tbArchiveDepth; }
    QCheckBox *CBODetecSeparAuto() const { return m_CBODetecSeparAuto; }
    TQynCyFlatButton *BtInfoScanner() const { return m_BtInfoScanner; }
    QPushButton *BtOK() const { return m_BtOK; }
    QPushButton *BtAnnuler() const { return m_BtAnnuler; }

public slots:
    void done(int i_iResult) override;

protected:
    void showEvent(QShowEvent *i_Event) override;
    void keyPressEvent(QKeyEvent *i_Event) override;

private:
    void BuildScannerBox(QWidget *i_Page);
    void BuildSettingsBox(QWidget *i_Page);
    TScanEngine *Engine() const;
    TSConfigNumerisation &Config() const;
    QString ConfigFilename() const;
    QString OnlineStoreUrl() const;
    QString FirstTickedDevice() const;
    // "Recto verso" can be ticked only for a selected device that scans both sides; for any
    // other (or one that does not say) it shows unticked and disabled, so that no scan asks
    // duplex of a device that would split the documents wrongly.
    void OfferDuplexFor(bool i_bDeviceSelected);
    void btShowAdvancedSettingsClick();
    void BtInfoScannerClick();
    void btOnlineStoreClick();

    QString m_StrConfigFilename;
    TSConfigNumerisation *m_pConfig = nullptr;
    TScanEngine *m_pScanEngine = nullptr;
    QString m_StrOnlineStore;
    bool m_bOnlineStoreSet = false;

    QCheckBox *m_CBTwainBuffer = nullptr;
    QGroupBox *m_RGDeviceType = nullptr;
    QButtonGroup *m_RGDeviceTypeGroup = nullptr;
    TQynCyFlatButton *m_btShowAdvancedSettings = nullptr;
    QListWidget *m_CLBDevices = nullptr;
    QLabel *m_LblNoScanner = nullptr;
    TQynCyPanel *m_PanBtOnlineStore = nullptr;
    TQynCyFlatButton *m_btOnlineStore = nullptr;
    QComboBox *m_CBResolution = nullptr;
    QComboBox *m_CBPalette = nullptr;
    QComboBox *m_cbSourceDoc = nullptr;
    QComboBox *m_CBFormatPage = nullptr;
    QLineEdit *m_EditPagesDoc = nullptr;
    QCheckBox *m_CBRectoVerso = nullptr;
    QCheckBox *m_CBIgnorerPageBlanche = nullptr;
    QLineEdit *m_EditPourcentBlanc = nullptr;
    QLineEdit *m_tbArchiveDepth = nullptr;
    QCheckBox *m_CBODetecSeparAuto = nullptr;
    TQynCyFlatButton *m_BtInfoScanner = nullptr;
    QPushButton *m_BtOK = nullptr;
    QPushButton *m_BtAnnuler = nullptr;
};
