/*
 * Tests the proxy settings window TFrmConfigProxy. SetObject hands it a settings object, FormShow
 * fills the fields from it, and ShowModal returns 1 on Ok and 2 on Cancel or reject. GetObject
 * then gives the settings the window holds, which stay apart from the caller's object. The
 * callback given to OnNextModal acts on the window while ShowModal runs, so edits made there are
 * the ones Ok reads back.
 */
#include "server/gui/F_ConfigProxy.h"
#include "GuiTestSupport.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynInputField.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

// Every field gets a distinct value, so each field the window shows can be matched against a known
// value.
TConfigProxy Sample()
{
    TConfigProxy settings;
    settings.SetEnabled(true);
    settings.SetServer("proxy.local");
    settings.SetPort(3128);
    settings.SetUsername("jean");
    settings.SetPassword("s3cret");
    return settings;
}

} // namespace

TEST(F_ConfigProxyTest, ShowsTheSettingsAndWritesThemBackOnOk)
{
    const TConfigProxy settings = Sample();
    TFrmConfigProxy window;
    window.SetObject(&settings);
    window.FormShow();
    EXPECT_TRUE(window.ckbProxyEnabled()->isChecked());
    EXPECT_EQ(window.PanServer()->Edit()->text(), "proxy.local");
    EXPECT_EQ(window.PanPort()->Edit()->text(), "3128");
    EXPECT_EQ(window.PanPassword()->Edit()->text(), "s3cret");
    // The password is masked as soon as the window is shown, before any button is touched.
    EXPECT_EQ(window.PanPassword()->Edit()->echoMode(), QLineEdit::Password);

    // The user edits the shown window (showing fills it again from the settings).
    OnNextModal([&window](QWidget *) {
        window.PanServer()->Edit()->setText("10.0.0.8");
        // Clearing the port tests how an empty field is read back.
        window.PanPort()->Edit()->setText("");
        window.PanPassword()->Edit()->setText("autre");
        window.BtOk()->click();
    });
    // A result of 1 means Ok was pressed, and the edited fields were taken into the held settings.
    EXPECT_EQ(window.ShowModal(), 1);
    const auto edited = window.GetObject();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->Server(), "10.0.0.8");
    EXPECT_EQ(edited->Port(), 0); // an empty port reads as 0
    EXPECT_EQ(edited->Password(), "autre");
    EXPECT_EQ(settings.Server(), "proxy.local"); // the caller's object is untouched
}

TEST(F_ConfigProxyTest, CancelKeepsTheHeldSettings)
{
    const TConfigProxy settings = Sample();
    TFrmConfigProxy window;
    window.SetObject(&settings);
    OnNextModal([&window](QWidget *) {
        window.PanServer()->Edit()->setText("changed");
        window.BtCancel()->click();
    });
    // A result of 2 means Cancel was pressed: the server typed into the field is dropped and the
    // held value stays "proxy.local".
    EXPECT_EQ(window.ShowModal(), 2);
    EXPECT_EQ(window.GetObject()->Server(), "proxy.local");
    OnNextModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(window.ShowModal(), 2); // closed by the window's menu
}

TEST(F_ConfigProxyTest, PortIsDigitsOnlyAndZeroShowsEmpty)
{
    TConfigProxy settings;
    TFrmConfigProxy window;
    window.SetObject(&settings);
    window.FormShow();
    // A settings object left at its defaults shows an empty port field, not a number.
    EXPECT_TRUE(window.PanPort()->Edit()->text().isEmpty());
    const QValidator *validator = window.PanPort()->Edit()->validator();
    ASSERT_NE(validator, nullptr);
    // A letter, a minus sign and an inner space must each be Invalid, not Intermediate, so they
    // cannot be typed at all. Streaming the text names the failing case.
    for (QString text : {QString("12a"), QString("-1"), QString("8 0")}) {
        int pos = 0;
        EXPECT_EQ(validator->validate(text, pos), QValidator::Invalid) << text.toStdString();
    }
    QString digits = "8080";
    int pos = 0;
    EXPECT_EQ(validator->validate(digits, pos), QValidator::Acceptable);
}

TEST(F_ConfigProxyTest, CheckBoxEnablesInputsAndPasswordShowsOnlyWhileHeld)
{
    TConfigProxy settings = Sample();
    // Disabling the proxy makes the window open with its inputs greyed out, so the click below has
    // something to enable.
    settings.SetEnabled(false);
    TFrmConfigProxy window;
    window.SetObject(&settings);
    window.FormShow();
    EXPECT_FALSE(window.PanServer()->isEnabled());
    EXPECT_FALSE(window.PanPassword()->isEnabled());
    window.ckbProxyEnabled()->click();
    EXPECT_TRUE(window.PanServer()->isEnabled());
    EXPECT_TRUE(window.PanPort()->isEnabled());

    // Emitting pressed and released directly stands in for holding the button with the mouse. The
    // echo mode follows each signal.
    emit window.btShowPassword()->pressed();
    EXPECT_EQ(window.PanPassword()->Edit()->echoMode(), QLineEdit::Normal);
    emit window.btShowPassword()->released();
    EXPECT_EQ(window.PanPassword()->Edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.btShowPassword()->toolTip(), "Voir le mot de passe");
}

TEST(F_ConfigProxyTest, WithoutSettingsNothingIsReturned)
{
    TFrmConfigProxy window;
    // With no settings object, Ok still closes the window with 1, but GetObject has nothing to
    // return.
    window.SetObject(nullptr);
    OnNextModal([&window](QWidget *) { window.BtOk()->click(); });
    EXPECT_EQ(window.ShowModal(), 1);
    EXPECT_EQ(window.GetObject(), nullptr);
}
