#pragma once

// The callback types that long operations (REST paging, sending, conversions, Ghostscript)
// receive from their caller. Everything runs on the user-interface thread: the progress
// callback keeps the window alive and may show what the message object reports; the closing
// callback stops loops when the application is shutting down.

#include <QString>
#include <functional>

// Base of every progress message (REST paging, converter progress, threshold processing).
// The receiver tests the concrete class with dynamic_cast and never keeps the object; a null
// pointer only asks the user interface to stay alive.
class TQynProcessMessage
{
public:
    virtual ~TQynProcessMessage() = default;
};

using TFuncParameterizedProcessMessage = std::function<void(const TQynProcessMessage *)>;
using TFuncAppClosing = std::function<bool()>;
// Answers what to do after an error: the dialog result code chosen by the caller.
using TFuncOnError = std::function<int(const QString &i_StrError)>;
