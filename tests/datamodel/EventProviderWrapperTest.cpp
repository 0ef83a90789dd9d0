/*
 * Checks an event wrapper that passes on the notifications of one replaceable source, and a data
 * stream whose reads and writes fail. The wrapper test follows one listener's running count
 * through a fixed series of attachments, so each expected number depends on the steps before it.
 */
#include "datamodel/EventProviderWrapper.h"
#include "datamodel/EmptyDataObject.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik;

namespace {

struct CEventCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

} // namespace

TEST(EventProviderWrapper, RefiresTheCurrentSourceOnly)
{
    Core::CEventProvider first, second;
    CEventCounter listener;
    {
        // The inner scope ends the wrapper's life before that of the providers and the listener,
        // so its destructor runs while the source still exists.
        Core::CEventProviderWrapper wrapper;
        wrapper.AddListener(listener);
        first.Notify();
        EXPECT_EQ(listener.count, 0) << "no source yet";

        wrapper.SetSource(&first);
        first.Notify();
        EXPECT_EQ(listener.count, 1);

        wrapper.SetSource(&second);
        first.Notify();
        second.Notify();
        // Of the two notifications only the one from second arrives, taking the count from 1 to 2.
        EXPECT_EQ(listener.count, 2) << "the old source is left";

        wrapper.SetSource(&second);
        second.Notify();
        EXPECT_EQ(listener.count, 3) << "attaching twice keeps one relay";

        wrapper.Notify();
        EXPECT_EQ(listener.count, 4) << "its own Notify reaches its listeners";

        wrapper.SetSource(nullptr);
        second.Notify();
        EXPECT_EQ(listener.count, 4);
        // Attaching again matters: after the null source there would be nothing for the destructor
        // to detach from.
        wrapper.SetSource(&first);
    }
    // Destroyed while attached: the source no longer calls it.
    first.Notify();
    EXPECT_EQ(listener.count, 4);
}

TEST(EmptyDataObject, EveryAccessFailsAndTheContextIsKept)
{
    Containers::CNamedAttributes attributes;
    for (bool incremental : {false, true}) {
        Serialization::CEmptyDataObject stream(incremental, &attributes);
        EXPECT_EQ(stream.IsIncremental(), incremental);
        // The casts choose the reading or the writing base, so the context is checked through
        // both.
        EXPECT_EQ(static_cast<Serialization::IReadDataStream&>(stream).GetAttributes(), &attributes);
        EXPECT_EQ(static_cast<Serialization::IWriteDataStream&>(stream).GetAttributes(), &attributes);
        // The starting values differ from zero so that a failed read which cleared its output
        // would show.
        double d = 3;
        std::int32_t i = 4;
        char* text = nullptr;
        EXPECT_FALSE(stream.ReadDouble("x", &d));
        EXPECT_FALSE(stream.ReadInt("x", &i));
        EXPECT_FALSE(stream.ReadString("x", text));
        EXPECT_EQ(d, 3);
        EXPECT_EQ(i, 4);
        EXPECT_EQ(text, nullptr);
        EXPECT_FALSE(stream.WriteDouble("x", 1));
        EXPECT_FALSE(stream.WriteString("x", "y"));
        EXPECT_FALSE(stream.HasValue("x"));
    }
}
