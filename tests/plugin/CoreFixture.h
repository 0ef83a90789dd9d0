// Plug-in internals over the probe filter, connected to host parameters of our own, with what the tests of
// the editor connections, the custom-property hooks and the core wrapper vary: the options, an editor, a
// dirty target, and input strings and custom properties with metadata.
#pragma once

#include "plugin/ProbeFilter.h"

#include "datamodel/CaptureParam.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "plugin/AudioPluginInternals.h"
#include "serialization/XmlDataObject.h"

#include <memory>
#include <string>
#include <vector>

namespace CoreTesting {

namespace Plugin = Tessik::Audio::Plugin;
using Tessik::DataModel::Objects::CCaptureParam;
using Tessik::DataModel::Objects::CParamInfo;
using TessikExt::VSTPlugin::Testing::CProbeFilter;

using CHostParams =
    Tessik::CoreUtilities::TDynamicCollection<CCaptureParam, Tessik::DataModel::Objects::TICaptureParam,
                                              Plugin::IHostParams, Tessik::Core::TNCDynamicVector<CCaptureParam>>;

struct CCounter : public virtual Tessik::Core::ICommand, public virtual Tessik::Core::INotify
{
    void Execute() override { ++count; }
    void Notify() override { ++count; }
    int count = 0;
};

// Metadata with one number item.
inline Tessik::DataModel::Objects::CMTSharedMetadata NumberMetadata(const char* name, double value)
{
    Tessik::DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddParam(name, CParamInfo(2, -1000.0, 1000.0, value, name));
    return metadata;
}

// The timers stay off: the tests run what they need themselves.
class CQuietInternals : public Plugin::CAudioPluginInternalsBase
{
public:
    CQuietInternals(const Plugin::CAudioPluginFactoryInfo& info, const char* format)
        : CAudioPluginInternalsBase(info, nullptr, format)
    {
        GetTimerWork().Stop();
    }
};

struct CCoreSetup
{
    Plugin::CAudioPluginOptions options;
    Plugin::IPluginGUI* gui = nullptr;
    const char* format = "VST";
    Tessik::Core::ICommand* dirtyTarget = nullptr;
    // One input custom property per entry, each with this metadata (null: none).
    std::vector<const Tessik::Runtime::IClonableNamedObjectsFactory*> customProperties;
    // One input string per entry, likewise.
    std::vector<const Tessik::Runtime::IClonableNamedObjectsFactory*> strings;
    // The plug-in's models; null: none.
    Plugin::ModelsFactory createModels = nullptr;
};

class CCore
{
public:
    explicit CCore(const CCoreSetup& setup = {}, CProbeFilter* probe = new CProbeFilter())
    {
        filter = probe;
        filter->GetInputStrings().Resize(static_cast<int>(setup.strings.size()));
        for (std::size_t i = 0; i < setup.strings.size(); ++i)
            if (setup.strings[i] != nullptr)
                filter->GetInputStrings().GetElement(static_cast<int>(i)).SetMetadata(setup.strings[i]);
        filter->GetInputCustomProperties().Resize(static_cast<int>(setup.customProperties.size()));
        for (std::size_t i = 0; i < setup.customProperties.size(); ++i)
            if (setup.customProperties[i] != nullptr)
                filter->GetInputCustomProperties()
                    .GetElement(static_cast<int>(i))
                    .SetMetadata(setup.customProperties[i]);
        Plugin::CAudioPluginFactoryInfo info;
        info.filter = filter;
        info.gui = setup.gui;
        info.options = setup.options;
        info.createModels = setup.createModels;
        internals = std::make_unique<CQuietInternals>(info, setup.format);
        const auto& descriptions = internals->GetDescription().GetInputParamsInfo();
        params = std::make_unique<CHostParams>(descriptions.GetCount());
        for (int k = 0; k < descriptions.GetCount(); ++k) {
            params->GetElement(k).GetWritableInfo().CopyFrom(descriptions.Get(k));
            params->GetElement(k).SetValue(descriptions.Get(k).GetDefault());
        }
        internals->ConnectHostAdapter(params.get(), nullptr, setup.dirtyTarget, &outputsUpdated);
    }
    // As the host adapter does: the internals shut down while its parameters still exist.
    ~CCore()
    {
        if (internals)
            internals->Shutdown();
        params.reset();
        internals.reset();
    }

    void Prepare(double rate, int block)
    {
        Plugin::CProcessSetup setup;
        setup.maxBlockSize = block;
        internals->Init(rate, setup);
    }
    Plugin::CCustomPropertyInputFactories::Factory& Property(int i)
    {
        return internals->GetHandOver().GetCustomProperties().GetFactory(i);
    }

    CProbeFilter* filter = nullptr;
    std::unique_ptr<CQuietInternals> internals;
    std::unique_ptr<CHostParams> params;
    CCounter outputsUpdated;
};

// The state as a host keeps it, as text, and read back from that text.
inline std::string StateText(Plugin::CAudioPluginInternalsBase& internals)
{
    Tessik::Serialization::CXmlDataObject saved("Preset", 0);
    if (!internals.Serialize(saved))
        return "";
    char* text = nullptr;
    if (!saved.ToString(text))
        return "";
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

inline bool RestoreText(Plugin::CAudioPluginInternalsBase& internals, const std::string& text)
{
    Tessik::Serialization::CXmlDataObject restored("Preset", 0);
    return restored.Parse(text.c_str()) && internals.DeSerialize(restored);
}

} // namespace CoreTesting
