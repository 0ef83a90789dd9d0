// The action-type maps: registration, refusal of a taken name, lookup order and hand-on to nested factories.
#include "skin/model/CustomAction.h"

#include "serialization/NamedAttributes.h"
#include "skin/model/CustomActionTestLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {
namespace {

// Counts the live factories of the test, so ownership shows in the count.
int g_liveFactories = 0;

// Carries the tag of the factory that made it, so a test can tell which registration was used.
class CFakeAction : public CBaseCustomAction
{
public:
    explicit CFakeAction(std::string tag) : m_tag(std::move(tag)) {}
    void Execute() override {}
    bool Bind(IAppModelConnect&) override { return true; }
    void Unbind() override {}
    std::string m_tag;
};

// Constructor and destructor keep g_liveFactories in step, so a leaked factory shows up as a wrong
// count.
class CFakeFactory : public CBaseCustomActionFactory
{
public:
    explicit CFakeFactory(std::string tag) : m_tag(std::move(tag)) { ++g_liveFactories; }
    ~CFakeFactory() override { --g_liveFactories; }
    // The clone goes through the constructor, so it is counted too. The added apostrophe sets it
    // apart from its source: "own" becomes "own'".
    ICustomActionFactory* Clone() const override { return new CFakeFactory(m_tag + "'"); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override { return new CFakeAction(m_tag); }
    Core::IMessageLog* GetLog() const { return m_log; }
    std::string m_tag;
};

// Gives an empty text for a null entry, so a failed lookup fails the comparison and does not
// crash. An entry that is found must hold a CFakeFactory.
std::string TagOf(const CCustomActionType* entry)
{
    return entry != nullptr ? dynamic_cast<CFakeFactory*>(entry->GetFactory())->m_tag : "";
}

// A model-building object that registers types into its own map, as a nested factory does.
class CFakeAppModel : public ICustomAppModel
{
public:
    bool AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned) override
    {
        // Passes the owned flag on unchanged, so the caller decides whether m_types is responsible
        // for deleting the factory.
        return AddActionType(m_types, nullptr, typeName, factory, owned);
    }
    void SetVariable(const char*, const char*) override {}
    CCustomActionTypes m_types;
};

class CustomActionTest : public ::testing::Test
{
protected:
    // Runs after the test body, when its local maps and factories are already destroyed, so a
    // count above 0 means that a factory was left behind.
    void TearDown() override { EXPECT_EQ(g_liveFactories, 0); }
};

TEST_F(CustomActionTest, FirstRegistrationOfANameStaysAndARefusedOwnedFactoryIsDestroyed)
{
    CCustomActionTypes map;
    // Serves as a distinct address to compare with. No CSkinModelFactory exists behind it, so the
    // pointer must not be dereferenced.
    auto* owner = reinterpret_cast<CSkinModelFactory*>(&map);
    CFakeFactory borrowed("borrowed");

    EXPECT_TRUE(AddActionType(map, owner, "Sequence", new CFakeFactory("first"), true));
    // With the owned flag set, a refused call has still taken the factory over and destroys it, so
    // the caller must not use it again. The borrowed one below is refused too but stays alive.
    EXPECT_FALSE(AddActionType(map, owner, "Sequence", new CFakeFactory("second"), true));
    EXPECT_FALSE(AddActionType(map, owner, "Sequence", &borrowed, false));
    EXPECT_EQ(g_liveFactories, 2); // first and borrowed
    // Names that differ in case are different names, so this is a new entry and not a duplicate.
    EXPECT_TRUE(AddActionType(map, nullptr, "sequence", &borrowed, false));

    EXPECT_EQ(map.GetCount(), 2);
    const CCustomActionType* entry = map.Find("Sequence");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetTypeName(), "Sequence");
    EXPECT_EQ(entry->GetOwner(), owner);
    EXPECT_TRUE(entry->IsFactoryOwned());
    // The caller owns the new action. Its tag shows that the refused registrations did not replace
    // the first one.
    std::unique_ptr<ICustomAction> action(entry->GetFactory()->CreateAction(Containers::CNamedAttributes()));
    EXPECT_EQ(dynamic_cast<CFakeAction*>(action.get())->m_tag, "first");
    EXPECT_EQ(TagOf(map.Find("sequence")), "borrowed");
    EXPECT_EQ(map.Find("SEQUENCE"), nullptr);
    EXPECT_EQ(map.Find(nullptr), nullptr);

    EXPECT_TRUE(map.Remove("Sequence"));
    EXPECT_FALSE(map.Remove("Sequence"));
    EXPECT_EQ(g_liveFactories, 1); // only the borrowed one, which the map never owned
}

TEST_F(CustomActionTest, CustomTypeHidesBuiltInTypeAndUnknownTypesAreReported)
{
    CCustomActionTypes custom;
    CCustomActionTypes builtIn;
    AddActionType(builtIn, nullptr, "Sequence", new CFakeFactory("built-in"), true);
    AddActionType(builtIn, nullptr, "LoadURL", new CFakeFactory("url"), true);
    AddActionType(custom, nullptr, "Sequence", new CFakeFactory("custom"), true);

    // The custom map takes precedence and the built-in map is the fallback: "Sequence" is in both
    // and gives the custom entry, "LoadURL" is found in the built-in map alone.
    EXPECT_EQ(TagOf(FindActionType(custom, builtIn, "Sequence")), "custom");
    EXPECT_EQ(TagOf(FindActionType(custom, builtIn, "LoadURL")), "url");
    EXPECT_EQ(FindActionType(custom, builtIn, "sequence"), nullptr);
    EXPECT_EQ(FindActionType(custom, builtIn, nullptr), nullptr);

    Tessik::Testing::CRecordingLog log;
    LogUnknownActionType(&log, "sequence");
    LogUnknownActionType(&log, nullptr);
    // A null log is accepted and a null name is logged as empty text, so the three calls leave two
    // entries.
    LogUnknownActionType(nullptr, "ignored");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, "sequence: unkown action type");
    EXPECT_EQ(log.entries[0].type, Core::IMessageLog::Error);
    EXPECT_EQ(log.entries[1].text, ": unkown action type");
}

TEST_F(CustomActionTest, NestedFactoriesUseClonesThatTheCopyOwns)
{
    CCustomActionTypes custom;
    CFakeFactory host("host");
    AddActionType(custom, nullptr, "Host", &host, false);
    AddActionType(custom, nullptr, "Own", new CFakeFactory("own"), true);
    AddActionType(custom, nullptr, "Empty", nullptr, false);

    // The copy gets its own clones of the factories, whether the source map owned or borrowed
    // them, so it does not share the originals with custom.
    std::unique_ptr<CCustomActionTypes> copy(CCustomActionTypes::CreateClone(custom));
    EXPECT_EQ(copy->GetCount(), 2); // the entry without factory is not copied
    for (const auto& [name, entry] : *copy) {
        EXPECT_TRUE(entry->IsFactoryOwned());
        EXPECT_EQ(entry->GetOwner(), nullptr);
        EXPECT_EQ(dynamic_cast<CFakeFactory*>(entry->GetFactory())->GetLog(), nullptr);
    }
    EXPECT_EQ(TagOf(copy->Find("Host")), "host'");
    EXPECT_EQ(TagOf(copy->Find("Own")), "own'");
    // The two originals, host and own, plus one clone of each.
    EXPECT_EQ(g_liveFactories, 4);

    {
        CFakeAppModel nested;
        // Hands the factories on without ownership: the nested map holds the same pointers as
        // copy, so copy has to outlive nested.
        RegisterActionFactories(*copy, nested);
        ASSERT_EQ(nested.m_types.GetCount(), 2);
        EXPECT_EQ(nested.m_types.Find("Own")->GetFactory(), copy->Find("Own")->GetFactory());
        EXPECT_FALSE(nested.m_types.Find("Own")->IsFactoryOwned());
    }
    // The nested model is gone; the clones live on with the copy.
    EXPECT_EQ(g_liveFactories, 4);
    // Destroys both clones. The two originals remain until the test body ends.
    copy.reset();
    EXPECT_EQ(g_liveFactories, 2);
}

} // namespace
} // namespace Tessik::AppEngine
