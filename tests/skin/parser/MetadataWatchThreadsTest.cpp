// Listeners of a description's metadata values hear of a change made on another thread on the thread of the
// model that watches them.
#include "skin/parser/SkinModel.h"

#include "datamodel/proxies/SharedMetadata.h"
#include "skin/parser/SkinModelFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;

namespace {

// Queues what other threads post for the thread that built it, which runs the queue when the test says so.
class COwnerQueueInvoker : public System::IThreadInvoker
{
public:
    ~COwnerQueueInvoker() override { RunAll(); }
    bool Invoke(Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_queue.emplace_back(command, destroyAfter);
        return true;
    }
    bool IsInvokerThread() const override { return std::this_thread::get_id() == m_owner; }
    void RunAll()
    {
        std::deque<std::pair<Core::ICommand*, bool>> queue;
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            queue.swap(m_queue);
        }
        for (auto& [command, destroy] : queue) {
            command->Execute();
            if (destroy)
                delete command;
        }
    }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_mutex;
    std::deque<std::pair<Core::ICommand*, bool>> m_queue;
};

struct CThreadListener : public virtual Core::INotify
{
    void Notify() override
    {
        ++count;
        thread = std::this_thread::get_id();
    }
    std::atomic<int> count{0};
    std::thread::id thread;
};

} // namespace

TEST(SkinModelImports, WatchedMetadataListenersRunOnTheTargetModelsThread)
{
    CMTSharedMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    CCaptureString title("t");
    title.GetWritableInfo().SetMetadata(&metadata);
    COwnerQueueInvoker invoker;
    CThreadListener first, second;
    {
        Tests::CTextLog log;
        AppEngine::CSkinModel model(nullptr, &invoker, nullptr, &log);
        ASSERT_TRUE(model.AddString("title", &title, nullptr, 0));
        auto* object = model.GetExposedObjects().GetObject("title.meta.color");
        ASSERT_NE(object, nullptr);
        auto* color = Runtime::GetInterfaceOf<TICaptureString>(*object);
        ASSERT_NE(color, nullptr);
        model.WatchMetadataValues(title.GetInfo(), &first, &second);

        std::thread other([&] { color->SetValue("blue"); });
        other.join();
        EXPECT_EQ(first.count, 0);
        invoker.RunAll();
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(second.count, 1);
        EXPECT_EQ(first.thread, std::this_thread::get_id());

        // On the model's own thread the listeners hear at once.
        color->SetValue("green");
        EXPECT_EQ(first.count, 2);

        // A delivery still queued when the model goes does nothing.
        std::thread late([&] { color->SetValue("grey"); });
        late.join();
    }
    invoker.RunAll();
    EXPECT_EQ(first.count, 2);
}
