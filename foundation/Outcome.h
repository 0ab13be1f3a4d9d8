#pragma once

// The answer of an operation that can fail (a save, a write, a deletion, a move, a rename):
// success, or the failure with its reason in the program's words and the library's own detail
// (TFailure). The reason travels with the answer, so a caller that tells the user shows why this
// very operation failed, whatever ran after it.
//
// Nothing may drop a failure unseen. The compiler refuses a dropped answer (and a dropped
// Ok()); what it cannot see (an outcome stored and never read, one returned through a void
// callback) the outcome sees itself: each outcome object knows whether it was examined (Ok(),
// the bool test, Failed(), Told(), TraceText()). A copy or a move hands the duty on: the new
// object must be examined, the one it came from is cleared of it. A failure that dies (or is
// overwritten) unexamined is traced with the place that made it; builds with
// FOLIANTA_STRICT_OUTCOMES (every build but Release) end the process there, so that a test
// meets it at once. The one visible way to discard is `(void)outcome.Ok();` with the reason
// beside it.

#include "foundation/FailureReason.h"

#include <optional>
#include <source_location>

struct TDurableOutcome;

class [[nodiscard]] TOutcome
{
public:
    // Success.
    TOutcome() = default;
    // The failure i_Failure, made at i_Where.
    TOutcome(TFailure i_Failure, std::source_location i_Where = std::source_location::current())
        : m_Failure(std::move(i_Failure))
        , m_Where(i_Where)
    {}
    TOutcome(const TOutcome &i_Other);
    TOutcome(TOutcome &&i_Other) noexcept;
    TOutcome &operator=(const TOutcome &i_Other);
    TOutcome &operator=(TOutcome &&i_Other) noexcept;
    ~TOutcome();

    // Success, or the durable write's failure classified by its kind.
    static TOutcome OfDurable(const TDurableOutcome &i_Outcome,
                              std::source_location i_Where = std::source_location::current());
    // A failure of kind Other, i_StrDetail for the trace and the technical line.
    static TOutcome Failed(const QString &i_StrDetail,
                           std::source_location i_Where = std::source_location::current())
    {
        return {TFailure::Of(TeFailureKind::Other, i_StrDetail), i_Where};
    }

    [[nodiscard]] bool Ok() const
    {
        m_bExamined = true;
        return !m_Failure;
    }
    explicit operator bool() const { return Ok(); }
    // The failure, or nullptr on success: a success has none to give.
    [[nodiscard]] const TFailure *Failed() const
    {
        m_bExamined = true;
        return m_Failure ? &*m_Failure : nullptr;
    }
    // i_StrText for the user, then the reason (and the technical detail) on lines of their own;
    // i_StrText alone on success.
    [[nodiscard]] QString Told(const QString &i_StrText) const;
    // The failure's trace line; empty on success.
    [[nodiscard]] QString TraceText() const;

    // What happens to a failure that dies unexamined: i_StrWhere names the place that made it.
    // Strict builds end the process; others trace it. Tests replace it to watch.
    using TUnexaminedHandler = void (*)(const QString &i_StrWhere, const QString &i_StrTrace);
    static TUnexaminedHandler SetUnexaminedHandler(TUnexaminedHandler i_Handler);

private:
    // Called before this object lets go of its failure.
    void Release() const;

    std::optional<TFailure> m_Failure;
    std::source_location m_Where;
    mutable bool m_bExamined = false;
};
