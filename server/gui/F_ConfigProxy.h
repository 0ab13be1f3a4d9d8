#pragma once

// The proxy window: edits a copy of the proxy settings. The caller hands it the settings with
// SetObject, shows it modally and, on 1 (OK), takes the edited copy with GetObject. Cancelling
// (2) leaves the caller's settings untouched.

#include "server/ConfigProxy.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class TQynCyFlatButton;
class TQynCyPanel;
class TQynInputField;

class TFrmConfigProxy : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConfigProxy(QWidget *i_Parent = nullptr);
    ~TFrmConfigProxy() override;

    // Keeps a copy of the given settings (none for nullptr).
    void SetObject(const TConfigProxy *i_o);
    // A copy of the held settings, or nullptr when none is held.
    std::unique_ptr<TConfigProxy> GetObject() const;

    // Shows the window modally: 1 for OK, 2 for cancel (also when closed otherwise).
    int ShowModal();

    // Controls, for the tests and the render tool.
    QCheckBox *ckbProxyEnabled() const { return m_ckbProxyEnabled; }
    TQynInputField *PanServer() const { return m_PanServer; }
    TQynInputField *PanPort() const { return m_PanPort; }
    TQynInputField *PanUser() const { return m_PanUser; }
    TQynInputField *PanPassword() const { return m_PanPassword; }
    TQynCyFlatButton *btShowPassword() const { return m_btShowPassword; }
    TQynCyFlatButton *BtOk() const { return m_BtOk; }
    TQynCyFlatButton *BtCancel() const { return m_BtCancel; }

    void FormShow();
    void BtOkClick();
    void BtCancelClick();
    void ckbProxyEnabledClick();

protected:
    void showEvent(QShowEvent *i_Event) override;
    void reject() override;

private:
    void ApplySkin();

    std::unique_ptr<TConfigProxy> FObject;
    TQynCyPanel *m_PanTop = nullptr;
    TQynCyPanel *m_PanContent = nullptr;
    TQynCyPanel *m_PanBottom = nullptr;
    QCheckBox *m_ckbProxyEnabled = nullptr;
    TQynInputField *m_PanServer = nullptr;
    TQynInputField *m_PanPort = nullptr;
    TQynInputField *m_PanUser = nullptr;
    TQynInputField *m_PanPassword = nullptr;
    TQynCyFlatButton *m_btShowPassword = nullptr;
    TQynCyFlatButton *m_BtOk = nullptr;
    TQynCyFlatButton *m_BtCancel = nullptr;
};
