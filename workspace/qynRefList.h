#pragma once

// An ordered list of (shared) references with change notification, the base of the page list
// of a document. Every item that enters the list (add, insert) and every item that leaves it
// (delete, extract, clear) is reported to the installed handler; a move reports nothing.

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

enum class TListNotification
{
    Added,
    Extracted,
    Removed
};

template<class T> class TQynRefList
{
public:
    using TNotifyHandler = std::function<void(const T &i_Item, TListNotification i_Action)>;

    TQynRefList() = default;
    TQynRefList(const TQynRefList &) = delete;
    TQynRefList &operator=(const TQynRefList &) = delete;
    virtual ~TQynRefList() = default;

    int Count() const { return static_cast<int>(m_Items.size()); }
    bool IsEmpty() const { return m_Items.empty(); }

    // The item at i_Index, or the default value of T (nullptr) when out of range; never throws.
    T MyGetItem(int i_Index) const
    {
        if (i_Index < 0 || i_Index >= Count())
            return T{};
        return m_Items[static_cast<size_t>(i_Index)];
    }

    // Throws std::out_of_range when i_Index is outside 0..Count-1.
    const T &Item(int i_Index) const
    {
        CheckIndex(i_Index, Count() - 1);
        return m_Items[static_cast<size_t>(i_Index)];
    }

    int Add(const T &i_Item)
    {
        m_Items.push_back(i_Item);
        Notify(i_Item, TListNotification::Added);
        return Count() - 1;
    }

    // Valid indexes are 0..Count; any other throws std::out_of_range and adds nothing.
    void Insert(int i_Index, const T &i_Item)
    {
        CheckIndex(i_Index, Count());
        m_Items.insert(m_Items.begin() + i_Index, i_Item);
        Notify(i_Item, TListNotification::Added);
    }

    // Throws std::out_of_range when i_Index is outside 0..Count-1; nothing changes then.
    void Delete(int i_Index)
    {
        CheckIndex(i_Index, Count() - 1);
        T item = std::move(m_Items[static_cast<size_t>(i_Index)]);
        m_Items.erase(m_Items.begin() + i_Index);
        Notify(item, TListNotification::Removed);
    }

    T Extract(int i_Index)
    {
        CheckIndex(i_Index, Count() - 1);
        T item = std::move(m_Items[static_cast<size_t>(i_Index)]);
        m_Items.erase(m_Items.begin() + i_Index);
        Notify(item, TListNotification::Extracted);
        return item;
    }

    int IndexOf(const T &i_Item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_Items[static_cast<size_t>(i)] == i_Item)
                return i;
        return -1;
    }

    // Removes the first occurrence; returns its former index or -1.
    int Remove(const T &i_Item)
    {
        const int index = IndexOf(i_Item);
        if (index >= 0)
            Delete(index);
        return index;
    }

    // Moves without notification. Throws std::out_of_range for an index outside 0..Count-1.
    void Move(int i_CurIndex, int i_NewIndex)
    {
        CheckIndex(i_CurIndex, Count() - 1);
        CheckIndex(i_NewIndex, Count() - 1);
        if (i_CurIndex == i_NewIndex)
            return;
        T item = std::move(m_Items[static_cast<size_t>(i_CurIndex)]);
        m_Items.erase(m_Items.begin() + i_CurIndex);
        m_Items.insert(m_Items.begin() + i_NewIndex, std::move(item));
    }

    // Empties the list, reporting every item as removed (last first).
    void Clear()
    {
        while (!m_Items.empty()) {
            T item = std::move(m_Items.back());
            m_Items.pop_back();
            Notify(item, TListNotification::Removed);
        }
    }

    typename std::vector<T>::const_iterator begin() const { return m_Items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_Items.end(); }

protected:
    void SetNotifyHandler(TNotifyHandler i_Handler) { m_OnNotify = std::move(i_Handler); }

private:
    static void CheckIndex(int i_Index, int i_Max)
    {
        if (i_Index < 0 || i_Index > i_Max)
            throw std::out_of_range("List index out of bounds");
    }
    void Notify(const T &i_Item, TListNotification i_Action)
    {
        if (m_OnNotify)
            m_OnNotify(i_Item, i_Action);
    }

    std::vector<T> m_Items;
    TNotifyHandler m_OnNotify;
};
