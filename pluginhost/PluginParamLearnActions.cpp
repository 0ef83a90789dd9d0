/*
 * Lets a skin watch a hosted plug-in's parameters and turn each edit gesture into a change of the
 * model. Execute flips the mode; switching it on takes a reference on the plug-in and builds
 * listeners, slot i for parameter i, which report to the virtual OnParameterTouched. The learn
 * action answers by writing two indexes, the assign action by extending a mapping table, both
 * between the begin and end capture actions. A change of the plug-in property tears the listeners
 * down and, if the mode is on, builds them for the new plug-in. Bind has to come before Execute,
 * which does nothing without the property.
 */
#include "pluginhost/PluginParamLearnActions.h"

#include "datamodel/MetadataItems.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/ObjectLookups.h"
#include "pluginhost/ParamsMappingTable.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

namespace {

// A flag counts as set when the metadata holds a readable number other than 0; a missing entry
// reads as not set.
bool MetadataFlag(const DataModel::IConstObjectInfo& info, const char* name)
{
    double value = 0;
    return DataModel::ReadMetadataNumber(info.GetMetadata(), name, value) && value != 0;
}

} // namespace

// Reports every gesture event of one hosted parameter to the owning action, on the model thread.
class CPluginParamTouchAction::CTouchListener : public CParameterListener
{
public:
    CTouchListener(System::IThreadInvoker* invoker, TParam* parameter, CPluginParamTouchAction& owner, int index)
        : CParameterListener(invoker, parameter), m_owner(owner), m_index(index)
    {
    }
    void HandleBeginCapture() override { Touched(); }
    void HandleValueChanged() override { Touched(); }
    void HandleEndCapture() override { Touched(); }

private:
    void Touched()
    {
        // StopListening clears this flag before it disposes of the listener, so a late call does
        // not reach an owner that has moved on to another plug-in or is gone.
        if (IsEnabled())
            m_owner.OnParameterTouched(m_index);
    }

    CPluginParamTouchAction& m_owner;
    // Position in the processor's parameter list, the same number as the listener's slot in
    // m_learners.
    int m_index;
};

CPluginParamTouchAction::CPluginParamTouchAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(AttributeText(attributes, "plugin_property_id")),
      m_statusParamId(AttributeText(attributes, "learning_status_param_id")),
      m_configuredIndex(attributes.GetIntValue("plugin_param_mapping_index", -1)), m_pluginIndex(m_configuredIndex)
{
}

CPluginParamTouchAction::~CPluginParamTouchAction()
{
    // Listeners left by a missing Unbind still go, and never reach this action again.
    StopListening();
}

// Adds the property listener without removing an earlier one, so each Bind calls Unbind first.
void CPluginParamTouchAction::BindCommon(AppEngine::IAppModelConnect& model)
{
    m_invoker = model.GetThreadInvoker();
    m_property = FindConstCustomPropertyObject(model, m_propertyId.GetCString(), m_log, "object");
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().AddListener(m_onPluginChanged);
    // The attribute wins over the index taken from the property id. Should both give -1,
    // StartListening refuses to start.
    m_pluginIndex = m_configuredIndex != -1 ? m_configuredIndex : MappingIndexFromPropertyId(m_propertyId.GetCString());
    m_beginCapture = FindActionObject(model, "gui.BeginCapture", m_log, "object");
    m_endCapture = FindActionObject(model, "gui.EndCapture", m_log, "object");
    // The status parameter is optional: with no id there is no lookup and Execute skips it.
    if (!m_statusParamId.IsEmpty())
        m_status = FindParamObject(model, m_statusParamId.GetCString(), m_log, "object");
}

void CPluginParamTouchAction::Unbind()
{
    // The listener has to go while m_property still points to the object it was added to.
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().RemoveListener(&m_onPluginChanged);
    m_property = nullptr;
    m_status = nullptr;
    m_beginCapture = nullptr;
    m_endCapture = nullptr;
    // A later Bind starts with the mode off, whatever it was before.
    m_mode = false;
    StopListening();
    m_invoker = nullptr;
}

void CPluginParamTouchAction::Execute()
{
    if (m_property == nullptr)
        return;
    // The mode flips before the plug-in is checked, so it can be switched on while the property
    // holds none; OnPluginChanged then starts listening when one arrives.
    m_mode = !m_mode;
    // Shows the mode at the ends of the parameter's own range: with 0 to 1, on writes 1 and off
    // writes 0.
    if (m_status != nullptr)
        SetWithinCapture(*m_status, m_mode ? m_status->GetInfo().GetMax() : m_status->GetInfo().GetMin());
    if (m_property->GetValue().GetInterface(IAudioPluginPropertyValue::InterfaceId) == nullptr)
        return;
    if (m_mode)
        StartListening();
    else
        StopListening();
}

void CPluginParamTouchAction::OnPluginChanged()
{
    if (m_property == nullptr)
        return;
    // Stopping comes first because StartListening returns at once while m_held is still set.
    StopListening();
    if (m_mode)
        StartListening();
}

void CPluginParamTouchAction::StartListening()
{
    // m_held doubles as the mark that listening has begun, which keeps a second call from adding
    // another reference.
    if (m_held != nullptr || m_property == nullptr || m_pluginIndex == -1)
        return;
    const auto* value = static_cast<const IAudioPluginPropertyValue*>(
        m_property->GetValue().GetInterface(IAudioPluginPropertyValue::InterfaceId));
    if (value == nullptr || value->GetPluginRef() == nullptr)
        return;
    // The reference keeps the plug-in and its parameters alive while listeners watch them. It is
    // held even if no parameters are found below, and the next StopListening gives it back.
    m_held = value->GetPluginRef();
    m_held->AddRef();
    Plugin::IAudioPlugin* plugin = m_held->GetItem();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
    if (params == nullptr)
        return;
    // The plug-in's own core offers no parameter that it marks as a macro.
    const bool selfPlugin = MetadataFlag(m_property->GetInfo(), "self_plugin");
    m_learners.clear();
    // Skipped parameters keep a null slot so that indexes still match. With three parameters and
    // the middle one skipped, slots 0 and 2 are filled and slot 1 is null.
    m_learners.resize(static_cast<std::size_t>(params->GetCount()));
    for (int i = 0; i < params->GetCount(); ++i) {
        DataModel::Objects::TICaptureParam& param = params->Get(i);
        if (selfPlugin && MetadataFlag(param.GetInfo(), "is_macro"))
            continue;
        m_learners[static_cast<std::size_t>(i)] = std::make_unique<CTouchListener>(m_invoker, &param, *this, i);
    }
}

void CPluginParamTouchAction::StopListening()
{
    // The listeners are retired before the plug-in reference is given back, since they were built
    // on that plug-in's parameters.
    for (std::unique_ptr<CParameterListener>& learner : m_learners) {
        if (learner == nullptr)
            continue;
        // Hand-overs already posted find the flag cleared; the deletion lands behind them.
        learner->SetEnabled(false);
        CParameterListener::Dispose(std::move(learner));
    }
    m_learners.clear();
    IPluginRef* held = m_held;
    // Emptied before Release, so a nested call finds no reference to give back twice.
    m_held = nullptr;
    if (held != nullptr)
        held->Release();
}

// The cast is needed because the lookups yield const actions while Execute changes the model. Null
// is skipped.
void CPluginParamTouchAction::ExecuteModelAction(const DataModel::Objects::IConstAction* action)
{
    if (action != nullptr)
        const_cast<DataModel::Objects::IConstAction*>(action)->Execute();
}

// ---- learn

CLearnPluginParameterAction::CLearnPluginParameterAction(const Containers::IConstNamedAttributes& attributes)
    : CPluginParamTouchAction(attributes), m_pluginIndexParamId(AttributeText(attributes, "plugin_index_param_id")),
      m_paramIndexParamId(AttributeText(attributes, "param_index_param_id"))
{
}

bool CLearnPluginParameterAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    BindCommon(model);
    m_pluginIndexParam = FindParamObject(model, m_pluginIndexParamId.GetCString(), m_log, "object");
    m_paramIndexParam = FindParamObject(model, m_paramIndexParamId.GetCString(), m_log, "object");
    // The plug-in index parameter may be missing without failing the binding; OnParameterTouched
    // then writes the parameter index alone.
    return m_property != nullptr && m_paramIndexParam != nullptr && m_beginCapture != nullptr &&
           m_endCapture != nullptr;
}

void CLearnPluginParameterAction::Unbind()
{
    // The base stops the listeners first, so the pointers below are cleared when no more touches
    // are passed on.
    CPluginParamTouchAction::Unbind();
    m_pluginIndexParam = nullptr;
    m_paramIndexParam = nullptr;
}

// Runs for the begin, each value change and the end of a gesture, so one gesture repeats the same
// writes. Touching parameter 5 of plug-in 1 writes 1 and 5, bracketed by the two capture actions.
void CLearnPluginParameterAction::OnParameterTouched(int index)
{
    ExecuteModelAction(m_beginCapture);
    if (m_pluginIndexParam != nullptr)
        SetWithinCapture(*m_pluginIndexParam, m_pluginIndex);
    if (m_paramIndexParam != nullptr)
        SetWithinCapture(*m_paramIndexParam, index);
    ExecuteModelAction(m_endCapture);
}

// ---- assign

CAssignPluginParametersAction::CAssignPluginParametersAction(const Containers::IConstNamedAttributes& attributes,
                                                             int mappedIndex)
    : CPluginParamTouchAction(attributes), m_mappingPropertyId(AttributeText(attributes, "param_mapping_property_id")),
      m_mappedIndex(mappedIndex)
{
}

bool CAssignPluginParametersAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    BindCommon(model);
    m_mapping = FindCustomPropertyObject(model, m_mappingPropertyId.GetCString(), m_log, "object");
    return m_property != nullptr && m_mapping != nullptr && m_beginCapture != nullptr && m_endCapture != nullptr;
}

void CAssignPluginParametersAction::Unbind()
{
    CPluginParamTouchAction::Unbind();
    m_mapping = nullptr;
}

// Edits a copy of the table and sets it back as a whole. Repeated events of one gesture add a
// single target, because a pair already in the entry is not added again.
void CAssignPluginParametersAction::OnParameterTouched(int index)
{
    ExecuteModelAction(m_beginCapture);
    if (m_mapping != nullptr) {
        const auto* current =
            static_cast<const CParamsMappingTable*>(m_mapping->GetValue().GetInterface(CParamsMappingTable::ClassId));
        m_mapping->BeginCapture();
        CParamsMappingTable table;
        if (current != nullptr)
            table.map = current->map;
        // The factory refuses negative indexes, so this cast does not wrap to a huge entry number.
        const auto entry = static_cast<std::size_t>(m_mappedIndex);
        const CParamsMappingTable::PluginParamIndex item(m_pluginIndex, index);
        bool present = false;
        if (entry < table.map.size()) {
            for (const CParamsMappingTable::PluginParamIndex& target : table.map[entry].targets)
                present = present || (target.pluginIndex == item.pluginIndex && target.paramIndex == item.paramIndex);
        } else {
            // Entries up to the wanted one are created empty: with 2 entries and index 4 the map
            // grows to 5, leaving 2 and 3 without targets.
            table.map.resize(entry + 1);
        }
        if (!present) {
            table.map[entry].targets.push_back(item);
            m_mapping->SetValue(table);
        }
        // Closes the capture even when nothing was written, so begin and end stay paired.
        m_mapping->EndCapture();
    }
    ExecuteModelAction(m_endCapture);
}

// ---- factories

AppEngine::ICustomAction*
CLearnPluginParameterActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLearnPluginParameterAction(attributes);
}

AppEngine::ICustomAction*
CAssignPluginParametersActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    // A missing attribute and one that is no strict integer both end as -1 and are refused below;
    // 0 is accepted as the first entry.
    const int mappedIndex = attributes.GetValue("mapped_parameter_index") != nullptr
                                ? attributes.GetStrictIntValue("mapped_parameter_index", -1)
                                : -1;
    if (mappedIndex < 0) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error,
                              "cannot create action: mapped_parameter_index attribute should be a valid positive "
                              "integer value",
                              0);
        return nullptr;
    }
    return new CAssignPluginParametersAction(attributes, mappedIndex);
}

// The strings are the type names by which skins ask for these actions, so changing one breaks the
// skins that use it.
void RegisterPluginParamLearnActionTypes(AppEngine::CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("PluginHost::TogglePluginParamLearn", new CLearnPluginParameterActionFactory(),
                                    true);
    factory.AddBuiltInActionFactory("PluginHost::TogglePluginParamsAssign", new CAssignPluginParametersActionFactory(),
                                    true);
}

} // namespace Tessik::Audio::PluginHost
