#pragma once

// Background notices (end of a send, refusals about the user's documents, update warnings):
// a title and a text shown as a notification balloon. Callers hold a TQynNotifier pointer
// (nullable: no notifier, no notice) and call Information / Warning / Error. The window layer
// provides the real one on the system tray, with an in-window fallback where the desktop has
// no tray (foundation/gui/QynTrayNotifier.h); tests use TQynRecordingNotifier.

#include <QList>
#include <QString>

enum class TeQynNotificationType
{
    None = 0,
    Information = 1,
    Warning = 2,
    Error = 3
};

class TQynNotifier
{
public:
    virtual ~TQynNotifier() = default;

    // Shows one notice of the given type. UI thread only.
    virtual void Show(TeQynNotificationType i_eNotificationType, const QString &i_StrTitle,
                      const QString &i_StrMessage) = 0;

    void Information(const QString &i_StrTitle, const QString &i_StrMessage);
    void Warning(const QString &i_StrTitle, const QString &i_StrMessage);
    void Error(const QString &i_StrTitle, const QString &i_StrMessage);
};

// Test notifier: keeps every notice in order.
class TQynRecordingNotifier : public TQynNotifier
{
public:
    struct TNotice
    {
        TeQynNotificationType Type = TeQynNotificationType::None;
        QString Title;
        QString Message;
    };

    void Show(TeQynNotificationType i_eNotificationType, const QString &i_StrTitle,
              const QString &i_StrMessage) override;

    const QList<TNotice> &Notices() const { return m_Notices; }
    void Clear() { m_Notices.clear(); }

private:
    QList<TNotice> m_Notices;
};
