#pragma once

// The tray column of the main window: one button per tray of the company session
// ("Documents à classer", the journals, the document-management tray, the trash), acting as
// one set of exclusive buttons, with their counters and sub-captions. It draws the session's
// trays and sends clicks to it; it keeps no tray state of its own.

#include "app/acquire/TraySet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class IAcquireBusy;
class TCompanySession;
class TQynCyFlatGriddedButton;
class TQyncyFGButtonStateManager;
struct TTrayColumnUi;

// One journal tray's button with its container panel; freed with the list entry.
class TBannette
{
public:
    TBannette() = default;
    ~TBannette();
    TBannette(const TBannette &) = delete;
    TBannette &operator=(const TBannette &) = delete;

    QString Id;
    QString Nom;
    QPointer<TQynCyFlatGriddedButton> Bouton;
    QPointer<QWidget> Container;
};

// The journal trays in the order of the journals; owns them.
class TBannetteList
{
public:
    TBannette *Add();
    void Clear() { m_Items.clear(); }
    int Count() const { return static_cast<int>(m_Items.size()); }
    TBannette *Item(int i_Index) const;

private:
    std::vector<std::unique_ptr<TBannette>> m_Items;
};

class TAcquireTrayController : public QObject
{
    Q_OBJECT
public:
    TAcquireTrayController(TTrayColumnUi &i_Ui, TCompanySession &i_Session, IAcquireBusy &i_Busy,
                           QObject *i_Parent = nullptr);
    ~TAcquireTrayController() override;

    // Whether a tray click may show another tray now (nothing else runs); none: always.
    void SetGate(std::function<bool()> i_Gate) { m_Gate = std::move(i_Gate); }

    TBannetteList &Bannettes() { return m_Bannettes; }
    // The button of a tray of the session; nullptr for a bad index.
    TQynCyFlatGriddedButton *ButtonOf(int i_iTray) const;
    int TrayOf(const TQynCyFlatGriddedButton *i_Button) const;
    // Every tray button of the column, in order (unclassified, journals, GED when shown, trash).
    std::vector<TQynCyFlatGriddedButton *> AllTrayButtons() const;

    // A click on a tray button: another tray becomes current (its documents load under the
    // processing panel); the current tray clicked again goes back to its overview.
    void Classeur_DynamiqueClick(TQynCyFlatGriddedButton *i_Button);

signals:
    // Any tray button was clicked (before the switch).
    void TrayClicked();
    // The current tray's button was clicked again.
    void TrayReselected();

private:
    void Rebuild();
    void SetupButton(TQynCyFlatGriddedButton *i_Button, int i_iTray);
    TQynCyFlatGriddedButton *NewJournalButton(const QString &i_FolderName);
    void HookButton(TQynCyFlatGriddedButton *i_Button);
    void ShowCount(int i_iTray);
    void ShowCurrent(int i_iTray);

    TTrayColumnUi &m_Ui;
    TCompanySession &m_Session;
    std::function<bool()> m_Gate;
    IAcquireBusy &m_Busy;
    TBannetteList m_Bannettes;
    std::shared_ptr<TQyncyFGButtonStateManager> FBannetteStateManager;
    // The button of each tray of the session, by tray index.
    std::vector<QPointer<TQynCyFlatGriddedButton>> m_Buttons;
};
