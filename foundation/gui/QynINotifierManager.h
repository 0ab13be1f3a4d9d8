#pragma once

// A radio manager shared by buttons that sit in different parents: the notified object is the
// one button that stays down.

#include <QObject>

class INotifierManager
{
public:
    virtual ~INotifierManager() = default;
    // Makes i_o the current object (releasing the previous one); the result is always false.
    virtual bool Notify(QObject *i_o) = 0;
    virtual QObject *GetNotifiedObject() const = 0;
};
