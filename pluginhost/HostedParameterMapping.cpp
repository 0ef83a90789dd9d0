/*
 * Ties hosted parameters to the skin's controls as the shared mapping table says, and edits that
 * table. A menu command or a learner's request changes a copy through MapPluginParameter and
 * stores it in the mapping property; the property's change event then leads to a rebuild of the
 * connections, so the editing methods do not connect anything themselves. While the skin is not
 * alive, the rebuild waits for OnAliveChanged. Mapped parameters and learners are built on the
 * addresses of the plug-in's parameters, so Release belongs before the plug-in goes.
 */
#include "pluginhost/HostedParameterMapping.h"

#include "core/MessageBoxProvider.h"
#include "pluginhost/ModelEdits.h"

#include <algorithm>
#include <string>

namespace Tessik::Audio::PluginHost {

namespace {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;

// Deletes a listener on the model thread, behind the hand-overs it posted already; without the invoker, at once.
void DisposeListener(std::unique_ptr<CParameterListener> listener, bool keepInvoker)
{
    listener->Disconnect();
    if (keepInvoker)
        CParameterListener::Dispose(std::move(listener));
}

} // namespace

CHostedParameterMapping::CHostedParameterMapping(const CPluginActionObjects& bound,
                                                 const CPluginActionSettings& settings, Core::ILock* hostLock)
    : m_bound(bound), m_settings(settings), m_hostLock(hostLock)
{
}

CHostedParameterMapping::~CHostedParameterMapping()
{
    // What a missing Release left goes without touching the model.
    for (std::unique_ptr<CMappedParameter>& mapped : m_mappedParameters)
        DisposeListener(std::move(mapped), false);
    for (std::unique_ptr<CParamLearner>& learner : m_learners)
        DisposeListener(std::move(learner), false);
}

void CHostedParameterMapping::Listen()
{
    if (m_bound.mappingProperty == nullptr)
        return;
    m_bound.mappingProperty->GetValueChangedEvent().AddListener(m_onMappingPropertyChanged);
    // The event reports later changes, so the table already in the property is taken up by a
    // direct call.
    OnMappingPropertyChanged();
}

void CHostedParameterMapping::StopListening()
{
    if (m_bound.mappingProperty != nullptr)
        m_bound.mappingProperty->GetValueChangedEvent().RemoveListener(&m_onMappingPropertyChanged);
}

void CHostedParameterMapping::OnMappingPropertyChanged()
{
    // Without an "alive" parameter the mapping connects at once. With one at 0 the old connections
    // still go now, and the pending flag makes OnAliveChanged build the new ones.
    if (m_bound.alive != nullptr && m_bound.alive->GetValue() == 0) {
        DisconnectMappedParameters();
        m_mappingPending = true;
    } else {
        ConnectMappedParameters();
    }
}

void CHostedParameterMapping::OnPluginConnected()
{
    // Learn mode may have been switched on while there were no hosted parameters; the flag stayed
    // set though no learner was made. The learners are created before the mapping connects, so
    // that ConnectMappedParameters can mark the ones already mapped.
    if (m_learnMode)
        StartParameterLearning();
    OnMappingPropertyChanged();
}

void CHostedParameterMapping::OnAliveChanged()
{
    const bool alive = m_bound.IsAlive();
    // Existing connections are paused and resumed, not rebuilt; a rebuild happens below when one
    // was put off.
    for (const std::unique_ptr<CMappedParameter>& mapped : m_mappedParameters)
        mapped->SetEnabled(alive);
    if (m_mappingPending && alive) {
        m_mappingPending = false;
        ConnectMappedParameters();
    }
}

void CHostedParameterMapping::Release()
{
    m_learnMode = false;
    // Learners go first, so DisconnectMappedParameters finds none to make learnable again.
    StopParameterLearning();
    DisconnectMappedParameters();
}

void CHostedParameterMapping::ConnectMappedParameters()
{
    // This is a full rebuild: dropping the old set first keeps a second call from connecting the
    // same target twice, and also resets the learners' flags.
    DisconnectMappedParameters();
    if (m_bound.constPluginProperty == nullptr || m_bound.mappingProperty == nullptr || m_bound.mappingIndex == -1)
        return;
    Plugin::IAudioProcessorParams* params = m_bound.HostedParameters();
    const CParamsMappingTable* table = m_bound.MappingTable();
    if (params == nullptr || table == nullptr)
        return;
    // Entry i of the table belongs to control i. The two lists may differ in length, so entries
    // beyond the last control stay unconnected, as do controls beyond the last entry.
    const std::size_t n = std::min(m_bound.mappingControls.size(), table->map.size());
    const bool enabled = m_bound.IsAlive();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& targets = table->map[i].targets;
        for (const CParamsMappingTable::PluginParamIndex& target : targets) {
            const int v = target.paramIndex;
            // The table also holds other plug-ins' targets, and its indices may not fit the
            // plug-in loaded now: with 10 parameters, a target index of 12 is passed over, not
            // removed from the table.
            if (target.pluginIndex != m_bound.mappingIndex || v < 0 || v >= params->GetCount() ||
                m_bound.mappingControls[i] == nullptr)
                continue;
            auto mapped = std::make_unique<CMappedParameter>(m_bound.invoker, &params->Get(v),
                                                             m_bound.mappingControls[i], target.min, target.max);
            mapped->SetEnabled(enabled);
            m_mappedParameters.push_back(std::move(mapped));
            // Learners stand at the index of their hosted parameter, so v finds the right one. A
            // parameter that is mapped must not be learned again, since a second request would
            // toggle the mapping off.
            if (static_cast<std::size_t>(v) < m_learners.size() && m_learners[static_cast<std::size_t>(v)] != nullptr)
                m_learners[static_cast<std::size_t>(v)]->SetLearnable(false);
            TICaptureString* name = i < m_bound.mappingNames.size() ? m_bound.mappingNames[i] : nullptr;
            // The control takes the hosted parameter's name only while its own name is still the
            // default, so a name given by the user survives. An entry with several targets has no
            // single name to take.
            if (targets.size() == 1 && name != nullptr) {
                const char* current = name->GetValue();
                const char* initial = name->GetInfo().GetDefault();
                if (std::string(current != nullptr ? current : "") == (initial != nullptr ? initial : ""))
                    SetWithinCapture(*name, params->Get(v).GetInfo().GetName());
            }
            TICaptureParam* inUse = i < m_bound.mappingEnabled.size() ? m_bound.mappingEnabled[i] : nullptr;
            if (i < m_settings.mappingEnabledParamIds.size() && !m_settings.mappingEnabledParamIds[i].empty() &&
                inUse != nullptr)
                SetWithinCapture(*inUse, 1.0);
        }
    }
}

void CHostedParameterMapping::DisconnectMappedParameters()
{
    // A parameter that is no longer connected may be learned; ConnectMappedParameters locks the
    // ones it connects again.
    for (const std::unique_ptr<CParamLearner>& learner : m_learners)
        if (learner != nullptr)
            learner->SetLearnable(true);
    for (std::unique_ptr<CMappedParameter>& mapped : m_mappedParameters)
        DisposeListener(std::move(mapped), m_bound.invoker != nullptr);
    m_mappedParameters.clear();
    if (m_bound.mappingProperty == nullptr)
        return;
    const CParamsMappingTable* table = m_bound.MappingTable();
    // The in-use flags follow the table, not the connections dropped above. A flag is cleared
    // where the entry is empty or missing, so an entry that still has targets keeps its flag while
    // the plug-in is away.
    for (std::size_t i = 0; i < m_bound.mappingEnabled.size(); ++i) {
        TICaptureParam* inUse = m_bound.mappingEnabled[i];
        if (inUse != nullptr && (table == nullptr || i >= table->map.size() || table->map[i].IsEmpty()))
            SetWithinCapture(*inUse, 0.0);
    }
}

// Works on the caller's table and does not store it, but control names, a control's value and the
// message string change at once. The result is false only when no control was free; unmapping
// counts as success.
bool CHostedParameterMapping::MapPluginParameter(CParamsMappingTable& table, int index)
{
    const int k = m_bound.mappingIndex;
    // Going back to the default name is also what lets ConnectMappedParameters name the control
    // after the next parameter mapped to it.
    auto resetName = [&](std::size_t i) {
        TICaptureString* name = i < m_bound.mappingNames.size() ? m_bound.mappingNames[i] : nullptr;
        if (name != nullptr)
            SetWithinCapture(*name, name->GetInfo().GetDefault());
    };
    if (index == -1) {
        for (const int emptied : table.RemovePluginTargets(k))
            resetName(static_cast<std::size_t>(emptied));
        return true;
    }
    // One call both maps and unmaps: an index that already has a target loses it, so callers that
    // want to map must be sure the index is unmapped.
    const CParamsMappingTable::ToggleResult toggled = table.ToggleTarget(k, index, m_bound.mappingControls.size());
    for (const int emptied : toggled.emptied)
        resetName(static_cast<std::size_t>(emptied));
    if (toggled.kind == CParamsMappingTable::ToggleResult::Kind::Unmapped)
        return true;
    if (toggled.kind == CParamsMappingTable::ToggleResult::Kind::NoFreeControl)
        return false;
    const std::size_t freeEntry = static_cast<std::size_t>(toggled.entry);
    TICaptureParam* control = freeEntry < m_bound.mappingControls.size() ? m_bound.mappingControls[freeEntry] : nullptr;
    Plugin::IAudioProcessorParams* params = m_bound.HostedParameters();
    if (control != nullptr && params != nullptr && index < params->GetCount()) {
        const TICaptureParam& hosted = params->Get(index);
        // The control moves to the hosted parameter's present position, carried over as a share of
        // the range. On linear scales, a hosted 5 in 0 to 20 is position 0.25, which gives 25 on a
        // control of 0 to 100.
        SetWithinCapture(*control,
                         ValueAtPosition(control->GetInfo(), PositionOf(hosted.GetInfo(), hosted.GetValue())));
        if (m_bound.messageString != nullptr) {
            const char* hostedName = hosted.GetInfo().GetName();
            const char* controlName = control->GetInfo().GetName();
            const std::string message = std::string(hostedName != nullptr ? hostedName : "") + " mapped to " +
                                        (controlName != nullptr ? controlName : "");
            SetWithinCapture(*m_bound.messageString, message.c_str());
        }
    }
    return true;
}

bool CHostedParameterMapping::ApplyPluginParameterMapping(int index)
{
    if (m_bound.mappingProperty == nullptr)
        return false;
    const CParamsMappingTable* current = m_bound.MappingTable();
    // The capture opens before the mapping is tried, so the name and value edits made by
    // MapPluginParameter fall inside it. It is closed on failure too, when the changed copy is
    // simply dropped.
    m_bound.mappingProperty->BeginCapture();
    CParamsMappingTable table;
    if (current != nullptr)
        table.map = current->map;
    const bool result = MapPluginParameter(table, index);
    if (result)
        m_bound.mappingProperty->SetValue(table);
    m_bound.mappingProperty->EndCapture();
    return result;
}

void CHostedParameterMapping::StartParameterLearning()
{
    // Existing learners mean learning already runs; a second set would answer each touch twice.
    if (!m_learners.empty() || m_bound.constPluginProperty == nullptr || m_bound.mappingProperty == nullptr ||
        m_bound.mappingIndex == -1)
        return;
    Plugin::IAudioProcessorParams* params = m_bound.HostedParameters();
    if (params == nullptr)
        return;
    const int m = params->GetCount();
    const CParamsMappingTable* table = m_bound.MappingTable();
    const std::vector<bool> mapped = table != nullptr ? table->LearnedParams(m_bound.mappingIndex, m)
                                                      : std::vector<bool>(static_cast<std::size_t>(m));
    // Mapped parameters get a learner as well, switched to not learnable, so that a position in
    // m_learners stays equal to the parameter index.
    for (int i = 0; i < m; ++i) {
        auto request = [this](int index) {
            // The host lock is held over the whole table edit and the message. Rebuilding the
            // mapping from here does not delete the learner that is asking:
            // ConnectMappedParameters changes only the learners' learnable flags.
            Core::CLockGuard host(m_hostLock);
            const bool applied = ApplyPluginParameterMapping(index);
            if (!applied && m_bound.messageString != nullptr)
                SetWithinCapture(*m_bound.messageString, "Mapping failed: no control available.");
            return applied;
        };
        m_learners.push_back(std::make_unique<CParamLearner>(m_bound.invoker, &params->Get(i), request, i,
                                                             !mapped[static_cast<std::size_t>(i)]));
    }
}

void CHostedParameterMapping::StopParameterLearning()
{
    for (std::unique_ptr<CParamLearner>& learner : m_learners) {
        // A hand-over still queued then asks the action nothing.
        learner->SetLearnable(false);
        learner->SetEnabled(false);
        DisposeListener(std::move(learner), m_bound.invoker != nullptr);
    }
    // The pointers were moved out above; the vector must also be empty, or StartParameterLearning
    // would take learning as still running.
    m_learners.clear();
}

void CHostedParameterMapping::SetLearnMode(bool learn)
{
    m_learnMode = learn;
    if (learn)
        StartParameterLearning();
    else
        StopParameterLearning();
}

void CHostedParameterMapping::TogglePluginParameterMapping(int index)
{
    // The property is tested first, so a false result from ApplyPluginParameterMapping can only
    // mean that no control was free, which is what the box says.
    if (m_bound.mappingProperty == nullptr || ApplyPluginParameterMapping(index) || m_bound.parentWidget == nullptr)
        return;
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowErrorMessageBox(m_bound.parentWidget->GetWindowHandle(),
                                   "Could not map parameter: all controls are already assigned.",
                                   "Parameter Mapping Failed");
}

void CHostedParameterMapping::MapAllParameters()
{
    if (m_bound.mappingProperty == nullptr)
        return;
    m_bound.mappingProperty->BeginCapture();
    CParamsMappingTable table;
    if (const CParamsMappingTable* current = m_bound.MappingTable())
        table.map = current->map;
    // Removing this plug-in's targets first frees its controls and makes sure the toggles below
    // map instead of unmapping. Other plug-ins' targets stay in the copy.
    MapPluginParameter(table, -1);
    bool mapped = true;
    Plugin::IAudioProcessorParams* params = m_bound.mappingIndex != -1 ? m_bound.HostedParameters() : nullptr;
    // The first failure ends the loop. With 8 free controls and 10 parameters, 0 to 7 are mapped,
    // 8 fails and 9 is not tried.
    for (int i = 0; params != nullptr && mapped && i < params->GetCount(); ++i)
        mapped = MapPluginParameter(table, i);
    if (!mapped) {
        if (m_bound.messageString != nullptr)
            SetWithinCapture(*m_bound.messageString, "Not enough controls for all parameters.");
        else if (m_bound.parentWidget != nullptr)
            if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
                boxes->ShowWarningMessageBox(m_bound.parentWidget->GetWindowHandle(),
                                             "All parameters could not be mapped: not enough controls available.",
                                             "Not Enough Controls for All Parameters");
    }
    // A partial mapping is stored too, unlike in ApplyPluginParameterMapping, which drops its copy
    // on failure.
    m_bound.mappingProperty->SetValue(table);
    m_bound.mappingProperty->EndCapture();
}

} // namespace Tessik::Audio::PluginHost
