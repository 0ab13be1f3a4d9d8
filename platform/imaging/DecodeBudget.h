#pragma once

// The memory that page decodes may hold at once. Every decode of a page (the page views and
// thumbnails, the import, the threshold, the send) takes its share before it allocates and gives
// it back when it ends: a decode waits while others hold what it needs, and one that needs more
// than the whole budget is refused at once. The process shares one budget unless a caller (a
// test, a view with its own limit) gives a reader another.

#include <QtGlobal>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace imaging {

class DecodeBudget
{
public:
    // A full colour page at the largest size the TIFF reader accepts fits alone.
    static constexpr qint64 kDefaultBytes = qint64(1) << 30;

    explicit DecodeBudget(qint64 i_Bytes = kDefaultBytes);
    DecodeBudget(const DecodeBudget &) = delete;
    DecodeBudget &operator=(const DecodeBudget &) = delete;

    // The budget every reader uses unless given another.
    static std::shared_ptr<DecodeBudget> shared();

    qint64 total() const { return m_Total; }

    // A share of the budget, held until destroyed; empty (false) when the share asked for is
    // more than the whole budget.
    class Share
    {
    public:
        Share() = default;
        Share(Share &&i_Other) noexcept;
        Share &operator=(Share &&i_Other) noexcept;
        ~Share();
        explicit operator bool() const { return m_Budget != nullptr; }

    private:
        friend class DecodeBudget;
        Share(DecodeBudget *i_Budget, qint64 i_Bytes);
        void release();

        DecodeBudget *m_Budget = nullptr;
        qint64 m_Bytes = 0;
    };

    // Waits until i_Bytes are free and takes them; an empty share, at once, when they exceed
    // the whole budget.
    Share take(qint64 i_Bytes);

private:
    void give(qint64 i_Bytes);

    const qint64 m_Total;
    qint64 m_Free;
    std::mutex m_Mutex;
    std::condition_variable m_Freed;
};

} // namespace imaging
