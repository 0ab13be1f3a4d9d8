// Account data and the send summary.

#include "workspace/AccountingFirm.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/User.h"

#include <gtest/gtest.h>

TEST(UserInfo, NewUserAndHint)
{
    TUserInfo user;
    // A user with no data set shows "?" for each part, and the hint is still built as first name,
    // space, last name, CR LF, third part.
    EXPECT_EQ(user.ToString(), "?");
    EXPECT_EQ(user.GetHint(), "? ?\r\n?");
    EXPECT_FALSE(user.CanListAccountingFirms());
    // A new user has no requirements, no profile type and an accounting firm with an empty id.
    EXPECT_EQ(user.eProfileType(), TeProfileType::Unknown);
    EXPECT_FALSE(user.IsSalesTermsRequired() || user.IsServiceTermsRequired() ||
                 user.IsMandateRequired() || user.HasRequirements());
    EXPECT_TRUE(user.AccountingFirm().Id().isEmpty());

    // The hint upper-cases the second argument, accented letters included, while ToString gives
    // only the first argument.
    user.SetInfo("Anne", QString::fromUtf8("Durand-Lefèvre"), "x");
    EXPECT_EQ(user.ToString(), "Anne");
    EXPECT_EQ(user.GetHint(), QString::fromUtf8("Anne DURAND-LEFÈVRE\r\nx"));
}

TEST(UserInfo, RolesThatAllowListingFirms)
{
    // Each row pairs a set of roles with whether it may list firms. The switch role matches
    // whatever its letter case, support level 3 is enough on its own, and neither level 2 nor a
    // role that only starts like the switch role is enough.
    struct Case
    {
        QStringList roles;
        bool allowed;
    } cases[] = {
        {{}, false},
        {{"ROLE_USER", "ROLE_SWITCH_ACCOUNTING_FIRM"}, true},
        {{"ROLE_SUPPORT_LEVEL_3"}, true},
        {{"role_switch_accounting_firm"}, true},
        {{"ROLE_SUPPORT_LEVEL_2", "ROLE_SWITCH"}, false},
    };
    for (const Case &c : cases) {
        TUserInfo user;
        // Roles() hands back a list that can be assigned in place.
        user.Roles() = c.roles;
        EXPECT_EQ(user.CanListAccountingFirms(), c.allowed) << c.roles.join(",").toStdString();
    }
}

TEST(UserInfo, ProfileIds)
{
    // Ids 1 to 5, 21 to 23 and 31 to 33 map to the three known types. The ids just outside each
    // range, 0 and -1 map to Unknown.
    const std::pair<int, TeProfileType> cases[] = {
        {0, TeProfileType::Unknown},  {1, TeProfileType::Cabinet}, {5, TeProfileType::Cabinet},
        {6, TeProfileType::Unknown},  {21, TeProfileType::Client}, {23, TeProfileType::Client},
        {24, TeProfileType::Unknown}, {31, TeProfileType::Qynora}, {33, TeProfileType::Qynora},
        {34, TeProfileType::Unknown}, {-1, TeProfileType::Unknown}};
    for (const auto &[id, type] : cases)
        EXPECT_EQ(TUserInfo::ProfileTypeFromId(id), type) << id;
}

TEST(AccountingFirm, KeepsIdAndName)
{
    const TAccountingFirm firm("12", "Cabinet Martin");
    EXPECT_EQ(firm.Id(), "12");
    EXPECT_EQ(firm.CorporateName(), "Cabinet Martin");
}

// The summary text: company id as a number, books with sent documents only, in list order.
TEST(SendSummary, ExactText)
{
    TCompanyDataWrapper data("4242", "ACME", "F01");
    data.BookList().Add("AC", "Achats", "A");
    data.BookList().Add("VT\\2", "Ventes", "V");
    data.BookList().Add("BQ", "Banque", "BS");
    // Before any count is raised, the books array is empty, since books with no documents are left
    // out. The id "4242" is written as the number 4242.
    EXPECT_EQ(data.ToJSONString(), R"({"company":{"id":4242},"books":[]})");
    data.BookList().GetBookById("BQ")->IncDocumentCount();
    data.BookList().GetBookById("VT\\2")->IncDocumentCount();
    data.BookList().GetBookById("BQ")->IncDocumentCount();
    // Book lookup by id is case-sensitive: "bq" finds nothing.
    EXPECT_EQ(data.BookList().GetBookById("bq"), nullptr);
    // Books appear in list order (VT\2 before BQ), not in the order their counts were raised. The
    // backslash is escaped in the JSON.
    EXPECT_EQ(
        data.ToJSONString(),
        R"({"company":{"id":4242},"books":[{"id":"VT\\2","document_count":1},{"id":"BQ","document_count":2}]})");

    TJSONObject all = TJSONObject::object();
    // With false as the last argument, every book is written, AC with count 0 included.
    ASSERT_TRUE(data.BookList().ToJSON(&all, "books", false));
    EXPECT_EQ(
        TqynJSON::ToBytes(all),
        R"({"books":[{"id":"AC","document_count":0},{"id":"VT\\2","document_count":1},{"id":"BQ","document_count":2}]})");
    // A null target object gives false.
    EXPECT_FALSE(data.BookList().ToJSON(nullptr, "books", false));

    // Every book's count goes back to 0. Item past the last of the three books gives nullptr.
    data.BookList().ResultAllDocumentCount();
    EXPECT_EQ(data.BookList().Item(2)->DocumentCount(), 0);
    EXPECT_EQ(data.BookList().Item(3), nullptr);
}

// Two books of one id: every file counts on the first.
TEST(SendSummary, RepeatedBookIdCountsOnTheFirst)
{
    TCompanyDataWrapper data("1", "A", "F");
    // Add accepts a second book with the same id, and lookup by that id always returns the first
    // one.
    TBook *first = data.BookList().Add("J", "J1", "A");
    data.BookList().Add("J", "J2", "A");
    for (int i = 0; i < 3; ++i)
        data.BookList().GetBookById("J")->IncDocumentCount();
    EXPECT_EQ(first->DocumentCount(), 3);
    EXPECT_EQ(data.BookList().Item(1)->DocumentCount(), 0);
}

// A company id that is no whole number loses the "company" pair only.
TEST(SendSummary, BadCompanyIdLeavesOutTheCompany)
{
    TCompanyDataWrapper data("12a", "A", "F");
    data.BookList().Add("J", "J", "A")->IncDocumentCount();
    // "12a" is not a whole number, so only the "company" pair is dropped and the books are still
    // written.
    EXPECT_EQ(data.ToJSONString(), R"({"books":[{"id":"J","document_count":1}]})");

    TJSONObject book = TJSONObject::object();
    // A book written under a key becomes a nested object at that key.
    ASSERT_TRUE(data.BookList().Item(0)->ToJSON(&book, "b"));
    EXPECT_EQ(TqynJSON::ToBytes(book), R"({"b":{"id":"J","document_count":1}})");
    TJSONObject company = TJSONObject::object();
    // With an empty key, the company's fields go straight into the target object, and only the
    // numeric id is written.
    ASSERT_TRUE(TCompany("7", "n", "f").ToJSON(&company, QString()));
    EXPECT_EQ(TqynJSON::ToBytes(company), R"({"id":7})");
}
