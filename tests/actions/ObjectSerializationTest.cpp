// The "locked" item of an object's metadata, as the plug-in state and preset loads change it.
#include "actions/ObjectSerialization.h"

#include "datamodel/MetadataItems.h"
#include "datamodel/proxies/SharedMetadata.h"

#include <gtest/gtest.h>

namespace Tessik::Serialization {
namespace {

using DataModel::Objects::CMTSharedMetadata;

TEST(LockedParamTest, WritesTheItemAndGivesItBackOnRelease)
{
    EXPECT_EQ(GetLockedParam(nullptr), nullptr);
    CMTSharedMetadata none;
    EXPECT_EQ(GetLockedParam(&none), nullptr);
    // A read-only item ("always locked") is not a writable parameter.
    CMTSharedMetadata fixed;
    fixed.SetLocked();
    EXPECT_EQ(GetLockedParam(&fixed), nullptr);

    CMTSharedMetadata metadata;
    metadata.SetLocked(false);
    {
        TLockedParam locked = GetLockedParam(&metadata);
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->GetValue(), 0.0);
        locked->SetValue(1.0);
    }
    double value = 0;
    ASSERT_TRUE(DataModel::ReadMetadataNumber(&metadata, "locked", value));
    EXPECT_EQ(value, 1.0);
}

} // namespace
} // namespace Tessik::Serialization
