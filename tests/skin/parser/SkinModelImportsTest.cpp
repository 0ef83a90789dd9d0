// Publishing one skin model's objects in another by reference: the published identifiers, include and
// exclude rules, refused additions and withdrawal by identifier, one proxy per object of a model of another
// thread; and watching the values of a description's metadata.
#include "skin/parser/SkinModel.h"

#include "datamodel/Listeners.h"
#include "datamodel/proxies/ProxyTestSupport.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "skin/parser/SkinModelFixture.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;
using Tests::CCountingListener;
using Tests::CSkinModelFixture;
using Tests::CTextLog;
using Tests::IdsOf;

namespace {

// A model named as given with a parameter "gain" and a string "name" (and their derived objects).
struct CSourceModel
{
    explicit CSourceModel(const char* name)
    {
        f.model.SetName(name);
        f.model.ExposeParam("gain", &gain, nullptr, 0);
        f.model.ExposeString("name", &text, nullptr, 0);
    }

    CCaptureParam gain;
    CCaptureString text{"n"};
    CSkinModelFixture f;
};

std::vector<std::string> Prefixed(const std::vector<std::string>& ids, const std::string& prefix, const char* skipped)
{
    std::vector<std::string> out;
    for (const std::string& id : ids)
        if (skipped == nullptr || id.rfind(skipped, 0) != 0)
            out.push_back(prefix.empty() ? id : prefix + "." + id);
    return out;
}

// A metadata factory that counts the entries it was asked to create.
class CCountingMetadata : public CMTSharedMetadata
{
public:
    void* CreateObject(const char* name, const char* interfaceId, int reserved) const override
    {
        ++created;
        return CMTSharedMetadata::CreateObject(name, interfaceId, reserved);
    }
    mutable std::atomic<int> created{0};
};

} // namespace

TEST(SkinModelImports, ExposedObjectsArePublishedByReferenceUnderTheSourceName)
{
    struct Row
    {
        const char* name;
        const char* include;
        const char* exclude;
        const char* skipped; // source identifiers the rules leave out
    };
    const Row rows[] = {
        {"sub", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        {"sub", "sub.*", "sub.name*", "name"},
        {"sub", "sub.gain*", nullptr, "name"},
    };
    for (const Row& row : rows) {
        CSourceModel source(row.name);
        CSkinModelFixture target;
        AppEngine::CSkinModelExposure include(false), exclude(false);
        if (row.include != nullptr)
            include.ExposeObjects(row.include);
        if (row.exclude != nullptr)
            exclude.ExposeObjects(row.exclude);
        EXPECT_TRUE(target.model.ExposeModelExposedObjects(source.f.model, row.include != nullptr ? &include : nullptr,
                                                           row.exclude != nullptr ? &exclude : nullptr));
        EXPECT_EQ(target.Ids(), Prefixed(source.f.Ids(), row.name, row.skipped)) << row.name << " " << row.include;
        const std::string gain = row.name[0] != '\0' ? std::string(row.name) + ".gain" : "gain";
        EXPECT_EQ(target.Find(gain.c_str()), source.f.Find("gain"));
    }
}

TEST(SkinModelImports, OwnObjectsArePublishedOnceEachAndWithdrawnByIdentifier)
{
    struct Row
    {
        const char* name;
        bool threaded;  // proxies of a model of another thread, else by reference
        bool collision; // the target holds a "gain" of its own
    };
    const Row rows[] = {
        {"sub", false, false}, {"", false, false}, {"", false, true},
        {"sub", true, false},  {"", true, false},  {"", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.threaded ? " threaded" : "") + (row.collision ? " collision" : ""));
        TessikTest::CDirectInvoker sourceInvoker, targetInvoker;
        CCaptureParam gain;
        CCaptureString text{"n"};
        CTextLog sourceLog, targetLog;
        AppEngine::CSkinModel source(nullptr, &sourceInvoker, nullptr, &sourceLog);
        source.SetName(row.name);
        ASSERT_TRUE(source.ExposeParam("gain", &gain, nullptr, 0));
        ASSERT_TRUE(source.ExposeString("name", &text, nullptr, 0));
        // The own objects are those the source hands out; a derived one ("gain.info") is not among them.
        ASSERT_TRUE(source.AddSecondaryObject("gain", nullptr));
        ASSERT_TRUE(source.AddSecondaryObject("name", nullptr));
        CCaptureParam own;
        AppEngine::CSkinModel target(nullptr, &targetInvoker, nullptr, &targetLog);
        if (row.collision) {
            ASSERT_TRUE(target.ExposeParam("gain", &own, nullptr, 0));
        }
        Runtime::IDynamicObject* mine = target.GetExposedObjects().GetObject("gain");

        const bool published =
            row.threaded ? target.ExposeThreadedModel(source, nullptr) : target.ExposeModelObjects(source, nullptr);
        EXPECT_EQ(published, !row.collision) << "a taken identifier is refused";
        const std::string prefix = row.name[0] != '\0' ? std::string(row.name) + "." : "";
        const std::string gainId = prefix + "gain", nameId = prefix + "name";
        Runtime::IDynamicObject* shown = target.GetExposedObjects().GetObject(gainId.c_str());
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(target.GetExposedObjects().GetObject(nameId.c_str()), nullptr);
        if (row.collision) {
            EXPECT_EQ(shown, mine);
        } else if (!row.threaded) {
            EXPECT_EQ(shown, source.GetExposedObjects().GetObject("gain"));
        } else {
            // A parameter offers both interfaces: one writable proxy, exposed once.
            auto* proxy = Runtime::GetInterfaceOf<TICaptureParam>(*shown);
            ASSERT_NE(proxy, nullptr);
            EXPECT_NE(static_cast<const TIConstCaptureParam*>(proxy), &gain);
            EXPECT_NE(target.GetExposedObjects().GetObject((gainId + ".info").c_str()), nullptr);
        }
        // Only the source's declared objects and what the target derives from them were added.
        for (const std::string& id : IdsOf(target.GetExposedObjects()))
            EXPECT_TRUE(id.rfind(gainId, 0) == 0 || id.rfind(nameId, 0) == 0 || (row.name[0] != '\0' && id == row.name))
                << id;

        target.RemoveModelObjects(source);
        // The source's identifiers, unprefixed, go from the target whoever holds them: its own "gain" too.
        EXPECT_EQ(target.GetExposedObjects().GetObject("gain"), nullptr);
        EXPECT_EQ(target.GetExposedObjects().GetObject("name"), nullptr);
        EXPECT_EQ(target.GetExposedObjects().GetObject(gainId.c_str()) != nullptr, !prefix.empty());
        // The source keeps its objects.
        EXPECT_NE(source.GetExposedObjects().GetObject("name"), nullptr);
    }
}

TEST(SkinModelImports, WatchedMetadataValuesCallTheListenersUntilTheModelGoes)
{
    CCountingMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    CCaptureString title("t");
    title.GetWritableInfo().SetMetadata(&metadata);
    CCountingListener first, second;
    auto target = std::make_unique<CSkinModelFixture>();
    ASSERT_TRUE(target->model.ExposeString("title", &title, nullptr, 0));
    auto* color = target->FindAs<TICaptureString>("title.meta.color");
    ASSERT_NE(color, nullptr);

    const int before = metadata.created;
    target->model.WatchMetadataValues(title.GetInfo(), nullptr, nullptr);
    EXPECT_EQ(metadata.created, before);

    target->model.WatchMetadataValues(title.GetInfo(), &first, &second);
    color->SetValue("blue");
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    target.reset();

    // The model's watch is gone with it.
    const std::unique_ptr<CSkinModelFixture> other = std::make_unique<CSkinModelFixture>();
    ASSERT_TRUE(other->model.ExposeString("title", &title, nullptr, 0));
    other->FindAs<TICaptureString>("title.meta.color")->SetValue("green");
    EXPECT_EQ(first.count, 1);
}
