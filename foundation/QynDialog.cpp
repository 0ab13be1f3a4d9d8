/*
 * Builds one request per box, traces it, and passes it to the implementation held in a single
 * function-local shared pointer. Each public method only fixes the kind, the default button and
 * whether the caption comes from the kind. With no implementation installed, Run answers as the
 * recorder does with an empty queue, through RefusingAnswer.
 */
#include "foundation/QynDialog.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"

namespace {

std::shared_ptr<IQynDialogImpl> &CurrentImpl()
{
    // Constructed on first use, and empty until SetImplementation installs one.
    static std::shared_ptr<IQynDialogImpl> impl;
    return impl;
}

// Used only when the caller passed a null caption; the captions are translated again at each call.
QString DefaultCaption(TeQynDialogKind i_Kind)
{
    switch (i_Kind) {
    case TeQynDialogKind::Information:
        return qynTr("Information");
    case TeQynDialogKind::Warning:
    case TeQynDialogKind::WarningDoRetry:
    case TeQynDialogKind::Retry:
        return qynTr("Avertissement");
    case TeQynDialogKind::Error:
        return qynTr("Erreur");
    case TeQynDialogKind::Debug:
        return QStringLiteral("DEBUG"); // never translated
    case TeQynDialogKind::Question:
        return qynTr("Question");
    case TeQynDialogKind::Confirm:
        return qynTr("Confirmation");
    }
    return {};
}

} // namespace

QString TqynDialog::TraceText(const TQynDialogRequest &i_Request)
{
    if (!i_Request.Traced)
        return {};
    QString format;
    // Information, Warning, WarningDoRetry and Error all share the plain "DIALOG" prefix.
    switch (i_Request.Kind) {
    case TeQynDialogKind::Debug:
        format = QStringLiteral("DIALOG DEBUG %1 : %2");
        break;
    case TeQynDialogKind::Question:
        format = QStringLiteral("QUESTION %1 : %2");
        break;
    case TeQynDialogKind::Confirm:
        format = QStringLiteral("CONFIRM %1 : %2");
        break;
    case TeQynDialogKind::Retry:
        format = QStringLiteral("RETRY %1 : %2");
        break;
    default:
        format = QStringLiteral("DIALOG %1 : %2");
        break;
    }
    // Substituted in one pass so that '%' signs in the caption stay literal.
    return format.arg(i_Request.Caption, i_Request.Message);
}

int TqynDialog::Run(TeQynDialogKind i_Kind, const QString &i_StrCaption,
                    const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton, bool i_bTraced)
{
    TQynDialogRequest request;
    request.Kind = i_Kind;
    // Only a null caption takes the kind's default; an empty string given on purpose stays empty.
    request.Caption = i_StrCaption.isNull() ? DefaultCaption(i_Kind) : i_StrCaption;
    request.Message = i_StrMessage;
    request.DefaultButton = i_DefaultButton;
    request.Traced = i_bTraced;
    // The trace line is written before the box is shown, so it is already there while the box
    // waits for an answer.
    if (i_bTraced)
        QynTrace(TraceText(request));
    // A copy keeps the implementation alive even if a box replaces it while it is open.
    const std::shared_ptr<IQynDialogImpl> impl = CurrentImpl();
    if (!impl)
        return TQynRecordingDialog::RefusingAnswer(i_Kind);
    return impl->Show(request);
}

void TqynDialog::Information(const QString &i_StrMessage)
{
    // The pressed button's code is dropped, since an OK box has nothing to choose.
    Run(TeQynDialogKind::Information, QString(), i_StrMessage, mbOK);
}

void TqynDialog::Information(const QString &i_StrMessage, const QString &i_StrCaption)
{
    Run(TeQynDialogKind::Information, i_StrCaption, i_StrMessage, mbOK);
}

void TqynDialog::Warning(const QString &i_StrMessage)
{
    Run(TeQynDialogKind::Warning, QString(), i_StrMessage, mbOK);
}

void TqynDialog::Warning(const QString &i_StrMessage, const QString &i_StrCaption)
{
    Run(TeQynDialogKind::Warning, i_StrCaption, i_StrMessage, mbOK);
}

int TqynDialog::WarningDoRetry(const QString &i_StrMessage)
{
    // Yes is the default button, yet with no implementation the answer is No.
    return Run(TeQynDialogKind::WarningDoRetry, QString(), i_StrMessage, mbYes);
}

void TqynDialog::Error(const QString &i_StrMessage)
{
    Run(TeQynDialogKind::Error, QString(), i_StrMessage, mbOK);
}

void TqynDialog::Error(const QString &i_StrMessage, const QString &i_StrCaption)
{
    Run(TeQynDialogKind::Error, i_StrCaption, i_StrMessage, mbOK);
}

void TqynDialog::Debug(const QString &i_StrMessage)
{
    Run(TeQynDialogKind::Debug, QString(), i_StrMessage, mbOK);
}

void TqynDialog::Debug(const QString &i_StrMessage, const QString &i_StrCaption)
{
    Run(TeQynDialogKind::Debug, i_StrCaption, i_StrMessage, mbOK);
}

int TqynDialog::Question(const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton)
{
    return Run(TeQynDialogKind::Question, QString(), i_StrMessage, i_DefaultButton);
}

int TqynDialog::Question(const QString &i_StrMessage, const QString &i_StrCaption,
                         TMsgDlgBtn i_DefaultButton)
{
    return Run(TeQynDialogKind::Question, i_StrCaption, i_StrMessage, i_DefaultButton);
}

int TqynDialog::Confirm(const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton)
{
    return Run(TeQynDialogKind::Confirm, QString(), i_StrMessage, i_DefaultButton);
}

int TqynDialog::Confirm(const QString &i_StrMessage, const QString &i_StrCaption,
                        TMsgDlgBtn i_DefaultButton)
{
    return Run(TeQynDialogKind::Confirm, i_StrCaption, i_StrMessage, i_DefaultButton);
}

int TqynDialog::Retry(const QString &i_StrMessage, TMsgDlgBtn i_DefaultButton)
{
    return Run(TeQynDialogKind::Retry, QString(), i_StrMessage, i_DefaultButton);
}

int TqynDialog::Retry(const QString &i_StrMessage, const QString &i_StrCaption,
                      TMsgDlgBtn i_DefaultButton)
{
    return Run(TeQynDialogKind::Retry, i_StrCaption, i_StrMessage, i_DefaultButton);
}

void TqynDialog::WarningUntraced(const QString &i_StrMessage)
{
    // Only the trace flag differs from Warning; the request still carries Traced false to the
    // implementation.
    Run(TeQynDialogKind::Warning, QString(), i_StrMessage, mbOK, false);
}

std::shared_ptr<IQynDialogImpl>
TqynDialog::SetImplementation(std::shared_ptr<IQynDialogImpl> i_Impl)
{
    // Moving out leaves the stored pointer empty for a moment before the new one is put in; a box
    // already open keeps its own copy from Run.
    std::shared_ptr<IQynDialogImpl> previous = std::move(CurrentImpl());
    CurrentImpl() = std::move(i_Impl);
    return previous;
}

std::shared_ptr<IQynDialogImpl> TqynDialog::Implementation()
{
    // Returns a copy, so the caller shares ownership with the facade.
    return CurrentImpl();
}

int TQynRecordingDialog::Show(const TQynDialogRequest &i_Request)
{
    // Every request is kept, including those answered from the queue.
    m_Requests.append(i_Request);
    // Scripted answers are used in the order they were queued, one per box, whatever the box's
    // kind.
    if (!m_Answers.isEmpty())
        return m_Answers.takeFirst();
    return RefusingAnswer(i_Request.Kind);
}

void TQynRecordingDialog::Clear()
{
    // Drops the queued answers too, so a test that starts over must script them again.
    m_Requests.clear();
    m_Answers.clear();
}

int TQynRecordingDialog::RefusingAnswer(TeQynDialogKind i_Kind)
{
    // For example, with nothing queued a Confirm box gives 2 (Cancel) and a Retry box gives 3
    // (Abort), while Information, Warning, Error and Debug give None.
    switch (i_Kind) {
    case TeQynDialogKind::WarningDoRetry:
    case TeQynDialogKind::Question:
        return QynDialogResult::No;
    case TeQynDialogKind::Confirm:
        return QynDialogResult::Cancel;
    case TeQynDialogKind::Retry:
        return QynDialogResult::Abort;
    default:
        return QynDialogResult::None;
    }
}
