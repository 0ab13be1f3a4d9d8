#pragma once

// The answer of an operation that can fail (a save, a write, a deletion, a move, a rename):
// success, or the failure with its reason in the program's words and the library's own detail
// (TFailure). The reason travels with the answer, so a caller that tells the user shows why this
// very operation failed, whatever ran after it. The compiler refuses a dropped answer: each
// caller tells the user, stops, or traces why it may go on.

#include "foundation/FailureReason.h"

#include <optional>

struct TDurableOutcome;

class [[nodiscard]] TOutcome
{
public:
    // Success.
    TOutcome() = default;
    // The failure i_Failure.
    TOutcome(TFailure i_Failure)
        : m_Failure(std::move(i_Failure))
    {}
    // Success, or the durable write's failure classified by its kind.
    static TOutcome OfDurable(const TDurableOutcome &i_Outcome);
    // A failure of kind Other, i_StrDetail for the trace and the technical line.
    static TOutcome Failed(const QString &i_StrDetail)
    {
        return TFailure::Of(TeFailureKind::Other, i_StrDetail);
    }

    bool Ok() const { return !m_Failure; }
    explicit operator bool() const { return Ok(); }
    // Only on failure.
    const TFailure &Failure() const { return *m_Failure; }
    // i_StrText for the user, then the reason (and the technical detail) on lines of their own;
    // i_StrText alone on success.
    QString Told(const QString &i_StrText) const;
    // The failure's trace line; empty on success.
    QString TraceText() const { return m_Failure ? m_Failure->TraceText() : QString(); }

private:
    std::optional<TFailure> m_Failure;
};
