/*
 * Checks which objects of a parsed model belong to its saved state, and that their values survive
 * a save and a load. Values set in one model are serialized into a memory data object, and a
 * second model built from the same document is filled from it. The second model is parsed before
 * it is filled, so its links are in place when the values arrive.
 */
#include "skin/model/ModelObjectFixture.h"

#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "serialization/MemDataObject.h"

#include <string>

namespace Tessik::AppEngine::Testing {
namespace {

using namespace DataModel::Objects;

class PersistentObjectsTest : public ModelObjectFixture
{
protected:
    static bool IsPersistent(CLoadedModel& target, const char* id)
    {
        return target.model.GetPersistentObjects().GetObject(id) != nullptr;
    }
};

// Each persistent object is selected in a different way: gain and name by their own attribute,
// level and title by a list element. The links lead from a persistent object to one that is not.
constexpr const char* kDocument =
    R"(<PARAM id="gain" max="10" persistent="true"/><STRING id="name" persistent="1"/>)"
    R"(<PARAM id="level" max="10"/><PARAM id="scratch" max="10"/><STRING id="title"/><STRING id="note"/>)"
    R"(<PERSISTENT_PARAMS param_ids="level"/><PERSISTENT_OBJECTS object_ids="title"/>)"
    R"(<PARAM_LINK from="level" to="scratch"/><STRING_LINK from="title" to="note"/>)";

TEST_F(PersistentObjectsTest, SelectedValuesRoundTripThroughTheModel)
{
    ASSERT_TRUE(Parse(kDocument, true));
    for (const char* id : {"gain", "name", "level", "title"})
        EXPECT_TRUE(IsPersistent(loaded, id)) << id;
    // Being the target of a link from a persistent object does not make an object persistent.
    EXPECT_FALSE(IsPersistent(loaded, "scratch"));
    EXPECT_FALSE(IsPersistent(loaded, "note"));

    Find<TICaptureParam>("gain")->SetValue(3);
    Find<TICaptureParam>("level")->SetValue(4);
    Find<TICaptureString>("name")->SetValue("mine");
    Find<TICaptureString>("title")->SetValue("Lead");
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(loaded.model.Serialize(saved));

    CLoadedModel restored(log, timers, invoker);
    ASSERT_TRUE(Parse(restored, kDocument, true));
    ASSERT_TRUE(restored.model.DeSerialize(saved));
    const IConstAppObjectsDictionary& objects = restored.model.GetExposedObjects();
    EXPECT_EQ(LookupObject<TIConstCaptureParam>(objects, "gain")->GetValue(), 3);
    EXPECT_EQ(LookupObject<TIConstCaptureParam>(objects, "level")->GetValue(), 4);
    // Objects outside the state follow the restored ones through their links.
    EXPECT_EQ(LookupObject<TIConstCaptureParam>(objects, "scratch")->GetValue(), 4);
    EXPECT_STREQ(LookupObject<TIConstCaptureString>(objects, "name")->GetValue(), "mine");
    EXPECT_STREQ(LookupObject<TIConstCaptureString>(objects, "title")->GetValue(), "Lead");
    EXPECT_STREQ(LookupObject<TIConstCaptureString>(objects, "note")->GetValue(), "Lead");
}

TEST_F(PersistentObjectsTest, AnEmptyParamListWinsOverTheObjectList)
{
    // The param_ids attribute is present but empty, and that is enough to keep object_ids from
    // being read, so neither a nor b is selected.
    ASSERT_TRUE(Parse(R"(<PARAM id="a"/><PARAM id="b"/><PERSISTENT_PARAMS param_ids="" object_ids="a;b"/>)"));
    EXPECT_FALSE(IsPersistent(loaded, "a"));
    EXPECT_FALSE(IsPersistent(loaded, "b"));
}

} // namespace
} // namespace Tessik::AppEngine::Testing
