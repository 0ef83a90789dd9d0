/*
 * Fills a small folder tree through its resizable collections, reads it back from the root through
 * the plain getters, then shrinks the child list to drop a filled branch.
 */
#include "datamodel/SkinFile.h"

#include <gtest/gtest.h>

using Tessik::Containers::SkinFolder;

TEST(SkinFolder, EmptyTreeAndShrinkingDropsWholeSubtrees)
{
    SkinFolder root("Skins");
    EXPECT_STREQ(root.GetName(), "Skins");
    EXPECT_EQ(root.GetItems().GetCount(), 0);
    EXPECT_EQ(root.GetSubFolders().GetCount(), 0);

    auto& children = root.GetSubFolderCollection();
    children.Resize(2);
    // This reference and the file one below point into the tree, so neither may be used once
    // Resize(1) has dropped the folder.
    SkinFolder& second = children.GetElement(1);
    second.SetName("Dark");
    second.GetItemCollection().Resize(1);
    SkinFile& file = second.GetItemCollection().GetElement(0);
    EXPECT_STREQ(file.name.GetCString(), "") << "a new entry has empty texts";
    file.name = "Night";
    file.path = "/skins/Dark/night.xml";
    second.GetSubFolderCollection().Resize(1);
    // Items two levels down make the later shrink free nested contents too.
    second.GetSubFolderCollection().GetElement(0).GetItemCollection().Resize(3);

    EXPECT_STREQ(root.GetSubFolders().Get(1).GetItems().Get(0).path.GetCString(), "/skins/Dark/night.xml");
    // The dropped folder goes with its items and its own sub-folders (the sanitizer sees any leak).
    children.Resize(1);
    EXPECT_EQ(root.GetSubFolders().GetCount(), 1);
}
