/*
 * Keeps the stack of running steps and a separate end flag; it emits Changed on every change, and
 * StepsEnded when the last step leaves.
 */
#include "app/acquire/Activity.h"

#include "foundation/QynFileTracer.h"

TeActivity TActivity::Current() const
{
    if (m_bEnding)
        return TeActivity::Ending;
    return m_Steps.isEmpty() ? TeActivity::Idle : m_Steps.last();
}

void TActivity::Enter(TeActivity i_eStep)
{
    m_Steps.append(i_eStep);
    emit Changed();
}

void TActivity::Leave(TeActivity i_eStep)
{
    // The last entry of that kind goes, wherever it stands: with [OpeningCompany, Importing],
    // leaving OpeningCompany keeps [Importing], and Current stays Importing.
    const qsizetype at = m_Steps.lastIndexOf(i_eStep);
    // An unmatched Leave is traced and changes nothing, so no StepsEnded is sent for it.
    if (at < 0) {
        QynTrace(QStringLiteral("!!! activity %1 left but never entered").arg(Name(i_eStep)));
        return;
    }
    m_Steps.removeAt(at);
    emit Changed();
    if (m_Steps.isEmpty())
        emit StepsEnded();
}

void TActivity::AskEnd()
{
    // The exchange lets only the first of several asks trace and emit; TakeBackEnd mirrors it.
    if (m_bEnding.exchange(true))
        return;
    QynTrace(QStringLiteral("end asked during %1")
                 .arg(m_Steps.isEmpty() ? Name(TeActivity::Idle) : Name(m_Steps.last())));
    emit Changed();
}

void TActivity::TakeBackEnd()
{
    if (!m_bEnding.exchange(false))
        return;
    emit Changed();
}

QString TActivity::Name(TeActivity i_eStep)
{
    switch (i_eStep) {
    case TeActivity::Idle:
        return QStringLiteral("idle");
    case TeActivity::OpeningCompany:
        return QStringLiteral("company opening");
    case TeActivity::Importing:
        return QStringLiteral("import");
    case TeActivity::Sending:
        return QStringLiteral("send");
    case TeActivity::Scanning:
        return QStringLiteral("scan");
    case TeActivity::KeepingSession:
        return QStringLiteral("session ping");
    case TeActivity::TrayCommand:
        return QStringLiteral("tray command");
    case TeActivity::PageEdit:
        return QStringLiteral("page edit");
    case TeActivity::Ending:
        return QStringLiteral("end");
    }
    return {};
}
