// Listeners of a description's metadata values hear of a change made on another thread on the thread of the
// model that watches them.
#include "skin/parser/SkinModel.h"

#include "datamodel/ThreadQueueInvoker.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "skin/parser/SkinModelFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;

TEST(SkinModelImports, WatchedMetadataListenersRunOnTheTargetModelsThread)
{
    CMTSharedMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    CCaptureString title("t");
    title.GetWritableInfo().SetMetadata(&metadata);
    CThreadQueueInvoker invoker;
    CThreadListener first, second;
    {
        Tests::CTextLog log;
        AppEngine::CSkinModel model(nullptr, &invoker, nullptr, &log);
        ASSERT_TRUE(model.ExposeString("title", &title, nullptr, 0));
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
