/*
 * Configuration dialog for scanning. The left box lists the scanners that the TScanEngine reports
 * for the chosen mode, and the right grid edits the fields of a TSConfigNumerisation. Every show
 * reloads the configuration file into the widgets and refills the device list. Ticking a device
 * makes it the engine's source and enables the duplex box only when the device reports duplex. OK
 * runs a validation that saves a fresh record and only then replaces the in-memory configuration.
 * The engine, configuration, file name and store URL fall back to globals when their members are
 * unset.
 */
#include "scanning/gui/f_Config.h"

#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynFormating.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynControleSaisie.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/SkinFactory.h"
#include "foundation/qynFile.h"
#include "scanning/ScanEngine.h"
#include "scanning/gui/F_InfoScanner.h"
#include "server/EnvironmentManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *Note(const QString &i_StrText, QWidget *i_Parent)
{
    auto *note = new QLabel(i_StrText, i_Parent);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    QFont f = note->font();
    f.setItalic(true);
    note->setFont(f);
    return note;
}

QLineEdit *DigitsOnlyEdit(QWidget *i_Parent)
{
    auto *edit = new QLineEdit(i_Parent);
    // Accepts only digits, including the empty text. The numeric range is checked when saving.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

void SelectIndex(QComboBox *io_Combo, int i_iIndex)
{
    // A stored value outside the combo's items becomes -1 (no selection). For example, 5 for a
    // three-item combo gives -1, which FormShow may then replace with a default.
    io_Combo->setCurrentIndex(i_iIndex >= 0 && i_iIndex < io_Combo->count() ? i_iIndex : -1);
}

} // namespace

TFrmConfig::TFrmConfig(QWidget *i_Parent)
    : QDialog(i_Parent)
{
    setObjectName("FrmConfig");
    setWindowTitle(qynTr("Configuration"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(787, 499);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    pageLayout->setSpacing(12);
    tabs->addTab(page, qynTr("Numérisation"));
    root->addWidget(tabs, 1);
    // The order of these calls sets the order left to right. Both add their box to the page's
    // QHBoxLayout, which must already be set on the page.
    BuildScannerBox(page);
    BuildSettingsBox(page);

    auto *buttons = new QHBoxLayout;
    m_BtInfoScanner = new TQynCyFlatButton(this);
    m_BtInfoScanner->SetCaption(qynTr("Dépannage"));
    // Hidden until Ctrl+F12 is pressed; see keyPressEvent.
    m_BtInfoScanner->setVisible(false);
    m_BtInfoScanner->setMinimumSize(110, 30);
    buttons->addWidget(m_BtInfoScanner);
    buttons->addStretch(1);
    m_BtOK = new QPushButton(qynTr("&Ok"), this);
    m_BtAnnuler = new QPushButton(qynTr("&Annuler"), this);
    for (QPushButton *button : {m_BtOK, m_BtAnnuler}) {
        button->setMinimumWidth(110);
        buttons->addWidget(button);
    }
    m_BtOK->setDefault(true);
    root->addLayout(buttons);

    // Result codes are 1 for OK and 2 for cancel. The done override validates before closing on 1.
    connect(m_BtOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_BtAnnuler, &QPushButton::clicked, this, [this] { done(2); });
    connect(m_BtInfoScanner, &QAbstractButton::clicked, this, [this] { BtInfoScannerClick(); });

    // Without an active skin, the buttons keep the look set up in this constructor.
    if (const TFrmSkin *skin = QynActiveSkin()) {
        skin->AssignBtOnlineStore(m_btOnlineStore);
        skin->AssignModalBtOk(m_BtInfoScanner);
    }
}

TFrmConfig::~TFrmConfig() = default;

void TFrmConfig::BuildScannerBox(QWidget *i_Page)
{
    auto *box = new QGroupBox(qynTr("Liste des scanners installés"), i_Page);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    m_CBTwainBuffer = new QCheckBox(qynTr("Mémoire tampon TWAIN"), box);
    layout->addWidget(m_CBTwainBuffer);

    m_RGDeviceType = new QGroupBox(qynTr(" Mode "), box);
    auto *modes = new QHBoxLayout(m_RGDeviceType);
    m_RGDeviceTypeGroup = new QButtonGroup(m_RGDeviceType);
    // The button ids 0 and 1 are used directly as the eModeScanner value and compared against
    // TeMode_WIA.
    const char *const modeNames[] = {"TWAIN", "WIA"};
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(QString::fromLatin1(modeNames[i]), m_RGDeviceType);
        m_RGDeviceTypeGroup->addButton(radio, i);
        modes->addWidget(radio);
    }
    // The mode group is never shown, so the mode comes only from the configuration, or falls back
    // to button 0.
    m_RGDeviceType->setVisible(false);
    layout->addWidget(m_RGDeviceType);
    // idToggled fires for both the unchecked and the checked button. Reacting only to the check
    // refills the list once per switch.
    connect(m_RGDeviceTypeGroup, &QButtonGroup::idToggled, this, [this](int, bool i_bChecked) {
        if (i_bChecked)
            RGDeviceTypeClick();
    });

    m_CLBDevices = new QListWidget(box);
    layout->addWidget(m_CLBDevices, 1);
    // Said in place of an empty list, which would tell the user nothing.
    m_LblNoScanner = new QLabel(box);
    m_LblNoScanner->setObjectName(QStringLiteral("LblNoScanner"));
    m_LblNoScanner->setWordWrap(true);
    m_LblNoScanner->setVisible(false);
    layout->addWidget(m_LblNoScanner);
    // itemChanged also fires on untick and on other changes, so only a tick is acted on. Unticking
    // the ticked item leaves none ticked, and saving then stores an empty default scanner.
    connect(m_CLBDevices, &QListWidget::itemChanged, this, [this](QListWidgetItem *i_Item) {
        if (i_Item->checkState() == Qt::Checked)
            CLBDevicesClickCheck(i_Item);
    });

    m_btShowAdvancedSettings = new TQynCyFlatButton(box);
    m_btShowAdvancedSettings->SetCaption(qynTr("Paramètres avancés..."));
    m_btShowAdvancedSettings->SetDegrade(
        {palette().color(QPalette::Button), palette().color(QPalette::Button)});
    m_btShowAdvancedSettings->SetFlat(false);
    m_btShowAdvancedSettings->setMinimumHeight(30);
    layout->addWidget(m_btShowAdvancedSettings);
    connect(m_btShowAdvancedSettings, &QAbstractButton::clicked, this,
            [this] { btShowAdvancedSettingsClick(); });

    m_PanBtOnlineStore = new TQynCyPanel(box);
    m_PanBtOnlineStore->SetColor(palette().color(QPalette::Window));
    auto *store = new QHBoxLayout(m_PanBtOnlineStore);
    store->setContentsMargins(0, 4, 0, 0);
    m_btOnlineStore = new TQynCyFlatButton(m_PanBtOnlineStore);
    m_btOnlineStore->SetCaption(
        qynTr("Commandez un scanner 100% compatible"),
        qynTr("Commandez votre scanner et bénéficiez d’un tarif spécialement négocié pour les "
              "clients Bel Ostara, en cliquant ici."));
    m_btOnlineStore->setMinimumHeight(40);
    store->addWidget(m_btOnlineStore);
    layout->addWidget(m_PanBtOnlineStore);
    connect(m_btOnlineStore, &QAbstractButton::clicked, this, [this] { btOnlineStoreClick(); });

    // The stretch factors 4 and 5 share the page width between this box and the settings box.
    static_cast<QBoxLayout *>(i_Page->layout())->addWidget(box, 4);
}

void TFrmConfig::BuildSettingsBox(QWidget *i_Page)
{
    auto *box = new QGroupBox(qynTr("Paramètres"), i_Page);
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    int row = 0;
    // row is captured by reference and shared with addWide, so fields and wide rows stack in call
    // order.
    auto addField = [&](const QString &i_StrLabel, QWidget *i_Field) {
        auto *label = new QLabel(i_StrLabel, box);
        label->setBuddy(i_Field);
        label->setWordWrap(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(i_Field, row, 1);
        ++row;
    };
    auto addWide = [&](QWidget *i_Widget) { grid->addWidget(i_Widget, row++, 0, 1, 2); };

    m_CBResolution = new QComboBox(box);
    m_CBResolution->addItems({"100", "200", "300"});
    // The disabled combos are still loaded from and saved to the configuration.
    m_CBResolution->setEnabled(false);
    addField(qynTr("Résolution (DPI)"), m_CBResolution);
    m_CBPalette = new QComboBox(box);
    m_CBPalette->addItems({qynTr("Monochrome"), qynTr("Niveau de gris"), qynTr("Couleur 24 bits")});
    m_CBPalette->setEnabled(false);
    addField(qynTr("Palette de couleurs"), m_CBPalette);
    m_cbSourceDoc = new QComboBox(box);
    m_cbSourceDoc->addItems({qynTr("Chargeur"), qynTr("Plateau"), qynTr("Automatique")});
    addField(qynTr("Emplacement des documents"), m_cbSourceDoc);
    m_CBFormatPage = new QComboBox(box);
    m_CBFormatPage->addItems({"A4", "A3"});
    m_CBFormatPage->setEnabled(false);
    addField(qynTr("Format"), m_CBFormatPage);
    for (QComboBox *combo : {m_CBResolution, m_CBPalette, m_cbSourceDoc, m_CBFormatPage})
        combo->setFixedWidth(130);

    m_EditPagesDoc = DigitsOnlyEdit(box);
    addField(qynTr("Pages par document"), m_EditPagesDoc);
    addWide(Note(qynTr("Mettre 0 pour faire du multi-pages."), box));
    m_CBRectoVerso = new QCheckBox(qynTr("Recto verso"), box);
    addWide(m_CBRectoVerso);
    m_CBIgnorerPageBlanche = new QCheckBox(qynTr("Ignorer les pages blanches"), box);
    addWide(m_CBIgnorerPageBlanche);
    m_EditPourcentBlanc = new QLineEdit(box);
    addField(qynTr("% blanc"), m_EditPourcentBlanc);
    addWide(Note(qynTr("99% pour le noir et blanc et 95% dans les autres cas."), box));
    m_tbArchiveDepth = DigitsOnlyEdit(box);
    addField(qynTr("Suppression des archives antérieures à (jours)"), m_tbArchiveDepth);
    for (QLineEdit *edit : {m_EditPagesDoc, m_EditPourcentBlanc, m_tbArchiveDepth})
        edit->setFixedWidth(130);
    // Never added to the grid, but its checked state is still loaded and saved, so the stored
    // value passes through unchanged.
    m_CBODetecSeparAuto = new QCheckBox(qynTr("Détection automatique des séparateurs"), box);
    m_CBODetecSeparAuto->setVisible(false);
    // The stretch row below the last field keeps the fields packed at the top of the box.
    grid->setRowStretch(row, 1);

    static_cast<QBoxLayout *>(i_Page->layout())->addWidget(box, 5);
}

TScanEngine *TFrmConfig::Engine() const
{
    // Can yield null when neither the member nor the global is set. RGDeviceTypeClick returns
    // early in that case, and OfferDuplexFor reaches the engine only after CLBDevicesClickCheck
    // has checked it.
    return m_pScanEngine ? m_pScanEngine : gScanEngine;
}

TSConfigNumerisation &TFrmConfig::Config() const
{
    return m_pConfig ? *m_pConfig : gConfigNumerisation;
}

QString TFrmConfig::ConfigFilename() const
{
    return m_StrConfigFilename.isEmpty() ? Globals::GetConfigFilename() : m_StrConfigFilename;
}

QString TFrmConfig::OnlineStoreUrl() const
{
    // Null and empty are told apart: an explicitly set empty string overrides the environment and
    // hides the store panel.
    if (!m_StrOnlineStore.isNull())
        return m_StrOnlineStore;
    return gEnvironmentManager ? gEnvironmentManager->Current().OnlineStore() : QString();
}

int TFrmConfig::ShowModal()
{
    return exec();
}

void TFrmConfig::showEvent(QShowEvent *i_Event)
{
    // The widgets are filled before the base class shows the window.
    FormShow();
    QDialog::showEvent(i_Event);
}

bool TFrmConfig::IsListedDevice(const QString &i_StrName)
{
    // The match is case-insensitive on substrings. For example, "USB Camera" and "WebCam HD" are
    // left out of the list.
    return !i_StrName.contains(QLatin1String("webcam"), Qt::CaseInsensitive) &&
           !i_StrName.contains(QLatin1String("camera"), Qt::CaseInsensitive);
}

void TFrmConfig::keyPressEvent(QKeyEvent *i_Event)
{
    // Ctrl+F12 (not F12 alone) reveals the troubleshooting button; keys the controls leave
    // unused arrive here.
    if (i_Event->key() == Qt::Key_F12 && (i_Event->modifiers() & Qt::ControlModifier)) {
        m_BtInfoScanner->setVisible(true);
        i_Event->accept();
        return;
    }
    QDialog::keyPressEvent(i_Event);
}

void TFrmConfig::FormShow()
{
    // The store button is unreachable when no URL is known at show time.
    m_PanBtOnlineStore->setVisible(!OnlineStoreUrl().isEmpty());

    TSConfigNumerisation &config = Config();
    // Reloads the file on every show, so edits abandoned with Cancel are discarded.
    config.LoadConfig(ConfigFilename());
    m_EditPagesDoc->setText(QString::number(config.iNbPageDoc));
    m_EditPourcentBlanc->setText(TQynFormat::DoubleToStr(config.fParamBlanc_Prct, 1));
    m_CBResolution->setCurrentIndex(
        m_CBResolution->findText(QString::number(config.iResolution_DPI)));
    SelectIndex(m_CBPalette, config.ePaletteCouleur);
    SelectIndex(m_CBFormatPage, config.eFormatPage);
    SelectIndex(m_cbSourceDoc, config.eEmplacementDocument);
    m_CBTwainBuffer->setChecked(config.bBufferTwain);
    m_CBRectoVerso->setChecked(config.bRectoVerso);
    m_CBIgnorerPageBlanche->setChecked(config.bIgnorerPageBlanche);
    m_CBODetecSeparAuto->setChecked(config.bDetecSeparateurAuto);
    m_tbArchiveDepth->setText(QString::number(config.iArchiveDepth_days));

    // Refill the device list: now when the mode shows already, else through the mode change.
    if (m_RGDeviceTypeGroup->checkedId() == config.eModeScanner)
        RGDeviceTypeClick();
    if (QAbstractButton *mode = m_RGDeviceTypeGroup->button(config.eModeScanner))
        mode->setChecked(true);

    // No default is set for the document source. Saving maps a missing selection to index 0.
    if (m_CBResolution->currentIndex() < 0)
        m_CBResolution->setCurrentIndex(2);
    if (m_CBPalette->currentIndex() < 0)
        m_CBPalette->setCurrentIndex(0);
    if (!m_RGDeviceTypeGroup->checkedButton())
        m_RGDeviceTypeGroup->button(0)->setChecked(true);
    if (m_CBFormatPage->currentIndex() < 0)
        m_CBFormatPage->setCurrentIndex(0);

    QListWidgetItem *device = nullptr;
    // The configured default scanner is matched without regard to case. When it is absent, the
    // first listed device is ticked instead.
    for (int i = 0; i < m_CLBDevices->count() && !device; ++i)
        if (m_CLBDevices->item(i)->text().compare(config.StrScannerDefaut, Qt::CaseInsensitive) ==
            0)
            device = m_CLBDevices->item(i);
    if (!device && m_CLBDevices->count() > 0)
        device = m_CLBDevices->item(0);
    if (device) {
        m_CLBDevices->setCurrentItem(device);
        CLBDevicesClickCheck(device);
    } else {
        // With no device listed, the duplex box is unchecked and disabled.
        OfferDuplexFor(false);
    }
}

void TFrmConfig::RGDeviceTypeClick()
{
    // Cleared even when no engine exists, so a missing engine leaves an empty list and an
    // unchanged label.
    m_CLBDevices->clear();
    TScanEngine *engine = Engine();
    if (!engine)
        return;
    // SetBusy(false) is reached on every path after this, because the exceptions of the listing
    // are caught below.
    engine->SetBusy(true);
    QString failure;
    try {
        // Any id other than WIA, including -1 for no checked button, selects TWAIN.
        engine->SetModeScanner(m_RGDeviceTypeGroup->checkedId() == TeMode_WIA ? TeMode_WIA
                                                                              : TeMode_TWAIN);
        QStringList names;
        engine->FillWithScannerNames(&names);
        // Blocks itemChanged while the items are added, so setting their check state does not tick
        // a device.
        const QSignalBlocker blocker(m_CLBDevices);
        for (const QString &name : names) {
            if (!IsListedDevice(name))
                continue;
            auto *item = new QListWidgetItem(name, m_CLBDevices);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!! scanner list not read"), e);
        failure = QString::fromUtf8(e.what());
    }
    engine->SetBusy(false);
    // A list that could not be read is not a list without scanners: each says so.
    m_LblNoScanner->setText(
        failure.isEmpty()
            ? qynTr("Aucun scanner n'a été trouvé. Vérifiez qu'il est branché et allumé, puis "
                    "rouvrez cette fenêtre.")
            : qynTr("La liste des scanners n'a pas pu être lue.") + u'\n' +
                  qynTr("Détail technique : ") + failure);
    // The label is shown only when nothing was listed, whether the scanner list was empty or could
    // not be read, or every name was left out.
    m_LblNoScanner->setVisible(m_CLBDevices->count() == 0);
}

void TFrmConfig::CLBDevicesClickCheck(QListWidgetItem *i_Item)
{
    if (!i_Item)
        return;
    {
        // Setting the check states emits itemChanged. Without the blocker, ticking this item would
        // call this function again.
        const QSignalBlocker blocker(m_CLBDevices);
        for (int i = 0; i < m_CLBDevices->count(); ++i)
            m_CLBDevices->item(i)->setCheckState(m_CLBDevices->item(i) == i_Item ? Qt::Checked
                                                                                 : Qt::Unchecked);
    }
    m_CLBDevices->setCurrentItem(i_Item);
    TScanEngine *engine = Engine();
    // When the engine refuses the source, no device counts as selected, and duplex is switched
    // off.
    OfferDuplexFor(engine && engine->SetScannerSourceByName(i_Item->text()));
}

void TFrmConfig::OfferDuplexFor(bool i_bDeviceSelected)
{
    QString error;
    const std::optional<scanner::Capabilities> caps =
        i_bDeviceSelected ? Engine()->GetCapabilities(&error) : std::nullopt;
    if (i_bDeviceSelected && !caps)
        QynTrace(QStringLiteral("Scanner capabilities unavailable: %1").arg(error));
    const bool duplex = caps && caps->hasDuplex;
    // The box is unchecked before being disabled, so a device without duplex can never be saved
    // with duplex on.
    if (!duplex)
        m_CBRectoVerso->setChecked(false);
    m_CBRectoVerso->setEnabled(duplex);
    m_CBRectoVerso->setToolTip(duplex ? QString()
                                      : qynTr("Le scanner choisi ne numérise pas le recto verso."));
}

QString TFrmConfig::FirstTickedDevice() const
{
    // Normally at most one item is ticked, since CLBDevicesClickCheck unticks all the others.
    for (int i = 0; i < m_CLBDevices->count(); ++i)
        if (m_CLBDevices->item(i)->checkState() == Qt::Checked)
            return m_CLBDevices->item(i)->text();
    return {};
}

bool TFrmConfig::ValidateAndSave()
{
    // A fresh record is filled from the widgets. Any field not assigned below keeps the value Init
    // gives it rather than the value loaded from the file.
    TSConfigNumerisation record;
    record.Init();
    int pages = 0;
    // The checks run in screen order. The first field that fails gets the focus, and the dialog
    // stays open.
    if (!TqynVerif::Saisie_Entier(m_EditPagesDoc->text().trimmed(),
                                  TSConfigNumerisation::kPagesPerDocumentMin,
                                  TSConfigNumerisation::kPagesPerDocumentMax, pages)) {
        m_EditPagesDoc->setFocus();
        return false;
    }
    record.iNbPageDoc = pages;
    double blank = 0;
    if (!TqynVerif::Saisie_Reel(m_EditPourcentBlanc->text().trimmed(), 0, 100, blank)) {
        m_EditPourcentBlanc->setFocus();
        return false;
    }
    record.fParamBlanc_Prct = blank;
    int resolution = 0;
    if (!TqynVerif::Selection_Entier(qynTr("la résolution"), m_CBResolution, resolution)) {
        m_CBResolution->setFocus();
        return false;
    }
    record.iResolution_DPI = resolution;
    if (!TqynVerif::Selection(qynTr("la palette de couleurs"), m_CBPalette)) {
        m_CBPalette->setFocus();
        return false;
    }
    record.ePaletteCouleur = TePaletteCouleur(m_CBPalette->currentIndex());
    if (!TqynVerif::Selection(qynTr("le mode"), m_RGDeviceTypeGroup)) {
        m_RGDeviceType->setFocus();
        return false;
    }
    record.eModeScanner = TeModeScanner(m_RGDeviceTypeGroup->checkedId());
    if (!TqynVerif::Selection(qynTr("le format"), m_CBFormatPage)) {
        m_CBFormatPage->setFocus();
        return false;
    }
    record.eFormatPage = TeFormatPage(m_CBFormatPage->currentIndex());
    record.StrScannerDefaut = FirstTickedDevice();
    record.bBufferTwain = m_CBTwainBuffer->isChecked();
    record.bRectoVerso = m_CBRectoVerso->isChecked();
    record.bIgnorerPageBlanche = m_CBIgnorerPageBlanche->isChecked();
    record.bDetecSeparateurAuto = m_CBODetecSeparAuto->isChecked();
    // No source selection is stored as index 0 ("Chargeur").
    record.eEmplacementDocument = TeEmplacementDoc(qMax(0, m_cbSourceDoc->currentIndex()));
    int depth = 0;
    if (!TqynVerif::Saisie_Entier(m_tbArchiveDepth->text().trimmed(),
                                  TSConfigNumerisation::kArchiveDepthMin_days,
                                  TSConfigNumerisation::kArchiveDepthMax_days, depth)) {
        m_tbArchiveDepth->setFocus();
        return false;
    }
    record.iArchiveDepth_days = depth;

    // On a failed save, the in-memory configuration stays unchanged and the dialog stays open.
    if (TOutcome saved = record.SaveConfig(ConfigFilename()); !saved) {
        TqynDialog::Error(
            saved.Told(qynTr("Impossible d'enregistrer la configuration de la numérisation.")));
        return false;
    }
    // Replaced only after a successful save, so memory and file agree.
    Config() = record;
    return true;
}

void TFrmConfig::done(int i_iResult)
{
    // A failed validation returns without closing, so OK leaves the dialog open.
    if (i_iResult == 1 && !ValidateAndSave())
        return;
    // Every result other than 1 is reported as 2. For example, Escape goes through reject, which
    // gives 0 and is reported as 2.
    QDialog::done(i_iResult == 1 ? 1 : 2);
}

void TFrmConfig::btShowAdvancedSettingsClick()
{
    const QString device = FirstTickedDevice();
    // Does nothing without a ticked device or in WIA mode.
    if (device.isEmpty() || m_RGDeviceTypeGroup->checkedId() == TeMode_WIA)
        return;
    // The scanners are reached through SANE, which offers no settings dialog of the device.
    TqynDialog::Information(qynTr("Le scanner ne supporte pas cette fonctionnalité."));
}

void TFrmConfig::BtInfoScannerClick()
{
    // Modal and on the stack, so the diagnostics window is destroyed when it closes.
    TFrmInfoScanner diagnostics(this);
    diagnostics.exec();
}

void TFrmConfig::btOnlineStoreClick()
{
    qynSystem::OpenUrlThreaded(QUrl(OnlineStoreUrl()));
}
