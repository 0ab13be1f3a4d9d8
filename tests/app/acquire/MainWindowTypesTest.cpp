#include "app/acquire/MainWindowTypes.h"

#include <gtest/gtest.h>

// The first-page flag alone does not make a document modified.
TEST(TSStatusDocument, IsModified)
{
    TSStatusDocument s;
    EXPECT_FALSE(s.IsModified());
    s.bFirstPageModified = true;
    s.FIsGedDoc = true;
    EXPECT_FALSE(s.IsModified());
    s.bMetadataModified = true;
    EXPECT_TRUE(s.IsModified());
    s.ClearContentAndMetadata();
    EXPECT_FALSE(s.IsModified());
    EXPECT_TRUE(s.bFirstPageModified);
    s.bContentModified = true;
    EXPECT_TRUE(s.IsModified());
}
