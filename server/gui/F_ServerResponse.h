#pragma once

// The window of a failed server request: the message, the server's reply as a JSON tree, and
// either abort / retry / ignore (retry mode) or a single close button. One window can serve a
// whole batch: SetMessage resets its result and content before every showing.

#include "server/ServerResponseModel.h"

#include <QByteArray>
#include <QDialog>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmServerResponse : public QDialog, public IServerResponseView
{
    Q_OBJECT
public:
    TFrmServerResponse(QWidget *i_Parent, bool i_bModeRetry);

    void SetMessage(const QString &i_StrMsg, const QByteArray *i_JSONDetail) override;
    // 3 abort, 4 retry, 5 ignore (retry mode), 1 close, 2 when closed by the window's menu.
    int ShowModal() override;

    // The copy command: "Libellé : ..." CR LF "Détail : <reply as received>".
    void ippmCopyClick();
    QString CopyText() const;

    bool IsModeRetry() const { return m_bModeRetry; }
    QLabel *lblText() const { return m_lblText; }
    QGroupBox *GrpJSON() const { return m_GrpJSON; }
    QTreeWidget *JSONTreeDetail() const { return m_JSONTreeDetail; }
    QPushButton *btAbort() const { return m_btAbort; }
    QPushButton *btRetry() const { return m_btRetry; }
    QPushButton *btIgnore() const { return m_btIgnore; }
    QPushButton *btClose() const { return m_btClose; }
    int OriginalHeight() const { return m_iOriginalHeight; }

protected:
    void reject() override;

private:
    void FillTree(const nlohmann::ordered_json &i_Json, QTreeWidgetItem *i_Parent,
                  const QString &i_StrKey);

    bool m_bModeRetry;
    int m_iOriginalHeight = 0;
    QByteArray m_JSONDocDetail; // the reply as received
    QLabel *m_Image1 = nullptr;
    QLabel *m_lblText = nullptr;
    QGroupBox *m_GrpJSON = nullptr;
    QTreeWidget *m_JSONTreeDetail = nullptr;
    QMenu *m_popmTree = nullptr;
    QPushButton *m_btAbort = nullptr;
    QPushButton *m_btRetry = nullptr;
    QPushButton *m_btIgnore = nullptr;
    QPushButton *m_btClose = nullptr;
};
