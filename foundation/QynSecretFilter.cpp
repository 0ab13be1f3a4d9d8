#include "foundation/QynSecretFilter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

namespace {

QMutex &SecretsMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &Secrets()
{
    static QStringList secrets;
    return secrets;
}

// The handler in place before the filter; written once, on the UI thread at start.
QtMessageHandler gPreviousHandler = nullptr;

void MaskingMessageHandler(QtMsgType i_eType, const QMessageLogContext &i_Context,
                           const QString &i_StrMessage)
{
    if (gPreviousHandler)
        gPreviousHandler(i_eType, i_Context, TQynSecretFilter::Mask(i_StrMessage));
}

// Values that are secrets whatever they hold: the token of an Authorization header, the values
// of token/password parameters (query strings, form fields, "key=value" texts) and of JSON
// pairs named so. Group 1 keeps what precedes the value, group 2 is the value.
const QRegularExpression &SecretValuePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((authorization\s*:\s*(?:token|bearer|basic)\s+)([^\s,;"'&]+))re"
                       R"re(|(\b(?:token|password|passwd|pwd)\s*=\s*)([^\s,;"'&]+))re"
                       R"re(|("(?:token|password|passwd|pwd)"\s*:\s*")((?:[^"\\]|\\.)+))re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

constexpr int MinSecretLength = 4;

} // namespace

void TQynSecretFilter::Register(const QString &i_Secret)
{
    if (i_Secret.size() < MinSecretLength)
        return;
    QMutexLocker lock(&SecretsMutex());
    if (!Secrets().contains(i_Secret))
        Secrets().append(i_Secret);
    // Longest first, so that a secret containing another is masked whole.
    std::sort(Secrets().begin(), Secrets().end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void TQynSecretFilter::Unregister(const QString &i_Secret)
{
    QMutexLocker lock(&SecretsMutex());
    Secrets().removeAll(i_Secret);
}

void TQynSecretFilter::UnregisterAll()
{
    QMutexLocker lock(&SecretsMutex());
    Secrets().clear();
}

QString TQynSecretFilter::Mask(const QString &i_Text)
{
    QString result = i_Text;
    {
        QMutexLocker lock(&SecretsMutex());
        for (const QString &secret : Secrets())
            result.replace(secret, Placeholder);
    }
    QString masked;
    qsizetype last = 0;
    auto it = SecretValuePattern().globalMatch(result);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        int valueGroup = 2;
        while (valueGroup < 6 && m.capturedStart(valueGroup) < 0)
            valueGroup += 2;
        masked += QStringView(result).mid(last, m.capturedStart(valueGroup) - last);
        masked += Placeholder;
        last = m.capturedEnd(valueGroup);
    }
    masked += QStringView(result).mid(last);
    return masked;
}

void TQynSecretFilter::InstallQtMessageFilter()
{
    const QtMessageHandler previous = qInstallMessageHandler(MaskingMessageHandler);
    if (previous != MaskingMessageHandler)
        gPreviousHandler = previous;
}
