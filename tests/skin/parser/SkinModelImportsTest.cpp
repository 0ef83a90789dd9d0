// Publishing one skin model's objects in another by reference: the published identifiers, include and
// exclude rules, refused additions and withdrawal; and watching the values of a description's metadata.
#include "skin/parser/SkinModel.h"

#include "datamodel/Listeners.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "skin/parser/SkinModelFixture.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;
using Tests::CCountingListener;
using Tests::CSkinModelFixture;

namespace {

// A model named as given with a parameter "gain" and a string "name" (and their derived objects).
struct CSourceModel
{
    explicit CSourceModel(const char* name)
    {
        f.model.SetName(name);
        f.model.AddParam("gain", &gain, nullptr, 0);
        f.model.AddString("name", &text, nullptr, 0);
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

TEST(SkinModelImports, WithdrawalLeavesWhatTheTargetHoldsForOtherObjects)
{
    CSourceModel source("");
    CCaptureParam own;
    CSkinModelFixture target;
    ASSERT_TRUE(target.model.AddParam("gain", &own, nullptr, 0));
    const std::vector<std::string> ownIds = target.Ids();
    Runtime::IDynamicObject* mine = target.Find("gain");
    // The taken identifiers are refused; the others are added all the same.
    EXPECT_FALSE(target.model.ExposeModelExposedObjects(source.f.model, nullptr, nullptr));
    EXPECT_EQ(target.Find("gain"), mine);
    EXPECT_EQ(target.Find("name"), source.f.Find("name"));

    target.model.RemoveModelObjects(source.f.model);
    EXPECT_EQ(target.Ids(), ownIds);
    EXPECT_EQ(target.Find("gain"), mine);
    // The source keeps its objects.
    EXPECT_NE(source.f.Find("name"), nullptr);
}

TEST(SkinModelImports, WatchedMetadataValuesCallTheListenersUntilTheModelGoes)
{
    CCountingMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    CCaptureString title("t");
    title.GetWritableInfo().SetMetadata(&metadata);
    CCountingListener first, second;
    auto target = std::make_unique<CSkinModelFixture>();
    ASSERT_TRUE(target->model.AddString("title", &title, nullptr, 0));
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
    ASSERT_TRUE(other->model.AddString("title", &title, nullptr, 0));
    other->FindAs<TICaptureString>("title.meta.color")->SetValue("green");
    EXPECT_EQ(first.count, 1);
}
