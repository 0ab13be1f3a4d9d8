/*
 * The three named entry points forward to the virtual Show with their fixed type, so a subclass
 * only implements Show; the recording notifier keeps each notice instead of showing it.
 */
#include "foundation/QynNotifier.h"

void TQynNotifier::Information(const QString &i_StrTitle, const QString &i_StrMessage)
{
    Show(TeQynNotificationType::Information, i_StrTitle, i_StrMessage);
}

void TQynNotifier::Warning(const QString &i_StrTitle, const QString &i_StrMessage)
{
    Show(TeQynNotificationType::Warning, i_StrTitle, i_StrMessage);
}

void TQynNotifier::Error(const QString &i_StrTitle, const QString &i_StrMessage)
{
    Show(TeQynNotificationType::Error, i_StrTitle, i_StrMessage);
}

void TQynRecordingNotifier::Show(TeQynNotificationType i_eNotificationType,
                                 const QString &i_StrTitle, const QString &i_StrMessage)
{
    // Notices accumulate in call order until Clear(), so a test reads the whole sequence of
    // notices raised.
    m_Notices.append({i_eNotificationType, i_StrTitle, i_StrMessage});
}
