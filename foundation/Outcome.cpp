/*
 * Keeps each outcome's examined flag through copies, moves and destruction. Any failure released
 * unexamined goes to a handler held in an atomic, which ends the process in strict builds and
 * writes a trace line otherwise.
 */
#include "foundation/Outcome.h"

#include "foundation/QynFileTracer.h"
#include "platform/files/DurableFile.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

[[maybe_unused]] void EndOnUnexamined(const QString &i_StrWhere, const QString &i_StrTrace)
{
    std::fprintf(stderr, "Unexamined failure made at %s: %s\n", qPrintable(i_StrWhere),
                 qPrintable(i_StrTrace));
    std::fflush(stderr);
    std::abort();
}

[[maybe_unused]] void TraceUnexamined(const QString &i_StrWhere, const QString &i_StrTrace)
{
    QynTrace(QStringLiteral("Unexamined failure made at %1: %2").arg(i_StrWhere, i_StrTrace));
}

#ifdef FOLIANTA_STRICT_OUTCOMES
constexpr TOutcome::TUnexaminedHandler DefaultHandler = EndOnUnexamined;
#else
constexpr TOutcome::TUnexaminedHandler DefaultHandler = TraceUnexamined;
#endif

std::atomic<TOutcome::TUnexaminedHandler> gUnexaminedHandler{DefaultHandler};

// Gives "file:line (function)" for the place that made the failure.
QString PlaceName(const std::source_location &i_Where)
{
    return QStringLiteral("%1:%2 (%3)")
        .arg(QString::fromUtf8(i_Where.file_name()))
        .arg(i_Where.line())
        .arg(QString::fromUtf8(i_Where.function_name()));
}

} // namespace

// The copy starts unexamined, by the member's default, while the source is marked examined, so
// only the copy still owes a look.
TOutcome::TOutcome(const TOutcome &i_Other)
    : m_Failure(i_Other.m_Failure)
    , m_Where(i_Other.m_Where)
{
    i_Other.m_bExamined = true;
}

// Emptying the source's failure leaves its destructor nothing to report.
TOutcome::TOutcome(TOutcome &&i_Other) noexcept
    : m_Failure(std::exchange(i_Other.m_Failure, std::nullopt))
    , m_Where(i_Other.m_Where)
{}

TOutcome &TOutcome::operator=(const TOutcome &i_Other)
{
    // On self-assignment, Release would report this object's own unexamined failure.
    if (this == &i_Other)
        return *this;
    // A failure still held here is reported before it is overwritten.
    Release();
    m_Failure = i_Other.m_Failure;
    m_Where = i_Other.m_Where;
    m_bExamined = false;
    i_Other.m_bExamined = true;
    return *this;
}

TOutcome &TOutcome::operator=(TOutcome &&i_Other) noexcept
{
    if (this == &i_Other)
        return *this;
    Release();
    m_Failure = std::exchange(i_Other.m_Failure, std::nullopt);
    m_Where = i_Other.m_Where;
    m_bExamined = false;
    return *this;
}

TOutcome::~TOutcome()
{
    Release();
}

void TOutcome::Release() const
{
    if (m_Failure && !m_bExamined) {
        // Set first, so that a later Release on the same failure, such as the destructor's, does
        // not report it again.
        m_bExamined = true;
        gUnexaminedHandler.load()(PlaceName(m_Where), m_Failure->TraceText());
    }
}

TOutcome TOutcome::OfDurable(const TDurableOutcome &i_Outcome, std::source_location i_Where)
{
    if (i_Outcome.Ok())
        return {};
    return {TFailure::OfDurable(i_Outcome), i_Where};
}

QString TOutcome::Told(const QString &i_StrText) const
{
    const TFailure *failure = Failed();
    if (!failure)
        return i_StrText;
    return i_StrText + u'\n' + failure->UserText();
}

QString TOutcome::TraceText() const
{
    const TFailure *failure = Failed();
    return failure ? failure->TraceText() : QString();
}

TOutcome::TUnexaminedHandler TOutcome::SetUnexaminedHandler(TUnexaminedHandler i_Handler)
{
    // A null handler puts the default back; the previous handler is returned so that a test can
    // restore it.
    return gUnexaminedHandler.exchange(i_Handler ? i_Handler : DefaultHandler);
}
