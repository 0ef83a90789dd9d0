// What every audio block reads of one plug-in core, together: a block that starts cold reads a few lines
// here, not one in each part of the object.
#pragma once

#include "core/CriticalSection.h"
#include "core/LockableBool.h"
#include "dsp/OutputDataSync.h"
#include "plugin/CpuMeter.h"
#include "plugin/PluginTimers.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

struct CBlockState
{
    explicit CBlockState(bool hasCpuMeter) : cpuMeter(hasCpuMeter) {}

    // Our output synchronisation advances only when the filter has none of its own.
    void AdvanceOwnOutputSync(int blockLength)
    {
        if (filterSync == nullptr)
            outputDataSync.Advance(blockLength);
    }

    // The output synchronisation in use: the filter's own or ours.
    DSP::IOutputDataSync& GetActiveOutputDataSync() { return filterSync != nullptr ? *filterSync : outputDataSync; }

    // Measures only when the options ask for it and an editor is connected.
    CCpuMeter cpuMeter;
    // Times the idle path's take-over.
    CBlockClock blockClock;
    // Taken by each block, a preparation, a suspension and an idle tick; false while the idle path has
    // taken processing over.
    System::CLockableBool processing{true};
    std::atomic<bool> initialised{false};
    std::atomic<bool> guiConnected{false};
    // The filter processes outputs in the audio thread or has a state object: both take the DSP-state lock.
    bool hasDSPState = false;
    // The channels of the filter's configuration as the last preparation left it.
    int preparedInputs = 0;
    int preparedOutputs = 0;
    DSP::COutputDataSync outputDataSync;
    // The filter's own synchronisation as it answered when built and at the last preparation; null: ours.
    DSP::IOutputDataSync* filterSync = nullptr;
    // Guards the filter's state object and its outputs in the audio thread against preparation.
    System::CCriticalSection dspStateLock;
};

} // namespace Tessik::Audio::Plugin
