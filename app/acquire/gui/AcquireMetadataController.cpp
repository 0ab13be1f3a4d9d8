/*
 * Keeps the document's metadata panels in step with the tray model: the GED form or the
 * comment-only form is filled from the current document's metadata file, and written back when
 * TTrayDocuments calls the saver installed by BindDocuments. BindDocuments must run first; until
 * then FollowSelection and the saver act on nothing. With several documents selected, a field the
 * user changes is marked in bold instead of flagging the document modified, and only the apply
 * button writes the marked fields to every selected file. The panel also runs the type-or-folder
 * chooser (a filtered tree shown beside the GED panel), the cover over the unticked month picker,
 * and keyboard help on the date pickers.
 */
#include "app/acquire/gui/AcquireMetadataController.h"

#include "app/acquire/DocumentFiles.h"
#include "app/acquire/DocumentSelection.h"
#include "app/acquire/GEDChooserTrees.h"
#include "app/acquire/TrayDocuments.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/GEDMetadataMulti.h"
#include "workspace/MyMetadata.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QValidator>

#include <algorithm>

using namespace GEDPanelRules;

namespace {

// Refuses an edit (a typed character, a paste) that would put a character a file name cannot
// hold into the name, rather than silently dropping the character; the field then says which
// (inputRejected, with LastRefused).
class TNameValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Only Acceptable or Invalid, never Intermediate: any edit whose whole text still holds a
    // refused character is undone by the line edit.
    State validate(QString &io_Input, int &) const override
    {
        const QChar refused = RefusedNameCharacter(io_Input);
        if (refused.isNull())
            return Acceptable;
        // Remembered for the inputRejected handler, which runs after this refusal; mutable because
        // validate is const.
        m_LastRefused = refused;
        return Invalid;
    }
    QChar LastRefused() const { return m_LastRefused; }

private:
    mutable QChar m_LastRefused;
};

void SetMemoText(QPlainTextEdit *i_Memo, const QString &i_StrText)
{
    // An empty text leaves the memo only cleared; setPlainText runs just for a non-empty one.
    i_Memo->clear();
    if (!i_StrText.isEmpty())
        i_Memo->setPlainText(i_StrText);
}

QFormLayout *FormOf(QWidget *i_Field)
{
    // The field must have a parent widget; null when that parent's layout is not a form, and
    // SetRowVisible then does nothing.
    return qobject_cast<QFormLayout *>(i_Field->parentWidget()->layout());
}

void SetRowVisible(QWidget *i_Field, bool i_bVisible)
{
    if (QFormLayout *form = FormOf(i_Field))
        form->setRowVisible(i_Field, i_bVisible);
}

// Keys that leave the cursor where the typed digits go on: erasing, and the modifiers (a
// French keyboard types its digits with Shift).
bool KeepsTypingInSection(int i_iKey)
{
    switch (i_iKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

bool IsInside(const QWidget *i_Widget, const QWidget *i_Container)
{
    // True for the container itself or any widget below it; a null widget gives false.
    for (const QWidget *w = i_Widget; w; w = w->parentWidget())
        if (w == i_Container)
            return true;
    return false;
}

} // namespace

TAcquireMetadataController::TAcquireMetadataController(TMetadataUi &i_Ui, TGEDChooserTrees &i_Trees,
                                                       TGEDDocTypeList &i_Types,
                                                       TGEDFolderList &i_Folders,
                                                       TMetadataPanelServices i_Services,
                                                       const QDateTime &i_Creation,
                                                       QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Trees(i_Trees)
    , m_Types(i_Types)
    , m_Folders(i_Folders)
    , m_Services(std::move(i_Services))
    , m_Multi(std::make_unique<TGEDMetadataMulti>())
{
    // The scan date picker keeps its own range; the other two are bounded up to a maximum derived
    // from the creation date passed in.
    for (QDateTimeEdit *picker : {m_Ui.dtpGED_CreatedAt, m_Ui.dtpGED_Vintage})
        picker->setDateTimeRange(DateMinimum(), DateMaximum(i_Creation));
    m_Ui.dtpGED_Vintage->setDisplayFormat(QString::fromLatin1(kVintageFormat));
    m_Ui.dtpGED_Vintage->setCalendarPopup(true);
    // Dates read in the program's language (French unless the English edition is loaded),
    // whatever the system's locale: the fields, their month names and their calendars.
    const QLocale language(QynCurrentLanguage());
    m_Ui.dtpGED_CreatedAt->setDisplayFormat(QString::fromLatin1(kCreatedAtFormat));
    for (QDateTimeEdit *picker :
         {m_Ui.dtpGED_CreatedAt, m_Ui.dtpGED_Vintage, m_Ui.dtpGED_ScannedAt}) {
        picker->setLocale(language);
        // Only pickers with a calendar popup have their calendar set to the language.
        if (picker->calendarPopup())
            picker->calendarWidget()->setLocale(language);
    }
    // Parented to the name field, which owns it for its lifetime.
    auto *nameValidator = new TNameValidator(m_Ui.tbGED_FileName);
    m_Ui.tbGED_FileName->setValidator(nameValidator);
    connect(m_Ui.tbGED_FileName, &QLineEdit::inputRejected, this,
            [this, nameValidator] { Warn(RefusedCharacterMessage(nameValidator->LastRefused())); });
    m_Ui.PanGED_Type->SetCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Ui.PanGED_Type->setCursor(Qt::PointingHandCursor);
    // The chooser tree shows the trees' own model; the destructor detaches it again.
    m_Ui.TVSelectArboGED->setModel(&m_Trees.Chooser());
    m_Ui.TVSelectArboGED->setHeaderHidden(true);
    m_Ui.TVSelectArboGED->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The timer only ticks; m_Typing decides when the filter's typing has paused long enough.
    m_TypingTimer.setInterval(TypingDelay::kTick_ms);
    UpdateVintageCover();
    DisplayGEDClassification();
    // Connected last, so the range, format and locale changes made above never reach
    // GEDFieldChanged.
    Connect();
}

TAcquireMetadataController::~TAcquireMetadataController()
{
    m_Ui.TVSelectArboGED->setModel(nullptr);
}

void TAcquireMetadataController::Connect()
{
    using C = TeGEDControl;
    TMetadataUi &ui = m_Ui;
    // textEdited comes only from the user's typing; setText while filling or restoring a name does
    // not raise it.
    connect(ui.tbGED_FileName, &QLineEdit::textEdited, this, [this] { GEDFieldChanged(C::Name); });
    // dateTimeChanged, textChanged and currentIndexChanged also fire on programmatic changes:
    // filling the panel blocks them and sets m_bLoading.
    connect(ui.dtpGED_CreatedAt, &QDateTimeEdit::dateTimeChanged, this,
            [this] { GEDFieldChanged(C::CreatedAt); });
    connect(ui.dtpGED_Vintage, &QDateTimeEdit::dateTimeChanged, this,
            [this] { GEDFieldChanged(C::Vintage); });
    connect(ui.dtpGED_ScannedAt, &QDateTimeEdit::dateTimeChanged, this,
            [this] { GEDFieldChanged(C::ScanDate); });
    // clicked, not toggled: filling the panel never acts as the user's click.
    connect(ui.ckbGED_Vintage, &QCheckBox::clicked, this, [this] { VintageClicked(true); });
    connect(ui.mmGED_Complement, &QPlainTextEdit::textChanged, this,
            [this] { GEDFieldChanged(C::Complement); });
    connect(ui.mmGED_Note, &QPlainTextEdit::textChanged, this,
            [this] { GEDFieldChanged(C::Note); });
    connect(ui.cbGED_CustomerVisible, &QComboBox::currentIndexChanged, this,
            [this] { GEDFieldChanged(C::CustomerVisible); });
    connect(ui.mmClassic_Comment, &QPlainTextEdit::textChanged, this,
            &TAcquireMetadataController::ClassicFieldChanged);
    connect(ui.BtGED_RAZType, &QAbstractButton::clicked, this,
            &TAcquireMetadataController::ClearType);
    connect(ui.BtValiderPanSelectArboDoc, &QAbstractButton::clicked, this,
            &TAcquireMetadataController::ValidateChooser);
    connect(ui.BtFermerPanSelectArboDoc, &QAbstractButton::clicked, this,
            [this] { ShowGEDChooser(false); });
    // A click on a node validates it at once while the chooser is open.
    connect(ui.TVSelectArboGED, &QAbstractItemView::clicked, this, [this] {
        if (IsChooserVisible())
            ValidateChooser();
    });
    // Each keystroke restarts the wait; the tree is filtered once, after the pause.
    connect(ui.EFiltreTypeGED, &QLineEdit::textEdited, this, [this] {
        m_Typing.Start();
        m_TypingTimer.start();
    });
    connect(&m_TypingTimer, &QTimer::timeout, this, [this] {
        // Not yet long enough: the timer keeps ticking and the next tick asks again.
        if (!m_Typing.Tick())
            return;
        m_TypingTimer.stop();
        if (IsChooserVisible())
            RefilterChooser();
    });
    connect(ui.btGEDApplyToMetadatas, &QAbstractButton::clicked, this,
            &TAcquireMetadataController::ApplyClicked);
    // Focus moving from inside the chooser to a widget outside closes it; focus leaving the
    // application (no new widget) keeps it open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *i_Old, QWidget *i_Now) {
        if (IsChooserVisible() && i_Now && IsInside(i_Old, m_Ui.PanSelectArboDoc) &&
            !IsInside(i_Now, m_Ui.PanSelectArboDoc))
            ShowGEDChooser(false);
    });
    // The type caption, the vintage cover, two pickers for keys, and each picker's inner line edit
    // for clicks go through eventFilter.
    ui.PanGED_Type->installEventFilter(this);
    ui.panGED_Vintage->installEventFilter(this);
    ui.dtpGED_Vintage->installEventFilter(this);
    ui.dtpGED_CreatedAt->installEventFilter(this);
    for (QDateTimeEdit *picker : {ui.dtpGED_CreatedAt, ui.dtpGED_Vintage, ui.dtpGED_ScannedAt})
        if (auto *text = picker->findChild<QLineEdit *>())
            text->installEventFilter(this);
}

bool TAcquireMetadataController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    // Consumed, so the caption panel itself never handles the release.
    if (i_Watched == m_Ui.PanGED_Type && i_Event->type() == QEvent::MouseButtonRelease) {
        // Opening the chooser marks nothing: the type is marked when a choice is validated.
        ToggleGEDChooser();
        return true;
    }
    // A press on the cover (the unticked month) ticks it and opens the calendar, as a click on the
    // check box would.
    if (i_Watched == m_Ui.panGED_Vintage && i_Event->type() == QEvent::MouseButtonPress) {
        m_Ui.ckbGED_Vintage->setChecked(true);
        VintageClicked(true);
        return true;
    }
    if ((i_Watched == m_Ui.dtpGED_Vintage || i_Watched == m_Ui.dtpGED_CreatedAt) &&
        i_Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(i_Event)->key() == Qt::Key_F4 &&
        static_cast<QKeyEvent *>(i_Event)->modifiers() == Qt::NoModifier) {
        // F4 opens a picker's calendar, which the picker itself opens only for a press on its
        // arrow.
        auto *picker = static_cast<QDateTimeEdit *>(i_Watched);
        // A press 4 pixels from the right edge, at mid-height: where the picker's drop-down arrow
        // is drawn.
        const QPointF arrow(picker->width() - 4, picker->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, arrow, picker->mapToGlobal(arrow),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &press);
        return true;
    }
    // DateKeyPressed consumes only digits typed on the month section; other keys still reach the
    // picker after it has prepared the selection.
    if (i_Event->type() == QEvent::KeyPress &&
        (i_Watched == m_Ui.dtpGED_CreatedAt || i_Watched == m_Ui.dtpGED_Vintage) &&
        DateKeyPressed(static_cast<QDateTimeEdit *>(i_Watched), *static_cast<QKeyEvent *>(i_Event)))
        return true;
    // A click or a focus loss ends a run of typed digits, so the next digit selects its section
    // again.
    if (i_Event->type() == QEvent::MouseButtonPress || i_Event->type() == QEvent::FocusOut) {
        m_DigitsTypedIn = nullptr;
        m_MonthDigits.clear();
    }
    // Only the inner line edits have a picker as parent; the section is read after the picker has
    // handled the click, hence the queued call.
    if (i_Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(i_Event)->button() == Qt::LeftButton) {
        // A click on a part of a date (the day, the month, the year...) selects that part, so
        // that the digits typed next replace it: a typed day inserted beside the shown one
        // gives no date and was dropped.
        for (QDateTimeEdit *picker :
             {m_Ui.dtpGED_CreatedAt, m_Ui.dtpGED_Vintage, m_Ui.dtpGED_ScannedAt})
            if (i_Watched->parent() == picker)
                QTimer::singleShot(
                    0, picker, [picker] { picker->setSelectedSection(picker->currentSection()); });
    }
    // The cover follows the picker's size so it always hides the whole field.
    if (i_Watched == m_Ui.dtpGED_Vintage && i_Event->type() == QEvent::Resize)
        m_Ui.panGED_Vintage->setGeometry(m_Ui.dtpGED_Vintage->rect());
    return QObject::eventFilter(i_Watched, i_Event);
}

bool TAcquireMetadataController::DateKeyPressed(QDateTimeEdit *i_Picker, const QKeyEvent &i_Key)
{
    // The picker inserts a digit at the cursor when nothing is selected: a day typed after
    // Home or an arrow gave no date and was dropped. The first digit replaces the section
    // under the cursor; the next ones go on after it.
    const bool digit = i_Key.key() >= Qt::Key_0 && i_Key.key() <= Qt::Key_9;
    // Modifier-free digits on the month go to MonthDigitTyped, which always consumes them.
    if (digit && i_Key.modifiers() == Qt::NoModifier &&
        i_Picker->currentSection() == QDateTimeEdit::MonthSection)
        return MonthDigitTyped(i_Picker, i_Key.key() - Qt::Key_0);
    // Any other key breaks a month number under way.
    m_MonthDigits.clear();
    if (digit) {
        const auto *text = i_Picker->findChild<QLineEdit *>();
        // Only the first digit of a run replaces the section; an existing selection is left for
        // the picker to replace itself.
        if (m_DigitsTypedIn != i_Picker && text && !text->hasSelectedText())
            i_Picker->setSelectedSection(i_Picker->currentSection());
        m_DigitsTypedIn = i_Picker;
    } else if (!KeepsTypingInSection(i_Key.key())) {
        m_DigitsTypedIn = nullptr;
    }
    // Never consumed: the picker then handles the key itself.
    return false;
}

bool TAcquireMetadataController::MonthDigitTyped(QDateTimeEdit *i_Picker, int i_iDigit)
{
    // The month shows as its name, and the picker takes only letters there: digits typed on it
    // were dropped. They give the month's number, as on a numeric month: "5" or "05" is May,
    // "1" then "1" November; a digit that cannot go on a month begins a new one.
    if (m_MonthDigitsIn != i_Picker)
        m_MonthDigits.clear();
    // Digits accumulate per picker; switching pickers begins a new number.
    m_MonthDigitsIn = i_Picker;
    m_MonthDigits += QString::number(i_iDigit);
    int month = m_MonthDigits.toInt();
    // "1" then "3" gives 13: over 12, so the 3 alone is taken (March); a third digit likewise
    // starts a new number.
    if (month > 12 || m_MonthDigits.size() > 2) {
        m_MonthDigits = QString::number(i_iDigit);
        month = i_iDigit;
    }
    // A first 0 or 1 waits for a second digit; later digits would only give 0 or more than 12.
    if (m_MonthDigits.size() == 2 || month > 1)
        m_MonthDigits.clear();
    // "0" alone names no month: consumed, the date is left as shown.
    if (month < 1)
        return true;
    const QDate shown = i_Picker->date();
    const QDate first(shown.year(), month, 1);
    // The day is clamped to the new month: 31 January with "2" typed gives 28 or 29 February of
    // the shown year.
    const QDate date(shown.year(), month, std::min(shown.day(), first.daysInMonth()));
    i_Picker->setDateTime(QDateTime(date, i_Picker->time()));
    // The month stays selected so further digits keep landing on it.
    i_Picker->setSelectedSection(QDateTimeEdit::MonthSection);
    return true;
}

void TAcquireMetadataController::CompanyListsLoaded()
{
    const bool client = m_Services.IsClientProfile && m_Services.IsClientProfile();
    const QString box = m_Services.BoxName ? m_Services.BoxName() : QString();
    // The chooser and the current choice belong to the old lists: both are dropped before the
    // trees are rebuilt for the box and profile.
    ShowGEDChooser(false);
    m_GEDChainedObject.reset();
    m_Trees.Build(m_Types, m_Folders, box, client);
    m_Ui.labGEDType->setText(TypeLabel(client, box));
    DisplayGEDClassification();
}

void TAcquireMetadataController::Warn(const QString &i_StrMessage)
{
    // Nothing is shown when no notifier service is given or it returns none.
    if (TQynNotifier *notifier = m_Services.Notifier ? m_Services.Notifier() : nullptr)
        notifier->Warning(qynTr("Avertissement"), i_StrMessage);
}

// ---- The tray's documents ---------------------------------------------------------------------

void TAcquireMetadataController::BindDocuments(TTrayDocuments &io_Documents,
                                               const TDocumentSelection &i_Selection)
{
    m_Documents = &io_Documents;
    m_Selection = &i_Selection;
    // TTrayDocuments writes each document's metadata through this, which reads the panel as it
    // stands.
    io_Documents.SetMetadataSaver([this](const QString &i_File, bool i_bGed, QString *o_Wanted) {
        return SaveMetadata(i_File, i_bGed, o_Wanted);
    });
    // The panels follow the model: its selection and its current document.
    connect(&i_Selection, &TDocumentSelection::Changed, this,
            &TAcquireMetadataController::FollowSelection);
    connect(&io_Documents, &TTrayDocuments::CurrentChanged, this,
            &TAcquireMetadataController::FollowSelection);
    // After a reset no document's values are in the panel.
    connect(&io_Documents, &TTrayDocuments::Reset, this, [this] { m_iFilledFrom = -1; });
    connect(&io_Documents, &TTrayDocuments::Removed, this, [this](int i_Index) {
        // The index of the filled document follows removals: filled from 3, removing 1 gives 2,
        // removing 3 gives -1, removing 5 leaves 3.
        m_iFilledFrom =
            m_iFilledFrom == i_Index ? -1 : m_iFilledFrom - (m_iFilledFrom > i_Index ? 1 : 0);
    });
    // Both pointers are cleared when their objects go; every use below checks them.
    connect(&i_Selection, &QObject::destroyed, this, [this] { m_Selection = nullptr; });
    connect(&io_Documents, &TTrayDocuments::RenameRefused, this,
            &TAcquireMetadataController::RenameRefused);
    connect(&io_Documents, &QObject::destroyed, this, [this] { m_Documents = nullptr; });
    connect(this, &TAcquireMetadataController::MetadataModified, this, [this] {
        // Only with a current document; in the multi-document form GEDFieldChanged never emits
        // this.
        if (m_Documents && m_Documents->Current() >= 0)
            m_Documents->Status().bMetadataModified = true;
    });
}

void TAcquireMetadataController::SetGEDDefaults(TGEDMetadata &io_Metadata) const
{
    (m_Services.MetadataDefaults ? m_Services.MetadataDefaults() : TMetadataDefaults())
        .ApplyTo(io_Metadata);
}

void TAcquireMetadataController::FollowSelection()
{
    if (!m_Documents || !m_Selection)
        return;
    const int current = m_Documents->Current();
    const TeSelectionKind kind = m_Selection->Kind();
    // Nothing selected or no current document: both panels hidden and the panel counts as filled
    // from none.
    if (kind == TeSelectionKind::skNone || current < 0) {
        // The GED or classic form is chosen from the tray's status, not from the document.
        UpdatePanelVisibility(m_Documents->Status().FIsGedDoc, false, false);
        m_iFilledFrom = -1;
        return;
    }
    // One document selected (or pages of it): the panel shows that document, the current
    // one. Several: the panel keeps what it showed (the fields the user marks go to every
    // selected document), or shows the current document's when it showed nothing.
    const bool multi = kind == TeSelectionKind::skSeveralDocuments;
    const bool ged = m_Documents->Status().FIsGedDoc;
    // m_bMulti is still the previous form here: going from several documents back to one refills,
    // dropping the fields marked for the several.
    if (multi ? m_iFilledFrom < 0 : (m_iFilledFrom != current || m_bMulti))
        Fill(current, ged);
    UpdatePanelVisibility(ged, true, multi);
}

void TAcquireMetadataController::Fill(int i_Index, bool i_bGed)
{
    // Any marking from a previous multi-document form is dropped with the new values.
    ResetMulti();
    const QString file = m_Documents->FileName(i_Index);
    // The loaded metadata is kept in the members for the panel's lifetime of this document.
    if (i_bGed) {
        m_oGEDMetadata = std::make_unique<TGEDMetadata>();
        SetGEDDefaults(*m_oGEDMetadata);
        m_oGEDMetadata->Load(file, true);
        GEDMetadataToPanel(m_oGEDMetadata.get());
    } else {
        m_oAccountingDocMetadata = std::make_unique<TAccountingDocMetadata>();
        m_oAccountingDocMetadata->Load(file, true);
        ClassicMetadataToPanel(m_oAccountingDocMetadata.get());
    }
    m_iFilledFrom = i_Index;
}

// Reads the panel, not the loaded members: a fresh metadata object from the file receives the
// panel's values and is saved.
TOutcome TAcquireMetadataController::SaveMetadata(const QString &i_File, bool i_bGed,
                                                  QString *o_WantedName)
{
    if (!i_bGed) {
        TAccountingDocMetadata metadata;
        metadata.Load(i_File, true);
        // The classic path needs no name checks; its outcome is the save's.
        if (!ClassicPanelToMetadata(&metadata))
            return TOutcome::Failed(QStringLiteral("no metadata for %1").arg(i_File));
        return metadata.Save();
    }
    TGEDMetadata metadata;
    SetGEDDefaults(metadata);
    metadata.Load(i_File, true);
    QStringList others;
    // The names of all other documents are given for the uniqueness check; a file not found in the
    // tray gives -1, so all names are compared.
    const int self = m_Documents ? m_Documents->IndexOfFile(i_File) : -1;
    for (int i = 0; m_Documents && i < m_Documents->Count(); ++i)
        if (i != self)
            others << m_Documents->At(i).Name;
    TeNameOutcome outcome = TeNameOutcome::Unchanged;
    // A refused name does not stop the save: the other fields are written and the stored name
    // kept.
    if (!GEDPanelToMetadata(&metadata, false, others, &outcome))
        return TOutcome::Failed(QStringLiteral("no metadata for %1").arg(i_File));
    if (TOutcome saved = metadata.Save(); !saved)
        return saved;
    // Only a name actually written is reported back, so the caller may rename the file to it.
    if (outcome == TeNameOutcome::Written && o_WantedName)
        *o_WantedName = metadata.StrName();
    return {};
}

void TAcquireMetadataController::RenameRefused(int i_Index, const QString &,
                                               const QString &i_Reason)
{
    // The file kept its name: so does its metadata, and the field shows it again.
    if (!m_Documents)
        return;
    // The document's name in the tray is the one kept after the refused rename.
    const QString file = m_Documents->FileName(i_Index);
    const QString name = m_Documents->At(i_Index).Name;
    TGEDMetadata metadata;
    QString reason = i_Reason;
    // Nothing is written when the metadata cannot be loaded; the user still gets the reason.
    if (metadata.Load(file, true)) {
        metadata.SetStrName(name);
        if (TOutcome saved = metadata.Save(); !saved) {
            // Told: the refused name stays in the metadata and comes back at the next save.
            QynTrace(QStringLiteral("!!! name of %1 not put back into its metadata: %2")
                         .arg(file, saved.TraceText()));
            // The save failure is added to the rename's reason in the same warning.
            reason += u'\n' + saved.Told(qynTr("Le nom refusé reste enregistré dans les "
                                               "informations du document."));
        }
    }
    if (i_Index == m_Documents->Current()) {
        // Blocked so that showing the kept name is not taken as the user's edit.
        const QSignalBlocker blocker(m_Ui.tbGED_FileName);
        m_Ui.tbGED_FileName->setText(name);
    }
    Warn(reason);
}

// ---- Visibility -------------------------------------------------------------------------------

void TAcquireMetadataController::UpdatePanelVisibility(bool i_bGedTray, bool i_bNodeSelected,
                                                       bool i_bMulti)
{
    // At most one form is shown: the GED form on a GED tray, the classic one otherwise, and
    // neither when no node is selected.
    SetGEDPanelVisible(i_bGedTray && i_bNodeSelected, i_bMulti);
    SetClassicPanelVisible(!i_bGedTray && i_bNodeSelected, i_bMulti);
}

void TAcquireMetadataController::SetGEDPanelVisible(bool i_bVisible, bool i_bMulti)
{
    // The form mode is recorded even when the panel is hidden, so FollowSelection can tell a
    // change of form.
    m_bMulti = i_bMulti;
    m_Ui.PanMetadataGED->setVisible(i_bVisible);
    // Leaving the multi-document form drops the marked fields with their bold: a later
    // selection of several documents must never apply fields the panel no longer shows marked.
    if (!i_bMulti)
        m_Multi->Reset();
    if (!i_bMulti)
        for (auto control :
             {TeGEDControl::Type, TeGEDControl::Complement, TeGEDControl::CreatedAt,
              TeGEDControl::Vintage, TeGEDControl::Note, TeGEDControl::CustomerVisible})
            SetBold(ControlOf(control), false);
    if (!i_bMulti)
        SetBold(m_Ui.ckbGED_Vintage, false);
    // Which rows show depends on the form and the client profile.
    const TGEDPanelLayout layout =
        PanelLayout(i_bMulti, m_Services.IsClientProfile && m_Services.IsClientProfile());
    SetRowVisible(m_Ui.tbGED_FileName, layout.nameShown);
    SetRowVisible(m_Ui.btGEDApplyToMetadatas, layout.applyShown);
    // The apply button is also hidden directly, which holds when its parent's layout is not a
    // form.
    m_Ui.btGEDApplyToMetadatas->setVisible(layout.applyShown);
    SetRowVisible(m_Ui.mmGED_Note, layout.noteShown);
    // A hidden panel never leaves its chooser open beside it.
    if (!i_bVisible)
        ShowGEDChooser(false);
}

void TAcquireMetadataController::SetClassicPanelVisible(bool i_bVisible, bool i_bMulti)
{
    m_Ui.PanMetadataClassic->setVisible(i_bVisible);
    if (!i_bMulti)
        SetBold(m_Ui.mmClassic_Comment, false);
}

// ---- Filling and writing ----------------------------------------------------------------------

bool TAcquireMetadataController::GEDMetadataToPanel(const TGEDMetadata *i_Metadata)
{
    if (!i_Metadata)
        return false;
    const TGEDPanelValues values = MetadataToPanel(*i_Metadata, m_Types, m_Folders);
    TMetadataUi &ui = m_Ui;
    // m_bLoading and the blockers together keep the filling from counting as the user's changes.
    m_bLoading = true;
    {
        const QSignalBlocker b1(ui.tbGED_FileName), b2(ui.dtpGED_CreatedAt), b3(ui.dtpGED_Vintage),
            b4(ui.ckbGED_Vintage), b5(ui.mmGED_Complement), b6(ui.mmGED_Note),
            b7(ui.cbGED_CustomerVisible), b8(ui.dtpGED_ScannedAt);
        ui.tbGED_FileName->setText(values.name);
        ui.dtpGED_CreatedAt->setDateTime(values.createdAt);
        ui.dtpGED_Vintage->setDate(values.vintageMonth);
        ui.ckbGED_Vintage->setChecked(values.hasVintage);
        // The choice is set before the caption and the customer-visible row, which both read it.
        m_GEDChainedObject = values.choice;
        DisplayGEDClassification();
        SetMemoText(ui.mmGED_Complement, values.complementText);
        SetMemoText(ui.mmGED_Note, values.noteText);
        ui.cbGED_CustomerVisible->setCurrentIndex(values.customerVisibleItem);
        UpdateCustomerVisible();
        ui.dtpGED_ScannedAt->setDateTime(values.scanDate);
    }
    // After the blockers: the cover must follow the check box value just loaded.
    UpdateVintageCover();
    m_bLoading = false;
    // A freshly filled panel holds no change of the user's.
    m_bModified = false;
    return true;
}

bool TAcquireMetadataController::ClassicMetadataToPanel(const TAccountingDocMetadata *i_Metadata)
{
    if (!i_Metadata)
        return false;
    m_bLoading = true;
    {
        const QSignalBlocker blocker(m_Ui.mmClassic_Comment);
        SetMemoText(m_Ui.mmClassic_Comment, i_Metadata->Comment());
    }
    m_bLoading = false;
    m_bModified = false;
    return true;
}

TGEDPanelValues TAcquireMetadataController::PanelValues() const
{
    TGEDPanelValues v;
    v.name = m_Ui.tbGED_FileName->text();
    v.choice = m_GEDChainedObject;
    v.createdAt = m_Ui.dtpGED_CreatedAt->dateTime();
    v.hasVintage = m_Ui.ckbGED_Vintage->isChecked();
    v.vintageMonth = m_Ui.dtpGED_Vintage->date();
    v.complementText = m_Ui.mmGED_Complement->toPlainText();
    v.noteText = m_Ui.mmGED_Note->toPlainText();
    v.customerVisibleItem = m_Ui.cbGED_CustomerVisible->currentIndex();
    v.scanDate = m_Ui.dtpGED_ScannedAt->dateTime();
    return v;
}

bool TAcquireMetadataController::GEDPanelToMetadata(TGEDMetadata *i_Metadata, bool i_bForceName,
                                                    const QStringList &i_OtherNames,
                                                    TeNameOutcome *o_Name)
{
    if (!i_Metadata)
        return false;
    TGEDPanelValues values = PanelValues();
    // The name compared and saved is SavedName's form of the typed text.
    values.name = SavedName(values.name);
    TeNameOutcome outcome = TeNameOutcome::Written;
    // An unchanged name is not checked again, so a document keeps a name that an existing
    // duplicate would refuse.
    if (values.name == i_Metadata->StrName() && !i_bForceName) {
        outcome = TeNameOutcome::Unchanged;
    } else {
        // The whole text is checked here: a paste or an emptied field never reaches the file.
        const TeNameCheck check = CheckName(values.name);
        QString warning = NameCheckMessage(check, values.name);
        // A non-empty warning refuses the name; uniqueness is asked only of a name that passes
        // CheckName, and never when forced.
        if (check == TeNameCheck::Ok && !i_bForceName &&
            !IsDocumentNameFree(i_OtherNames, values.name))
            warning = qynTr("Ce nom de document est déjà utilisé.");
        if (!warning.isEmpty()) {
            outcome = TeNameOutcome::Refused;
            const QSignalBlocker blocker(m_Ui.tbGED_FileName);
            // The field goes back to the stored name, blocked so this is not a new edit.
            m_Ui.tbGED_FileName->setText(i_Metadata->StrName());
            Warn(warning);
        }
    }
    // The other fields are written whatever the name's outcome; the name only when Written.
    PanelToMetadata(values, outcome == TeNameOutcome::Written, *i_Metadata);
    if (o_Name)
        *o_Name = outcome;
    // True for any non-null metadata, even with the name refused.
    return true;
}

bool TAcquireMetadataController::ClassicPanelToMetadata(TAccountingDocMetadata *i_Metadata)
{
    if (!i_Metadata)
        return false;
    i_Metadata->SetComment(MemoText(m_Ui.mmClassic_Comment->toPlainText()));
    return true;
}

// ---- Changes ----------------------------------------------------------------------------------

QWidget *TAcquireMetadataController::ControlOf(TeGEDControl i_eControl) const
{
    switch (i_eControl) {
    case TeGEDControl::Type:
        return m_Ui.PanGED_Type;
    case TeGEDControl::Complement:
        return m_Ui.mmGED_Complement;
    case TeGEDControl::CreatedAt:
        return m_Ui.dtpGED_CreatedAt;
    case TeGEDControl::Vintage:
        return m_Ui.dtpGED_Vintage;
    case TeGEDControl::Note:
        return m_Ui.mmGED_Note;
    case TeGEDControl::CustomerVisible:
        return m_Ui.cbGED_CustomerVisible;
    case TeGEDControl::Name:
        return m_Ui.tbGED_FileName;
    case TeGEDControl::ScanDate:
        return m_Ui.dtpGED_ScannedAt;
    }
    // Reached only for a value outside the cases; SetBold ignores the null.
    return nullptr;
}

void TAcquireMetadataController::SetBold(QWidget *i_Control, bool i_bBold)
{
    if (!i_Control)
        return;
    QFont font = i_Control->font();
    font.setBold(i_bBold);
    i_Control->setFont(font);
}

void TAcquireMetadataController::GEDFieldChanged(TeGEDControl i_eControl)
{
    // Programmatic changes while filling never count.
    if (m_bLoading)
        return;
    if (m_bMulti) {
        // In the multi-document form a change only marks the field, from a snapshot of the whole
        // panel; the document is not flagged modified.
        if (MarkMulti(i_eControl, PanelValues(), *m_Multi)) {
            SetBold(ControlOf(i_eControl), true);
            // The month is marked with its check box, whose state goes with it.
            if (i_eControl == TeGEDControl::Vintage)
                SetBold(m_Ui.ckbGED_Vintage, true);
        }
        return;
    }
    m_bModified = true;
    emit MetadataModified();
}

void TAcquireMetadataController::ClassicFieldChanged()
{
    if (m_bLoading)
        return;
    m_bModified = true;
    emit MetadataModified();
}

void TAcquireMetadataController::ResetMulti()
{
    m_Multi->Reset();
}

int TAcquireMetadataController::ApplyToDocuments(const QStringList &i_Files,
                                                 TOutcome *o_FirstFailure)
{
    // Counts the files written; the first failure's outcome alone is kept for the message.
    int written = 0;
    bool failed = false;
    for (const QString &file : i_Files) {
        // A document without metadata file yet gets one from its defaults, so that it is not
        // silently left out; an unreadable file is left as it is.
        TOutcome merged;
        // A document without a metadata file yet gets one built from the defaults, Load run
        // without its second flag set, so it is not skipped.
        if (!QFileInfo::exists(TMyMetadata::MetadataFileOf(file))) {
            TGEDMetadata metadata;
            SetGEDDefaults(metadata);
            metadata.Load(file, false);
            merged = m_Multi->MergeTo(&metadata);
        } else {
            merged = m_Multi->MergeTo(file);
        }
        if (merged) {
            ++written;
            continue;
        }
        QynTrace(
            QStringLiteral("!!! metadata of %1 not applied: %2").arg(file, merged.TraceText()));
        // Later failures are only traced.
        if (!failed && o_FirstFailure)
            *o_FirstFailure = merged;
        failed = true;
    }
    return written;
}

void TAcquireMetadataController::ApplyClicked()
{
    // No service gives no files: nothing written, no message, and Applied(0) still emitted.
    const QStringList files =
        m_Services.SelectedDocumentFiles ? m_Services.SelectedDocumentFiles() : QStringList();
    TOutcome firstFailure;
    const int written = ApplyToDocuments(files, &firstFailure);
    // Each document is written on its own: those that were not are told, with the first one's
    // reason; the others stay.
    if (written < files.size()) {
        QynTrace(QStringLiteral("!!! metadata applied to %1 of %2 documents")
                     .arg(written)
                     .arg(files.size()));
        TqynDialog::Error(firstFailure.Told(TMessageFormat::Fill(
            qynTr("Les informations n'ont pas pu être enregistrées pour %s des %s documents "
                  "sélectionnés."),
            {QString::number(files.size() - written), QString::number(files.size())})));
    }
    emit Applied(written);
}

// ---- Classification month ----------------------------------------------------------------------

void TAcquireMetadataController::UpdateVintageCover()
{
    const bool ticked = m_Ui.ckbGED_Vintage->isChecked();
    // The picker takes input only when ticked; unticked, the cover over it catches the click that
    // ticks it.
    m_Ui.dtpGED_Vintage->setEnabled(ticked);
    m_Ui.panGED_Vintage->setGeometry(m_Ui.dtpGED_Vintage->rect());
    m_Ui.panGED_Vintage->setVisible(!ticked);
    // Raised so the cover lies above the picker and receives its presses.
    if (!ticked)
        m_Ui.panGED_Vintage->raise();
}

void TAcquireMetadataController::VintageClicked(bool i_bByUser)
{
    UpdateVintageCover();
    // Ticking or unticking is a change of the vintage field like any other.
    GEDFieldChanged(TeGEDControl::Vintage);
    if (!i_bByUser || !m_Ui.ckbGED_Vintage->isChecked())
        return;
    // Ticking by hand opens the month's calendar: F4 on the picker.
    QDateTimeEdit *picker = m_Ui.dtpGED_Vintage;
    // F4 goes through eventFilter, which turns it into a press on the picker's arrow; unticking
    // opens nothing.
    picker->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &press);
    QCoreApplication::sendEvent(picker, &release);
}

// ---- Type-or-folder chooser -------------------------------------------------------------------

bool TAcquireMetadataController::IsChooserVisible() const
{
    return m_Ui.PanSelectArboDoc->isVisible();
}

void TAcquireMetadataController::ToggleGEDChooser()
{
    ShowGEDChooser(!IsChooserVisible());
}

void TAcquireMetadataController::ShowGEDChooser(bool i_bVisible)
{
    QWidget *chooser = m_Ui.PanSelectArboDoc;
    if (i_bVisible) {
        QWidget *panel = m_Ui.PanMetadataGED;
        // The chooser is placed just left of the GED panel, at its top and with its height, in the
        // chooser parent's coordinates.
        const QPoint topLeft = chooser->parentWidget()->mapFromGlobal(panel->mapToGlobal(QPoint()));
        chooser->setGeometry(topLeft.x() - chooser->width(), topLeft.y(), chooser->width(),
                             panel->height());
    }
    chooser->setVisible(i_bVisible);
    if (!i_bVisible)
        return;
    chooser->raise();
    {
        // Each opening starts with an empty filter and no pending typing, so the whole tree shows.
        const QSignalBlocker blocker(m_Ui.EFiltreTypeGED);
        m_Ui.EFiltreTypeGED->clear();
    }
    m_Typing.Cancel();
    m_TypingTimer.stop();
    RefilterChooser();
    m_Ui.EFiltreTypeGED->setFocus();
    // Run after the filter: the node is looked for among the rows the filtered model now holds.
    SelectCurrentChoiceInChooser();
}

void TAcquireMetadataController::RefilterChooser()
{
    m_Trees.Filter(m_Ui.EFiltreTypeGED->text());
    m_Ui.TVSelectArboGED->expandAll();
    m_Ui.TVSelectArboGED->scrollToTop();
}

void TAcquireMetadataController::SelectCurrentChoiceInChooser()
{
    QTreeView *tree = m_Ui.TVSelectArboGED;
    const QAbstractItemModel *model = tree->model();
    QModelIndex shown;
    if (m_GEDChainedObject && model) {
        // The first node in display order holding an object of the choice's class and id.
        std::vector<QModelIndex> stack{QModelIndex()};
        while (!stack.empty() && !shown.isValid()) {
            const QModelIndex parent = stack.back();
            stack.pop_back();
            for (int row = model->rowCount(parent) - 1; row >= 0; --row)
                stack.push_back(model->index(row, 0, parent));
            const IChainedObjectPtr object = TCustomChainedObjectList::ObjectOfIndex(parent);
            // The same class and id are enough: the choice object itself need not be in the tree.
            if (parent.isValid() && object &&
                object->_GetObjectType() == m_GEDChainedObject->_GetObjectType() &&
                object->GetId() == m_GEDChainedObject->GetId())
                shown = parent;
        }
    }
    if (shown.isValid()) {
        tree->setCurrentIndex(shown);
        tree->scrollTo(shown);
    } else {
        // No match leaves no node current, so validating without a new pick does nothing through
        // an old one.
        tree->clearSelection();
        tree->setCurrentIndex(QModelIndex());
        tree->scrollToTop();
    }
}

void TAcquireMetadataController::ValidateChooser()
{
    const QModelIndex current = m_Ui.TVSelectArboGED->currentIndex();
    const bool client = m_Services.IsClientProfile && m_Services.IsClientProfile();
    // ValidateChoice decides from the current node and the profile whether the pick is taken,
    // shown, flagged, and whether the chooser closes.
    const TChooserValidation v =
        ValidateChoice(current.isValid(), TCustomChainedObjectList::ObjectOfIndex(current), client);
    if (!v.act)
        return;
    // Taken even when not shown or flagged, as ValidateChoice returns it.
    m_GEDChainedObject = v.choice;
    if (v.shownAndFlagged) {
        DisplayGEDClassification();
        GEDFieldChanged(TeGEDControl::Type);
    }
    UpdateCustomerVisible();
    if (v.customerVisibleShown) {
        // Blocked: the value set with the choice is not marked as a change of its own.
        const QSignalBlocker blocker(m_Ui.cbGED_CustomerVisible);
        m_Ui.cbGED_CustomerVisible->setCurrentIndex(v.customerVisibleItem);
    }
    if (v.close)
        ShowGEDChooser(false);
}

void TAcquireMetadataController::ClearType()
{
    // Clearing the type is a change the user made: marked or flagged like a validated choice.
    ShowGEDChooser(false);
    m_GEDChainedObject.reset();
    DisplayGEDClassification();
    UpdateCustomerVisible();
    GEDFieldChanged(TeGEDControl::Type);
}

void TAcquireMetadataController::DisplayGEDClassification()
{
    // Caption and hint come from the choice and the box name; no choice gives ClassificationText's
    // text for none.
    const TClassificationText t = ClassificationText(
        m_GEDChainedObject.get(), m_Services.BoxName ? m_Services.BoxName() : QString());
    m_Ui.PanGED_Type->SetCaption(t.text);
    m_Ui.PanGED_Type->setToolTip(t.hint);
}

void TAcquireMetadataController::UpdateCustomerVisible()
{
    const bool client = m_Services.IsClientProfile && m_Services.IsClientProfile();
    SetRowVisible(m_Ui.cbGED_CustomerVisible,
                  CustomerVisibleShown(client, m_GEDChainedObject.get()));
}
