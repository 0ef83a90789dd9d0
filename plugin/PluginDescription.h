// What the factory record says of one plug-in instance, kept for its life: the host's input parameters
// ("Bypass" followed by the filter's inputs), the product and package descriptions, the host format's name,
// the options block and the process-wide static settings.
#pragma once

#include "core/Collections.h"
#include "core/ContainerAdapters.h"
#include "core/Folder.h"
#include "datamodel/ParamInfo.h"
#include "dsp/Filter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/PackageInfo.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginFactoryInfo.h"

#include <memory>

namespace Tessik::Audio::Plugin {

class CPluginDescription
{
public:
    // filter is the core's owner of the filter, which may release it before this description goes.
    CPluginDescription(const CAudioPluginFactoryInfo& factoryInfo, IStaticSettings* staticSettings,
                       const char* formatName, const std::unique_ptr<DSP::IFilter>& filter);
    CPluginDescription(const CPluginDescription&) = delete;
    CPluginDescription& operator=(const CPluginDescription&) = delete;

    // "Bypass" followed by the filter's input parameters.
    const DSP::IConstParamsInfo& GetInputParamsInfo() const { return m_inputParamsInfo; }
    const DSP::IConstParamsInfo& GetOutputParamsInfo() const { return m_filter->GetOutputParamsInfo(); }
    int GetHostInputCount() const { return m_inputParamsInfo.GetCount(); }
    int GetOutputCount() const { return GetOutputParamsInfo().GetCount(); }
    // The record's copy, else the filter's own, else an empty one.
    const DSP::IConstFilterProductInfo& GetProductInfo() const;
    // Null when the record had none.
    const CPackageInfo* GetPackageInfo() const { return m_hasPackageInfo ? &m_packageInfo : nullptr; }
    const char* GetFormatName() const { return m_formatName.GetCString(); }
    // The plug-in running inside its own host ("SelfBuiltin") keeps its program-change channel.
    bool IsSelfBuiltin() const;
    // From the filter's default configuration; a zero count takes the other, two zeros give 2 and 2.
    void GetIOChannelCounts(int& inputs, int& outputs) const;
    // Null for an instance built without them (tests).
    IStaticSettings* GetStaticSettings() const { return m_staticSettings; }
    // Empty without static settings.
    const char* GetFactoryPresetsFolder() const;
    const char* GetUserPresetsFolder() const;
    // The start-up pass over the presets decides the default-preset rule, and shutting down runs the last
    // collection of values here: both write the block.
    const CAudioPluginOptions& GetOptions() const { return m_options; }
    CAudioPluginOptions& GetOptions() { return m_options; }
    void* GetFactoryExtra() const { return m_factoryExtra; }

private:
    const std::unique_ptr<DSP::IFilter>& m_filter;
    CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>
        m_internalInputParams;
    Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> m_inputParamsInfo;
    Core::CCharString m_formatName;
    std::unique_ptr<DSP::CFilterProductInfo> m_productInfo;
    CPackageInfo m_packageInfo;
    bool m_hasPackageInfo = false;
    IStaticSettings* m_staticSettings = nullptr;
    CAudioPluginOptions m_options;
    void* m_factoryExtra = nullptr;
};

} // namespace Tessik::Audio::Plugin
