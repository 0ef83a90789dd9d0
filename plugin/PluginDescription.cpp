/*
 * Builds the lasting description of a plug-in instance from its factory record, then answers
 * questions about it. The constructor takes what the record offers, and the getters fall back when
 * a part is missing. The filter is seen through a reference to its owner's pointer, so the null
 * checks notice when it has been released, and answers can change from then on.
 */
#include "plugin/PluginDescription.h"

#include "datamodel/EnumToText.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "dsp/IOConfigurationQueries.h"

#include <algorithm>
#include <cstring>

namespace Tessik::Audio::Plugin {

using DataModel::Objects::CParamInfo;

namespace {

// Longer names are cut: of 300 characters the first 256 are kept.
constexpr std::size_t kMaxFormatNameLength = 256;

// The process-wide empty description, for a plug-in whose record and filter have none.
const DSP::IConstFilterProductInfo& EmptyProductInfo()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const DSP::CFilterProductInfo info(nullptr, nullptr, nullptr, nullptr, nullptr, 13, nullptr);
    return info;
}

// Host parameter 0: "Off" or "On", which preset loading leaves alone (its "locked" item defaults to 1).
void DescribeBypass(CParamInfo& bypass)
{
    const CParamInfo description(0, 0.0, 1.0, 0.0, "Bypass", "", "", new DataModel::Objects::CEnumToText("Off;On", 0));
    bypass.AssignParam(description);
    DataModel::Objects::CMTSharedMetadata metadata;
    const CParamInfo locked(0, 0.0, 1.0, 1.0, "locked");
    metadata.AddParam("locked", locked);
    bypass.SetMetadata(&metadata);
}

} // namespace

// The record's filter must be set, as its input list is read here. Bypass comes first in the
// joined list, which shifts the filter's inputs by one: with 3 inputs the host sees 4, and filter
// input 0 is host parameter 1.
CPluginDescription::CPluginDescription(const CAudioPluginFactoryInfo& factoryInfo, IStaticSettings* staticSettings,
                                       const char* formatName, const std::unique_ptr<DSP::IFilter>& filter)
    : m_filter(filter), m_internalInputParams(1),
      m_inputParamsInfo(&m_internalInputParams, &factoryInfo.filter->GetInputParamsInfo()),
      m_staticSettings(staticSettings), m_options(factoryInfo.options), m_factoryExtra(factoryInfo.extra)
{
    DescribeBypass(m_internalInputParams.GetElement(0));
    if (formatName != nullptr)
        m_formatName.Append(formatName, static_cast<int>(std::min(std::strlen(formatName), kMaxFormatNameLength)));
    // The flag tells a copied record from the default-constructed member, so that GetPackageInfo
    // can answer null.
    if (factoryInfo.packageInfo != nullptr) {
        m_packageInfo.CopyFrom(*factoryInfo.packageInfo);
        m_hasPackageInfo = true;
    }
    // Left empty when the record has none, which sends GetProductInfo on to the filter.
    if (factoryInfo.productInfo != nullptr)
        m_productInfo = std::make_unique<DSP::CFilterProductInfo>(*factoryInfo.productInfo);
}

// A result that came from the filter should not be kept past the filter's release; ask again
// instead.
const DSP::IConstFilterProductInfo& CPluginDescription::GetProductInfo() const
{
    if (m_productInfo)
        return *m_productInfo;
    if (m_filter != nullptr)
        return m_filter->GetProductInfo();
    return EmptyProductInfo();
}

// The match is exact and case-sensitive, so an empty or longer name gives false.
bool CPluginDescription::IsSelfBuiltin() const
{
    return std::strcmp(m_formatName.GetCString(), "SelfBuiltin") == 0;
}

// After the filter's release a null configuration is passed on, leaving the choice of counts to
// the helper.
void CPluginDescription::GetIOChannelCounts(int& inputs, int& outputs) const
{
    DSP::GetHostChannelCounts(m_filter != nullptr ? m_filter->GetDefaultIOConfiguration() : nullptr, inputs, outputs);
}

// Without static settings the result is an empty string rather than null, so callers can use it as
// text unchecked; the user folder follows the same rule.
const char* CPluginDescription::GetFactoryPresetsFolder() const
{
    return m_staticSettings != nullptr ? m_staticSettings->GetDataPaths().GetFactoryPresetsFolder() : "";
}

const char* CPluginDescription::GetUserPresetsFolder() const
{
    return m_staticSettings != nullptr ? m_staticSettings->GetDataPaths().GetUserPresetsFolder() : "";
}

} // namespace Tessik::Audio::Plugin
