/*
 * Tests how a description holds its texts and metadata: null texts read back as empty, a write
 * raises the changed event even when nothing differs, and metadata is either cloned or adopted,
 * depending on the call. The fake metadata carries a tag and counts its live instances, which
 * tells a clone from its original and shows whether something was deleted too early or not at all.
 * The string description is then tested in the same way with its default text added.
 */
#include "datamodel/ObjectInfo.h"
#include "datamodel/StringInfo.h"

#include "datamodel/FakeMetadata.h"
#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

using Tessik::DataModel::CObjectInfo;
using Tessik::DataModel::Objects::CStringInfo;
using Tessik::Tests::CFakeMetadata;
using Tessik::Tests::CScopedListener;

TEST(ObjectInfo, TextsAreNeverNullAndEqualityIgnoresMetadata)
{
    CFakeMetadata metadata(1);
    CObjectInfo unnamed(nullptr, "c");
    CObjectInfo empty("", "c", &metadata);
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_STREQ(CObjectInfo().GetComment(), "");
    // Null and "" are the same name, and only one of the two has metadata, which does not count.
    EXPECT_TRUE(unnamed.Equals(empty));
    EXPECT_TRUE(empty.Equals(empty));
    EXPECT_FALSE(unnamed.Equals(CObjectInfo(nullptr, "d")));
    EXPECT_EQ(unnamed.GetMetadata(), nullptr);
    // The description keeps its own clone.
    EXPECT_NE(empty.GetMetadata(), &metadata);
    EXPECT_EQ(CFakeMetadata::TagOf(empty.GetMetadata()), 1);
}

TEST(ObjectInfo, EveryWriterNotifiesOnceEvenWithoutAChange)
{
    CObjectInfo info("n", "c");
    CScopedListener changed(info.GetInfoChangedEvent());
    info.SetName("n");
    EXPECT_EQ(changed.count, 1);
    // The argument points into the object's own text, so the setter must not release the old text
    // before it has copied the new one.
    info.SetName(info.GetName());
    EXPECT_STREQ(info.GetName(), "n");
    info.SetComment(nullptr);
    EXPECT_STREQ(info.GetComment(), "");
    EXPECT_EQ(changed.count, 3);

    CFakeMetadata metadata(4);
    info.SetMetadata(&metadata);
    EXPECT_EQ(CFakeMetadata::TagOf(info.GetMetadata()), 4);
    info.SetMetadata(nullptr);
    EXPECT_EQ(info.GetMetadata(), nullptr);
    // Setting and clearing the metadata add one notice each to the three from the texts.
    EXPECT_EQ(changed.count, 5);

    info.CopyFrom(CObjectInfo("other", "x", &metadata));
    EXPECT_STREQ(info.GetName(), "other");
    EXPECT_EQ(CFakeMetadata::TagOf(info.GetMetadata()), 4);
    EXPECT_EQ(changed.count, 6);

    // Assign copies the texts only.
    info.Assign(CObjectInfo("assigned", "y"));
    EXPECT_STREQ(info.GetName(), "assigned");
    // The assigned source has no metadata, so tag 4 can only be what CopyFrom left behind.
    EXPECT_EQ(CFakeMetadata::TagOf(info.GetMetadata()), 4);
    EXPECT_EQ(changed.count, 7);
}

TEST(ObjectInfo, AdoptedMetadataIsDeletedOnlyWhenOwned)
{
    // The counter is static and shared between tests, so the checks are made relative to its value
    // at the start.
    const int before = CFakeMetadata::live;
    auto* borrowed = new CFakeMetadata(1);
    {
        CObjectInfo info;
        CScopedListener changed(info.GetInfoChangedEvent());
        info.AdoptMetadata(borrowed, false);
        EXPECT_EQ(info.GetMetadata(), borrowed);
        info.AdoptMetadata(new CFakeMetadata(2), true);
        EXPECT_EQ(changed.count, 2);
        // Replacing the borrowed metadata did not delete it: the borrowed and the owned instance
        // are both alive.
        EXPECT_EQ(CFakeMetadata::live, before + 2);
        // Adopting the held pointer again keeps it alive.
        info.AdoptMetadata(info.GetMetadata(), true);
        EXPECT_EQ(CFakeMetadata::live, before + 2);
    }
    // The description deleted the instance it owned when it went out of scope; the borrowed one is
    // left for the test to delete.
    EXPECT_EQ(CFakeMetadata::live, before + 1);
    delete borrowed;
}

TEST(ObjectInfo, CopiesCloneTheMetadata)
{
    const int before = CFakeMetadata::live;
    {
        CFakeMetadata metadata(3);
        CObjectInfo original("n", "c", &metadata);
        CObjectInfo copy(original);
        // The cast selects the constructor that takes the interface; without it the copy
        // constructor would be tested twice.
        CObjectInfo fromInterface(static_cast<const Tessik::DataModel::IConstObjectInfo&>(original));
        EXPECT_NE(copy.GetMetadata(), original.GetMetadata());
        EXPECT_EQ(CFakeMetadata::TagOf(fromInterface.GetMetadata()), 3);
        EXPECT_TRUE(copy.Equals(original));
        CObjectInfo assigned;
        CScopedListener changed(assigned.GetInfoChangedEvent());
        assigned = original;
        // Texts and metadata arrive together under a single notice.
        EXPECT_EQ(changed.count, 1);
        EXPECT_EQ(CFakeMetadata::TagOf(assigned.GetMetadata()), 3);
    }
    EXPECT_EQ(CFakeMetadata::live, before);
}

TEST(StringInfo, DefaultTextAndCopies)
{
    CFakeMetadata metadata(9);
    CStringInfo info("name", "comment", nullptr, &metadata);
    EXPECT_STREQ(info.GetDefault(), "");
    CScopedListener changed(info.GetInfoChangedEvent());
    info.SetDefault("d");
    info.SetDefault("d");
    EXPECT_EQ(changed.count, 2);

    CStringInfo copy(static_cast<const Tessik::DataModel::Objects::IConstStringInfo&>(info));
    EXPECT_STREQ(copy.GetDefault(), "d");
    EXPECT_EQ(CFakeMetadata::TagOf(copy.GetMetadata()), 9);

    CStringInfo target;
    CScopedListener targetChanged(target.GetInfoChangedEvent());
    // Name, comment, default and metadata all change, yet listeners hear of it once.
    target = info;
    EXPECT_STREQ(target.GetName(), "name");
    EXPECT_STREQ(target.GetComment(), "comment");
    EXPECT_STREQ(target.GetDefault(), "d");
    EXPECT_EQ(CFakeMetadata::TagOf(target.GetMetadata()), 9);
    EXPECT_EQ(targetChanged.count, 1);
}
