#pragma once

// Checks of a settings window's inputs. Each returns true when the input is acceptable and
// then writes the out value; on refusal it shows a French warning and returns false. The two
// number checks warn without a trace line, the selection checks through TqynDialog::Warning.

#include <QString>

class QButtonGroup;
class QComboBox;

class TqynVerif
{
public:
    static bool Saisie_Entier(const QString &i_StrSaisie, int i_iValMin, int i_iValMax,
                              int &o_iValue);
    // The text is read under the default locale (QLocale()), as are the limits in the message.
    static bool Saisie_Reel(const QString &i_StrSaisie, double i_fValMin, double i_fValMax,
                            double &o_fValue);

    static bool Selection(const QString &i_StrHint, const QComboBox *zeCustomCombo);
    static bool Selection_Texte(const QString &i_StrHint, const QComboBox *zeCustomCombo,
                                QString &o_StrSelected);
    static bool Selection_Entier(const QString &i_StrHint, const QComboBox *zeCustomCombo,
                                 int &o_iSelected);
    // The radio-button box forms: the group's checked button stands for the selected item.
    static bool Selection(const QString &i_StrHint, const QButtonGroup *zeRadioGrp);
    static bool Selection_Texte(const QString &i_StrHint, const QButtonGroup *zeRadioGrp,
                                QString &o_StrSelected);
    static bool Selection_Entier(const QString &i_StrHint, const QButtonGroup *zeRadioGrp,
                                 int &o_iSelected);

    // The integer conversion used by the checks: leading blanks, an optional sign, then
    // decimal digits or a hexadecimal number after "$" or "0x"; nothing else.
    static bool StrToIntStrict(const QString &i_Str, int &o_iValue);
};
