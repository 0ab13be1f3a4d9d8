#pragma once

// The user's scan settings (section "Configuration" of config.cfg) and the enumerations they
// use. Loading never fails: a missing file, key or unreadable value reads as its default, and a
// stored enumeration ordinal outside its range reads as the enumeration's default, and a page
// count per document outside the range the window accepts reads as the nearest bound.

#include "foundation/Outcome.h"

#include <QString>
#include <QStringList>
#include <optional>

enum TePaletteCouleur : int
{
    TePalette_Monochrome = 0,
    TePalette_NiveauDeGris = 1,
    TePalette_Couleurs_24bits = 2,
};

enum TeModeScanner : int
{
    TeMode_TWAIN = 0,
    TeMode_WIA = 1,
};

enum TeFormatPage : int
{
    TeFormat_A4 = 0,
    TeFormat_A3 = 1,
};

enum TeEmplacementDoc : int
{
    Chargeur = 0,
    Plateau = 1,
    Automatique = 2,
};

struct TSConfigNumerisation
{
    int iNbPageDoc = 1;
    double fParamBlanc_Prct = 99.3;
    int iResolution_DPI = 300;
    TePaletteCouleur ePaletteCouleur = TePalette_Monochrome;
    TeModeScanner eModeScanner = TeMode_TWAIN;
    TeFormatPage eFormatPage = TeFormat_A4;
    QString StrScannerDefaut;
    bool bBufferTwain = true;
    bool bRectoVerso = true;
    bool bIgnorerPageBlanche = true;
    bool bDetecSeparateurAuto = false;
    TeEmplacementDoc eEmplacementDocument = Chargeur;
    int iArchiveDepth_days = 365;

    // Every field back to its default, except the archive depth.
    void Init();
    bool LoadConfig(const QString &i_StrFileName);
    // Stops at the first value that cannot be written and answers why (the record itself is
    // unchanged).
    TOutcome SaveConfig(const QString &i_StrFileName) const;
    bool IsMultiPages() const { return iNbPageDoc == 0; }
    // Appends a readable dump of the settings; nothing when zelst is null.
    void TracerConfig(QStringList *zelst) const;

    bool operator==(const TSConfigNumerisation &) const = default;

    // Input checks of the configuration window: the value when the text is valid and in range.
    static constexpr int kPagesPerDocumentMin = 0;
    static constexpr int kPagesPerDocumentMax = 99;
    static constexpr int kArchiveDepthMin_days = 7;
    static constexpr int kArchiveDepthMax_days = 365;
    static std::optional<int> ParseInteger(const QString &i_Text, int i_Min, int i_Max);
    // Accepts '.' and ',' as decimal separator.
    static std::optional<double> ParseReal(const QString &i_Text, double i_Min, double i_Max);

    static QString PaletteName(TePaletteCouleur i_Value);
    static QString ModeName(TeModeScanner i_Value);
    static QString FormatName(TeFormatPage i_Value);
    static QString EmplacementName(TeEmplacementDoc i_Value);
};

// The settings of the running program, loaded at start-up.
extern TSConfigNumerisation gConfigNumerisation;
