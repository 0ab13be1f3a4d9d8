#pragma once

// A framed input field: a skinned panel (bevels, background) holding a borderless line edit,
// as the login and proxy windows use them. The skin styles the panel (AssignInputCyPanel,
// AssignLogginInputs) and the edit follows the panel's font and colours.

#include "foundation/gui/QynCyPanel.h"

class QLineEdit;

class TQynInputField : public TQynCyPanel
{
    Q_OBJECT
public:
    explicit TQynInputField(QWidget *i_Parent = nullptr);

    QLineEdit *Edit() const { return m_Edit; }
    // The hint shown in the empty field and as tool tip.
    void SetHint(const QString &i_StrHint);
    void SetDegrade(const TQynDegrade &i_Degrade) override;

    // Masks a password with '*' (the desktop's own mask character otherwise).
    void SetPasswordMode(bool i_bMasked);

protected:
    void changeEvent(QEvent *i_Event) override;
    void paintEvent(QPaintEvent *i_Event) override;

private:
    void SyncEditLook();

    QLineEdit *m_Edit = nullptr;
};
