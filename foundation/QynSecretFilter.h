#pragma once

// The one place that keeps secrets out of trace lines. Code that learns a secret (login token,
// proxy password...) registers it; every trace line passes through Mask before it is written.

#include <QString>

class TQynSecretFilter
{
public:
    // Remembers a secret to hide; empty or very short texts (under 4 characters) are ignored,
    // since masking them would garble ordinary words.
    static void Register(const QString &i_Secret);
    static void Unregister(const QString &i_Secret);
    static void UnregisterAll();
    // The text with every registered secret and every value of "Authorization: token xxx",
    // "token=xxx" and "password=xxx" (any letter case) replaced by "***".
    static QString Mask(const QString &i_Text);

    // Routes Qt's own messages (warnings on standard error, such as an address that could not
    // be opened) through Mask before the handler that was in place, for the rest of the
    // process. Installing twice keeps one filter.
    static void InstallQtMessageFilter();

    static inline const QString Placeholder = QStringLiteral("***");
};
