#pragma once

// The scanner diagnostics window: the installed scanners, the chosen one's identity and
// capabilities as a tree (copied to the clipboard on request), and a test acquisition whose
// outcome is written to a log file. It talks to the scanners directly: the scanner engine and
// the scan settings are left untouched.

#include "platform/scanner/ScannerTypes.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TQynImageView;

class TFrmInfoScanner : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmInfoScanner(QWidget *i_Parent = nullptr);

    // Each activation: log file path, scanner list (first selected), tree.
    void FormActivate();
    void cbSelectScannerChange();
    void BtRefreshClick();
    void BtCopyToClipboardClick();
    // The texts of all nodes in tree order, each followed by CR LF.
    QString TreeText() const;
    // Test acquisition of one page; true on success (the page is shown).
    bool BtTestScanClick();
    void BtShowSettingsClick();

    QComboBox *cbSelectScanner() const { return m_cbSelectScanner; }
    QTreeWidget *TVInfo() const { return m_TVInfo; }
    QLineEdit *tbScanLogFile() const { return m_tbScanLogFile; }
    TQynImageView *ImageEnView1() const { return m_ImageEnView1; }
    // "<working folder>/InfoScan.log".
    static QString DefaultLogFile();

protected:
    bool event(QEvent *i_Event) override;
    void showEvent(QShowEvent *i_Event) override;

private:
    bool AcquireWithReport();
    void AppendLog(const QString &i_StrLine) const;

    QList<scanner::DeviceInfo> m_Devices;
    bool m_bJustShown = false;
    QComboBox *m_cbSelectScanner = nullptr;
    QPushButton *m_BtRefresh = nullptr;
    QPushButton *m_BtCopyToClipboard = nullptr;
    QPushButton *m_BtShowSettings = nullptr;
    QPushButton *m_BtTestScan = nullptr;
    QTreeWidget *m_TVInfo = nullptr;
    QLineEdit *m_tbScanLogFile = nullptr;
    TQynImageView *m_ImageEnView1 = nullptr;
    QPushButton *m_BtClose = nullptr;
};
