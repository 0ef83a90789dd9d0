// The editor connections record: everything an editor may show or change of the plug-in, filled once by
// the plug-in internals when the host adapter connects. A plain record: null fields are what the plug-in
// does not have (yet).
#pragma once

#include "core/Command.h"
#include "datamodel/Capture.h"
#include "datamodel/ObjectInfo.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "plugin/PluginGUI.h"

#include <algorithm>
#include <atomic>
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
class CPluginReports;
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

// What the plug-in user interface adds to each of the plug-in's model files (its constants before the file is
// read, its standard objects after the first pass); it installs them once, a layer above this one.
struct CModelObjectsHooks
{
    void (*registerObjects)(const IPluginGUIConnections& connections, AppEngine::CSkinModelFactory& factory) = nullptr;
    void (*publishObjects)(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                           Core::ICommand& changeRelay, Core::ICommand& secondaryRelay) = nullptr;
};

// The installed hooks (null before); the record lives as long as the process.
inline std::atomic<const CModelObjectsHooks*>& ModelObjectsHooks()
{
    static std::atomic<const CModelObjectsHooks*> hooks{nullptr};
    return hooks;
}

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
    CPluginReports* reports = nullptr;
    const Core::TIConstValue<double>* sampleRate = nullptr;
    const Core::TIConstValue<double>* maxBlockSize = nullptr;
    CAudioPluginOptions options;
    Core::ICommand* idleCommand = nullptr;
    DataModel::Objects::ICustomPropertyInitFactory* customPropertyInitFactory = nullptr;
    // Null unless the filter has a DSP-state object.
    ICustomPropertyFactory* customPropertyFactory = nullptr;
    void* extra = nullptr;
    // Null unless the host adapter reports the engine's state and the host's transport.
    IAudioEngineControl* engineControl = nullptr;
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
    const IPackageInfo* GetPackageInfo() const override { return packageInfo; }
    const DSP::IProcessInfo* GetDefaultIOConfiguration() const override { return ioConfigurations; }
    const char* GetContextName() const override { return formatName; }
    const Core::TIConstValue<int>* GetConnectedInputsCount() const override { return connectedInputs; }
    const Core::TIConstValue<int>* GetConnectedOutputsCount() const override { return connectedOutputs; }
    const Core::TIConstValue<int>* GetInputBussesCount() const override { return inputBusses; }
    const Core::TIConstValue<int>* GetOutputBussesCount() const override { return outputBusses; }
    IHostInputCurves* GetInputCurves() const override { return inputCurves; }
    IHostInputSurfaces* GetInputSurfaces() const override { return inputSurfaces; }
    IHostParams* GetPrivateOutputs() const override { return privateOutputs; }
    IHostOutputStrings* GetOutputStrings() const override { return outputStrings; }
    IHostOutputCurves* GetOutputCurves() const override { return outputCurves; }
    IHostOutputSurfaces* GetOutputSurfaces() const override { return outputSurfaces; }
    IHostOutputCustomProperties* GetOutputCustomProperties() const override { return outputCustomProperties; }
    IAudioPluginModel* GetPluginModel() const override { return model; }
    Serialization::ISerializable* GetPluginState() const override { return state; }
    IMIDIController* GetMIDIController() const override { return midiController; }
    const DataModel::IConstObjectInfo* GetControllerObject() const override { return midiControllerInfo; }
    IAudioPluginDefaultSettings* GetDefaultSettings() const override { return defaultSettings; }
    Core::TIValue<bool>* GetUseGlobalInputSettings() const override { return midiInputDefault; }
    Core::TIValue<bool>* GetUseGlobalOutputSettings() const override { return midiOutputDefault; }
    Core::TIValue<int>* GetProgramChangeChannel() const override { return midiProgramChangeChannel; }
    IPresetsManager* GetPresetsManager() const override { return presets; }
    CPluginReports* GetReports() const override { return reports; }
    CAudioPluginOptions& GetOptions(CAudioPluginOptions& out) const override { return out = options; }
    Core::ICommand* GetPeriodicCommand() const override { return idleCommand; }
    ICustomPropertyFactory* GetCustomPropertyFactory() const override { return customPropertyFactory; }
    IAudioEngineControl* GetAudioEngineControl() const override { return engineControl; }
    IConnectNotify* GetConnectNotify() const override { return connectNotify; }

    // Every slot read from the source's getters, the name cut to kMaxFormatNameLength characters; null
    // returns every slot to its default. Only the record's own slots: the model hooks stay this record's.
    void CopyFrom(const IPluginGUIConnections* source)
    {
        if (source == nullptr) {
            CopyFromDefaults();
            return;
        }
        productInfo = source->GetProductInfo();
        packageInfo = source->GetPackageInfo();
        ioConfigurations = source->GetDefaultIOConfiguration();
        SetFormatName(source->GetContextName());
        selectedIOConfig = source->GetSelectedIOConfiguration();
        connectedInputs = source->GetConnectedInputsCount();
        connectedOutputs = source->GetConnectedOutputsCount();
        inputBusses = source->GetInputBussesCount();
        outputBusses = source->GetOutputBussesCount();
        inputParams = source->GetInputParams();
        inputStrings = source->GetInputStrings();
        inputCurves = source->GetInputCurves();
        inputSurfaces = source->GetInputSurfaces();
        inputCustomProperties = source->GetInputCustomProperties();
        outputParams = source->GetOutputParams();
        privateOutputs = source->GetPrivateOutputs();
        outputStrings = source->GetOutputStrings();
        outputCurves = source->GetOutputCurves();
        outputSurfaces = source->GetOutputSurfaces();
        outputCustomProperties = source->GetOutputCustomProperties();
        model = source->GetPluginModel();
        state = source->GetPluginState();
        history = source->GetHistoryManager();
        midiController = source->GetMIDIController();
        midiControllerInfo = source->GetControllerObject();
        defaultSettings = source->GetDefaultSettings();
        midiInputDefault = source->GetUseGlobalInputSettings();
        midiOutputDefault = source->GetUseGlobalOutputSettings();
        midiProgramChangeChannel = source->GetProgramChangeChannel();
        dataPaths = source->GetFilePaths();
        presets = source->GetPresetsManager();
        reports = source->GetReports();
        sampleRate = source->GetSampleRate();
        maxBlockSize = source->GetMaxBlockSize();
        source->GetOptions(options);
        idleCommand = source->GetPeriodicCommand();
        customPropertyInitFactory = source->GetModelContext();
        customPropertyFactory = source->GetCustomPropertyFactory();
        engineControl = source->GetAudioEngineControl();
        connectNotify = source->GetConnectNotify();
        cpuMeter = source->GetCpuMeter();
    }
    DataModel::Objects::ICustomPropertyInitFactory* GetModelContext() const override
    {
        return customPropertyInitFactory;
    }
    // The plug-in user interface's constants and standard objects, when it installed its hooks.
    void RegisterModelObjects(AppEngine::CSkinModelFactory& factory) override
    {
        const CModelObjectsHooks* hooks = ModelObjectsHooks().load();
        if (hooks != nullptr && hooks->registerObjects != nullptr)
            hooks->registerObjects(*this, factory);
    }
    void PublishModelObjects(AppEngine::ISkinModel& target, Core::ICommand& changeRelay,
                             Core::ICommand& secondaryRelay) override
    {
        const CModelObjectsHooks* hooks = ModelObjectsHooks().load();
        if (hooks != nullptr && hooks->publishObjects != nullptr)
            hooks->publishObjects(*this, target, changeRelay, secondaryRelay);
    }

private:
    void CopyFromDefaults()
    {
        const CGUIConnections defaults;
        CopyFrom(&defaults);
        extra = nullptr;
    }
};

} // namespace Tessik::Audio::Plugin
