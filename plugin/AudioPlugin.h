// The one view of any hosted plug-in, whether it comes from a module file or is the plug-in's own core: the
// plug-in as a whole and its audio engine. Getters hand out views of objects the plug-in owns; null means
// the plug-in has no such part.
#pragma once

#include "core/Containers.h"
#include "core/EventProvider.h"
#include "core/TypeInfo.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/StringInfo.h"
#include "datamodel/proxies/CaptureObjectFactory.h"
#include "dsp/Filter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/IOConfiguration.h"
#include "serialization/DataStream.h"

namespace Tessik::System {
class IFileLoader;
class IFileSaver;
} // namespace Tessik::System

namespace Tessik::Audio::Plugin {

class IPreset;
class IPresetsManager;
class IPluginEditor;

using IAudioProcessorParams = Containers::IVector<DataModel::Objects::TICaptureParam>;
using IAudioProcessorStrings =
    Containers::IVector<DataModel::TICaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo>>;

class IAudioProcessor
{
public:
    virtual const DSP::IIOConfiguration* GetDefaultIOConfiguration() const = 0;
    // The buses in use after the last Init.
    virtual const DSP::IIOConfiguration* GetCurrentIOConfiguration() const = 0;
    // -1: unknown or endless; 0: none.
    virtual int GetTailSize() = 0;
    virtual int GetLatency() = 0;
    virtual void Init(double sampleRate, const DSP::CFilterInitSetup& setup) = 0;
    // A second call does nothing.
    virtual void StartProcessing() = 0;
    // Audio thread.
    virtual void Process(const DSP::CFilterProcessData& block) = 0;
    // Kept in its place; every implementation leaves it empty.
    virtual void Reserved() = 0;
    virtual void StopProcessing() = 0;
    // The bypass-changed event fires when the state changes.
    virtual void SetBypass(bool bypassed) = 0;
    virtual bool IsBypassed() const = 0;
    virtual Core::IEventProvider* GetBypassChangedEvent() = 0;
    // Both return the same collection, one capture parameter per plug-in parameter.
    virtual const IAudioProcessorParams* GetParameters() const = 0;
    virtual IAudioProcessorParams* GetParameters() = 0;
    // Only the plug-in's own core has input strings; others answer null.
    virtual const IAudioProcessorStrings* GetInputStrings() const = 0;
    virtual IAudioProcessorStrings* GetInputStrings() = 0;
    // The value in the parameter's own range; an index at or past the count does nothing.
    virtual void SetParameter(int index, double value) = 0;
    virtual ~IAudioProcessor() = default;
};

// Destroying a plug-in goes through its serialisable views' destructor.
class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
    static constexpr char InterfaceId[] = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

    // Never null.
    virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    // Never null.
    virtual IAudioProcessor* GetAudioProcessor() = 0;
    virtual IPluginEditor* GetEditor() = 0;
    virtual const Containers::IVector<IPreset>* GetPresets() = 0;
    virtual System::IFileLoader* GetPresetFileLoader() = 0;
    virtual System::IFileSaver* GetPresetFileSaver() = 0;
    virtual IPresetsManager* GetPresetsManager() = 0;
};

} // namespace Tessik::Audio::Plugin

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::Plugin::IAudioPlugin>
{
    static constexpr const char* Id = Tessik::Audio::Plugin::IAudioPlugin::InterfaceId;
};
