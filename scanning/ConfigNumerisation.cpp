/*
 * Holds the program-wide scan settings and moves them to and from one INI section, with text
 * helpers for the trace dump and the configuration window's input checks. Loading reads every key
 * with a default-constructed record's values as fallbacks and repairs bad values: out-of-range
 * ordinals, a non-finite threshold, and a page count outside 0..99. Saving writes the same keys in
 * turn and stops at the first failure. Key names must match between LoadConfig and SaveConfig, or
 * a saved value reads back as its default.
 */
#include "scanning/ConfigNumerisation.h"

#include "foundation/QynIniFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>

TSConfigNumerisation gConfigNumerisation;

namespace {

const QString kSection = QStringLiteral("Configuration");

// Any stored ordinal outside 0..i_Max reads as the default passed in; for example PaletteCouleur =
// 5 gives defaults.ePaletteCouleur.
template<typename E>
E readEnum(const TQynIniFile &i_Ini, const QString &i_Key, E i_Default, int i_Max)
{
    const int value = i_Ini.ReadInteger(kSection, i_Key, i_Default);
    return (value >= 0 && value <= i_Max) ? static_cast<E>(value) : i_Default;
}

QString yesNo(bool i_b)
{
    return i_b ? QStringLiteral("oui") : QStringLiteral("non");
}

} // namespace

void TSConfigNumerisation::Init()
{
    // The archive depth is kept aside before the whole record is overwritten with a default one,
    // then put back.
    const int archiveDepth = iArchiveDepth_days;
    *this = TSConfigNumerisation();
    iArchiveDepth_days = archiveDepth;
}

bool TSConfigNumerisation::LoadConfig(const QString &i_StrFileName)
{
    // Fallbacks come from a default-constructed record, so they always match the member
    // initialisers.
    const TSConfigNumerisation defaults;
    const TQynIniFile ini(i_StrFileName);
    // Clamped: the scan doubles it for duplex, and the window accepts nothing outside.
    iNbPageDoc =
        std::clamp(ini.ReadInteger(kSection, QStringLiteral("NbPagesDoc"), defaults.iNbPageDoc),
                   kPagesPerDocumentMin, kPagesPerDocumentMax);
    fParamBlanc_Prct =
        ini.ReadFloat(kSection, QStringLiteral("ParamPourcentBlanc"), defaults.fParamBlanc_Prct);
    // NaN or infinity falls back to the default; finite values are not range-checked here.
    if (!std::isfinite(fParamBlanc_Prct)) {
        fParamBlanc_Prct = defaults.fParamBlanc_Prct;
    }
    // Resolution and archive depth are taken as read, with no range check.
    iResolution_DPI =
        ini.ReadInteger(kSection, QStringLiteral("Resolution"), defaults.iResolution_DPI);
    ePaletteCouleur = readEnum(ini, QStringLiteral("PaletteCouleur"), defaults.ePaletteCouleur,
                               TePalette_Couleurs_24bits);
    // Each upper bound is the last enumerator of its type, so a new enumerator needs its bound
    // raised here.
    eModeScanner = readEnum(ini, QStringLiteral("Mode"), defaults.eModeScanner, TeMode_WIA);
    eFormatPage = readEnum(ini, QStringLiteral("Format"), defaults.eFormatPage, TeFormat_A3);
    StrScannerDefaut =
        ini.ReadString(kSection, QStringLiteral("ScannerDefaut"), defaults.StrScannerDefaut);
    bBufferTwain = ini.ReadBool(kSection, QStringLiteral("BufferTwain"), defaults.bBufferTwain);
    bRectoVerso = ini.ReadBool(kSection, QStringLiteral("RectoVerso"), defaults.bRectoVerso);
    bIgnorerPageBlanche =
        ini.ReadBool(kSection, QStringLiteral("IgnorerPageBlanche"), defaults.bIgnorerPageBlanche);
    bDetecSeparateurAuto = ini.ReadBool(kSection, QStringLiteral("DetecSeparateurAuto"),
                                        defaults.bDetecSeparateurAuto);
    eEmplacementDocument =
        readEnum(ini, QStringLiteral("EmplacementDoc"), defaults.eEmplacementDocument, Automatique);
    iArchiveDepth_days =
        ini.ReadInteger(kSection, QStringLiteral("ArchiveDepth"), defaults.iArchiveDepth_days);
    // Always true: every unreadable value has already turned into a default.
    return true;
}

TOutcome TSConfigNumerisation::SaveConfig(const QString &i_StrFileName) const
{
    TQynIniFile ini(i_StrFileName);
    // Each lambda captures ini by reference and is run in array order by the loop below.
    const std::function<TOutcome()> writes[] = {
        [&] { return ini.WriteInteger(kSection, QStringLiteral("NbPagesDoc"), iNbPageDoc); },
        [&] {
            return ini.WriteFloat(kSection, QStringLiteral("ParamPourcentBlanc"), fParamBlanc_Prct);
        },
        [&] { return ini.WriteInteger(kSection, QStringLiteral("Resolution"), iResolution_DPI); },
        [&] {
            return ini.WriteInteger(kSection, QStringLiteral("PaletteCouleur"), ePaletteCouleur);
        },
        [&] { return ini.WriteInteger(kSection, QStringLiteral("Mode"), eModeScanner); },
        [&] { return ini.WriteInteger(kSection, QStringLiteral("Format"), eFormatPage); },
        [&] {
            return ini.WriteString(kSection, QStringLiteral("ScannerDefaut"), StrScannerDefaut);
        },
        [&] { return ini.WriteBool(kSection, QStringLiteral("BufferTwain"), bBufferTwain); },
        [&] { return ini.WriteBool(kSection, QStringLiteral("RectoVerso"), bRectoVerso); },
        [&] {
            return ini.WriteBool(kSection, QStringLiteral("IgnorerPageBlanche"),
                                 bIgnorerPageBlanche);
        },
        [&] {
            return ini.WriteBool(kSection, QStringLiteral("DetecSeparateurAuto"),
                                 bDetecSeparateurAuto);
        },
        [&] {
            return ini.WriteInteger(kSection, QStringLiteral("EmplacementDoc"),
                                    eEmplacementDocument);
        },
        [&] {
            return ini.WriteInteger(kSection, QStringLiteral("ArchiveDepth"), iArchiveDepth_days);
        },
    };
    // Each value is its own write: the first that fails stops the save.
    for (const auto &write : writes) {
        // The failing TOutcome is returned as is; the keys before it have already been handed to
        // ini.
        if (TOutcome written = write(); !written)
            return written;
    }
    // A default TOutcome is what is returned when every write passed.
    return {};
}

// The archive depth is not part of the dump.
void TSConfigNumerisation::TracerConfig(QStringList *zelst) const
{
    if (!zelst) {
        return;
    }
    zelst->append(QStringLiteral("Nb de pages : %1").arg(iNbPageDoc));
    zelst->append(QStringLiteral("Résolution : %1").arg(iResolution_DPI));
    zelst->append(QStringLiteral("Palette couleurs : ") + PaletteName(ePaletteCouleur));
    zelst->append(QStringLiteral("Mode Scanner : ") + ModeName(eModeScanner));
    zelst->append(QStringLiteral("Code Format de page : ") + FormatName(eFormatPage));
    zelst->append(QStringLiteral("Scanner : ") + StrScannerDefaut);
    zelst->append(QStringLiteral("Buffer Twain : ") + yesNo(bBufferTwain));
    zelst->append(QStringLiteral("Recto/verso : ") + yesNo(bRectoVerso));
    zelst->append(QStringLiteral("Ignorer page blanche : ") + yesNo(bIgnorerPageBlanche));
    // Two decimals: 99.3 shows as 99.30.
    zelst->append(QStringLiteral("% de blanc : ") + QString::number(fParamBlanc_Prct, 'f', 2));
    zelst->append(QStringLiteral("Détection séparateur automatique : ") +
                  yesNo(bDetecSeparateurAuto));
    zelst->append(QStringLiteral("Emplacement document : ") +
                  EmplacementName(eEmplacementDocument));
}

std::optional<int> TSConfigNumerisation::ParseInteger(const QString &i_Text, int i_Min, int i_Max)
{
    bool ok = false;
    // Whitespace around the number is dropped; toInt then rejects empty text or trailing
    // characters such as "12a".
    const int value = i_Text.trimmed().toInt(&ok);
    // Inclusive bounds: with 7..365, "7" passes and "6" gives nullopt.
    if (!ok || value < i_Min || value > i_Max) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> TSConfigNumerisation::ParseReal(const QString &i_Text, double i_Min,
                                                      double i_Max)
{
    QString text = i_Text.trimmed();
    // Every comma becomes a point, so "99,5" reads as 99.5, while "1,000.5" becomes "1.000.5" and
    // fails.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The finiteness check rejects infinity and NaN even when the text parses.
    if (!ok || !std::isfinite(value) || value < i_Min || value > i_Max) {
        return std::nullopt;
    }
    return value;
}

QString TSConfigNumerisation::PaletteName(TePaletteCouleur i_Value)
{
    switch (i_Value) {
    case TePalette_Monochrome:
        return QStringLiteral("TePalette_Monochrome");
    case TePalette_NiveauDeGris:
        return QStringLiteral("TePalette_NiveauDeGris");
    case TePalette_Couleurs_24bits:
        return QStringLiteral("TePalette_Couleurs_24bits");
    }
    // A value no case names, such as 7, is shown as its number "7"; the other three name helpers
    // do the same.
    return QString::number(i_Value);
}

QString TSConfigNumerisation::ModeName(TeModeScanner i_Value)
{
    switch (i_Value) {
    case TeMode_TWAIN:
        return QStringLiteral("TeMode_TWAIN");
    case TeMode_WIA:
        return QStringLiteral("TeMode_WIA");
    }
    return QString::number(i_Value);
}

QString TSConfigNumerisation::FormatName(TeFormatPage i_Value)
{
    switch (i_Value) {
    case TeFormat_A4:
        return QStringLiteral("TeFormat_A4");
    case TeFormat_A3:
        return QStringLiteral("TeFormat_A3");
    }
    return QString::number(i_Value);
}

QString TSConfigNumerisation::EmplacementName(TeEmplacementDoc i_Value)
{
    switch (i_Value) {
    case Chargeur:
        return QStringLiteral("Chargeur");
    case Plateau:
        return QStringLiteral("Plateau");
    case Automatique:
        return QStringLiteral("Automatique");
    }
    return QString::number(i_Value);
}
