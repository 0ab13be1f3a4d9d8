#include "foundation/Outcome.h"

#include "platform/files/DurableFile.h"

TOutcome TOutcome::OfDurable(const TDurableOutcome &i_Outcome)
{
    if (i_Outcome.Ok())
        return {};
    return TFailure::OfDurable(i_Outcome);
}

QString TOutcome::Told(const QString &i_StrText) const
{
    if (!m_Failure)
        return i_StrText;
    return i_StrText + u'\n' + m_Failure->UserText();
}
