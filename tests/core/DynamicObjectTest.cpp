/*
 * Checks how an object hands out interfaces by string identifier, who deletes the implementations
 * given to it and how its bucket count is rounded. Destructions are counted through a pointer
 * shared by the test implementations, so each ownership rule shows up as a number.
 */
#include "core/DynamicObject.h"

#include <gtest/gtest.h>

using namespace Tessik::Runtime;
using Tessik::Core::IRefreshTime;

namespace {

struct CRefresh : IRefreshTime
{
    explicit CRefresh(int* counter = nullptr) : deaths(counter) {}
    ~CRefresh() override
    {
        if (deaths != nullptr)
            ++*deaths;
    }
    void SetRefreshTime(int ms) override { period = ms; }
    int GetRefreshTime() const override { return period; }
    int period = 0;
    int* deaths;
};

constexpr const char* RefreshId = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";

TEST(DynamicObjectTest, AnswersOnlyTheExactIdentifier)
{
    CRefresh refresh;
    CDynamicObject object;
    ASSERT_TRUE(object.AddRefreshTime(&refresh, false));
    // The expected address is that of the IRefreshTime base, the type this identifier stands for.
    EXPECT_EQ(object.GetInterface(RefreshId), static_cast<IRefreshTime*>(&refresh));
    EXPECT_EQ(GetInterfaceOf<IRefreshTime>(static_cast<const IDynamicObject&>(object)), &refresh);
    EXPECT_EQ(object.GetInterface(nullptr), nullptr);
    EXPECT_EQ(object.GetInterface(""), nullptr);
    // Differs from RefreshId in one letter's case (49A3 for 49a3), so the comparison must be
    // case-sensitive.
    EXPECT_EQ(object.GetInterface("{27D125AE-F5BF-49A3-BFC1-50C5E94910B9}"), nullptr);
}

TEST(DynamicObjectTest, RefusedHoldersDeleteOwnedImplementationsOnly)
{
    int deaths = 0;
    CRefresh kept(&deaths);
    CRefresh borrowed(&deaths);
    {
        CDynamicObject object;
        ASSERT_TRUE(object.AddRefreshTime(&kept, false));
        // The identifier is already taken by kept. The refused implementation is owned and dies at
        // once, while the borrowed one below must survive its refusal.
        EXPECT_FALSE(object.AddRefreshTime(new CRefresh(&deaths), true));
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(object.AddRefreshTime(&borrowed, false));
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(object.GetInterface(RefreshId), static_cast<IRefreshTime*>(&kept));
        EXPECT_FALSE(object.AddInterface(new Tessik::Core::TOwnership<CRefresh>(new CRefresh(&deaths), true), ""));
        EXPECT_EQ(deaths, 2);
        EXPECT_TRUE(object.AddInterface(new Tessik::Core::TOwnership<CRefresh>(new CRefresh(&deaths), true), "{x}"));
    }
    // Destruction deleted the owned "{x}" implementation and left the borrowed one alive.
    EXPECT_EQ(deaths, 3);
}

TEST(DynamicObjectTest, BucketCountIsAPowerOfTwoOfAtLeastFour)
{
    const struct
    {
        int requested;
        std::size_t buckets;
    } cases[] = {{0, 4}, {3, 4}, {4, 4}, {5, 8}, {17, 32}, {1000, 1024}};
    // Requests are rounded up, not down: 5 becomes 8 and 17 becomes 32, while 0 and 3 are lifted
    // to the minimum of 4.
    for (const auto& c : cases)
        EXPECT_EQ(CDynamicObject(c.requested).GetBucketCount(), c.buckets) << c.requested;
}

} // namespace
