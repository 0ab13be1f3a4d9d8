/*
 * Checks how a company's folders are laid out: For builds the Documents, Archivage and Temp paths
 * under a working folder, each nested by firm id then company id, and refuses ids that are not
 * plain decimals. Create makes the folders, and TrayFolder joins a tray name onto the Documents
 * folder.
 */
#include "app/acquire/CompanyFolderLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CompanyFolderLayout, TripleByFirmAndCompany)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Firm "12" and company "3456" give three folders, each ending in /12/3456.
    const auto f = CompanyFolderLayout::For(tmp.path(), "12", "3456");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Documents, tmp.path() + "/Documents/12/3456");
    EXPECT_EQ(f->Archive, tmp.path() + "/Archivage/12/3456");
    EXPECT_EQ(f->Temp, tmp.path() + "/Temp/12/3456");
    ASSERT_TRUE(CompanyFolderLayout::Create(*f));
    EXPECT_TRUE(QFileInfo(f->Documents).isDir());
    EXPECT_TRUE(QFileInfo(f->Archive).isDir());
    EXPECT_TRUE(QFileInfo(f->Temp).isDir());
    // A second Create over folders that already exist still succeeds.
    EXPECT_TRUE(CompanyFolderLayout::Create(*f)); // existing folders are fine
    EXPECT_EQ(CompanyFolderLayout::TrayFolder(f->Documents, "GED"), f->Documents + "/GED");
    // An empty tray name gives an empty path, not the Documents folder itself.
    EXPECT_EQ(CompanyFolderLayout::TrayFolder(f->Documents, ""), QString());
}

// Ids that would leave the working folder, or are no decimal ids, give no folders at all.
TEST(CompanyFolderLayout, RefusesNonDecimalIds)
{
    const char *bad[] = {"", "..", "../1", "1/2", "12a", " 12", "-1", "1.5"};
    // Each bad id is tried both as firm id and as company id.
    for (const char *id : bad) {
        EXPECT_FALSE(CompanyFolderLayout::For("/w", id, "1").has_value()) << id;
        EXPECT_FALSE(CompanyFolderLayout::For("/w", "1", id).has_value()) << id;
    }
    // An empty working folder refuses even valid ids.
    EXPECT_FALSE(CompanyFolderLayout::For("", "1", "2").has_value());
    // "trash" and "Documents à classer" are reserved tray names, while a decimal name such as "12"
    // is not.
    EXPECT_TRUE(CompanyFolderLayout::IsReservedTrayName("trash"));
    EXPECT_TRUE(CompanyFolderLayout::IsReservedTrayName("Documents à classer"));
    EXPECT_FALSE(CompanyFolderLayout::IsReservedTrayName("12"));
}
