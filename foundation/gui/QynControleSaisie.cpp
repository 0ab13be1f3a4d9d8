/*
 * Checks what the user typed or selected before it is used. On success each check writes its
 * out-parameter and returns true; otherwise it shows a warning dialog and returns false, leaving
 * the out-parameter unchanged. StrToIntStrict is the integer parser behind Saisie_Entier and both
 * Selection_Entier overloads. The combo-box and button-group overloads mirror each other:
 * Selection checks that something is chosen, Selection_Texte also returns the shown text, and
 * Selection_Entier parses that text as an integer.
 */
#include "foundation/gui/QynControleSaisie.h"

#include "foundation/QynDialog.h"
#include "foundation/QynTranslate.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLocale>

#include <limits>

namespace {

// Returns false so callers can return its result directly.
bool RefuseSelection(const QString &i_StrHint)
{
    TqynDialog::Warning(qynTr("Veuillez sélectionner %1.").arg(i_StrHint));
    return false;
}

QString SelectedText(const QComboBox *i_Combo)
{
    return i_Combo->itemText(i_Combo->currentIndex());
}

QString SelectedText(const QButtonGroup *i_Group)
{
    // The group must have a checked button, which callers make sure of first. Every '&' mnemonic
    // marker is removed, so "&Oui" gives "Oui".
    return i_Group->checkedButton()->text().remove(QLatin1Char('&'));
}

} // namespace

// Accepts leading whitespace, one sign, a "$" or "0x"/"0X" hex prefix, then digits only; trailing
// spaces or any other character fail. Example: " -$1F" gives -31.
bool TqynVerif::StrToIntStrict(const QString &i_Str, int &o_iValue)
{
    int pos = 0;
    while (pos < i_Str.size() && i_Str.at(pos).isSpace())
        ++pos;
    bool negative = false;
    if (pos < i_Str.size() && (i_Str.at(pos) == QLatin1Char('+') || i_Str.at(pos) == '-')) {
        negative = i_Str.at(pos) == QLatin1Char('-');
        ++pos;
    }
    int base = 10;
    if (i_Str.mid(pos, 1) == QLatin1String("$")) {
        base = 16;
        pos += 1;
    } else if (i_Str.mid(pos, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        pos += 2;
    }
    const QString digits = i_Str.mid(pos);
    if (digits.isEmpty())
        return false;
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit =
            c.isDigit() ? c.digitValue()
            : (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                ? c.toLower().unicode() - 'a' + 10
                : -1;
        // isDigit also accepts non-ASCII digits, so the code-point test rejects them.
        if (digit < 0 || digit >= base || c.unicode() > 127)
            return false;
        value = value * base + digit;
        // The limit is INT_MAX + 1 so that "-2147483648" survives until the sign is applied;
        // stopping here also keeps long digit strings from overflowing qint64.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    value = negative ? -value : value;
    // Example: "2147483648" without a minus passes the loop but fails here.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    o_iValue = int(value);
    return true;
}

bool TqynVerif::Saisie_Entier(const QString &i_StrSaisie, int i_iValMin, int i_iValMax,
                              int &o_iValue)
{
    int value = 0;
    if (StrToIntStrict(i_StrSaisie, value) && value >= i_iValMin && value <= i_iValMax) {
        o_iValue = value;
        return true;
    }
    TqynDialog::WarningUntraced(
        qynTr("La saisie est invalide.") + QLatin1Char('\n') +
        qynTr("Elle doit être comprise entre %1 et %2.").arg(i_iValMin).arg(i_iValMax));
    return false;
}

bool TqynVerif::Saisie_Reel(const QString &i_StrSaisie, double i_fValMin, double i_fValMax,
                            double &o_fValue)
{
    // The default locale sets the decimal separator, so "1,5" parses only where the comma is the
    // decimal separator.
    const QLocale locale;
    bool ok = false;
    const double value = locale.toDouble(i_StrSaisie, &ok);
    if (ok && value >= i_fValMin && value <= i_fValMax) {
        o_fValue = value;
        return true;
    }
    TqynDialog::WarningUntraced(
        qynTr("La saisie est invalide.") + QLatin1Char('\n') +
        qynTr("Elle doit être comprise entre %1 et %2.")
            .arg(locale.toString(i_fValMin, 'f', 2), locale.toString(i_fValMax, 'f', 2)));
    return false;
}

bool TqynVerif::Selection(const QString &i_StrHint, const QComboBox *zeCustomCombo)
{
    // A null combo box and an index of -1 both count as nothing selected.
    if (!zeCustomCombo || zeCustomCombo->currentIndex() < 0)
        return RefuseSelection(i_StrHint);
    return true;
}

bool TqynVerif::Selection_Texte(const QString &i_StrHint, const QComboBox *zeCustomCombo,
                                QString &o_StrSelected)
{
    if (!Selection(i_StrHint, zeCustomCombo))
        return false;
    o_StrSelected = SelectedText(zeCustomCombo);
    return true;
}

bool TqynVerif::Selection_Entier(const QString &i_StrHint, const QComboBox *zeCustomCombo,
                                 int &o_iSelected)
{
    int value = 0;
    // Selected text that is not a strict integer gets the same "please select" warning as an empty
    // selection.
    if (!zeCustomCombo || zeCustomCombo->currentIndex() < 0 ||
        !StrToIntStrict(SelectedText(zeCustomCombo), value))
        return RefuseSelection(i_StrHint);
    o_iSelected = value;
    return true;
}

bool TqynVerif::Selection(const QString &i_StrHint, const QButtonGroup *zeRadioGrp)
{
    if (!zeRadioGrp || !zeRadioGrp->checkedButton())
        return RefuseSelection(i_StrHint);
    return true;
}

bool TqynVerif::Selection_Texte(const QString &i_StrHint, const QButtonGroup *zeRadioGrp,
                                QString &o_StrSelected)
{
    if (!Selection(i_StrHint, zeRadioGrp))
        return false;
    o_StrSelected = SelectedText(zeRadioGrp);
    return true;
}

bool TqynVerif::Selection_Entier(const QString &i_StrHint, const QButtonGroup *zeRadioGrp,
                                 int &o_iSelected)
{
    int value = 0;
    // The same rules as the combo-box version, applied to the checked button's text.
    if (!zeRadioGrp || !zeRadioGrp->checkedButton() ||
        !StrToIntStrict(SelectedText(zeRadioGrp), value))
        return RefuseSelection(i_StrHint);
    o_iSelected = value;
    return true;
}
