#include "app/acquire/gui/AcquireTrayController.h"

#include "app/acquire/CompanyFolderLayout.h"
#include "app/importsend/SupportedFileTables.h"
#include "app/acquire/TrayFileCounter.h"
#include "app/acquire/gui/AcquireBusyController.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/acquire/gui/F_Acquire.h"
#include "foundation/Globals.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QyncyFGButtonStateManager.h"
#include "foundation/gui/SkinFactory.h"
#include "workspace/Trash.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

TBannette::~TBannette()
{
    delete Container.data(); // the panel owns the button
}

TBannette *TBannetteList::Add()
{
    m_Items.push_back(std::make_unique<TBannette>());
    return m_Items.back().get();
}

TBannette *TBannetteList::Item(int i_Index) const
{
    if (i_Index < 0 || i_Index >= Count())
        return nullptr;
    return m_Items[static_cast<size_t>(i_Index)].get();
}

TBannette *TBannetteList::FindByButton(const TQynCyFlatGriddedButton *i_Button) const
{
    for (const auto &b : m_Items) {
        if (b->Bouton == i_Button)
            return b.get();
    }
    return nullptr;
}

TAcquireTrayController::TAcquireTrayController(TFrmAcquire &i_Frm)
    : m_Frm(i_Frm)
    , FBannetteStateManager(std::make_shared<TQyncyFGButtonStateManager>())
{}

TAcquireTrayController::~TAcquireTrayController() = default;

void TAcquireTrayController::ClearTrays()
{
    TAcquireUi &ui = m_Frm.Ui();
    ui.ScBClasseursContent->setUpdatesEnabled(false);
    m_Frm.State().m_BtClasseurActuel = nullptr;
    for (TQynCyFlatGriddedButton *b : {ui.BtBanGED, ui.BtTrash}) {
        b->DataString.clear();
        b->SetCounter(0);
    }
    m_Bannettes.Clear();
    ui.ScBClasseursContent->setUpdatesEnabled(true);
    ui.ScBClasseursContent->update();
}

void TAcquireTrayController::HookButton(TQynCyFlatGriddedButton *i_Button, bool i_bCounterHandler)
{
    if (std::find(m_Hooked.begin(), m_Hooked.end(), i_Button) != m_Hooked.end())
        return;
    m_Hooked.push_back(i_Button);
    QObject::connect(i_Button, &QAbstractButton::clicked, &m_Frm,
                     [this, i_Button] { Classeur_DynamiqueClick(i_Button); });
    QObject::connect(i_Button, &QObject::destroyed, &m_Frm,
                     [this, i_Button] { std::erase(m_Hooked, i_Button); });
    if (i_bCounterHandler)
        QObject::connect(
            i_Button, &TQynCyFlatGriddedButton::CounterChanged, &m_Frm,
            [this](TQynCyFlatGriddedButton *b) { Classeur_DynamiqueCounterChange(b); });
    else
        QObject::connect(i_Button, &TQynCyFlatGriddedButton::CounterChanged, &m_Frm,
                         [this](TQynCyFlatGriddedButton *b) { BtTrashCounterChange(b); });
}

TQynCyFlatGriddedButton *TAcquireTrayController::SetupTrayButton(
    TQynCyFlatGriddedButton *i_Button, const std::function<void(TQynCyFlatGriddedButton *)> &i_Skin,
    const QString &i_DataString, const QString &i_Caption, int i_iIndex)
{
    TQynCyFlatGriddedButton *button = i_Button;
    if (!button) {
        TAcquireUi &ui = m_Frm.Ui();
        auto *panel = new TQynCyPanel(ui.ScBClasseursContent);
        panel->setObjectName(QStringLiteral("PanBannette_%1").arg(i_DataString));
        panel->setFixedHeight(ui.PanBanATraiter->height() > 0 ? ui.PanBanATraiter->height() : 50);
        button = new TQynCyFlatGriddedButton(panel);
        button->setObjectName(QStringLiteral("BtBannette_%1").arg(i_DataString));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        auto *column = static_cast<QVBoxLayout *>(ui.ScBClasseursContent->layout());
        // Before the closing stretch: the trays keep the order of the journals.
        column->insertWidget(column->count() - 1, panel);
    }
    button->SetButtonStateManager(FBannetteStateManager);
    button->SetGroupIndex(1);
    if (i_Skin)
        i_Skin(button);
    button->SetCaption(i_Caption, QString());
    HookButton(button, true);
    button->DataString = i_DataString;
    button->SetCounter(0);
    button->setProperty("Tag", i_iIndex);
    return button;
}

void TAcquireTrayController::CreateUnclassifiedTray()
{
    TAcquireUi &ui = m_Frm.Ui();
    const TFrmSkin *skin = QynActiveSkin();
    SetupTrayButton(
        ui.BtBanATraiter,
        [skin](TQynCyFlatGriddedButton *b) {
            if (skin)
                skin->AssignBtATraiter(b);
        },
        CompanyFolderLayout::kUnclassifiedFolder, qynTr("Documents à classer"), -1);
    QDir().mkpath(TrayFolderOf(ui.BtBanATraiter));
    CountTrayFiles(ui.BtBanATraiter);
}

void TAcquireTrayController::CreateJournalTrays(const QList<TrayDescriptor> &i_Journals)
{
    TAcquireUi &ui = m_Frm.Ui();
    const TFrmSkin *skin = QynActiveSkin();
    ui.ScBClasseursContent->setUpdatesEnabled(false);
    try {
        for (const TrayDescriptor &t : i_Journals) {
            if (t.Kind != TrayKind::Journal)
                continue;
            TBannette *bannette = m_Bannettes.Add();
            bannette->Id = t.FolderName;
            bannette->Nom = t.Caption;
            bannette->Bouton = SetupTrayButton(
                nullptr,
                [skin](TQynCyFlatGriddedButton *b) {
                    if (skin)
                        skin->AssignBtBannette(b);
                },
                t.FolderName, t.Caption, t.Tag);
            bannette->Container = bannette->Bouton->parentWidget();
            QDir().mkpath(TrayFolderOf(bannette->Bouton));
            CountTrayFiles(bannette->Bouton);
        }
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    ui.ScBClasseursContent->setUpdatesEnabled(true);
    ui.ScBClasseursContent->update();
}

void TAcquireTrayController::SetupGEDTrayButton()
{
    TQynCyFlatGriddedButton *b = m_Frm.Ui().BtBanGED;
    b->SetButtonStateManager(FBannetteStateManager);
    b->SetGroupIndex(1);
    if (const TFrmSkin *skin = QynActiveSkin())
        skin->AssignBtBannetteGED(b);
    HookButton(b, true);
    b->DataString = CompanyFolderLayout::kGedFolder;
    b->SetCounter(0);
    b->setProperty("Tag", -1);
}

void TAcquireTrayController::SetupTrashButton()
{
    TQynCyFlatGriddedButton *b = m_Frm.Ui().BtTrash;
    b->SetButtonStateManager(FBannetteStateManager);
    b->SetGroupIndex(1);
    if (const TFrmSkin *skin = QynActiveSkin())
        skin->AssignBtTrash(b);
    HookButton(b, false);
    b->DataString = CompanyFolderLayout::kTrashFolder;
    b->SetCounter(0);
    b->setProperty("Tag", -1);
}

QString TAcquireTrayController::TrayFolderOf(const TQynCyFlatGriddedButton *i_Button) const
{
    const QString &documents = m_Frm.State().m_StrRepertoireSociete;
    if (!i_Button || documents.isEmpty())
        return {};
    return CompanyFolderLayout::TrayFolder(documents, i_Button->DataString);
}

const TListSupportedFile &
TAcquireTrayController::GetSupportedFilesOfTray(const TQynCyFlatGriddedButton *i_Button) const
{
    return m_Frm.SupportedFiles().OfTray(IsGEDTray(i_Button) || IsTrashTray(i_Button));
}

void TAcquireTrayController::CountTrayFiles(TQynCyFlatGriddedButton *i_Button)
{
    if (!i_Button)
        return;
    QStringList extensions;
    GetSupportedFilesOfTray(i_Button).ExtensionList(&extensions);
    const int count = TrayFileCounter::Count(TrayFolderOf(i_Button), extensions);
    const bool changed = count != i_Button->Counter();
    i_Button->SetCounter(count);
    if (changed)
        i_Button->update();
    if (IsTrashTray(i_Button) && m_Frm.State().m_pCurrentTrash)
        m_Frm.State().m_pCurrentTrash->SetFileCount(count);
}

void TAcquireTrayController::RefreshTrayCounters(TQynCyFlatGriddedButton *i_Button)
{
    if (i_Button) {
        CountTrayFiles(i_Button);
        return;
    }
    for (int i = 0; i < m_Bannettes.Count(); ++i)
        CountTrayFiles(m_Bannettes.Item(i)->Bouton);
    if (Globals::IsGEDEnabled() && m_Frm.State().m_HasAccessGED)
        CountTrayFiles(m_Frm.Ui().BtBanGED);
}

void TAcquireTrayController::AddToTrayCounter(TQynCyFlatGriddedButton *i_Button, int i_iDelta)
{
    if (!i_Button)
        return;
    i_Button->SetCounter(qMax(0, i_Button->Counter() + i_iDelta));
    i_Button->update();
    if (IsTrashTray(i_Button) && m_Frm.State().m_pCurrentTrash)
        m_Frm.State().m_pCurrentTrash->SetFileCount(i_Button->Counter());
}

QString TAcquireTrayController::GetGEDBoxName() const
{
    return TrayTexts::GedBoxName(Globals::GetEditionIndex());
}

QString TAcquireTrayController::GetGEDTrayFolder() const
{
    return TrayFolderOf(m_Frm.Ui().BtBanGED);
}

QString TAcquireTrayController::GetTrashFolder() const
{
    return TrayFolderOf(m_Frm.Ui().BtTrash);
}

bool TAcquireTrayController::IsTrashTray(const TQynCyFlatGriddedButton *i_Button) const
{
    return i_Button && i_Button == m_Frm.Ui().BtTrash;
}

bool TAcquireTrayController::IsGEDTray(const TQynCyFlatGriddedButton *i_Button) const
{
    return i_Button && i_Button == m_Frm.Ui().BtBanGED;
}

TrayKind TAcquireTrayController::KindOf(const TQynCyFlatGriddedButton *i_Button) const
{
    if (IsTrashTray(i_Button))
        return TrayKind::Trash;
    if (IsGEDTray(i_Button))
        return TrayKind::Ged;
    if (i_Button == m_Frm.Ui().BtBanATraiter)
        return TrayKind::Unclassified;
    return TrayKind::Journal;
}

void TAcquireTrayController::UpdateHelpText()
{
    const TQynCyFlatGriddedButton *current = m_Frm.State().m_BtClasseurActuel;
    QPlainTextEdit *memo = m_Frm.Ui().mmHelp;
    memo->clear();
    if (!current)
        return;
    memo->setPlainText(TrayTexts::HelpLines(KindOf(current), Globals::GetEditionIndex(),
                                            m_Frm.Ui().BtBanGED->text())
                           .join(u'\n'));
}

void TAcquireTrayController::SetCounterText(TQynCyFlatGriddedButton *i_Button)
{
    i_Button->SetSubCaption(TrayTexts::CounterSubCaption(i_Button->Counter()));
}

void TAcquireTrayController::Classeur_DynamiqueCounterChange(TQynCyFlatGriddedButton *i_Button)
{
    SetCounterText(i_Button);
    if (i_Button == m_Frm.State().m_BtClasseurActuel && i_Button->Counter() == 0)
        m_Frm.Documents().ShowTrayMode();
}

void TAcquireTrayController::BtTrashCounterChange(TQynCyFlatGriddedButton *i_Button)
{
    // The skin picks the empty or the full trash picture from the counter.
    if (const TFrmSkin *skin = QynActiveSkin())
        skin->AssignBtTrash(i_Button);
    i_Button->setToolTip(TrayTexts::CounterSubCaption(i_Button->Counter()));
}

bool TAcquireTrayController::Classeur_DynamiqueDragOver(const TQynCyFlatGriddedButton *i_Button,
                                                        bool i_bFromTree,
                                                        bool i_bTreeHasSelection) const
{
    return i_bFromTree && i_bTreeHasSelection && i_Button != m_Frm.State().m_BtClasseurActuel;
}

void TAcquireTrayController::Classeur_DynamiqueClick(TQynCyFlatGriddedButton *i_Button)
{
    TAcquireState &state = m_Frm.State();
    TAcquireDocumentController &docs = m_Frm.Documents();
    m_Frm.Selection().HideSelectionPopup();
    if (state.m_SStatusDocSelected.IsModified())
        docs.SaveCurrentDocument();
    if (i_Button == state.m_BtClasseurActuel) {
        docs.ClearTreeSelection(false);
        docs.ShowTrayMode();
        return;
    }
    state.m_BtClasseurActuel = i_Button;
    TAcquireBusyController &busy = m_Frm.Busy();
    const bool withPanel = i_Button->Counter() > 0;
    if (withPanel) {
        m_Frm.Ui().PanHelp->hide();
        busy.ShowProcessingPanel(true, qynTr("Veuillez patienter durant le traitement..."));
    }
    busy.SetViewsLocked(true);
    try {
        docs.ShowTrayDocuments();
        state.m_TreeNDocumentActuel = nullptr;
        docs.LoadTrayThumbnails();
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    busy.SetViewsLocked(false);
    if (withPanel)
        busy.ShowProcessingPanel(false);
    docs.ShowTrayMode();
}

std::vector<TQynCyFlatGriddedButton *> TAcquireTrayController::AllTrayButtons() const
{
    const TAcquireUi &ui = m_Frm.Ui();
    std::vector<TQynCyFlatGriddedButton *> all{ui.BtBanATraiter};
    for (int i = 0; i < m_Bannettes.Count(); ++i)
        all.push_back(m_Bannettes.Item(i)->Bouton);
    if (ui.PanBanGED->isVisibleTo(ui.PanJournaux))
        all.push_back(ui.BtBanGED);
    all.push_back(ui.BtTrash);
    return all;
}
