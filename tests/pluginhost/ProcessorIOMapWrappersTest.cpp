// The I/O map's capture parameters write through to the map, read it back and tell their listeners.
#include "pluginhost/ProcessorIOMapWrappers.h"

#include "datamodel/CaptureObjectIds.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Tessik;
using Audio::DSP::CProcessorIOMap;

// Runs one table of checks over three wrappers made for an I/O map: input count, output count and
// mute flag. For each row a new map is wrapped, a value is written through the wrapper, and the
// result is read from the map as well as from the wrapper. This counter listens for changes and
// shows that one write gives one notification.
struct CCount : Core::INotify
{
    int n = 0;
    void Notify() override { ++n; }
};

TEST(ProcessorIOMapWrappersTest, EachWrapperWritesItsFieldOfTheMap)
{
    using Param = DataModel::Objects::TICaptureParam;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Param>(CProcessorIOMap*)> create;
        double written;
        std::function<double(const CProcessorIOMap&)> field;
    };
    const Case cases[] = {
        {"inputs", [](CProcessorIOMap* m) { return Audio::PluginHost::CreateInputsCountWrapper(m); }, 3,
         [](const CProcessorIOMap& m) { return m.GetInputsCount(); }},
        {"outputs", [](CProcessorIOMap* m) { return Audio::PluginHost::CreateOutputsCountWrapper(m); }, 1,
         [](const CProcessorIOMap& m) { return m.GetOutputsCount(); }},
        {"mute", [](CProcessorIOMap* m) { return Audio::PluginHost::CreateMuteUnusedChannelsWrapper(m); }, 1,
         [](const CProcessorIOMap& m) { return m.GetMuteUnusedChannels() ? 1.0 : 0.0; }},
    };
    for (const Case& c : cases) {
        CProcessorIOMap map;
        // Stays at the defaults, for comparison with the map after the write.
        const CProcessorIOMap untouched;
        std::unique_ptr<Param> wrapper = c.create(&map);
        CCount changes;
        wrapper->GetValueChangedEvent().AddListener(changes);
        wrapper->SetValue(c.written);
        EXPECT_EQ(c.field(map), c.written) << c.name;
        EXPECT_EQ(wrapper->GetValue(), c.written) << c.name;
        EXPECT_EQ(changes.n, 1) << c.name;
        EXPECT_NE(map, untouched) << c.name;
        // The counter is declared after the wrapper and so is destroyed before it; it has to leave
        // the event while both exist.
        wrapper->GetValueChangedEvent().RemoveListener(&changes);
    }
}

} // namespace
