#pragma once

// The chosen company with its journals: the body of the send summary,
// {"company":{"id":<n>},"books":[{"id":"<journal>","document_count":<n>}]}.

#include "workspace/BookList.h"
#include "workspace/Company.h"

class TCompanyDataWrapper
{
public:
    TCompanyDataWrapper(const QString &i_CompanyId, const QString &i_CompanyName,
                        const QString &i_CompanyFileNumber);

    TCompany &Company() { return FCompany; }
    const TCompany &Company() const { return FCompany; }
    TBookList &BookList() { return FBookList; }
    const TBookList &BookList() const { return FBookList; }

    bool ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode, bool i_DeleteEmptyBooks) const;
    // The compact summary text, books without sent document left out; empty on failure.
    QString ToJSONString() const;

private:
    TCompany FCompany;
    TBookList FBookList;
};
