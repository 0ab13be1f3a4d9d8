#pragma once

// The trays of the main window: "Documents à classer", one button per journal of the company,
// the document-management tray and the trash, acting as one set of exclusive buttons. Builds
// them for a company, switches between them, keeps their counters and sub-captions, and fills
// the help text of an empty tray.

#include "app/acquire/TraySet.h"
#include "app/acquire/TrayTexts.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TFrmAcquire;
class TQynCyFlatGriddedButton;
class TQyncyFGButtonStateManager;
class TListSupportedFile;

// One journal tray: the journal's id (also its folder name), its name and its button.
class TBannette
{
public:
    TBannette() = default;
    ~TBannette();
    TBannette(const TBannette &) = delete;
    TBannette &operator=(const TBannette &) = delete;

    QString Id;
    QString Nom;
    // The button with its container panel; freed with the tray.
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
    TBannette *FindByButton(const TQynCyFlatGriddedButton *i_Button) const;

private:
    std::vector<std::unique_ptr<TBannette>> m_Items;
};

class TAcquireTrayController
{
public:
    explicit TAcquireTrayController(TFrmAcquire &i_Frm);
    ~TAcquireTrayController();

    TBannetteList &Bannettes() { return m_Bannettes; }
    std::shared_ptr<TQyncyFGButtonStateManager> StateManager() const
    {
        return FBannetteStateManager;
    }

    void ClearTrays();
    void CreateUnclassifiedTray();
    // One tray per accepted journal, in order (the descriptors of kind Journal).
    void CreateJournalTrays(const QList<TrayDescriptor> &i_Journals);
    void SetupGEDTrayButton();
    void SetupTrashButton();

    void CountTrayFiles(TQynCyFlatGriddedButton *i_Button);
    // With a button, counts it; with nullptr, every journal tray and, with access, the
    // document-management tray.
    void RefreshTrayCounters(TQynCyFlatGriddedButton *i_Button);
    void AddToTrayCounter(TQynCyFlatGriddedButton *i_Button, int i_iDelta);

    QString GetGEDBoxName() const;
    QString GetGEDTrayFolder() const;
    QString GetTrashFolder() const;
    // The folder of a tray button, empty without company or data string.
    QString TrayFolderOf(const TQynCyFlatGriddedButton *i_Button) const;
    void UpdateHelpText();

    bool IsTrashTray(const TQynCyFlatGriddedButton *i_Button) const;
    bool IsGEDTray(const TQynCyFlatGriddedButton *i_Button) const;
    TrayKind KindOf(const TQynCyFlatGriddedButton *i_Button) const;
    // The file types a tray counts and accepts.
    const TListSupportedFile &
    GetSupportedFilesOfTray(const TQynCyFlatGriddedButton *i_Button) const;

    // Handlers shared by the tray buttons.
    void Classeur_DynamiqueClick(TQynCyFlatGriddedButton *i_Button);
    void Classeur_DynamiqueCounterChange(TQynCyFlatGriddedButton *i_Button);
    // A drop is accepted from the document tree with a selection, on another tray.
    bool Classeur_DynamiqueDragOver(const TQynCyFlatGriddedButton *i_Button, bool i_bFromTree,
                                    bool i_bTreeHasSelection) const;
    void BtTrashCounterChange(TQynCyFlatGriddedButton *i_Button);

    // Every tray button of the column, in order (unclassified, journals, GED when shown, trash).
    std::vector<TQynCyFlatGriddedButton *> AllTrayButtons() const;

private:
    TQynCyFlatGriddedButton *
    SetupTrayButton(TQynCyFlatGriddedButton *i_Button,
                    const std::function<void(TQynCyFlatGriddedButton *)> &i_Skin,
                    const QString &i_DataString, const QString &i_Caption, int i_iIndex);
    void HookButton(TQynCyFlatGriddedButton *i_Button, bool i_bCounterHandler);
    void SetCounterText(TQynCyFlatGriddedButton *i_Button);

    TFrmAcquire &m_Frm;
    TBannetteList m_Bannettes;
    std::shared_ptr<TQyncyFGButtonStateManager> FBannetteStateManager;
    std::vector<const TQynCyFlatGriddedButton *> m_Hooked;
};
