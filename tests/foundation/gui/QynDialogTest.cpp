/*
 * Checks the static TqynDialog entry points against a trace capture and a dialog recorder. Each
 * box kind writes a trace line made of its kind tag, caption and message, then reaches the
 * installed implementation. That implementation is a recorder, none, or a real
 * TQynMessageBoxDialog. The tests also pin the button set, icon and default button of each kind,
 * and the integer codes the real box returns.
 */
#include "GuiTestSupport.h"
#include "foundation/gui/QynMessageBoxDialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

// The trace line is written before the box, with the caption actually shown.
TEST(QynDialogTest, TracesEveryBoxWithItsFormatAndCaption)
{
    TTraceCapture trace;
    TDialogCapture dialogs;
    // A call with no caption gets its kind's default caption (Erreur, DEBUG, Question or
    // Avertissement), while Confirm and Warning here pass their own.
    TqynDialog::Error("Disque plein");
    TqynDialog::Debug("x");
    TqynDialog::Question("Continuer ?");
    TqynDialog::Confirm("Supprimer ?", "Corbeille");
    TqynDialog::Retry("Échec");
    // The caption A %1 B and the message 100% fait come out unchanged in the trace, so neither
    // goes through placeholder substitution.
    TqynDialog::Warning("100% fait", "A %1 B");
    EXPECT_EQ(trace.Messages(),
              QStringList({"DIALOG Erreur : Disque plein", "DIALOG DEBUG DEBUG : x",
                           "QUESTION Question : Continuer ?", "CONFIRM Corbeille : Supprimer ?",
                           "RETRY Avertissement : Échec", "DIALOG A %1 B : 100% fait"}));
    // All six calls reach the recorder in order, the Debug box included.
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 6);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(dialogs.Recorder().Requests()[3].Caption, "Corbeille");
}

TEST(QynDialogTest, NumberCheckWarningIsNotTraced)
{
    TTraceCapture trace;
    TDialogCapture dialogs;
    // This call shows the Avertissement caption like Warning, but it writes no trace line.
    TqynDialog::WarningUntraced("La saisie est invalide.");
    EXPECT_TRUE(trace.Messages().isEmpty());
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Caption, "Avertissement");
}

// Without a user interface nothing runs unasked: the asking boxes refuse.
TEST(QynDialogTest, WithoutImplementationAskingBoxesRefuse)
{
    // With no implementation installed, each asking box returns its refusing answer (No, Cancel,
    // Abort, No) instead of blocking.
    TQynDialogScope none(nullptr);
    EXPECT_EQ(TqynDialog::Question("q"), QynDialogResult::No);
    EXPECT_EQ(TqynDialog::Confirm("c"), QynDialogResult::Cancel);
    EXPECT_EQ(TqynDialog::Retry("r"), QynDialogResult::Abort);
    EXPECT_EQ(TqynDialog::WarningDoRetry("w"), QynDialogResult::No);
}

TEST(QynDialogTest, RecorderAnswersFromItsQueue)
{
    TDialogCapture dialogs;
    dialogs.Recorder().QueueAnswer(QynDialogResult::Retry);
    EXPECT_EQ(TqynDialog::Retry("r"), QynDialogResult::Retry);
    // The queue held one answer, and once it is used up the recorder gives the refusing answer for
    // Retry, which is Abort.
    EXPECT_EQ(TqynDialog::Retry("r"), QynDialogResult::Abort);
}

TEST(QynDialogTest, MessageBoxKindsHaveTheirButtonsAndIcons)
{
    struct Case
    {
        TeQynDialogKind Kind;
        QMessageBox::StandardButtons Buttons;
        QMessageBox::Icon Icon;
    };
    const Case cases[] = {
        {TeQynDialogKind::Information, QMessageBox::Ok, QMessageBox::Information},
        {TeQynDialogKind::Warning, QMessageBox::Ok, QMessageBox::Warning},
        {TeQynDialogKind::Error, QMessageBox::Ok, QMessageBox::Warning},
        {TeQynDialogKind::Debug, QMessageBox::Ok, QMessageBox::Information},
        {TeQynDialogKind::WarningDoRetry, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning},
        {TeQynDialogKind::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question},
        {TeQynDialogKind::Confirm, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question},
        {TeQynDialogKind::Retry, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
         QMessageBox::Warning}};
    for (const Case &c : cases) {
        EXPECT_EQ(TQynMessageBoxDialog::Buttons(c.Kind), c.Buttons) << int(c.Kind);
        EXPECT_EQ(TQynMessageBoxDialog::Icon(c.Kind), c.Icon) << int(c.Kind);
    }
    // With mbRetry as default, a Retry box picks Retry. A Question box has no Retry button, and
    // the test expects Yes there.
    TQynDialogRequest retry{TeQynDialogKind::Retry, "c", "m", mbRetry};
    EXPECT_EQ(TQynMessageBoxDialog::DefaultButton(retry), QMessageBox::Retry);
    TQynDialogRequest question{TeQynDialogKind::Question, "c", "m", mbRetry};
    EXPECT_EQ(TQynMessageBoxDialog::DefaultButton(question), QMessageBox::Yes);
}

// The real box returns the identifier of the pressed button.
TEST(QynDialogTest, RealMessageBoxReturnsPressedButton)
{
    TQynDialogScope real(std::make_shared<TQynMessageBoxDialog>());
    const std::pair<QMessageBox::StandardButton, int> presses[] = {
        {QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
    for (const auto &[button, code] : presses) {
        // OnNextModal presses the wanted button in the next modal box. The test expects a box
        // titled Avertissement, and Retry returning 3, 4 or 5 for Abort, Retry or Ignore.
        OnNextModal([button](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Avertissement");
            box->button(button)->click();
        });
        EXPECT_EQ(TqynDialog::Retry("Échec de l'envoi"), code);
    }
    OnNextModal(
        [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::No)->click(); });
    EXPECT_EQ(TqynDialog::Question("q"), QynDialogResult::No);
}
