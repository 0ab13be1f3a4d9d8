#pragma once

// The program's message boxes. Every box the user sees goes through TqynDialog: it writes one
// trace line ("DIALOG %s : %s", "QUESTION %s : %s", "CONFIRM %s : %s", "RETRY %s : %s") and
// then hands the box to the installed implementation. The core holds no widget: the window
// layer installs the real boxes (foundation/gui/QynMessageBoxDialog.h) at start-up, tests
// install a TQynRecordingDialog. Without an implementation nothing is shown and the asking
// methods return the refusing answer (No, Cancel, Abort), so that nothing runs unasked.

#include <QList>
#include <QString>
#include <memory>

// Buttons of a box, used to ask for a default button.
enum TMsgDlgBtn
{
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore
};

// Results of the asking methods; callers compare against these numbers.
namespace QynDialogResult {
constexpr int None = 0;
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace QynDialogResult

// What a box looks like: its buttons and icon follow from the kind.
enum class TeQynDialogKind
{
    Information,    // OK, information icon
    Warning,        // OK, exclamation icon
    WarningDoRetry, // Yes/No, exclamation icon
    Error,          // OK, exclamation icon (the same as a warning)
    Debug,          // OK, information icon
    Question,       // Yes/No, question icon
    Confirm,        // OK/Cancel, question icon
    Retry           // Abort/Retry/Ignore, exclamation icon
};

// One box to show: what the implementation receives and what the recorder keeps.
struct TQynDialogRequest
{
    TeQynDialogKind Kind = TeQynDialogKind::Information;
    QString Caption; // as shown (already translated)
    QString Message; // as shown (callers translate it)
    TMsgDlgBtn DefaultButton = mbOK;
    bool Traced = true; // false only for the number-input checks' warnings
};

// Shows one box and returns the pressed button's QynDialogResult code (0 for boxes with a
// single OK button is allowed: the facade ignores it).
class IQynDialogImpl
{
public:
    virtual ~IQynDialogImpl() = default;
    virtual int Show(const TQynDialogRequest &i_Request) = 0;
};

// The facade every subsystem calls. UI thread only.
class TqynDialog
{
public:
    static void Information(const QString &i_StrMessage);
    static void Information(const QString &i_StrMessage, const QString &i_StrCaption);
    static void Warning(const QString &i_StrMessage);
    static void Warning(const QString &i_StrMessage, const QString &i_StrCaption);
    static int WarningDoRetry(const QString &i_StrMessage);
    static void Error(const QString &i_StrMessage);
    static void Error(const QString &i_StrMessage, const QString &i_StrCaption);
    static void Debug(const QString &i_StrMessage);
    static void Debug(const QString &i_StrMessage, const QString &i_StrCaption);
    static int Question(const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton = mbYes);
    static int Question(const QString &i_StrMessage, const QString &i_StrCaption,
                        TMsgDlgBtn i_DefaultButton = mbYes);
    static int Confirm(const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton = mbOK);
    static int Confirm(const QString &i_StrMessage, const QString &i_StrCaption,
                       TMsgDlgBtn i_DefaultButton = mbOK);
    static int Retry(const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton = mbRetry);
    static int Retry(const QString &i_StrMessage, const QString &i_StrCaption,
                     TMsgDlgBtn i_DefaultButton = mbRetry);

    // The warning of the number-input checks: shown like Warning, but without a trace line.
    static void WarningUntraced(const QString &i_StrMessage);

    // Installs the implementation that shows the boxes; returns the previous one.
    static std::shared_ptr<IQynDialogImpl>
    SetImplementation(std::shared_ptr<IQynDialogImpl> i_Impl);
    static std::shared_ptr<IQynDialogImpl> Implementation();

    // The trace text of a request ("DIALOG %s : %s" ...); empty for untraced requests.
    static QString TraceText(const TQynDialogRequest &i_Request);

private:
    static int Run(TeQynDialogKind i_Kind, const QString &i_StrCaption, const QString &i_StrMessage,
                   TMsgDlgBtn i_DefaultButton, bool i_bTraced = true);
};

// Test implementation: keeps every request and answers from a queue of scripted results
// (the refusing answer of the kind once the queue is empty).
class TQynRecordingDialog : public IQynDialogImpl
{
public:
    int Show(const TQynDialogRequest &i_Request) override;

    void QueueAnswer(int i_iResult) { m_Answers.append(i_iResult); }
    const QList<TQynDialogRequest> &Requests() const { return m_Requests; }
    void Clear();

    // The answer given when no scripted one is left: No, Cancel or Abort for the asking
    // kinds, 0 for the single-button boxes.
    static int RefusingAnswer(TeQynDialogKind i_Kind);

private:
    QList<TQynDialogRequest> m_Requests;
    QList<int> m_Answers;
};

// Installs an implementation for the lifetime of the object (tests, render tool) and puts
// the previous one back afterwards.
class TQynDialogScope
{
public:
    explicit TQynDialogScope(std::shared_ptr<IQynDialogImpl> i_Impl)
        : m_Previous(TqynDialog::SetImplementation(std::move(i_Impl)))
    {}
    ~TQynDialogScope() { TqynDialog::SetImplementation(m_Previous); }
    TQynDialogScope(const TQynDialogScope &) = delete;
    TQynDialogScope &operator=(const TQynDialogScope &) = delete;

private:
    std::shared_ptr<IQynDialogImpl> m_Previous;
};
