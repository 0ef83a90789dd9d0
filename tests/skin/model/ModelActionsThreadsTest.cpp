// The threaded "ScanDirectory": the worker lists, the model thread publishes; a new scan or an unbind drops
// what an earlier scan still had on its way.
#include "tests/datamodel/LockedQueueInvoker.h"
#include "tests/skin/model/ActionFixture.h"

#include "core/DynamicObject.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "skin/parser/SkinCollection.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Tessik::AppEngine::ActionTesting {

namespace {

// Counts change notifications, so a test can tell whether a publication reached the collection.
struct CChanges : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

} // namespace

// Members are destroyed in reverse order, so the factory, parser and model go before the queue,
// timers and log they were given.
class ModelActionsThreadsTest : public ::testing::Test
{
protected:
    ModelActionsThreadsTest() : model(&timers, &queue, nullptr, &log), parser(log), factory(&log, &parser, &model)
    {
        for (const char* name : {"b.preset", "c.preset"})
            root.Write(name, "x");
        // The folder is known only through the path that a written file returns, so the third file
        // is written here and its parent taken as the scan root.
        const std::string top = std::filesystem::path(root.Write("a.preset", "x")).parent_path().string();
        const std::string document =
            "<MODEL><COLLECTION id='files' count='0'><STRING id='$item_id$.relative_path'/></COLLECTION>"
            "<ACTION id='scan' type='ScanDirectory' threaded='true' exposed='true' files_collection_id='files' "
            "root_path='" +
            top + "'/></MODEL>";
        // The result is stored because a fatal assertion cannot be used in a constructor. Tests
        // assert it first, and the two pointers below stay null if their objects were not created.
        loaded = factory.ParseModel(folder.Write("model.xml", document).c_str(), true);
        top_ = top;
        if (auto* object = model.GetExposedObjects().GetObject("scan"))
            scan = Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*object);
        if (auto* object = model.GetExposedObjects().GetObject("files"))
            files = dynamic_cast<CSkinCollectionBase*>(Runtime::GetInterfaceOf<DataModel::IConstCollection>(*object));
        if (files != nullptr)
            files->GetChangedEvent().AddListener(&changes);
    }
    // The listener is a member declared after the model and so is destroyed before it. It has to
    // be removed here, while both still exist.
    ~ModelActionsThreadsTest() override
    {
        if (files != nullptr)
            files->GetChangedEvent().RemoveListener(&changes);
    }

    // Needs a non-null collection and the string of each item, as neither lookup is checked.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < files->GetCount(); ++i) {
            const std::string id = "files[" + std::to_string(i) + "].relative_path";
            auto* text = Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureString>(
                *model.GetExposedObjects().GetObject(id.c_str()));
            names.push_back(text->GetValue());
        }
        return names;
    }

    Tessik::Testing::CRecordingLog log;
    CManualTimerProvider timers;
    CLockedQueueInvoker queue;
    CTempFolder folder;
    CTempFolder root;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    bool loaded = false;
    std::string top_;
    DataModel::Objects::IConstAction* scan = nullptr;
    CSkinCollectionBase* files = nullptr;
    CChanges changes;
};

TEST_F(ModelActionsThreadsTest, TheCollectionChangesOnlyWhenTheModelThreadPublishes)
{
    ASSERT_TRUE(loaded);
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(files, nullptr);
    scan->Execute();
    // The worker has finished listing once its post arrives, but the post has not run yet. The
    // count must therefore still be 0.
    ASSERT_TRUE(queue.WaitForPosts(1));
    EXPECT_EQ(files->GetCount(), 0);
    queue.RunAll();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.preset", "b.preset", "c.preset"}));
    // One publication may notify more than once. The number is measured here so that the check
    // below can tell one publication from two.
    const int onePublication = changes.count;
    EXPECT_GT(onePublication, 0);

    // A scan started while the last one's publication waits drops that publication.
    changes.count = 0;
    scan->Execute();
    ASSERT_TRUE(queue.WaitForPosts(1));
    // Removing a file between the two scans makes their results differ, so a stale list would show
    // "b.preset".
    std::filesystem::remove(top_ + "/b.preset");
    scan->Execute();
    // Both posts are now waiting in the queue. Running them must give the notifications of a
    // single publication, that of the second scan.
    ASSERT_TRUE(queue.WaitForPosts(2));
    queue.RunAll();
    EXPECT_EQ(changes.count, onePublication);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.preset", "c.preset"}));
}

TEST_F(ModelActionsThreadsTest, UnbindingCancelsThePendingPublication)
{
    ASSERT_TRUE(loaded);
    ASSERT_NE(scan, nullptr);
    scan->Execute();
    ASSERT_TRUE(queue.WaitForPosts(1));
    // Disconnect is reached through the wrapper class, not through the action interface the test
    // holds.
    auto* wrapper = dynamic_cast<CCustomActionWrapper*>(scan);
    ASSERT_NE(wrapper, nullptr);
    // The post is already queued, so disconnecting cannot take back the listing. It has to make
    // the waiting publication do nothing when the queue runs it.
    wrapper->Disconnect();
    queue.RunAll();
    EXPECT_EQ(files->GetCount(), 0);
    EXPECT_EQ(changes.count, 0);
}

} // namespace Tessik::AppEngine::ActionTesting
