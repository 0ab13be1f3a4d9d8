/*
 * Builds the user-facing tray texts: the document-count captions, the help lines of an empty tray,
 * and the name of the document-management box for each edition index.
 */
#include "app/acquire/TrayTexts.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"

QString TrayTexts::CounterSubCaption(int i_iCount)
{
    // A count of zero or less gives no sub-caption, while CounterDescription gives its own "no
    // document" text for the same case.
    if (i_iCount <= 0)
        return {};
    const QString format = i_iCount == 1 ? qynTr("%d document") : qynTr("%d documents");
    return TMessageFormat::Fill(format, {QString::number(i_iCount)});
}

QString TrayTexts::CounterDescription(int i_iCount)
{
    return i_iCount <= 0 ? qynTr("Aucun document") : CounterSubCaption(i_iCount);
}

QStringList TrayTexts::HelpLines(TrayKind i_eKind, const QString &i_GedCaption)
{
    QString first;
    switch (i_eKind) {
    case TrayKind::Trash:
        // The trash gets a single line; every other kind also gets the drag-or-scan hint.
        return {qynTr("La corbeille est vide.")};
    case TrayKind::Unclassified:
        first = qynTr("Aucun document à classer.");
        break;
    case TrayKind::Ged:
        // "l'espace" takes any caption, "Documents" as well as a product name: an article
        // chosen by the caption ("l'Documents", "le Documents") read wrong.
        first = TMessageFormat::Fill(qynTr("Aucun document dans l'espace %s."), {i_GedCaption});
        break;
    case TrayKind::Journal:
        first = qynTr("Aucun document dans ce dossier.");
        break;
    }
    return {first, qynTr("Faites glisser un document ou cliquez sur Scanner pour récupérer des "
                         "documents ici.")};
}

QString TrayTexts::GedBoxName(int i_iEditionIndex)
{
    switch (i_iEditionIndex) {
    case 1:
        return QStringLiteral("Pimbox");
    case 2:
        return QStringLiteral("Vexabox");
    case 3:
        return QStringLiteral("UTRbox");
    case 4:
    // Indexes 4 and 5 share one name; any other index, including 0, gets the default name.
    case 5:
        return QStringLiteral("Ulbox");
    default:
        return QStringLiteral("Qynbox");
    }
}
