/*
 * A modal dialog that edits a proxy setting (on or off, address, port, user, password) on a
 * private copy. SetObject clones the caller's setting, and each showing loads that clone into the
 * fields. OK writes the fields back into the clone and ends with 1, while Cancel or closing the
 * window ends with 2 and leaves the clone as it was. The caller then takes a fresh copy through
 * GetObject, so its own object never changes while the dialog is open. The check box enables or
 * disables the four fields.
 */
#include "server/gui/F_ConfigProxy.h"

#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynInputField.h"
#include "foundation/gui/SkinFactory.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFrmConfigProxy::TFrmConfigProxy(QWidget *i_Parent)
    : QDialog(i_Parent)
{
    setObjectName("FrmConfigProxy");
    setWindowTitle(qynTr("Paramètres proxy"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_PanTop = new TQynCyPanel(this);
    m_PanTop->SetCaption(qynTr("Paramètres proxy"));
    m_PanTop->SetCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_PanTop->SetCaptionIndent(20);
    m_PanTop->setFixedHeight(48);
    root->addWidget(m_PanTop);

    m_PanContent = new TQynCyPanel(this);
    auto *grid = new QGridLayout(m_PanContent);
    grid->setContentsMargins(20, 18, 20, 18);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    m_ckbProxyEnabled = new QCheckBox(qynTr("Utiliser un serveur proxy"), m_PanContent);
    grid->addWidget(m_ckbProxyEnabled, 0, 0, 1, 3);

    m_PanServer = new TQynInputField(m_PanContent);
    m_PanServer->SetHint(qynTr("Adresse"));
    m_PanPort = new TQynInputField(m_PanContent);
    m_PanPort->SetHint(qynTr("Port"));
    m_PanPort->setFixedWidth(96);
    // Digits only, as many as a port can have.
    m_PanPort->Edit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_PanPort->Edit()));
    m_PanUser = new TQynInputField(m_PanContent);
    m_PanUser->SetHint(qynTr("Utilisateur"));
    m_PanPassword = new TQynInputField(m_PanContent);
    m_PanPassword->SetHint(qynTr("Mot de passe"));
    m_PanPassword->SetPasswordMode(true);
    m_btShowPassword = new TQynCyFlatButton(m_PanContent);
    m_btShowPassword->SetCaption(QString(), qynTr("Voir le mot de passe"));
    m_btShowPassword->setFixedSize(44, 34);

    grid->addWidget(m_PanServer, 1, 0, 1, 2);
    grid->addWidget(m_PanPort, 1, 2);
    grid->addWidget(m_PanUser, 2, 0, 1, 3);
    grid->addWidget(m_PanPassword, 3, 0, 1, 2);
    grid->addWidget(m_btShowPassword, 3, 2, Qt::AlignLeft);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);
    root->addWidget(m_PanContent, 1);

    m_PanBottom = new TQynCyPanel(this);
    auto *buttons = new QHBoxLayout(m_PanBottom);
    buttons->setContentsMargins(20, 8, 20, 8);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_BtOk = new TQynCyFlatButton(m_PanBottom);
    m_BtOk->SetCaption(qynTr("Ok"));
    m_BtCancel = new TQynCyFlatButton(m_PanBottom);
    m_BtCancel->SetCaption(qynTr("Annuler"));
    for (TQynCyFlatButton *button : {m_BtOk, m_BtCancel}) {
        button->setMinimumSize(110, 34);
        buttons->addWidget(button);
    }
    root->addWidget(m_PanBottom);

    connect(m_ckbProxyEnabled, &QCheckBox::toggled, this, [this] { ckbProxyEnabledClick(); });
    // The password shows in clear text only while the button is held down, and is masked again on
    // release.
    connect(m_btShowPassword, &QAbstractButton::pressed, this,
            [this] { m_PanPassword->SetPasswordMode(false); });
    connect(m_btShowPassword, &QAbstractButton::released, this,
            [this] { m_PanPassword->SetPasswordMode(true); });
    connect(m_BtOk, &QAbstractButton::clicked, this, [this] { BtOkClick(); });
    connect(m_BtCancel, &QAbstractButton::clicked, this, [this] { BtCancelClick(); });

    ApplySkin();
    setFixedSize(440, 300);
    // The check box starts unchecked, so this call disables the fields until an object is loaded
    // and shown.
    ckbProxyEnabledClick();
}

TFrmConfigProxy::~TFrmConfigProxy() = default;

void TFrmConfigProxy::ApplySkin()
{
    const TFrmSkin *skin = QynActiveSkin();
    // With no active skin, the widgets keep the default Qt look.
    if (!skin)
        return;
    skin->AssignColoredModalPanels(m_PanTop, m_PanContent, m_PanBottom);
    skin->AssignInputCyPanel(m_PanServer);
    skin->AssignInputCyPanel(m_PanPort);
    skin->AssignLogginInputs(m_PanUser, m_PanPassword);
    m_ckbProxyEnabled->setFont(m_PanUser->font());
    QPalette pal = m_ckbProxyEnabled->palette();
    // The check box takes the user field's font, text colour and gradient start colour, so that
    // its label matches the skinned inputs.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, m_PanUser->FontColor());
    pal.setColor(QPalette::Base, m_PanUser->Degrade().FromColor);
    m_ckbProxyEnabled->setPalette(pal);
    skin->AssignBtShowPassword(m_btShowPassword);
    skin->AssignModalButtons(m_BtOk, m_BtCancel);
}

void TFrmConfigProxy::SetObject(const TConfigProxy *i_o)
{
    // Passing null clears the copy, after which OK writes nothing and GetObject returns null.
    FObject = i_o ? i_o->Clone() : nullptr;
}

std::unique_ptr<TConfigProxy> TFrmConfigProxy::GetObject() const
{
    // Each call hands out a new copy, so the dialog's own copy stays for later showings.
    return FObject ? FObject->Clone() : nullptr;
}

int TFrmConfigProxy::ShowModal()
{
    return exec();
}

void TFrmConfigProxy::showEvent(QShowEvent *i_Event)
{
    // FormShow runs before the base class shows the window, so the fields are filled first. Each
    // showing reloads them from the copy, which discards edits left from an earlier cancelled
    // showing.
    FormShow();
    QDialog::showEvent(i_Event);
}

void TFrmConfigProxy::FormShow()
{
    // Without an object, the fields keep whatever they held before.
    if (!FObject)
        return;
    m_ckbProxyEnabled->setChecked(FObject->Enabled());
    m_PanServer->Edit()->setText(FObject->Server());
    // A port of zero or below is shown as an empty field rather than as "0".
    m_PanPort->Edit()->setText(FObject->Port() > 0 ? QString::number(FObject->Port()) : QString());
    m_PanUser->Edit()->setText(FObject->Username());
    m_PanPassword->Edit()->setText(FObject->Password());
    // setChecked emits toggled only when the state changes, so this call keeps the fields' enabled
    // state in step when the box was already in that state.
    ckbProxyEnabledClick();
}

void TFrmConfigProxy::ckbProxyEnabledClick()
{
    const bool enabled = m_ckbProxyEnabled->isChecked();
    for (TQynInputField *field : {m_PanServer, m_PanPort, m_PanUser, m_PanPassword})
        field->setEnabled(enabled);
}

void TFrmConfigProxy::BtOkClick()
{
    if (FObject) {
        FObject->SetEnabled(m_ckbProxyEnabled->isChecked());
        FObject->SetServer(m_PanServer->Edit()->text());
        bool ok = false;
        // The validator allows at most five digits, so the text reads as 0 to 99999. An empty
        // field fails toInt and is stored as 0; for example, "" gives 0 and "8080" gives 8080.
        const int port = m_PanPort->Edit()->text().toInt(&ok);
        FObject->SetPort(ok ? port : 0);
        FObject->SetUsername(m_PanUser->Edit()->text());
        FObject->SetPassword(m_PanPassword->Edit()->text());
    }
    // ShowModal returns this 1 to the caller, telling it that the copy was updated.
    done(1);
}

void TFrmConfigProxy::BtCancelClick()
{
    done(2);
}

void TFrmConfigProxy::reject()
{
    // Escape and the title-bar close button both come here, so they give 2 like Cancel rather than
    // QDialog's usual 0.
    done(2);
}
