#include "app/acquire/CloseGuard.h"

#include <gtest/gtest.h>

// Empty trashes: no question, and the close counts as confirmed.
TEST(CloseGuard, EmptyTrashesCloseWithoutQuestion)
{
    CloseGuard guard;
    int asked = 0;
    EXPECT_TRUE(guard.CanClose(false, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(guard.TrashEmptyingAllowed());
}

// "No" keeps the window and never allows the trashes to be emptied; a later "Yes" does.
TEST(CloseGuard, AnswerDecides)
{
    CloseGuard guard;
    EXPECT_FALSE(guard.TrashEmptyingAllowed()); // no close yet: other exits keep the trashes
    EXPECT_FALSE(guard.CanClose(true, [] { return false; }));
    EXPECT_FALSE(guard.TrashEmptyingAllowed());
    EXPECT_FALSE(guard.CanClose(true, nullptr));
    EXPECT_TRUE(guard.CanClose(true, [] { return true; }));
    EXPECT_TRUE(guard.TrashEmptyingAllowed());
}
