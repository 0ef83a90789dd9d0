// The open-widget list: nothing opens while it is disabled, entries open in order, failures are retried, and
// child lists join an open list at once.
#include "skin/ui/WidgetOpenList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

// Records its name when it runs; fails as many times as asked first.
class COpen : public virtual Core::TIReturnCommand<bool>
{
public:
    COpen(std::vector<std::string>& record, std::string name, int failures = 0)
        : m_record(record), m_name(std::move(name)), m_failures(failures)
    {
    }
    bool Execute() override
    {
        m_record.push_back(m_name);
        return m_failures-- <= 0;
    }

private:
    std::vector<std::string>& m_record;
    std::string m_name;
    int m_failures;
};

using Names = std::vector<std::string>;

TEST(WidgetOpenListTest, OpensInOrderOnlyWhenEnabledAndRetriesFailures)
{
    Names record;
    CWidgetOpenList list;
    list.SetEnabled(false);
    list.AddCommand(new COpen(record, "a"));
    list.AddCommand(new COpen(record, "b", 1));
    list.AddCommand(new COpen(record, "c"));
    EXPECT_FALSE(list.Execute());
    EXPECT_TRUE(record.empty());

    // Enabling opens nothing by itself.
    list.SetEnabled(true);
    EXPECT_TRUE(record.empty());
    EXPECT_FALSE(list.Execute());
    EXPECT_EQ(record, (Names{"a", "b", "c"}));
    // Only the failed entry is tried again.
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(record, (Names{"a", "b", "c", "b"}));
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(record.size(), 4u);

    // After Close everything opens again.
    list.Close();
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(record, (Names{"a", "b", "c", "b", "a", "b", "c"}));
}

TEST(WidgetOpenListTest, AChildListOpensAtOnceOnlyInAnEnabledList)
{
    struct Case
    {
        bool parentEnabled;
        Names afterAdd;
    } cases[] = {{true, {"child"}}, {false, {}}};
    for (const Case& c : cases) {
        Names record;
        CWidgetOpenList parent;
        CWidgetOpenList child;
        child.AddCommand(new COpen(record, "child"));
        parent.SetEnabled(c.parentEnabled);
        parent.AddList(&child);
        EXPECT_EQ(record, c.afterAdd) << c.parentEnabled;
        // The enabled flag reaches the child; the child opens with the parent, once.
        parent.SetEnabled(true);
        EXPECT_TRUE(child.IsEnabled());
        EXPECT_TRUE(parent.Execute());
        EXPECT_TRUE(parent.Execute());
        EXPECT_EQ(record, (Names{"child"})) << c.parentEnabled;
        // Closing the parent closes the child.
        parent.Close();
        EXPECT_TRUE(parent.Execute());
        EXPECT_EQ(record, (Names{"child", "child"}));
        parent.RemoveList(&child);
        parent.Close();
        EXPECT_TRUE(parent.Execute());
        EXPECT_EQ(record.size(), 2u);
    }
}

TEST(WidgetOpenListTest, SetEnabledReachesNestedLists)
{
    CWidgetOpenList outer, middle, inner;
    middle.AddList(&inner);
    outer.AddList(&middle);
    outer.SetEnabled(false);
    EXPECT_FALSE(inner.IsEnabled());
    EXPECT_FALSE(inner.Execute());
}

} // namespace
