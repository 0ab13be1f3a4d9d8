// Sample renderings of the scanning windows. The scanner lists come from SANE's test device.

#include "WindowCatalog.h"

#include "scanning/ScanEngine.h"
#include "scanning/gui/F_ImageProcessing.h"
#include "scanning/gui/F_InfoScanner.h"
#include "scanning/gui/f_Config.h"

#include <QDir>
#include <QFont>
#include <QPainter>

namespace {

// SANE reads its configuration once per process: point it at the test device first.
void UseSaneTestDevice()
{
    // A SANE_CONFIG_DIR already set in the environment is kept; the fixture directory is only a
    // default.
    if (qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR"))
        qputenv("SANE_CONFIG_DIR", QYN_SANE_FIXTURE_DIR);
}

// A scanned invoice: text in several greys on a slightly uneven background.
QImage SamplePage()
{
    // An 850×1100 greyscale page, first filled with 236, then painted light grey all over.
    QImage page(850, 1100, QImage::Format_Grayscale8);
    page.fill(236);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 850, 1100), QColor(244, 244, 244));
    // Eight bands, each 70 pixels high and starting every 140 pixels, get one grey level darker
    // each time: band 0 is 232 and band 7 is 225.
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRect(0, i * 140, 850, 70), QColor(232 - i, 232 - i, 232 - i));
    QFont title("DejaVu Sans");
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(70, 60, 700, 70), Qt::AlignLeft, "FACTURE N° 2026-0412");
    QFont body("DejaVu Sans");
    body.setPixelSize(22);
    p.setFont(body);
    const int greys[] = {60, 110, 150, 185, 80, 130};
    for (int i = 0; i < 18; ++i) {
        p.setPen(QColor(greys[i % 6], greys[i % 6], greys[i % 6]));
        p.drawText(QPoint(70, 200 + i * 42),
                   QString("Ligne %1   Désignation de l'article   %2,00 EUR")
                       .arg(i + 1)
                       .arg(12 * (i + 3)));
    }
    p.setPen(QPen(QColor(170, 170, 170), 6));
    p.drawEllipse(QPoint(620, 930), 110, 70);
    p.setPen(QColor(160, 160, 160));
    p.drawText(QRect(510, 900, 220, 60), Qt::AlignCenter, "PAYÉ");
    return page;
}

} // namespace

QYN_RENDER_WINDOW("scanning-threshold")
{
    // The window is given both the thresholded page and the original, with threshold 170 in both
    // the processing call and SetCurrentImage.
    const QImage original = SamplePage();
    const QImage current = TImageProcessing::ApplyThreshold(original, 170);
    auto window = std::make_unique<TFImageProcessing>();
    window->SetCurrentImage(&current, 0, 170);
    window->SetOriginalImage(&original);
    return window;
}

QYN_RENDER_WINDOW("scanning-config")
{
    UseSaneTestDevice();
    // Engine and record are static so they outlive this function, because the window is given only
    // their addresses.
    static TScanEngine engine(TeMode_TWAIN);
    static TSConfigNumerisation record;
    const QString file = QDir::temp().filePath("folianta-render-config.cfg");
    // Any earlier file is removed and the record reset, so each run writes a fresh configuration
    // with two pages per document and no default scanner.
    QFile::remove(file);
    record = TSConfigNumerisation();
    record.iNbPageDoc = 2;
    record.StrScannerDefaut = QString();
    // A failed save only logs a warning; the window is still built and pointed at the file.
    if (TOutcome saved = record.SaveConfig(file); !saved)
        qWarning("%s", qPrintable(saved.TraceText()));
    auto window = std::make_unique<TFrmConfig>();
    window->SetConfigFilename(file);
    window->SetConfigRecord(&record);
    window->SetScanEngine(&engine);
    window->SetOnlineStoreUrl("https://boutique.example.com/scanners");
    return window;
}

QYN_RENDER_WINDOW("scanning-diagnostics")
{
    UseSaneTestDevice();
    return std::make_unique<TFrmInfoScanner>();
}
