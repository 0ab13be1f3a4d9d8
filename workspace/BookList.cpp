/*
 * Owns the journals in the order they were added and hands out raw pointers to them. Lookups by id
 * or index scan or index the vector. ToJSON turns the list into one array of book objects,
 * optionally without the books that got no document.
 */
#include "workspace/BookList.h"

#include "foundation/QynFileTracer.h"

#include <exception>

TBook *TBookList::Add(const QString &i_Id, const QString &i_Name, const QString &i_TypeJ)
{
    // Books are held through unique_ptr, so a growing vector moves only the pointers and the
    // returned TBook stays valid for the list's lifetime.
    m_Books.push_back(std::make_unique<TBook>(i_Id, i_Name, i_TypeJ));
    return m_Books.back().get();
}

TBook *TBookList::GetBookById(const QString &i_Id) const
{
    // A linear scan from the front: with duplicate ids, the earliest added book is returned.
    for (const auto &book : m_Books)
        if (book->Id() == i_Id)
            return book.get();
    return nullptr;
}

void TBookList::ResultAllDocumentCount()
{
    for (const auto &book : m_Books)
        book->ResetDocumentCount();
}

bool TBookList::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode,
                       bool i_DeleteEmptyBooks) const
{
    if (!i_oJSON)
        return false;
    try {
        // The whole array is built before anything touches i_oJSON, so an exception leaves the
        // target unchanged.
        TJSONObject array = TJSONObject::array();
        for (const auto &book : m_Books) {
            // The test is <= 0, so negative counts are dropped too. Example: counts 2, 0 and 1
            // with i_DeleteEmptyBooks give an array of two objects.
            if (i_DeleteEmptyBooks && book->DocumentCount() <= 0)
                continue;
            TJSONObject item = TJSONObject::object();
            // The empty key makes the book write its fields straight into item.
            book->ToJSON(&item, QString());
            array.push_back(std::move(item));
        }
        (*i_oJSON)[i_StrKeyNode.toStdString()] = std::move(array);
        return true;
    } catch (const std::exception &e) {
        // Answered false: the caller does not write what it could not build.
        QynTraceExc(QStringLiteral("!!! journal list not built"), e);
        return false;
    }
}

TBook *TBookList::Item(int i_Index) const
{
    // Out-of-range indexes give nullptr rather than throwing.
    if (i_Index < 0 || i_Index >= Count())
        return nullptr;
    return m_Books[static_cast<size_t>(i_Index)].get();
}
