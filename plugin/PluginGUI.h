// The plug-in editor as a host adapter sees it, and the record through which it reaches the plug-in. Only
// what the plug-in core calls so far; the skin-based editor completes it.
#pragma once

#include "core/Command.h"
#include "core/Containers.h"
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
} // namespace Tessik::Serialization

namespace Tessik::Audio::DSP {
class IConstFilterProductInfo;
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
class ICpuMeter;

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
    // Model access: the context the instance model is created with (may be null); the plug-in's actions and
    // objects registered with a factory before a model file's first pass; the plug-in's standard objects
    // published into the model after it, with the model's change and secondary relays.
    virtual DataModel::Objects::ICustomPropertyInitFactory* GetModelContext() const = 0;
    virtual void RegisterModelObjects(AppEngine::CSkinModelFactory& factory) = 0;
    virtual void PublishModelObjects(AppEngine::ISkinModel& model, Core::ICommand& changeRelay,
                                     Core::ICommand& secondaryRelay) = 0;
    virtual ~IPluginGUIConnections() = default;
};

class IPluginGUI
{
public:
    // Null disconnects.
    virtual void Connect(IPluginGUIConnections* connections) = 0;
    virtual ~IPluginGUI() = default;
};

} // namespace Tessik::Audio::Plugin
