// The editor connections record: everything an editor may show or change of the plug-in, filled once by
// the plug-in internals when the host adapter connects. A plain record: null fields are what the plug-in
// does not have (yet).
#pragma once

#include "core/Command.h"
#include "datamodel/Capture.h"
#include "datamodel/ObjectInfo.h"
#include "plugin/PluginGUI.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/MTCaptureObjectFactory.h"

#include <algorithm>
#include <cstring>

namespace Tessik::Serialization {
class ISerializable;
class IHistoryManager;
} // namespace Tessik::Serialization

namespace Tessik::DataModel::Objects {
class ICustomPropertyInitFactory;
} // namespace Tessik::DataModel::Objects

namespace Tessik::Audio::DSP {
class IProcessInfo;
} // namespace Tessik::Audio::DSP

namespace Tessik::Audio::Plugin {

class IAudioPluginModel;
class IAudioPluginDefaultSettings;
class IAudioPluginDataPath;
class IMIDIController;
class IPresetsManager;
class IConnectNotify;
class ICpuMeter;

// Creates the property through which an editor reads and sets the filter's internal DSP state.
class ICustomPropertyFactory
{
public:
    // Owned by the caller.
    virtual DataModel::Objects::TICaptureCustomProperty* CreateCustomPropertyValue() = 0;
    virtual ~ICustomPropertyFactory() = default;
};

struct CGUIConnections : public virtual IPluginGUIConnections
{
    // Room for a host format name of 256 characters.
    static constexpr int kMaxFormatNameLength = 256;

    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    const DSP::IProcessInfo* ioConfigurations = nullptr;
    char formatName[kMaxFormatNameLength + 1] = {};
    // Null unless the I/O configuration is selectable.
    Core::TIValue<int>* selectedIOConfig = nullptr;
    const Core::TIConstValue<int>* connectedInputs = nullptr;
    const Core::TIConstValue<int>* connectedOutputs = nullptr;
    const Core::TIConstValue<int>* inputBusses = nullptr;
    const Core::TIConstValue<int>* outputBusses = nullptr;
    IHostParams* inputParams = nullptr;
    IHostInputStrings* inputStrings = nullptr;
    IHostInputCurves* inputCurves = nullptr;
    IHostInputSurfaces* inputSurfaces = nullptr;
    IHostInputCustomProperties* inputCustomProperties = nullptr;
    IConstHostParams* outputParams = nullptr;
    IHostParams* privateOutputs = nullptr;
    IHostOutputStrings* outputStrings = nullptr;
    IHostOutputCurves* outputCurves = nullptr;
    IHostOutputSurfaces* outputSurfaces = nullptr;
    IHostOutputCustomProperties* outputCustomProperties = nullptr;
    IAudioPluginModel* model = nullptr;
    Serialization::ISerializable* state = nullptr;
    Serialization::IHistoryManager* history = nullptr;
    IMIDIController* midiController = nullptr;
    const DataModel::IConstObjectInfo* midiControllerInfo = nullptr;
    // Null when the plug-in has no static settings.
    IAudioPluginDefaultSettings* defaultSettings = nullptr;
    Core::TIValue<bool>* midiInputDefault = nullptr;
    Core::TIValue<bool>* midiOutputDefault = nullptr;
    Core::TIValue<int>* midiProgramChangeChannel = nullptr;
    // Null when the plug-in has no static settings.
    const IAudioPluginDataPath* dataPaths = nullptr;
    IPresetsManager* presets = nullptr;
    const Core::TIConstValue<double>* sampleRate = nullptr;
    const Core::TIConstValue<double>* maxBlockSize = nullptr;
    CAudioPluginOptions options;
    Core::ICommand* idleCommand = nullptr;
    DataModel::Objects::ICustomPropertyInitFactory* customPropertyInitFactory = nullptr;
    // Null unless the filter has a DSP-state object.
    ICustomPropertyFactory* customPropertyFactory = nullptr;
    void* extra = nullptr;
    IConnectNotify* connectNotify = nullptr;
    // Null unless the options ask for a CPU meter.
    ICpuMeter* cpuMeter = nullptr;

    // At most kMaxFormatNameLength characters are kept; null leaves the name empty.
    void SetFormatName(const char* name)
    {
        const std::size_t n = name != nullptr ? std::min(std::strlen(name), std::size_t{kMaxFormatNameLength}) : 0;
        std::memcpy(formatName, name != nullptr ? name : "", n);
        formatName[n] = '\0';
    }

    const DSP::IConstFilterProductInfo* GetProductInfo() const override { return productInfo; }
    const char* GetPluginFormat() const override { return formatName; }
    Core::TIValue<int>* GetSelectedIOConfiguration() const override { return selectedIOConfig; }
    IHostParams* GetInputParams() const override { return inputParams; }
    IHostInputStrings* GetInputStrings() const override { return inputStrings; }
    IHostInputCustomProperties* GetInputCustomProperties() const override { return inputCustomProperties; }
    IConstHostParams* GetOutputParams() const override { return outputParams; }
    Serialization::IHistoryManager* GetHistoryManager() const override { return history; }
    const IAudioPluginDataPath* GetFilePaths() const override { return dataPaths; }
    const Core::TIConstValue<double>* GetSampleRate() const override { return sampleRate; }
    const Core::TIConstValue<double>* GetMaxBlockSize() const override { return maxBlockSize; }
    DataModel::Objects::TICaptureCustomProperty* GetDSPState() const override
    {
        return customPropertyFactory != nullptr ? customPropertyFactory->CreateCustomPropertyValue() : nullptr;
    }
    ICpuMeter* GetCpuMeter() const override { return cpuMeter; }
    DataModel::Objects::ICustomPropertyInitFactory* GetModelContext() const override
    {
        return customPropertyInitFactory;
    }
    // The plug-in user interface registers and publishes the plug-in's standard objects; the record alone
    // has none.
    void RegisterModelObjects(AppEngine::CSkinModelFactory&) override {}
    void PublishModelObjects(AppEngine::ISkinModel&, Core::ICommand&, Core::ICommand&) override {}
};

} // namespace Tessik::Audio::Plugin
