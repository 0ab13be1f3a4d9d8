#pragma once

// The lines of the scanner diagnostics window, built from what the device reports: four
// sections ("Généralités", "Support de fonctionnalités", "Fonctionnalités activées",
// "Paramètre de numérisation"), each a list of label and value. Values the device does not
// report read "non communiqué". No widget here, so the content is testable on its own.

#include "platform/scanner/ScannerTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

struct TScannerInfoSection
{
    QString Title;
    QList<QPair<QString, QString>> Lines;
};

class TScannerInfoTree
{
public:
    static QList<TScannerInfoSection> Build(const scanner::DeviceInfo &i_Device,
                                            const std::optional<scanner::Capabilities> &i_Caps);

    static QString YesNo(bool i_bValue);
    static QString Unknown();
    // "<current>, plage : [<min> .. <max>], pas : <step>)" (the closing parenthesis is part of
    // the historical format); reals with two decimals in the locale's form.
    static QString RangeText(const QString &i_StrCurrent, const scanner::Range &i_Range);
    // "%.2f\" x %.2f\"" of a width and height given in millimetres.
    static QString PhysicalSize(double i_fWidthMm, double i_fHeightMm);
    // The current resolution with the device's range or list of values.
    static QString ResolutionText(const scanner::Capabilities &i_Caps);
    // The current colour mode in the window's words ("Noir & blanc", "Niveaux de gris",
    // "Full RGB"), or as the device names it.
    static QString PaletteText(const scanner::Capabilities &i_Caps);
    // One line per node ("Title", then "label : value"), each ending with CR LF.
    static QString ToText(const QList<TScannerInfoSection> &i_Sections);
};
