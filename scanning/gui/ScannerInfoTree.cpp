/*
 * Turns a DeviceInfo and the optional device capabilities into titled sections of label and value
 * strings for the diagnostics window. Build is the entry point. YesNo, Unknown, RangeText,
 * PhysicalSize, ResolutionText and PaletteText format single values, and ToText flattens the
 * sections into CR LF text. An empty capabilities optional is treated as an offline device.
 */
#include "scanning/gui/ScannerInfoTree.h"

#include "foundation/QynFormating.h"
#include "foundation/QynTranslate.h"

QString TScannerInfoTree::YesNo(bool i_bValue)
{
    return i_bValue ? qynTr("OUI") : qynTr("NON");
}

QString TScannerInfoTree::Unknown()
{
    return qynTr("non communiqué");
}

QString TScannerInfoTree::RangeText(const QString &i_StrCurrent, const scanner::Range &i_Range)
{
    // For example, a current "300" with a range of 75 to 1200 and step 1 gives "300, plage :
    // [75.00 .. 1200.00], pas : 1.00)", with the decimal separator taken from the locale.
    return QStringLiteral("%1, %2 : [%3 .. %4], %5 : %6)")
        .arg(i_StrCurrent, qynTr("plage"), TQynFormat::DoubleToStr(i_Range.min, 2),
             TQynFormat::DoubleToStr(i_Range.max, 2), qynTr("pas"),
             TQynFormat::DoubleToStr(i_Range.step, 2));
}

QString TScannerInfoTree::PhysicalSize(double i_fWidthMm, double i_fHeightMm)
{
    // Millimetres are divided by 25.4 to get inches. For example, 215.9 x 297 mm gives "8.50" x
    // 11.69"".
    return QStringLiteral("%1\" x %2\"")
        .arg(TQynFormat::DoubleToStr(i_fWidthMm / 25.4, 2),
             TQynFormat::DoubleToStr(i_fHeightMm / 25.4, 2));
}

QString TScannerInfoTree::ResolutionText(const scanner::Capabilities &i_Caps)
{
    // The current resolution, or the unknown text when the device does not report one.
    const QString current = i_Caps.currentResolution
                                ? TQynFormat::DoubleToStr(*i_Caps.currentResolution, 2)
                                : Unknown();
    // A valid range takes precedence over a list of values. With neither, only the current value
    // is shown.
    if (i_Caps.resolutionRange.isValid())
        return RangeText(current, i_Caps.resolutionRange);
    if (i_Caps.resolutions.isEmpty())
        return current;
    QStringList values;
    for (int dpi : i_Caps.resolutions)
        values << QString::number(dpi);
    // For example, a current 300 with the list {100, 200, 300} gives "300 (100, 200, 300)".
    return current + QStringLiteral(" (") + values.join(QStringLiteral(", ")) + u')';
}

QString TScannerInfoTree::PaletteText(const scanner::Capabilities &i_Caps)
{
    // The device's own mode names, in the words of the window's palette table.
    static const QList<QPair<QStringList, const char *>> kNames = {
        {{QStringLiteral("lineart"), QStringLiteral("binary"), QStringLiteral("black & white"),
          QStringLiteral("mono")},
         QT_TRID_NOOP("Noir & blanc")},
        {{QStringLiteral("gray"), QStringLiteral("grayscale"), QStringLiteral("grey"),
          QStringLiteral("true gray")},
         QT_TRID_NOOP("Niveaux de gris")},
        {{QStringLiteral("color"), QStringLiteral("colour"), QStringLiteral("rgb"),
          QStringLiteral("24bit color")},
         QT_TRID_NOOP("Full RGB")}};
    if (i_Caps.currentMode.isEmpty())
        return Unknown();
    for (const auto &[names, text] : kNames)
        if (names.contains(i_Caps.currentMode.toLower()))
            return qynTr(text);
    return i_Caps.currentMode;
}

QList<TScannerInfoSection>
TScannerInfoTree::Build(const scanner::DeviceInfo &i_Device,
                        const std::optional<scanner::Capabilities> &i_Caps)
{
    const QString unknown = Unknown();
    // Without capabilities, a default-constructed Capabilities stands in. The lines guarded by
    // online show the unknown text, and the others read that default object.
    const bool online = i_Caps.has_value();
    const scanner::Capabilities caps = i_Caps.value_or(scanner::Capabilities());

    TScannerInfoSection general{qynTr("Généralités"), {}};
    general.Lines = {{qynTr("Nom du scanner"), i_Device.displayName()},
                     {qynTr("Fabricant"), i_Device.vendor},
                     {qynTr("Nom du produit"), i_Device.model},
                     {qynTr("Famille"), i_Device.type},
                     {qynTr("Version info"), i_Device.name},
                     {qynTr("En ligne"), YesNo(online)},
                     // Acquisitions go through SANE on this platform, never through TWAIN.
                     {qynTr("Acquisition Twain"), YesNo(false)}};

    TScannerInfoSection support{qynTr("Support de fonctionnalités"), {}};
    support.Lines = {
        {qynTr("Gestion du recto/verso"), online ? YesNo(caps.hasDuplex) : unknown},
        {qynTr("Détection du papier"), online ? YesNo(caps.feederLoaded.has_value()) : unknown},
        {qynTr("Feeder chargé"), caps.feederLoaded ? YesNo(*caps.feederLoaded) : unknown}};

    TScannerInfoSection enabled{qynTr("Fonctionnalités activées"), {}};
    enabled.Lines = {{qynTr("Recto/verso"), unknown},
                     {qynTr("Feeder activé"), online ? YesNo(caps.hasFeeder) : unknown},
                     {qynTr("Auto feeder"), unknown}};

    // Used only for contrast and brightness. Their current value is not known, so the unknown text
    // takes the "current" slot of RangeText.
    auto range = [&](const std::optional<scanner::Range> &i_Range) {
        return i_Range && i_Range->isValid() ? RangeText(unknown, *i_Range) : unknown;
    };
    const QString resolution = ResolutionText(caps);
    TScannerInfoSection parameters{qynTr("Paramètre de numérisation"), {}};
    parameters.Lines = {
        {qynTr("Mémoire tampon utilisée"), unknown},
        {qynTr("Numérisation automatique"), unknown},
        {qynTr("Redressement"), unknown},
        {qynTr("Détection auto des bords"), unknown},
        {qynTr("Luminosité automatique"), unknown},
        {qynTr("Rotation automatique"), unknown},
        {qynTr("Suppression automatique des pages blanches"), unknown},
        {qynTr("Contraste"), range(caps.contrast)},
        {qynTr("Luminosité"), range(caps.brightness)},
        {qynTr("Seuil de détection noir & blanc"), unknown},
        {qynTr("Gamma"), unknown},
        {qynTr("Eclairage"), unknown},
        {qynTr("Ombrage"), unknown},
        {qynTr("Nb bits de profondeur"), caps.depth ? QString::number(*caps.depth) : unknown},
        {qynTr("Résolution X"), resolution},
        {qynTr("Résolution Y"), resolution},
        {qynTr("Taille physique"), caps.maxWidthMm > 0 && caps.maxHeightMm > 0
                                       ? PhysicalSize(caps.maxWidthMm, caps.maxHeightMm)
                                       : unknown},
        {qynTr("Palette"), PaletteText(caps)},
        {qynTr("Orientation"), unknown},
        {qynTr("Rotation"), unknown}};
    // The section order here is the order of the tree's top-level items and of ToText's output.
    return {general, support, enabled, parameters};
}

QString TScannerInfoTree::ToText(const QList<TScannerInfoSection> &i_Sections)
{
    QString text;
    for (const TScannerInfoSection &section : i_Sections) {
        // Each title is followed by its own "label : value" lines, all ended by CR LF.
        text += section.Title + QStringLiteral("\r\n");
        for (const auto &[label, value] : section.Lines)
            text += label + QStringLiteral(" : ") + value + QStringLiteral("\r\n");
    }
    return text;
}
