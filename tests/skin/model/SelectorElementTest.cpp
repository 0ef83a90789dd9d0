// The selector elements of a MODEL document: the published selector, its targets added at build time in list
// order, its derived index and validity parameters, and the messages of faulty elements.
#include "skin/model/LinkElementFixture.h"

#include "datamodel/CaptureObjectSelector.h"

namespace Tessik::AppEngine::Testing {
namespace {

// Receiver for a TCommand listener that counts how often an event fires.
struct CCounter
{
    void Count() { ++count; }
    int count = 0;
};

class SelectorElementTest : public LinkElementFixture
{
protected:
    // The maxima and the values all differ, so a test can tell from either one which target is
    // selected: b, for example, has a maximum of 2 and a value of 0.2.
    void AddThreeParams()
    {
        AddParam("a", 0, 1, 0.1);
        AddParam("b", 0, 2, 0.2);
        AddParam("c", 0, 3, 0.3);
    }
};

TEST_F(SelectorElementTest, ConstParamSelectorFollowsTheIndexParameter)
{
    AddThreeParams();
    // Passing false has the selector and its derived parameters created although nothing in the
    // document refers to them. Without that argument only used objects are made, as
    // OnlyUsedSelectorsAndDerivedObjectsAreCreated shows.
    ASSERT_TRUE(Parse(R"(<CONST_PARAM_SELECTOR id="sel" param_ids="a;b;c" selected_index.name="Which"/>)", false));
    TIConstCaptureParam* selector = ConstParam("sel");
    TICaptureParam* index = Param("sel.selected_index");
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(index, nullptr);
    // The selector is published as read only, so a lookup for a writable parameter does not find
    // it.
    EXPECT_EQ(Param("sel"), nullptr);

    const IConstParamInfo& info = index->GetInfo();
    EXPECT_STREQ(info.GetName(), "Which");
    EXPECT_EQ(info.GetType(), 1);
    // The index runs from -1, which selects nothing, to the last position in the list: three ids
    // give a maximum of 2.
    EXPECT_DOUBLE_EQ(info.GetMin(), -1);
    EXPECT_DOUBLE_EQ(info.GetMax(), 2);
    // The description's default is not applied: nothing is selected until the skin says so.
    EXPECT_DOUBLE_EQ(index->GetValue(), -1);
    // With no target selected the selector reads as 0.
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0);

    index->SetValue(1);
    // The selector passes on the value and the description of its target. Index 1 is b, so it
    // reads 0.2 with a maximum of 2, and it follows when b itself is changed to 0.7.
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(selector->GetInfo().GetMax(), 2);
    Param("b")->SetValue(0.7);
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0.7);
    index->SetValue(2);
    EXPECT_DOUBLE_EQ(selector->GetValue(), 0.3);
}

TEST_F(SelectorElementTest, WeakLinkSkipsMissingTargetsSilently)
{
    AddParam("a", 0, 1, 0.1);
    AddParam("c", 0, 1, 0.3);
    // The id b has no object. A weak link drops it without an error, and the remaining targets
    // move up, so c is found at index 1.
    ASSERT_TRUE(Parse(R"(<CONST_PARAM_SELECTOR id="sel" param_ids="a;b;c" weak_link="true"/>)", false));
    EXPECT_TRUE(Errors().empty());
    TICaptureParam* index = Param("sel.selected_index");
    TIConstCaptureParam* valid = ConstParam("sel.is_target_valid");
    ASSERT_NE(index, nullptr);
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(Param("sel.is_target_valid"), nullptr);
    // The range still counts all three listed ids although only two targets were added. Index 2
    // can therefore be set but selects nothing.
    EXPECT_DOUBLE_EQ(index->GetInfo().GetMax(), 2);
    EXPECT_EQ(valid->GetInfo().GetType(), 0);
    EXPECT_DOUBLE_EQ(valid->GetValue(), 0);

    CCounter changes;
    Core::TCommand<CCounter> notify(&changes, &CCounter::Count);
    valid->GetValueChangedEvent().AddListener(&notify);
    // Index 1 reaches c and turns validity from 0 to 1; index 2 has no target and turns it back to
    // 0. These are the two changes counted below.
    index->SetValue(1);
    EXPECT_DOUBLE_EQ(ConstParam("sel")->GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(valid->GetValue(), 1);
    index->SetValue(2);
    EXPECT_DOUBLE_EQ(valid->GetValue(), 0);
    EXPECT_EQ(changes.count, 2);
    // The command is a local object while the parameter belongs to the fixture's model, so the
    // listener has to be taken off before the command goes out of scope.
    valid->GetValueChangedEvent().RemoveListener(static_cast<Core::INotify*>(&notify));
}

TEST_F(SelectorElementTest, RequiredTargetsThatDoNotResolveFailTheBuildButTheOthersJoin)
{
    AddParam("a", 0, 1, 0.1);
    AddParam("c", 0, 1, 0.3);
    AddReadOnlyParam("ro");
    // The writable selector reports its unresolved ids even with weak_link set; the attribute
    // silences only the read only kind seen in the test above.
    EXPECT_FALSE(Parse(R"(<CONST_PARAM_SELECTOR id="sel" param_ids="a;b;c"/>
                          <PARAM_SELECTOR id="wsel" param_ids="ro;a;b" weak_link="true"/>)",
                       false));
    // Errors come in document order and, within a selector, in list order. A writable selector
    // also rejects ro, which exists but cannot be written.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"b: Unknown identifier (object does not exist).",
                                                  "ro: Unknown parameter identifier (wrong object type).",
                                                  "b: Unknown identifier (object does not exist)."}));
    // Only a and c joined the first selector, so index 1 is c. In the second one ro and b were
    // left out, which puts a at index 0.
    Param("sel.selected_index")->SetValue(1);
    EXPECT_DOUBLE_EQ(ConstParam("sel")->GetValue(), 0.3);
    Param("wsel.selected_index")->SetValue(0);
    EXPECT_DOUBLE_EQ(Param("wsel")->GetValue(), 0.1);
    // Only the read-only parameter selector knows validity.
    EXPECT_EQ(ConstParam("wsel.is_target_valid"), nullptr);
}

TEST_F(SelectorElementTest, ConstParamSelectorAcceptsReadOnlyTargets)
{
    AddReadOnlyParam("ro");
    ASSERT_TRUE(Parse(R"(<CONST_PARAM_SELECTOR id="sel" param_ids="ro"/>)", false));
    Param("sel.selected_index")->SetValue(0);
    // The value 0.25 is the one the fixture's read-only parameter holds.
    EXPECT_DOUBLE_EQ(ConstParam("sel")->GetValue(), 0.25);
}

TEST_F(SelectorElementTest, WritableSelectorsWriteAndCaptureTheSelectedTarget)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0);
    CCaptureString* s = AddString("s", "old");
    CCaptureCustomProperty* p = AddProperty("p");
    // Each kind of selector reads its own list attribute: param_ids, string_ids, or object_ids for
    // properties. The string s and the property p are each shared by a writable and a read only
    // selector, so that what is done through one can be observed through the other.
    ASSERT_TRUE(Parse(R"(<PARAM_SELECTOR id="ps" param_ids="a"/>
                         <STRING_SELECTOR id="ss" string_ids="s"/>
                         <PROPERTY_SELECTOR id="prs" object_ids="p"/>
                         <CONST_STRING_SELECTOR id="css" string_ids="s"/>
                         <CONST_PROPERTY_SELECTOR id="cps" object_ids="p"/>)",
                      false));
    TICaptureParam* params = Param("ps");
    TICaptureString* strings = GetString(model.GetExposedObjects(), "ss");
    TICaptureCustomProperty* properties = GetCustomProperty(model.GetExposedObjects(), "prs");
    TIConstCaptureString* constStrings = GetConstString(model.GetExposedObjects(), "css");
    TIConstCaptureCustomProperty* constProperties = GetConstCustomProperty(model.GetExposedObjects(), "cps");
    ASSERT_TRUE(params && strings && properties && constStrings && constProperties);
    // The read only selectors must not be reachable as writable objects.
    EXPECT_EQ(GetString(model.GetExposedObjects(), "css", false), nullptr);
    EXPECT_EQ(GetCustomProperty(model.GetExposedObjects(), "cps", false), nullptr);

    // No target selected yet: writes go nowhere.
    params->SetValue(0.5);
    strings->SetValue("lost");
    EXPECT_DOUBLE_EQ(a->GetValue(), 0);
    EXPECT_STREQ(s->GetValue(), "old");

    // Every selector has an index parameter of its own, and each one must be set before its
    // selector has a target.
    for (const char* index :
         {"ps.selected_index", "ss.selected_index", "prs.selected_index", "css.selected_index", "cps.selected_index"})
        Param(index)->SetValue(0);
    params->SetValue(0.5);
    strings->SetValue("new");
    EXPECT_DOUBLE_EQ(a->GetValue(), 0.5);
    // The text was written through ss and is read here through css, which proves that both reach
    // the same string s.
    EXPECT_STREQ(constStrings->GetValue(), "new");
    // Capture is passed on to the target in the same way as a value: p itself becomes captured,
    // and the read only selector on p reports it.
    properties->BeginCapture();
    EXPECT_TRUE(p->IsCaptured());
    EXPECT_TRUE(constProperties->IsCaptured());
}

TEST_F(SelectorElementTest, TargetsMustBeOfTheSelectorKind)
{
    AddParam("p", 0, 1, 0);
    AddString("s");
    // Each list names an object that exists but is of another kind, so the messages speak of a
    // wrong type and not of an unknown object. The read only selectors have their own wording.
    EXPECT_FALSE(Parse(R"(<CONST_STRING_SELECTOR id="a" string_ids="p"/>
                          <STRING_SELECTOR id="b" string_ids="p"/>
                          <CONST_PROPERTY_SELECTOR id="c" object_ids="s"/>
                          <PROPERTY_SELECTOR id="d" object_ids="s"/>
                          <PARAM_SELECTOR id="e" param_ids="s"/>)",
                       false));
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "p: Unknown read only string identifier (wrong object type).",
                            "p: Unknown string identifier (wrong object type).",
                            "s: Unknown read only custom property identifier (wrong object type).",
                            "s: Unknown custom property identifier (wrong object type).",
                            "s: Unknown parameter identifier (wrong object type).",
                        }));
}

TEST_F(SelectorElementTest, FaultyElementsAreReported)
{
    // No object named a exists, yet no error mentions it: an element without an id is given up
    // before its list is looked at. An empty id counts as a missing one, and so does an empty
    // list. The selector s1 has a list, but under param_ids, which a string selector does not
    // read.
    EXPECT_FALSE(Parse(R"(<CONST_PARAM_SELECTOR param_ids="a"/>
                          <PARAM_SELECTOR id="" param_ids="a"/>
                          <STRING_SELECTOR string_ids="a"/>
                          <CONST_PROPERTY_SELECTOR object_ids="a"/>
                          <CONST_PARAM_SELECTOR id="p1"/>
                          <PARAM_SELECTOR id="p2" param_ids=""/>
                          <CONST_STRING_SELECTOR id="s1" param_ids="a"/>
                          <PROPERTY_SELECTOR id="o1"/>)",
                       false));
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Cannot create param selector, id field is empty.",
                            "Cannot create param selector, id field is empty.",
                            "Cannot create string selector, id field is empty.",
                            "Cannot create property selector, id field is empty.",
                            "Cannot create param selector, param_ids field is empty.",
                            "Cannot create param selector, param_ids field is empty.",
                            "Cannot create string selector, string_ids field is empty.",
                            "Cannot create property selector, object_ids field is empty.",
                        }));
    // A selector without a list is still published, without an index.
    EXPECT_NE(ConstParam("p1"), nullptr);
    EXPECT_NE(GetConstString(model.GetExposedObjects(), "s1", false), nullptr);
    // The index parameter is derived from the list, so without a list there is none.
    EXPECT_EQ(Param("p1.selected_index"), nullptr);
}

TEST_F(SelectorElementTest, OnlyUsedSelectorsAndDerivedObjectsAreCreated)
{
    AddThreeParams();
    // The two links are what makes sel and sel.is_target_valid used; the selector named unused has
    // no reference and is skipped. The links are disabled so that they count as references without
    // writing into c. No element names sel.selected_index, so it is not created.
    ASSERT_TRUE(Parse(R"(<CONST_PARAM_SELECTOR id="unused" param_ids="a"/>
                         <CONST_PARAM_SELECTOR id="sel" param_ids="a;b;c"/>
                         <PARAM_LINK from="sel.is_target_valid" to="c" enabled="false"/>
                         <PARAM_LINK from="sel" to="c" enabled="false"/>)"));
    EXPECT_EQ(ConstParam("unused"), nullptr);
    ASSERT_NE(ConstParam("sel"), nullptr);
    EXPECT_EQ(Param("sel.selected_index"), nullptr);
    TIConstCaptureParam* valid = ConstParam("sel.is_target_valid");
    ASSERT_NE(valid, nullptr);
    EXPECT_DOUBLE_EQ(valid->GetValue(), 0);

    // Without the index parameter nothing tells of a change.
    CCounter changes;
    Core::TCommand<CCounter> notify(&changes, &CCounter::Count);
    valid->GetValueChangedEvent().AddListener(&notify);
    // Since there is no index parameter to set, the test needs the concrete selector class to
    // choose a target directly.
    auto* selector = dynamic_cast<CConstParamSelector*>(ConstParam("sel"));
    ASSERT_NE(selector, nullptr);
    selector->SetSelectedIndex(0);
    // Reading the parameter gives the current validity, even though no event announced the change
    // from 0 to 1.
    EXPECT_DOUBLE_EQ(valid->GetValue(), 1);
    EXPECT_EQ(changes.count, 0);
    valid->GetValueChangedEvent().RemoveListener(static_cast<Core::INotify*>(&notify));
}

TEST_F(SelectorElementTest, EmptyListItemsCountForTheIndexRange)
{
    AddParam("a", 0, 1, 0.5);
    ASSERT_TRUE(Parse(R"(<CONST_PARAM_SELECTOR id="sel" param_ids="a;;" weak_link="1"/>)", false));
    // The list "a;;" has three items, two of them empty, so the highest index is 2 although only a
    // can be selected.
    EXPECT_DOUBLE_EQ(Param("sel.selected_index")->GetInfo().GetMax(), 2);
}

} // namespace
} // namespace Tessik::AppEngine::Testing
