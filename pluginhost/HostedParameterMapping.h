// The hosted parameters of one plug-in mapped onto the skin's mapping controls, and learning: touching a
// hosted parameter maps it to the first free control. One mapping table serves every plug-in of the skin;
// this plug-in's targets are the ones of its mapping index.
#pragma once

#include "core/Command.h"
#include "core/Lock.h"
#include "pluginhost/ParameterListener.h"
#include "pluginhost/ParamsMappingTable.h"
#include "pluginhost/PluginActionObjects.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::PluginHost {

class CHostedParameterMapping
{
public:
    // bound outlives the mapping; hostLock is not owned and may be null.
    CHostedParameterMapping(const CPluginActionObjects& bound, const CPluginActionSettings& settings,
                            Core::ILock* hostLock);
    CHostedParameterMapping(const CHostedParameterMapping&) = delete;
    CHostedParameterMapping& operator=(const CHostedParameterMapping&) = delete;
    ~CHostedParameterMapping();

    // Follows the bound mapping property, connecting the mapping at once.
    void Listen();
    void StopListening();
    // A plug-in came: learning resumes and its mapping connects, once the skin is alive.
    void OnPluginConnected();
    void OnAliveChanged();
    // The plug-in goes: no mapping and no learning is left.
    void Release();

    void ConnectMappedParameters();
    void DisconnectMappedParameters();
    // Maps or unmaps hosted parameter index of this plug-in in table; -1 unmaps all of them.
    bool MapPluginParameter(CParamsMappingTable& table, int index);
    // MapPluginParameter on a copy of the bound table, stored as one undo step when it succeeds.
    bool ApplyPluginParameterMapping(int index);
    void StartParameterLearning();
    void StopParameterLearning();
    void SetLearnMode(bool learn);
    bool IsLearning() const { return m_learnMode; }
    void ToggleLearnMode() { SetLearnMode(!m_learnMode); }

    // The menu's commands; each does nothing without a mapping property.
    void TogglePluginParameterMapping(int index);
    // Maps every hosted parameter onto the free controls, after removing this plug-in's mappings.
    void MapAllParameters();

    int GetMappedParameterCount() const { return static_cast<int>(m_mappedParameters.size()); }
    int GetLearnerCount() const { return static_cast<int>(m_learners.size()); }

private:
    // Connected now, or once the skin is alive.
    void OnMappingPropertyChanged();

    const CPluginActionObjects& m_bound;
    const CPluginActionSettings& m_settings;
    Core::ILock* m_hostLock;
    std::vector<std::unique_ptr<CMappedParameter>> m_mappedParameters;
    std::vector<std::unique_ptr<CParamLearner>> m_learners;
    bool m_mappingPending = false;
    bool m_learnMode = false;
    Core::TCommand<CHostedParameterMapping> m_onMappingPropertyChanged{
        this, &CHostedParameterMapping::OnMappingPropertyChanged};
};

} // namespace Tessik::Audio::PluginHost
