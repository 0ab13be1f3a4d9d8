#include "app/acquire/CompanyPager.h"

#include <gtest/gtest.h>

// A company seen on an earlier page, or twice on a page, is listed once; a new firm or search
// starts over.
TEST(CompanyPager, ListsEachCompanyOnce)
{
    CompanyPager pager;
    EXPECT_EQ(CompanyPager::kPageSize, 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(pager.TakeIfNew(QString::number(i)));
    EXPECT_FALSE(pager.TakeIfNew("42"));
    EXPECT_TRUE(pager.IsListed("99"));
    EXPECT_EQ(pager.ListedCount(), 100);
    pager.NextRequest() = "https://127.0.0.1/companies?page=2";
    pager.Restart();
    EXPECT_FALSE(pager.HasNextPage());
    EXPECT_TRUE(pager.TakeIfNew("42"));
}

// The next page is fetched only from the last row of a non-empty list with a next link.
TEST(CompanyPager, NextPageRule)
{
    CompanyPager pager;
    EXPECT_FALSE(pager.ShouldLoadNextPage(99, 100));
    pager.NextRequest() = "next";
    EXPECT_TRUE(pager.ShouldLoadNextPage(99, 100));
    EXPECT_FALSE(pager.ShouldLoadNextPage(98, 100));
    EXPECT_FALSE(pager.ShouldLoadNextPage(-1, 0));
    EXPECT_FALSE(pager.ShouldLoadNextPage(0, 0));
}
