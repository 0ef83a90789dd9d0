// The plug-in editor as a host adapter sees it, and the record through which it reaches the plug-in.
#pragma once

#include "core/Command.h"
#include "core/Containers.h"
#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "datamodel/proxies/CaptureObjectFactory.h"

namespace Tessik::Math {
class IFunction;
class IBinaryFunction;
} // namespace Tessik::Math

namespace Tessik::Serialization {
class IHistoryManager;
class ISerializable;
} // namespace Tessik::Serialization

namespace Tessik::DataModel {
class IConstObjectInfo;
} // namespace Tessik::DataModel

namespace Tessik::Audio::DSP {
class IConstFilterProductInfo;
class IProcessInfo;
} // namespace Tessik::Audio::DSP

namespace Tessik::AppEngine {
class ISkinModel;
class CSkinModelFactory;
} // namespace Tessik::AppEngine

namespace Tessik::DataModel::Objects {
class ICustomPropertyInitFactory;
} // namespace Tessik::DataModel::Objects

namespace Tessik::Audio::Plugin {

class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;
class IAudioPluginModel;
class IConnectNotify;
class ICpuMeter;
class ICustomPropertyFactory;
class IMIDIController;
class IPackageInfo;
class IPresetsManager;
class CPluginReports;
class IAudioEngineControl;
struct CAudioPluginOptions;

using IHostParams = Containers::IVector<DataModel::Objects::TICaptureParam>;
using IConstHostParams = Containers::IConstVector<DataModel::Objects::TIConstCaptureParam>;

// The plug-in's non-numeric inputs (writable) and outputs (read-only) as the editor reaches them.
template <class T, class IInfo>
using THostInputs = Containers::IVector<DataModel::TICaptureObjectFactory<T, IInfo>>;
template <class T, class IInfo>
using THostOutputs = Containers::IConstVector<DataModel::TIConstCaptureObjectFactory<T, IInfo>>;
using IHostInputStrings = THostInputs<const char*, DataModel::Objects::IConstStringInfo>;
using IHostInputCurves = THostInputs<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using IHostInputSurfaces = THostInputs<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using IHostInputCustomProperties =
    THostInputs<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;
using IHostOutputStrings = THostOutputs<const char*, DataModel::Objects::IConstStringInfo>;
using IHostOutputCurves = THostOutputs<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using IHostOutputSurfaces = THostOutputs<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using IHostOutputCustomProperties =
    THostOutputs<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;

// Each accessor answers null when the plug-in has no such thing.
class IPluginGUIConnections
{
public:
    virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    // Never null; empty when the host format is unknown.
    virtual const char* GetPluginFormat() const = 0;
    // -1 means automatic.
    virtual Core::TIValue<int>* GetSelectedIOConfiguration() const = 0;
    virtual IHostParams* GetInputParams() const = 0;
    virtual IHostInputStrings* GetInputStrings() const = 0;
    virtual IHostInputCustomProperties* GetInputCustomProperties() const = 0;
    virtual IConstHostParams* GetOutputParams() const = 0;
    virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
    virtual const IAudioPluginDataPath* GetFilePaths() const = 0;
    virtual const Core::TIConstValue<double>* GetSampleRate() const = 0;
    virtual const Core::TIConstValue<double>* GetMaxBlockSize() const = 0;
    // A new DSP-state property owned by the caller.
    virtual DataModel::Objects::TICaptureCustomProperty* GetDSPState() const = 0;
    virtual ICpuMeter* GetCpuMeter() const = 0;
    virtual const IPackageInfo* GetPackageInfo() const = 0;
    virtual const DSP::IProcessInfo* GetDefaultIOConfiguration() const = 0;
    // The name the plug-in was given for its setting (the host format); never null.
    virtual const char* GetContextName() const = 0;
    virtual const Core::TIConstValue<int>* GetConnectedInputsCount() const = 0;
    virtual const Core::TIConstValue<int>* GetConnectedOutputsCount() const = 0;
    virtual const Core::TIConstValue<int>* GetInputBussesCount() const = 0;
    virtual const Core::TIConstValue<int>* GetOutputBussesCount() const = 0;
    virtual IHostInputCurves* GetInputCurves() const = 0;
    virtual IHostInputSurfaces* GetInputSurfaces() const = 0;
    virtual IHostParams* GetPrivateOutputs() const = 0;
    virtual IHostOutputStrings* GetOutputStrings() const = 0;
    virtual IHostOutputCurves* GetOutputCurves() const = 0;
    virtual IHostOutputSurfaces* GetOutputSurfaces() const = 0;
    virtual IHostOutputCustomProperties* GetOutputCustomProperties() const = 0;
    virtual IAudioPluginModel* GetPluginModel() const = 0;
    virtual Serialization::ISerializable* GetPluginState() const = 0;
    virtual IMIDIController* GetMIDIController() const = 0;
    virtual const DataModel::IConstObjectInfo* GetControllerObject() const = 0;
    virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    virtual Core::TIValue<bool>* GetUseGlobalInputSettings() const = 0;
    virtual Core::TIValue<bool>* GetUseGlobalOutputSettings() const = 0;
    virtual Core::TIValue<int>* GetProgramChangeChannel() const = 0;
    virtual IPresetsManager* GetPresetsManager() const = 0;
    // What the plug-in refused on its own (presets MIDI named, restored values), for the editor to show.
    virtual CPluginReports* GetReports() const = 0;
    // Copies the options into out and returns it.
    virtual CAudioPluginOptions& GetOptions(CAudioPluginOptions& out) const = 0;
    // Run every 100 ms on the editor's thread while its window exists.
    virtual Core::ICommand* GetPeriodicCommand() const = 0;
    virtual ICustomPropertyFactory* GetCustomPropertyFactory() const = 0;
    // The engine's running flag and the host's transport; null when the host adapter reports neither.
    virtual IAudioEngineControl* GetAudioEngineControl() const = 0;
    virtual IConnectNotify* GetConnectNotify() const = 0;
    // Model access: the context the instance model is created with (may be null); the plug-in's actions and
    // objects registered with a factory before a model file's first pass; the plug-in's standard objects
    // published into the model after it, with the model's change and secondary relays.
    virtual DataModel::Objects::ICustomPropertyInitFactory* GetModelContext() const = 0;
    virtual void RegisterModelObjects(AppEngine::CSkinModelFactory& factory) = 0;
    virtual void PublishModelObjects(AppEngine::ISkinModel& model, Core::ICommand& changeRelay,
                                     Core::ICommand& secondaryRelay) = 0;
    virtual ~IPluginGUIConnections() = default;
};

// The host adapters call everything but Connect on the host's user-interface thread; an editor that shows
// nothing keeps the answers below.
class IPluginGUI
{
public:
    // Null disconnects.
    virtual void Connect(IPluginGUIConnections* connections) = 0;
    // Shows the editor inside the parent (a window of the window layer), building it the first time; false
    // when there is no parent or no window could be made.
    virtual bool Open(void* /*parentWindow*/) { return false; }
    // Destroys the editor's window; what it loaded stays for the next Open.
    virtual void Close() {}
    // The host's display scale; a new value reloads the editor at it. False when the editor cannot scale.
    virtual bool SetScaleFactor(double /*factor*/) { return false; }
    virtual void Show(bool /*visible*/) {}
    // Moves the editor inside its parent and sizes it to the rectangle.
    virtual void SetBounds(const Core::C2DRectangle& /*bounds*/) {}
    // Once after an open or a size change, when the host's idle calls have settled.
    virtual void OnEditorIdle() {}
    virtual Core::C2DSize GetSize() const { return {}; }
    // Never null.
    virtual const char* GetInfoText() const { return ""; }
    // The editor's own top window; null while it has none.
    virtual void* GetWindow() const { return nullptr; }
    // Notified on the user-interface thread after the editor's size changed; null when it never changes.
    virtual Core::IEventProvider* GetSizeChangedEvent() { return nullptr; }
    // Notified when the editor changed what the plug-in keeps (an edit, the zoom, the skin, confirmed
    // settings); the plug-in internals listen. Null when the editor changes nothing.
    virtual Core::IEventProvider* GetChangedEvent() { return nullptr; }
    // The scale the editor's content is drawn at for the display, as hosts that scale editors ask it.
    virtual double GetContentScaleFactor() const { return 1.0; }
    // An event of the editor's skin passed through for the hosting side; null without one.
    virtual Core::IEventProvider* GetSkinWidgetEvent() { return nullptr; }
    // The editor's model stops and resumes following the plug-in, from any thread (while a host reloads
    // the plug-in, for example).
    virtual void SuspendSkinModel() {}
    virtual void ResumeSkinModel() {}
    // Frame a restore of the plug-in state: in between the editor takes no change for an edit.
    virtual void BeginStateLoad() {}
    virtual void EndStateLoad() {}
    virtual ~IPluginGUI() = default;
};

} // namespace Tessik::Audio::Plugin
