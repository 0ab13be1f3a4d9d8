/*
 * Keeps the tray column's buttons in step with the company session. On the session's Reset,
 * Rebuild binds the three fixed buttons to their trays, makes one panel and button per journal
 * tray, and records each button in m_Buttons by tray index. CountChanged and CurrentTrayChanged
 * redraw one button's counter, or the down state of all of them, from the session's tray list. A
 * click is mapped back to its tray through m_Buttons, passes the optional gate, then asks the
 * session to change the current tray while the views are locked.
 */
#include "app/acquire/gui/AcquireTrayController.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QyncyFGButtonStateManager.h"
#include "foundation/gui/SkinFactory.h"

#include <QScrollArea>
#include <QVBoxLayout>

TBannette::~TBannette()
{
    // The button is a child of this panel, so deleting the panel deletes the button too. If the
    // panel is already gone, the QPointer reads null, and deleting null does nothing.
    delete Container.data(); // the panel owns the button
}

TBannette *TBannetteList::Add()
{
    // Entries are held by unique_ptr, so a TBannette pointer returned here stays valid when later
    // Adds make the vector reallocate.
    m_Items.push_back(std::make_unique<TBannette>());
    return m_Items.back().get();
}

TBannette *TBannetteList::Item(int i_Index) const
{
    // An index out of range gives nullptr rather than failing: for example, Item(Count()) is null.
    if (i_Index < 0 || i_Index >= Count())
        return nullptr;
    return m_Items[static_cast<size_t>(i_Index)].get();
}

TAcquireTrayController::TAcquireTrayController(TTrayColumnUi &i_Ui, TCompanySession &i_Session,
                                               IAcquireBusy &i_Busy, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Session(i_Session)
    , m_Busy(i_Busy)
    , FBannetteStateManager(std::make_shared<TQyncyFGButtonStateManager>())
{
    // The three fixed buttons are hooked once; journal buttons when they are made. Every
    // connection has the button as sender and this controller as context, so that it ends
    // with whichever goes first: no handler outlives what it uses.
    for (TQynCyFlatGriddedButton *b : {m_Ui.BtBanATraiter, m_Ui.BtBanGED, m_Ui.BtTrash})
        HookButton(b);
    // Reset rebuilds the whole column. CountChanged and CurrentTrayChanged carry a tray index,
    // which ShowCount and ShowCurrent check against m_Buttons before use.
    connect(&m_Session, &TCompanySession::Reset, this, &TAcquireTrayController::Rebuild);
    connect(&m_Session, &TCompanySession::CountChanged, this, &TAcquireTrayController::ShowCount);
    connect(&m_Session, &TCompanySession::CurrentTrayChanged, this,
            &TAcquireTrayController::ShowCurrent);
}

TAcquireTrayController::~TAcquireTrayController()
{
    // Clearing m_Buttons first only drops the QPointers; the panels themselves are deleted by
    // m_Bannettes.Clear().
    m_Buttons.clear();
    m_Bannettes.Clear(); // the journal panels go while the column still exists
}

void TAcquireTrayController::HookButton(TQynCyFlatGriddedButton *i_Button)
{
    // The tray is not captured; it is looked up through TrayOf at click time. The fixed buttons
    // are hooked once, but their tray index can change with each Rebuild.
    connect(i_Button, &QAbstractButton::clicked, this,
            [this, i_Button] { Classeur_DynamiqueClick(i_Button); });
}

TQynCyFlatGriddedButton *TAcquireTrayController::NewJournalButton(const QString &i_FolderName)
{
    auto *panel = new TQynCyPanel(m_Ui.ScBClasseursContent);
    panel->setObjectName(QStringLiteral("PanBannette_%1").arg(i_FolderName));
    // Copies the height of the unclassified tray's panel. While that panel has no height yet, 50
    // is used instead, the height TrayPanel gives it.
    panel->setFixedHeight(m_Ui.PanBanATraiter->height() > 0 ? m_Ui.PanBanATraiter->height() : 50);
    auto *button = new TQynCyFlatGriddedButton(panel);
    button->setObjectName(QStringLiteral("BtBannette_%1").arg(i_FolderName));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    // BuildTrayColumn gives this content a QVBoxLayout that ends with a stretch. With only the
    // stretch, count() is 1 and the first journal goes at 0; with two journals, count() is 3 and
    // the next one goes at 2.
    auto *column = static_cast<QVBoxLayout *>(m_Ui.ScBClasseursContent->layout());
    // Before the closing stretch: the trays keep the order of the journals.
    column->insertWidget(column->count() - 1, panel);
    HookButton(button);
    return button;
}

void TAcquireTrayController::SetupButton(TQynCyFlatGriddedButton *i_Button, int i_iTray)
{
    // Precondition: i_iTray is a valid index into the session's Trays(), as Rebuild's loop
    // guarantees.
    const TrayInfo &t = m_Session.Trays()[i_iTray];
    // Every tray button gets the same shared state manager and group index 1.
    i_Button->SetButtonStateManager(FBannetteStateManager);
    i_Button->SetGroupIndex(1);
    if (const TFrmSkin *skin = QynActiveSkin()) {
        switch (t.Kind) {
        case TrayKind::Unclassified:
            skin->AssignBtATraiter(i_Button);
            break;
        case TrayKind::Journal:
            skin->AssignBtBannette(i_Button);
            break;
        case TrayKind::Ged:
            skin->AssignBtBannetteGED(i_Button);
            break;
        case TrayKind::Trash:
            skin->AssignBtTrash(i_Button);
            break;
        }
    }
    // The trash and GED buttons keep their own captions; only unclassified and journal trays show
    // the session's label.
    if (t.Kind != TrayKind::Trash && t.Kind != TrayKind::Ged)
        i_Button->SetCaption(t.Label, QString());
    i_Button->DataString = t.FolderName;
    // The "Tag" property holds the tray index for journals only; every other kind gets -1.
    i_Button->setProperty("Tag", t.Kind == TrayKind::Journal ? i_iTray : -1);
    i_Button->SetDown(false);
    // Grows m_Buttons to cover the index. For example, tray 3 with a size of 2 resizes it to 4,
    // and slot 2 stays null until its own tray is set up.
    if (int(m_Buttons.size()) <= i_iTray)
        m_Buttons.resize(static_cast<size_t>(i_iTray) + 1);
    m_Buttons[static_cast<size_t>(i_iTray)] = i_Button;
    // Draws the counter right away, without waiting for a CountChanged from the session.
    ShowCount(i_iTray);
}

void TAcquireTrayController::Rebuild()
{
    // Turns off drawing while panels are deleted and created, so a half-built column is never
    // painted.
    m_Ui.ScBClasseursContent->setUpdatesEnabled(false);
    m_Buttons.clear();
    m_Bannettes.Clear();
    // A fixed button whose tray kind is missing from the new session keeps no stale folder name,
    // counter or down state.
    for (TQynCyFlatGriddedButton *b : {m_Ui.BtBanATraiter, m_Ui.BtBanGED, m_Ui.BtTrash}) {
        b->DataString.clear();
        b->SetCounter(0);
        b->SetDown(false);
    }
    // The GED panel is shown only when the session has a GED tray.
    bool ged = false;
    const QList<TrayInfo> &trays = m_Session.Trays();
    for (int i = 0; i < trays.size(); ++i) {
        switch (trays[i].Kind) {
        case TrayKind::Unclassified:
            SetupButton(m_Ui.BtBanATraiter, i);
            break;
        case TrayKind::Journal: {
            TBannette *bannette = m_Bannettes.Add();
            bannette->Id = trays[i].Id;
            bannette->Nom = trays[i].Label;
            bannette->Bouton = NewJournalButton(trays[i].FolderName);
            bannette->Container = bannette->Bouton->parentWidget();
            SetupButton(bannette->Bouton, i);
            break;
        }
        case TrayKind::Ged:
            ged = true;
            SetupButton(m_Ui.BtBanGED, i);
            break;
        case TrayKind::Trash:
            SetupButton(m_Ui.BtTrash, i);
            break;
        }
    }
    m_Ui.PanBanGED->setVisible(ged);
    m_Ui.ScBClasseursContent->setUpdatesEnabled(true);
    m_Ui.ScBClasseursContent->update();
}

TQynCyFlatGriddedButton *TAcquireTrayController::ButtonOf(int i_iTray) const
{
    // Gives null both for an index out of range and for a slot whose button has been deleted.
    return i_iTray >= 0 && i_iTray < int(m_Buttons.size())
               ? m_Buttons[static_cast<size_t>(i_iTray)].data()
               : nullptr;
}

int TAcquireTrayController::TrayOf(const TQynCyFlatGriddedButton *i_Button) const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i) {
        // A null argument never matches, so empty slots cannot be returned as a tray.
        if (i_Button && m_Buttons[i] == i_Button)
            return static_cast<int>(i);
    }
    return -1;
}

void TAcquireTrayController::ShowCount(int i_iTray)
{
    TQynCyFlatGriddedButton *b = ButtonOf(i_iTray);
    if (!b)
        return;
    const TrayInfo &t = m_Session.Trays()[i_iTray];
    b->SetCounter(t.Count);
    if (t.Kind == TrayKind::Trash) {
        // The skin picks the empty or the full trash picture from the counter.
        if (const TFrmSkin *skin = QynActiveSkin())
            skin->AssignBtTrash(b);
        b->setToolTip(TrayTexts::CounterSubCaption(t.Count));
    } else {
        b->SetSubCaption(TrayTexts::CounterSubCaption(t.Count));
    }
    // What a screen reader says of the button: the caption the user sees (the trash has none:
    // its name), and the count.
    b->setAccessibleName(t.Kind == TrayKind::Trash ? qynTr("Corbeille") : b->text());
    b->setAccessibleDescription(TrayTexts::CounterDescription(t.Count));
    b->update();
}

void TAcquireTrayController::ShowCurrent(int i_iTray)
{
    // Only the slot at i_iTray goes down. An index of -1 or one out of range leaves every button
    // up.
    for (size_t i = 0; i < m_Buttons.size(); ++i) {
        if (m_Buttons[i])
            m_Buttons[i]->SetDown(static_cast<int>(i) == i_iTray);
    }
}

void TAcquireTrayController::Classeur_DynamiqueClick(TQynCyFlatGriddedButton *i_Button)
{
    // A button not in m_Buttons is ignored.
    const int tray = TrayOf(i_Button);
    if (tray < 0)
        return;
    // A click read inside another step's turns: the step keeps its tray.
    if (m_Gate && !m_Gate()) {
        QynTrace(QStringLiteral("tray click not taken: another step runs"));
        // The clicked button may now look pressed, so the down state is put back on the session's
        // current tray.
        ShowCurrent(m_Session.CurrentTray());
        return;
    }
    // Emitted before both the reselect case and the switch.
    emit TrayClicked();
    if (tray == m_Session.CurrentTray()) {
        ShowCurrent(tray);
        emit TrayReselected();
        return;
    }
    // The processing panel is shown only when the target tray has documents to load.
    const bool withPanel = m_Session.Trays()[tray].Count > 0;
    if (withPanel)
        m_Busy.ShowProcessingPanel(true, qynTr("Veuillez patienter durant le traitement..."));
    m_Busy.SetViewsLocked(true);
    // The try ensures that a std::exception from the switch still leads to the views being
    // unlocked and the panel being hidden below.
    try {
        // The document area's commit gate may refuse: the current tray stays, and shows so.
        if (!m_Session.SetCurrentTray(tray))
            ShowCurrent(m_Session.CurrentTray());
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    m_Busy.SetViewsLocked(false);
    if (withPanel)
        m_Busy.ShowProcessingPanel(false);
}

std::vector<TQynCyFlatGriddedButton *> TAcquireTrayController::AllTrayButtons() const
{
    std::vector<TQynCyFlatGriddedButton *> all;
    // Skips null slots and deleted buttons, so the result may hold fewer entries than there are
    // trays.
    for (const auto &b : m_Buttons) {
        if (b)
            all.push_back(b);
    }
    return all;
}
