/*
 * Turns a dialog request into a configured QMessageBox, and turns the pressed button back into a
 * result code. Buttons and Icon depend only on the request's kind. DefaultButton maps the
 * requested default onto a QMessageBox button and checks that the kind's buttons include it. Setup
 * applies all of these together with translated button texts. Show runs the box modally and
 * converts the clicked button through ResultCode.
 */
#include "foundation/gui/QynMessageBoxDialog.h"

#include "foundation/QynTranslate.h"

#include <QAbstractButton>
#include <QApplication>

QMessageBox::StandardButtons TQynMessageBoxDialog::Buttons(TeQynDialogKind i_Kind)
{
    // Every kind not listed here gets a single OK button.
    switch (i_Kind) {
    case TeQynDialogKind::WarningDoRetry:
    case TeQynDialogKind::Question:
        return QMessageBox::Yes | QMessageBox::No;
    case TeQynDialogKind::Confirm:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TeQynDialogKind::Retry:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon TQynMessageBoxDialog::Icon(TeQynDialogKind i_Kind)
{
    switch (i_Kind) {
    case TeQynDialogKind::Information:
    case TeQynDialogKind::Debug:
        return QMessageBox::Information;
    case TeQynDialogKind::Question:
    case TeQynDialogKind::Confirm:
        return QMessageBox::Question;
    default:
        // Errors deliberately use the same exclamation icon as warnings.
        return QMessageBox::Warning;
    }
}

QMessageBox::StandardButton TQynMessageBoxDialog::DefaultButton(const TQynDialogRequest &i_Request)
{
    // For any other requested value NoButton stays, which no button set contains, so the fallback
    // below decides.
    QMessageBox::StandardButton wanted = QMessageBox::NoButton;
    switch (i_Request.DefaultButton) {
    case mbYes:
        wanted = QMessageBox::Yes;
        break;
    case mbNo:
        wanted = QMessageBox::No;
        break;
    case mbOK:
        wanted = QMessageBox::Ok;
        break;
    case mbCancel:
        wanted = QMessageBox::Cancel;
        break;
    case mbAbort:
        wanted = QMessageBox::Abort;
        break;
    case mbRetry:
        wanted = QMessageBox::Retry;
        break;
    case mbIgnore:
        wanted = QMessageBox::Ignore;
        break;
    }
    const QMessageBox::StandardButtons buttons = Buttons(i_Request.Kind);
    // Example: a Confirm request asking for mbYes has only Ok and Cancel, so the loop below
    // returns Ok; a Retry request asking for mbNo returns Abort.
    if (buttons.testFlag(wanted))
        return wanted;
    // A default that the box does not have falls back to its first button.
    for (QMessageBox::StandardButton first :
         {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Abort})
        if (buttons.testFlag(first))
            return first;
    return QMessageBox::Ok;
}

int TQynMessageBoxDialog::ResultCode(QMessageBox::StandardButton i_Button)
{
    switch (i_Button) {
    case QMessageBox::Ok:
        return QynDialogResult::Ok;
    case QMessageBox::Abort:
        return QynDialogResult::Abort;
    case QMessageBox::Retry:
        return QynDialogResult::Retry;
    case QMessageBox::Ignore:
        return QynDialogResult::Ignore;
    case QMessageBox::Yes:
        return QynDialogResult::Yes;
    case QMessageBox::No:
        return QynDialogResult::No;
    default:
        // Cancel itself, and any button not listed, gives the Cancel result.
        return QynDialogResult::Cancel;
    }
}

void TQynMessageBoxDialog::Setup(QMessageBox &io_Box, const TQynDialogRequest &i_Request)
{
    io_Box.setWindowTitle(i_Request.Caption);
    io_Box.setText(i_Request.Message);
    io_Box.setTextFormat(Qt::PlainText); // server texts may contain markup-like characters
    io_Box.setIcon(Icon(i_Request.Kind));
    io_Box.setStandardButtons(Buttons(i_Request.Kind));
    // The program speaks French whatever the desktop's language: the buttons too.
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Ok, QT_TRID_NOOP("OK")},
        {QMessageBox::Cancel, QT_TRID_NOOP("Annuler")},
        {QMessageBox::Yes, QT_TRID_NOOP("Oui")},
        {QMessageBox::No, QT_TRID_NOOP("Non")},
        {QMessageBox::Abort, QT_TRID_NOOP("Abandonner")},
        {QMessageBox::Retry, QT_TRID_NOOP("Réessayer")},
        {QMessageBox::Ignore, QT_TRID_NOOP("Ignorer")}};
    // Only buttons present in the box are renamed; button() gives null for the others.
    for (const auto &[button, text] : texts)
        if (QAbstractButton *b = io_Box.button(button))
            b->setText(qynTr(text));
    // This comes after setStandardButtons, because the default must name a button already in the
    // box.
    io_Box.setDefaultButton(DefaultButton(i_Request));
    io_Box.setWindowModality(Qt::ApplicationModal);
}

int TQynMessageBoxDialog::Show(const TQynDialogRequest &i_Request)
{
    // Parented to the active window so that it opens over it; the box lives on the stack and is
    // gone when Show returns.
    QMessageBox box(QApplication::activeWindow());
    Setup(box, i_Request);
    box.exec();
    const auto *clicked = box.clickedButton();
    // A box closed without any button press reports Cancel.
    if (!clicked)
        return QynDialogResult::Cancel;
    return ResultCode(box.standardButton(box.clickedButton()));
}
