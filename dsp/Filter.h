// The contract of every DSP module: its descriptions on the input and output side, its input/output
// configurations, initialisation, block processing (with the cheap path for silent input), bypass and
// the publication of its outputs. The plug-in core talks to its filter only through IFilter.
#pragma once

#include "core/Containers.h"
#include "core/Dirty.h"
#include "dsp/FilterValueItems.h"

#include <cstdint>

namespace Tessik::Serialization {
class ISerializable;
}

namespace Tessik::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
} // namespace Tessik::DataModel::Objects

namespace Tessik::Audio::MIDI {
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Tessik::Audio::MIDI

namespace Tessik::Audio::DSP {

class IAudioStream;
class ITransportInfo;
class IOutputDataSync;
class IConstFilterProperties;
class IConstFilterPropertiesVariations;
class IConstFilterProductInfo;
class IProcessInfo;
class IIOConfiguration;

using IConstParamsInfo = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
using IConstStringsInfo = Containers::IConstVector<DataModel::Objects::IConstStringInfo>;
using IConstCurvesInfo = Containers::IConstVector<DataModel::Objects::IConstCurveInfo>;
using IConstSurfacesInfo = Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo>;
using IConstCustomPropertiesInfo = Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>;

// Filled by the plug-in core for Init.
struct CFilterInitSetup
{
    // Also load every input description's default into the filter.
    bool resetToDefaults = false;
    // The largest sample count a later block carries.
    std::int32_t maxBlockSize = 0;
    // Value-change steps per block that the value hand-over prepares; filters do not read it.
    std::int32_t valueChangeSlots = 1;
    // An alternative input/output configuration, -1 for the default one.
    std::int32_t ioConfigurationIndex = -1;
    // Channels the host supplies; negative: all of the configuration's.
    std::int32_t inputChannels = -1;
    std::int32_t outputChannels = -1;
    bool offline = false;
};

// One block, built by the plug-in core; read-only for the filter. Every pointer may be null.
struct CFilterProcessData
{
    const Containers::IConstVector<IAudioStream>* inputs = nullptr;
    Containers::IVector<IAudioStream>* outputs = nullptr;
    std::int32_t sampleCount = 0;
    // The input values at the start and end of the block and their change per sample; null when no
    // input value changed.
    const IConstFilterPropertiesVariations* valueChanges = nullptr;
    const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput = nullptr;
    MIDI::IMIDITarget* midiOutput = nullptr;
    ITransportInfo* transport = nullptr;
    // The plug-in core's CPU-timing switch, copied into every block.
    std::int32_t coreFlag = 0;
    bool offline = false;
};

// Description getters hand out vectors that stay owned by the filter. Output dirty flags are set by the
// filter when it changes an output and cleared by the reader that copied it.
class IFilter
{
public:
    virtual IFilter* Clone() const = 0;
    virtual const IConstFilterProductInfo& GetProductInfo() const = 0;
    virtual void Init(double sampleRate, const CFilterInitSetup& setup) = 0;
    virtual void Suspend() = 0;

    virtual const IConstParamsInfo& GetInputParamsInfo() const = 0;
    virtual const IConstStringsInfo& GetInputStringsInfo() const = 0;
    virtual const IConstCurvesInfo& GetInputCurvesInfo() const = 0;
    virtual const IConstSurfacesInfo& GetInputSurfacesInfo() const = 0;
    virtual const IConstCustomPropertiesInfo& GetInputCustomPropertiesInfo() const = 0;
    // Takes the values whose dirty flags are set.
    virtual void ApplyInputValues(const IConstFilterProperties& values) = 0;

    // The default configuration with its alternatives; null when the filter has none.
    virtual const IProcessInfo* GetDefaultIOConfiguration() const = 0;
    // The configuration in use: its inputs and outputs are the channels the host sees.
    virtual const IIOConfiguration* GetCurrentIOConfiguration() const = 0;
    // Negative: unlimited.
    virtual std::int32_t GetTailSize() const = 0;
    virtual std::int32_t GetLatency() const = 0;

    virtual bool NeedsProcessing(const CFilterProcessData& block) = 0;
    virtual bool Process(const CFilterProcessData& block) = 0;
    // Used when every input sample of the block is silent.
    virtual bool ProcessSilentInput(const CFilterProcessData& block) = 0;
    // Called once per preparation, after the first hand-over of input values and before the outputs are
    // published.
    virtual void CompleteInit() = 0;
    virtual void ResetState() = 0;

    virtual bool HandlesBypass() const = 0;
    virtual void SetBypassed(bool bypassed) = 0;
    virtual bool MixesDryInput() const = 0;
    virtual bool PassesMIDIWhenBypassed() const = 0;
    // The filter's internal state that no input value holds (trained data, captured measurements), saved
    // with the plug-in's state; null when it has none.
    virtual Serialization::ISerializable* GetDSPStateObject() = 0;
    // Nonzero for yes.
    virtual int ProcessesOutputsInAudioThread() const = 0;
    virtual void UpdateOutputsInAudioThread() = 0;
    virtual void Reset() = 0;

    // The filter's own synchronisation, which it advances itself; null lets the plug-in core count.
    virtual IOutputDataSync* GetOutputDataSync() = 0;
    virtual void UpdateOutputValues() = 0;
    virtual void UpdateOutputCurves() = 0;
    // False only when neither UpdateOutputValues nor UpdateOutputCurves would change an output value, curve,
    // string, surface, custom property or dirty flag since they last ran: a publication that is due then
    // has nothing to take. Any thread; a filter that does not track it answers true.
    virtual bool HasOutputsPending() const = 0;

    virtual const IConstParamsInfo& GetOutputParamsInfo() const = 0;
    virtual const Containers::IConstValueVector<double>& GetOutputParamsValues() const = 0;
    virtual const IConstParamsInfo& GetSecondaryParamsInfo() const = 0;
    virtual const Containers::IConstValueVector<double>& GetSecondaryParamsValues() const = 0;
    virtual const IConstStringsInfo& GetOutputStringsInfo() const = 0;
    virtual const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const = 0;
    virtual Containers::IVector<Core::IDirty>& GetOutputStringsDirty() = 0;
    virtual const IConstCurvesInfo& GetOutputCurvesInfo() const = 0;
    virtual const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const = 0;
    virtual Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() = 0;
    virtual const IConstSurfacesInfo& GetOutputSurfacesInfo() const = 0;
    virtual const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const = 0;
    virtual Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() = 0;
    virtual const IConstCustomPropertiesInfo& GetOutputCustomPropertiesInfo() const = 0;
    virtual const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const = 0;
    virtual Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() = 0;

    virtual void* GetExtraInfo() = 0;
    virtual std::int32_t GetExtraIndex() const = 0;
    virtual ~IFilter() = default;
};

} // namespace Tessik::Audio::DSP
