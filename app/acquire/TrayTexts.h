#pragma once

#include <QString>
#include <QStringList>

// The four kinds of tray of the main window's tray column.
enum class TrayKind
{
    Unclassified, // "Documents à classer", never sent
    Journal,      // one per open accounting journal
    Ged,          // the document-management tray
    Trash
};

// The texts shown about trays: the document count under a tray's caption, the lines shown in
// an empty tray, and the name of the document-management box of each edition.
class TrayTexts
{
public:
    // Empty for 0 or less, "1 document", "2 documents"...
    static QString CounterSubCaption(int i_iCount);
    // The count as assistive technology reads it: "Aucun document" for 0 or less, else the
    // sub-caption's text.
    static QString CounterDescription(int i_iCount);

    // The help lines of an empty tray. i_GedCaption is the document-management tray's caption.
    static QStringList HelpLines(TrayKind i_eKind, const QString &i_GedCaption);

    // "Qynbox", "Pimbox", "Vexabox", "UTRbox", "Ulbox" by edition; an unknown edition gets
    // the first one.
    static QString GedBoxName(int i_iEditionIndex);
};
