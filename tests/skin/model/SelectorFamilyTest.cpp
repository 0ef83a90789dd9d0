// The selector family on its own, over a build context without a factory: the selector's targets wait in the
// context's link queue until the build runs it, and a faulty element reports to the context's log.
#include "skin/model/CustomActionTestLog.h"

#include "datamodel/CaptureParam.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/model/SkinModelSelectorElements.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <gtest/gtest.h>

#include <string>

namespace Tessik::AppEngine {
namespace {

using DataModel::Objects::CCaptureParam;

// The context a factory would be, with nothing else of it.
class CSelectorFamilyContext : public CSkinModelAttributeReader
{
public:
    // The fourth constructor argument of the reader is null here, so these tests run the selector
    // elements with just a log, a parser and a model behind them.
    CSelectorFamilyContext(Core::IMessageLog& log, CSkinParser& parser, ISkinModel& model)
        : CSkinModelAttributeReader(&log, &parser, &model, nullptr)
    {
    }
};

class SelectorFamilyTest : public ::testing::Test
{
protected:
    // Publishes a parameter with the given value under the id. The null third argument means no
    // filter by used names, so the parameter is published whatever the context has listed.
    void AddParam(const char* id, double value)
    {
        auto* param = new CCaptureParam();
        param->GetWritableInfo().SetMax(1);
        param->SetValue(value);
        model.ExposeParam(id, param, nullptr, 1);
    }

    // Member order matters: the parser and the context take the log by reference, and the
    // selectors take the context. Members are built in this order and destroyed in reverse, so
    // each one outlives those that refer to it.
    Tessik::Testing::CRecordingLog messages;
    CSkinParser parser{messages};
    CSkinModel model{nullptr, nullptr};
    CSelectorFamilyContext context{messages, parser, model};
    CSkinModelSelectorElements selectors{context};
};

TEST_F(SelectorFamilyTest, TargetsJoinTheSelectorWhenTheContextsLinkQueueRuns)
{
    AddParam("a", 0.1);
    AddParam("b", 0.2);
    AddParam("c", 0.3);
    // Both names have to be listed before the element starts. A selector whose id is not listed
    // still succeeds but publishes nothing, as the case "unused" in the next test shows, and the
    // lookups below would then find null.
    context.AddNamesFromList("sel;sel.selected_index");
    Containers::CNamedAttributes attributes;
    attributes.SetValue("id", "sel");
    attributes.SetValue("param_ids", "a;b;c");

    ASSERT_TRUE(selectors.StartConstParamSelector(attributes));
    DataModel::Objects::TIConstCaptureParam* selector = GetConstParam(model.GetExposedObjects(), "sel", false);
    DataModel::Objects::TICaptureParam* index = GetParam(model.GetExposedObjects(), "sel.selected_index", false);
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(index, nullptr);
    // The index range is known as soon as the element starts: three ids give indices 0 to 2. The
    // selector itself has no target yet, so it reads 0 and not the 0.1 of "a".
    EXPECT_DOUBLE_EQ(index->GetInfo().GetMax(), 2);
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0);

    // From here on the index picks a target by its place in param_ids, counted from zero: 1 reads
    // 0.2 from "b" and 2 reads 0.3 from "c".
    EXPECT_TRUE(context.GetQueues().RunLinkCommands());
    index->SetValue(1);
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0.2);
    index->SetValue(2);
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0.3);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(SelectorFamilyTest, FaultyElementsReportToTheContextsLog)
{
    struct Case
    {
        const char* id;
        const char* list;
        bool result;
        const char* message; // null: none
        bool published;
    };
    // The last row fails and yet publishes: the selector is exposed under its id before the
    // missing list is noticed. The middle row is the opposite, a success that leaves nothing
    // behind, because "unused" is not among the listed names.
    const Case cases[] = {
        {nullptr, "a", false, "Cannot create param selector, id field is empty.", false},
        {"unused", "a", true, nullptr, false},
        {"sel", nullptr, false, "Cannot create param selector, param_ids field is empty.", true},
    };
    context.AddNamesFromList("sel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id != nullptr ? c.id : "(no id)");
        // The log is shared by the rows, so it is emptied first; otherwise the count of one
        // message would include an earlier row's.
        messages.entries.clear();
        Containers::CNamedAttributes attributes;
        if (c.id != nullptr)
            attributes.SetValue("id", c.id);
        if (c.list != nullptr)
            attributes.SetValue("param_ids", c.list);
        EXPECT_EQ(selectors.StartParamSelector(attributes), c.result);
        if (c.message != nullptr) {
            ASSERT_EQ(messages.entries.size(), 1U);
            EXPECT_EQ(messages.entries[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.entries.empty());
        }
        if (c.id != nullptr) {
            EXPECT_EQ(GetParam(model.GetExposedObjects(), c.id, false) != nullptr, c.published);
        }
    }
    // The faulty elements leave nothing in the link queue that makes the run fail.
    EXPECT_TRUE(context.GetQueues().RunLinkCommands());
}

} // namespace
} // namespace Tessik::AppEngine
