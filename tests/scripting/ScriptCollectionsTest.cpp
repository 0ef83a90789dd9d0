// Collections in the script model: one element set per item, unbuilt elements reported, growth and
// shrinking followed through the collection's own change events.
#include "ProxyFixture.h"

#include "skin/parser/SkinCollection.h"

#include <string>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

// Items that publish one parameter each, "<item id>.v", in the test's dictionary.
class CParamItemFactory : public AppEngine::ICollectionItemFactory
{
public:
    explicit CParamItemFactory(Runtime::CDynamicObjectsDictionary& objects) : m_objects(objects) {}

    int GetCount() const override { return m_count; }
    void BeginUpdate() override {}
    void GrowItems(int n) override { m_count += n > 0 ? n : 0; }
    bool CreateItem(int, const char* id, const Containers::IConstNamedAttributes*) override
    {
        auto* param = new CCaptureParam();
        param->GetWritableInfo().SetMax(100);
        return m_objects.AddObject((std::string(id) + ".v").c_str(), m_factory.CreateParamSerializer(param, true),
                                   true);
    }
    bool CreatePrecompileItem(int, const char*, const Containers::IConstNamedAttributes*) override { return true; }
    DataModel::ICollectionItem* DetachItem(int) override { return nullptr; }
    DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
    void ShrinkItems(int n) override
    {
        for (; n < 0 && m_count > 0; ++n) {
            --m_count;
            m_objects.RemoveObject(("list[" + std::to_string(m_count) + "].v").c_str());
        }
    }
    void EndUpdate(bool) override {}
    AppEngine::ISkinModel* GetOwnerModel() const override { return nullptr; }

private:
    Runtime::CDynamicObjectsDictionary& m_objects;
    Serialization::CModelValueSerializerFactory m_factory;
    int m_count = 0;
};

TEST_F(ProxyScriptTest, CollectionElementsFollowTheItems)
{
    AppEngine::CSkinCollection list("list");
    objects.AddObject("list", factory.CreateCollectionSerializer(&list, false), true);
    // Items 0 and 2 only, as a dictionary may hold them.
    list.SetItemFactory(new CParamItemFactory(objects));
    for (const char* id : {"list[0].v", "list[2].v"}) {
        auto* param = new CCaptureParam();
        param->GetWritableInfo().SetMax(100);
        objects.AddObject(id, factory.CreateParamSerializer(param, true), true);
    }
    ASSERT_TRUE(Load("Ts::Param@ first; Ts::Param@ third;"
                     "string Try(uint i) { try { list[i].v = 10 + i; return '' + list[i].v; }"
                     " catch { return getExceptionInfo(); } return ''; }"))
        << log.Joined();
    EXPECT_EQ(Output("print(Try(0) + ';' + Try(1) + ';' + Try(2) + ';' + Try(3));"
                     "@first = list[0].v; @third = list[2].v;"),
              "10;Uninitialized element at Index;12;Index out of bounds\n");
    // Growth: new elements get objects once the content has changed; existing ones keep theirs.
    list.SetCount(4);
    EXPECT_EQ(Output("print(Try(1) + ';' + Try(3) + ';' + first + ';' + (first is list[0].v));"), "11;13;10;true\n");
    // Shrinking disconnects at once, before the items go.
    list.SetCount(1);
    EXPECT_EQ(Output("print(Try(0) + ';' + Try(1)); try { print('' + third); } catch { print(getExceptionInfo()); }"),
              "10;Index out of bounds\nDead object access\n");
    engine.Disconnect();
    list.Disconnect();
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
