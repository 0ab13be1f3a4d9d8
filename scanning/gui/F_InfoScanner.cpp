/*
 * A diagnostics dialog for the scanners that SANE reports. Each activation rebuilds m_Devices and
 * fills the combo box in the same order, so a combo index is also an index into m_Devices. The
 * refresh button turns the chosen device's capabilities into tree items through
 * TScannerInfoTree::Build, and the copy button flattens those items into text. The test scan runs
 * a ScanJob inside a nested event loop, shows the page and appends the outcome to the log file
 * named in the line edit. m_bJustShown is shared by showEvent and event so that showing the window
 * fills it once, not twice.
 */
#include "scanning/gui/F_InfoScanner.h"

#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynImageView.h"
#include "platform/scanner/SaneBackend.h"
#include "platform/scanner/ScanJob.h"
#include "scanning/ScanEngine.h"
#include "scanning/gui/ScannerInfoTree.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TFrmInfoScanner::TFrmInfoScanner(QWidget *i_Parent)
    : QDialog(i_Parent)
{
    setObjectName("FrmInfoScanner");
    setWindowTitle(qynTr("Informations scanner"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(818, 434);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_cbSelectScanner = new QComboBox(this);
    m_cbSelectScanner->setMinimumWidth(320);
    m_BtRefresh = new QPushButton(qynTr("Rafraîchir"), this);
    m_BtCopyToClipboard = new QPushButton(qynTr("Copier les informations"), this);
    top->addWidget(m_cbSelectScanner, 1);
    top->addWidget(m_BtRefresh);
    top->addWidget(m_BtCopyToClipboard);
    root->addLayout(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(10);
    m_TVInfo = new QTreeWidget(this);
    m_TVInfo->setHeaderHidden(true);
    m_TVInfo->setRootIsDecorated(false);
    m_TVInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_TVInfo->setIndentation(18);
    middle->addWidget(m_TVInfo, 3);
    m_ImageEnView1 = new TQynImageView(this);
    m_ImageEnView1->SetBackground(palette().color(QPalette::Mid));
    middle->addWidget(m_ImageEnView1, 2);
    root->addLayout(middle, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(new QLabel(qynTr("Journal"), this));
    m_tbScanLogFile = new QLineEdit(this);
    bottom->addWidget(m_tbScanLogFile, 1);
    m_BtShowSettings = new QPushButton(qynTr("Lancer le paramétrage"), this);
    m_BtTestScan = new QPushButton(qynTr("Lancer une numérisation"), this);
    m_BtClose = new QPushButton(qynTr("Fermer"), this);
    for (QPushButton *button : {m_BtShowSettings, m_BtTestScan, m_BtClose})
        bottom->addWidget(button);
    root->addLayout(bottom);

    // activated fires only on a user choice. The handler only empties the tree, so the new
    // device's details appear only after the refresh button is pressed.
    connect(m_cbSelectScanner, &QComboBox::activated, this, [this] { cbSelectScannerChange(); });
    connect(m_BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
    connect(m_BtCopyToClipboard, &QPushButton::clicked, this, [this] { BtCopyToClipboardClick(); });
    connect(m_BtShowSettings, &QPushButton::clicked, this, [this] { BtShowSettingsClick(); });
    connect(m_BtTestScan, &QPushButton::clicked, this, [this] { BtTestScanClick(); });
    connect(m_BtClose, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFrmInfoScanner::DefaultLogFile()
{
    // Inside the program's one working folder (whose name follows path.cfg and the
    // executable), not in a second folder named after the application title.
    return gWorkingDir + QStringLiteral("/InfoScan.log");
}

void TFrmInfoScanner::showEvent(QShowEvent *i_Event)
{
    QDialog::showEvent(i_Event);
    // The window is filled here, and the flag is raised only afterwards. The WindowActivate that
    // follows the show then skips its own refresh.
    FormActivate();
    m_bJustShown = true;
}

bool TFrmInfoScanner::event(QEvent *i_Event)
{
    // Every WindowActivate clears the flag, so only the first activation after a show is skipped.
    // Any later one calls FormActivate, which also resets the log path and rebuilds the device
    // list.
    if (i_Event->type() == QEvent::WindowActivate) {
        // The showing already filled the window; later activations refresh it.
        if (!m_bJustShown)
            FormActivate();
        m_bJustShown = false;
    }
    return QDialog::event(i_Event);
}

// Overwrites any path the user typed into the journal field with the default one.
void TFrmInfoScanner::FormActivate()
{
    m_tbScanLogFile->setText(DefaultLogFile());
    m_cbSelectScanner->clear();
    // A failed listing gives an empty list. The combo then stays at index -1, and the refresh
    // below leaves the tree empty.
    m_Devices = scanner::SaneBackend::listDevices().value_or(QList<scanner::DeviceInfo>());
    for (const scanner::DeviceInfo &device : m_Devices)
        m_cbSelectScanner->addItem(device.displayName());
    if (!m_Devices.isEmpty()) {
        m_cbSelectScanner->setCurrentIndex(0);
        // Only clears the tree. The BtRefreshClick call that follows rebuilds it for the first
        // device.
        cbSelectScannerChange();
    }
    BtRefreshClick();
}

void TFrmInfoScanner::cbSelectScannerChange()
{
    if (m_cbSelectScanner->currentIndex() >= 0)
        m_TVInfo->clear();
}

void TFrmInfoScanner::BtRefreshClick()
{
    // Every path through the function reaches the matching restoreOverrideCursor, so the cursor
    // stack stays balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_TVInfo->clear();
    const int index = m_cbSelectScanner->currentIndex();
    // The bounds check covers an empty combo (index -1) and any mismatch between the combo and
    // m_Devices.
    if (index >= 0 && index < m_Devices.size()) {
        const scanner::DeviceInfo &device = m_Devices.at(index);
        // An empty optional (no capabilities) still builds a tree; Build then marks the device as
        // offline.
        const auto caps = scanner::SaneBackend::capabilities(device.name);
        for (const TScannerInfoSection &section : TScannerInfoTree::Build(device, caps)) {
            auto *top = new QTreeWidgetItem(m_TVInfo, QStringList(section.Title));
            QFont bold = top->font(0);
            bold.setBold(true);
            top->setFont(0, bold);
            // Each child item's text is "label : value", the same form ToText writes, so TreeText
            // reproduces the ToText layout of these sections.
            for (const auto &[label, value] : section.Lines)
                new QTreeWidgetItem(top, QStringList(label + QStringLiteral(" : ") + value));
        }
        m_TVInfo->expandAll();
        if (m_TVInfo->topLevelItemCount() > 0)
            m_TVInfo->scrollToItem(m_TVInfo->topLevelItem(0));
    }
    QApplication::restoreOverrideCursor();
}

QString TFrmInfoScanner::TreeText() const
{
    QString text;
    // The iterator walks the tree depth first, so each section title comes just before its own
    // lines.
    for (QTreeWidgetItemIterator it(m_TVInfo); *it; ++it)
        text += (*it)->text(0) + QStringLiteral("\r\n");
    return text;
}

void TFrmInfoScanner::BtCopyToClipboardClick()
{
    QApplication::clipboard()->setText(TreeText());
}

// Uses whatever path the line edit holds at call time. The parent folders are created first, and
// if the file cannot be opened the line is lost silently.
void TFrmInfoScanner::AppendLog(const QString &i_StrLine) const
{
    QFile log(m_tbScanLogFile->text());
    QDir().mkpath(QFileInfo(log.fileName()).absolutePath());
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((QDateTime::currentDateTime().toString("dd-MM-yy hh:mm:ss.zzz") + " : " +
                   i_StrLine + "\n")
                      .toUtf8());
}

// The outcome starts as DeviceNotFound, so with no device selected the function skips the scan and
// goes straight to the warning.
bool TFrmInfoScanner::AcquireWithReport()
{
    const int index = m_cbSelectScanner->currentIndex();
    scanner::ScanResult result;
    result.status = scanner::ScanStatus::DeviceNotFound;
    if (index >= 0 && index < m_Devices.size()) {
        const scanner::DeviceInfo &device = m_Devices.at(index);
        const auto caps = scanner::SaneBackend::capabilities(device.name);
        scanner::ScanRequest request;
        request.device = device.name;
        // The feeder is used only when the capabilities are known, show no flatbed and show a
        // feeder. For example, an unknown device, or one with both a flatbed and a feeder, scans
        // from the flatbed.
        request.source = caps && !caps->hasFlatbed && caps->hasFeeder ? scanner::Source::Feeder
                                                                      : scanner::Source::Flatbed;
        // A single grey page at 100 DPI keeps the test short.
        request.colour = scanner::ColourMode::Grey;
        request.dpi = 100;
        request.maxImages = 1;
        scanner::ScanJob job;
        QEventLoop loop;
        bool finished = false;
        // Each acquired page is shown in the image view while the nested loop runs.
        connect(&job, &scanner::ScanJob::pageAcquired, this,
                [this](const QImage &i_Image, int) { m_ImageEnView1->SetImage(i_Image); });
        // The lambda captures locals by reference. This works because job and loop live in this
        // scope, and their connections end with them when the function returns.
        connect(&job, &scanner::ScanJob::finished, &loop,
                [&result, &loop, &finished](const scanner::ScanResult &i_Result) {
                    result = i_Result;
                    finished = true;
                    loop.quit();
                });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (job.start(request)) {
            // Blocks here, while still handling events, until finished quits the loop.
            loop.exec();
        } else {
            finished = true;
            // A job that refuses to start is reported as Busy, without entering the loop.
            result.status = scanner::ScanStatus::Busy;
        }
        QApplication::restoreOverrideCursor();
        // The loop was ended by the program's end, not by the scan: the scan is cut short,
        // which is no failure and tells nothing.
        if (!finished) {
            job.cancel();
            AppendLog(device.name + " : test scan stopped by the end of the program");
            return false;
        }
        // Writes the device name, the status name and the backend message on one log line.
        AppendLog(device.name + " : " + scanner::statusName(result.status) + " " + result.message);
    }
    // Ok with zero images still counts as a failure and leads to the warning.
    const bool ok = result.status == scanner::ScanStatus::Ok && result.images > 0;
    if (result.status == scanner::ScanStatus::Cancelled)
        return false; // a cancellation is no failure
    if (ok)
        TqynDialog::Information(qynTr("OK."));
    else
        TqynDialog::Warning(qynTr("Dernière erreur retournée :") + QLatin1Char('\n') +
                            TScanEngine::StatusMessage(result.status));
    return ok;
}

bool TFrmInfoScanner::BtTestScanClick()
{
    // The clicked connection ignores this value; only direct callers use it.
    return AcquireWithReport();
}

void TFrmInfoScanner::BtShowSettingsClick()
{
    // SANE devices have no settings dialog of their own: the settings-only mode always fails,
    // which leads to the offer of a test acquisition.
    AppendLog(qynTr("Le scanner ne supporte pas cette fonctionnalité."));
    // The log line is written before the question, whatever the user answers.
    if (TqynDialog::Question(qynTr("Le scanner ne supporte pas cette fonctionnalité.") +
                                 QLatin1Char('\n') +
                                 qynTr("Lancer une numérisation pour accéder au paramétrage ?"),
                             mbYes) == QynDialogResult::Yes)
        BtTestScanClick();
}
