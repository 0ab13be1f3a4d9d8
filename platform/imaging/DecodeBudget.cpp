/*
 * Keeps a count of free bytes under a mutex. take waits on the condition variable until a request
 * fits, subtracts it and returns a Share, and that Share's destructor or move-assignment returns
 * the bytes through give. A Share holds a raw pointer, so its budget must outlive every Share
 * taken from it.
 */
#include "platform/imaging/DecodeBudget.h"

#include <algorithm>
#include <utility>

namespace imaging {

// A total below 1 becomes 1, so the budget always has room for at least a one-byte request.
DecodeBudget::DecodeBudget(qint64 i_Bytes)
    : m_Total(std::max<qint64>(1, i_Bytes))
    , m_Free(m_Total)
{}

std::shared_ptr<DecodeBudget> DecodeBudget::shared()
{
    static const std::shared_ptr<DecodeBudget> budget = std::make_shared<DecodeBudget>();
    return budget;
}

DecodeBudget::Share DecodeBudget::take(qint64 i_Bytes)
{
    const qint64 bytes = std::max<qint64>(1, i_Bytes);
    // m_Total is const, so this refusal needs no lock; waiting here would never end.
    if (bytes > m_Total) {
        return {};
    }
    std::unique_lock lock(m_Mutex);
    m_Freed.wait(lock, [&] { return m_Free >= bytes; });
    m_Free -= bytes;
    return Share(this, bytes);
}

void DecodeBudget::give(qint64 i_Bytes)
{
    {
        const std::lock_guard lock(m_Mutex);
        m_Free += i_Bytes;
    }
    // Every waiter is woken because each needs a different amount. For example, with 1 GiB total
    // and 600 MiB held, a 500 MiB waiter goes on only after this give.
    m_Freed.notify_all();
}

DecodeBudget::Share::Share(DecodeBudget *i_Budget, qint64 i_Bytes)
    : m_Budget(i_Budget)
    , m_Bytes(i_Bytes)
{}

DecodeBudget::Share::Share(Share &&i_Other) noexcept
    : m_Budget(std::exchange(i_Other.m_Budget, nullptr))
    , m_Bytes(std::exchange(i_Other.m_Bytes, 0))
{}

DecodeBudget::Share &DecodeBudget::Share::operator=(Share &&i_Other) noexcept
{
    if (this != &i_Other) {
        release();
        m_Budget = std::exchange(i_Other.m_Budget, nullptr);
        m_Bytes = std::exchange(i_Other.m_Bytes, 0);
    }
    return *this;
}

DecodeBudget::Share::~Share()
{
    release();
}

void DecodeBudget::Share::release()
{
    // A moved-from or empty Share gives nothing back.
    if (m_Budget) {
        m_Budget->give(m_Bytes);
        m_Budget = nullptr;
    }
}

} // namespace imaging
