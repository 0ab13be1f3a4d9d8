#pragma once

// The journals of the chosen company, in the server's order; owns its books.

#include "workspace/Book.h"

#include <memory>
#include <vector>

class TBookList
{
public:
    TBook *Add(const QString &i_Id, const QString &i_Name, const QString &i_TypeJ);
    // The first book of exactly that id; nullptr when none.
    TBook *GetBookById(const QString &i_Id) const;
    // Sets every count to 0.
    void ResultAllDocumentCount();
    // An array under i_StrKeyNode (even empty) with one object per book, books with no document
    // left out when i_DeleteEmptyBooks.
    bool ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode, bool i_DeleteEmptyBooks) const;

    int Count() const { return static_cast<int>(m_Books.size()); }
    TBook *Item(int i_Index) const;

private:
    std::vector<std::unique_ptr<TBook>> m_Books;
};
