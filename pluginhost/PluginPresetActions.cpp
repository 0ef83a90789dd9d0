/*
 * Connects skin strings and parameters to the plug-in held by a model property: it loads preset
 * files, lists parameter names and converts between a position and its text. Each action looks up
 * its model objects in Bind, and Execute fetches the plug-in afresh from the property. The preset
 * action also keeps its own reference while syncing, to hear of preset changes. The two text
 * actions share a base whose Bind and Unbind call hooks for the position parameter and the extra
 * listeners. With sync on, model events run the same Execute as a direct call, and m_busy stops an
 * action from re-entering itself through its own writes.
 */
#include "pluginhost/PluginPresetActions.h"

#include "core/CStringUtils.h"
#include "core/ThreadInvoker.h"
#include "datamodel/ParamInfo.h"
#include "math/ParamPositionMapper.h"
#include "plugin/PresetsManager.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/ObjectLookups.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <cmath>
#include <memory>
#include <string>

namespace Tessik::Audio::PluginHost {

namespace {

using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::TICaptureParam;

// A null result has two meanings, told apart by hostedValue: false for a value of another kind,
// true for a hosted value with no plug-in reference. No reference is added for the caller.
IPluginRef* PluginRefOf(const DataModel::Objects::TIConstCaptureCustomProperty& property, bool& hostedValue)
{
    const auto* value = static_cast<const IAudioPluginPropertyValue*>(
        property.GetValue().GetInterface(IAudioPluginPropertyValue::InterfaceId));
    hostedValue = value != nullptr;
    return value != nullptr ? value->GetPluginRef() : nullptr;
}

// Half away from zero.
int RoundedIndex(double x)
{
    // The cast cuts toward zero, so the half is added away from it: 2.5 gives 3, -0.4 becomes -0.9
    // and gives 0, -0.5 gives -1.
    return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5);
}

} // namespace

// Adds no reference, so the result is meant for use at once, not for keeping.
Plugin::IAudioPlugin* LoadedPlugin(const DataModel::Objects::TIConstCaptureCustomProperty* property)
{
    if (property == nullptr)
        return nullptr;
    bool hosted = false;
    IPluginRef* ref = PluginRefOf(*property, hosted);
    return ref != nullptr ? ref->GetItem() : nullptr;
}

// ---- preset loading

CLoadPluginPresetAction::CLoadPluginPresetAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(AttributeText(attributes, "plugin_property_id")),
      m_pathStringId(AttributeText(attributes, "preset_path_string_id")), m_syncPath(attributes.IsTrue("sync_path")),
      m_self(std::make_shared<CLoadPluginPresetAction*>(this))
{
}

CLoadPluginPresetAction::~CLoadPluginPresetAction()
{
    *m_self = nullptr;
    // A reference left by a missing Unbind is still given back.
    if (m_held != nullptr)
        m_held->Release();
}

bool CLoadPluginPresetAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    m_invoker = model.GetThreadInvoker();
    m_property = FindConstCustomPropertyObject(model, m_propertyId.GetCString(), m_log, "object");
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().AddListener(m_onPluginChanged);
    m_string = FindStringObject(model, m_pathStringId.GetCString(), m_log, "object");
    // Called directly because the event reports later changes, not the plug-in already in the
    // property.
    OnPluginChanged();
    // Needs m_string and the held plug-in, so it comes after both. Without sync_path nothing is
    // held and the string stays as it is.
    UpdatePresetPath();
    return m_property != nullptr && m_string != nullptr;
}

void CLoadPluginPresetAction::Unbind()
{
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().RemoveListener(&m_onPluginChanged);
    // With the held plug-in gone, a path update still queued finds no presets manager and writes
    // nothing.
    ReleaseHeldPlugin();
    m_property = nullptr;
    m_string = nullptr;
}

Plugin::IPresetsManager* CLoadPluginPresetAction::HeldPresetsManager() const
{
    Plugin::IAudioPlugin* plugin = m_held != nullptr ? m_held->GetItem() : nullptr;
    return plugin != nullptr ? plugin->GetPresetsManager() : nullptr;
}

void CLoadPluginPresetAction::ReleaseHeldPlugin()
{
    // The manager is reached through m_held, so the listener has to be removed before that field
    // is cleared and the reference released.
    if (Plugin::IPresetsManager* manager = HeldPresetsManager())
        manager->GetPresetChangedEvent().RemoveListener(&m_onPresetsChanged);
    IPluginRef* held = m_held;
    m_held = nullptr;
    if (held != nullptr)
        held->Release();
}

void CLoadPluginPresetAction::OnPluginChanged()
{
    // Without sync_path no reference is kept; Execute does not need one, as it asks the property
    // itself.
    if (m_property == nullptr || !m_syncPath)
        return;
    bool hosted = false;
    IPluginRef* ref = PluginRefOf(*m_property, hosted);
    // A value of another kind leaves the held plug-in in place. The same reference again is
    // ignored, which avoids a second listener on its manager.
    if (!hosted || ref == m_held)
        return;
    ReleaseHeldPlugin();
    m_held = ref;
    if (m_held == nullptr)
        return;
    // Balanced by the Release in ReleaseHeldPlugin; the plug-in has to outlast the listener added
    // below.
    m_held->AddRef();
    if (Plugin::IPresetsManager* manager = HeldPresetsManager())
        manager->GetPresetChangedEvent().AddListener(m_onPresetsChanged);
}

// The string is not written inside the event's own call: the update goes through the model's
// invoker, and the path is read when it runs, so several queued updates all write the current one.
void CLoadPluginPresetAction::OnPresetsChanged()
{
    if (!m_syncPath || m_invoker == nullptr)
        return;
    // Owned by the invoker, and inert once the action is gone.
    m_invoker->InvokeAsync(new TGuardedHandOver<CLoadPluginPresetAction>(
                               m_self, [](CLoadPluginPresetAction& action) { action.UpdatePresetPath(); }),
                           true);
}

void CLoadPluginPresetAction::UpdatePresetPath()
{
    Plugin::IPresetsManager* manager = HeldPresetsManager();
    if (manager == nullptr || m_string == nullptr)
        return;
    // The manager hands over a new array, which is freed here with delete[]. A null path empties
    // the string.
    const std::unique_ptr<char[]> path(manager->GetCurrentPresetFilePath());
    m_string->SetValue(path != nullptr ? path.get() : "");
}

void CLoadPluginPresetAction::Execute()
{
    if (m_property == nullptr || m_string == nullptr)
        return;
    // Copied before loading, so a change of the string during the load cannot alter the path in
    // use. An empty path loads nothing.
    const std::string path = m_string->GetValue() != nullptr ? m_string->GetValue() : "";
    if (path.empty())
        return;
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_property);
    // A plug-in without a presets manager is passed over silently.
    if (Plugin::IPresetsManager* manager = plugin != nullptr ? plugin->GetPresetsManager() : nullptr)
        manager->LoadPresetFile(path.c_str(), nullptr);
}

// ---- parameter list

CListPluginParametersAction::CListPluginParametersAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(AttributeText(attributes, "plugin_property_id")),
      m_listStringId(AttributeText(attributes, "params_list_string_id")), m_sync(attributes.IsTrue("sync"))
{
}

bool CListPluginParametersAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    m_property = FindConstCustomPropertyObject(model, m_propertyId.GetCString(), m_log, "object");
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().AddListener(m_onPluginChanged);
    m_string = FindStringObject(model, m_listStringId.GetCString(), m_log, "object");
    // Execute checks m_string itself, so the sync below is harmless when the string was not found.
    if (m_property == nullptr)
        return false;
    if (m_sync)
        Execute();
    return m_string != nullptr;
}

void CListPluginParametersAction::Unbind()
{
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().RemoveListener(&m_onPluginChanged);
    m_property = nullptr;
    m_string = nullptr;
}

void CListPluginParametersAction::OnPluginChanged()
{
    // The listener is added with or without sync; this check decides whether a new plug-in
    // refreshes the list.
    if (m_property != nullptr && m_sync)
        Execute();
}

// Every parameter gets an entry, even a nameless one, so an entry's place in the list equals the
// parameter's index. Without a plug-in the string is emptied, which removes the names of the
// previous one.
void CListPluginParametersAction::Execute()
{
    if (m_property == nullptr || m_string == nullptr)
        return;
    std::string list;
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_property);
    const Plugin::IAudioProcessorParams* params = plugin != nullptr && plugin->GetAudioProcessor() != nullptr
                                                      ? plugin->GetAudioProcessor()->GetParameters()
                                                      : nullptr;
    for (int i = 0; params != nullptr && i < params->GetCount(); ++i) {
        const char* name = params->Get(i).GetInfo().GetName();
        std::string entry = name != nullptr ? name : "";
        // ';' separates the entries.
        for (char& c : entry)
            if (c == ';')
                c = ' ';
        // Tests the index rather than whether the list is empty, so that leading empty names keep
        // their place: an empty name followed by Mix gives ";Mix".
        if (i > 0)
            list += ';';
        list += entry;
    }
    m_string->SetValue(list.c_str());
}

// ---- parameter texts

CPluginParameterTextAction::CPluginParameterTextAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(AttributeText(attributes, "plugin_property_id")),
      m_indexParamId(AttributeText(attributes, "param_index_param_id")),
      m_positionParamId(AttributeText(attributes, "param_position_param_id")),
      m_valueStringId(AttributeText(attributes, "param_value_string_id")), m_sync(attributes.IsTrue("sync"))
{
}

bool CPluginParameterTextAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    m_property = FindConstCustomPropertyObject(model, m_propertyId.GetCString(), m_log, "object");
    m_index = FindConstParamObject(model, m_indexParamId.GetCString(), m_log, "object");
    m_position = BindPosition(model);
    m_string = FindStringObject(model, m_valueStringId.GetCString(), m_log, "object");
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().AddListener(m_refresh);
    if (m_index != nullptr)
        m_index->GetValueChangedEvent().AddListener(m_refresh);
    // The overrides read m_position and m_string, so both have to be looked up before this call.
    Connect();
    // Comes after all lookups, because Execute does nothing unless the four objects are there.
    if (m_sync)
        Execute();
    return AllBound();
}

void CPluginParameterTextAction::Unbind()
{
    // Runs first, while the pointers its override uses are still set.
    Disconnect();
    if (m_property != nullptr)
        m_property->GetValueChangedEvent().RemoveListener(&m_refresh);
    if (m_index != nullptr)
        m_index->GetValueChangedEvent().RemoveListener(&m_refresh);
    UnbindPosition();
    m_property = nullptr;
    m_index = nullptr;
    m_position = nullptr;
    m_string = nullptr;
}

void CPluginParameterTextAction::Refresh()
{
    // Without sync the model events are ignored and a conversion needs a direct Execute.
    if (m_sync)
        Execute();
}

bool CPluginParameterTextAction::AllBound() const
{
    return m_property != nullptr && m_index != nullptr && m_position != nullptr && m_string != nullptr;
}

// Reads m_index unchecked, so callers test AllBound first.
const TICaptureParam* CPluginParameterTextAction::Addressed(Plugin::IAudioPlugin& plugin) const
{
    const Plugin::IAudioProcessor* processor = plugin.GetAudioProcessor();
    const Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
    const double x = m_index->GetValue();
    // NaN and infinity have no int value, so they are turned away before the rounding cast.
    if (params == nullptr || !std::isfinite(x))
        return nullptr;
    const int index = RoundedIndex(x);
    // With 4 parameters, 3.4 rounds to 3 and is found, while 3.5 rounds to 4 and gives null.
    return index >= 0 && index < params->GetCount() ? &params->Get(index) : nullptr;
}

bool CPluginParameterTextAction::HostedText(const TICaptureParam& hosted, Core::CCharString& text) const
{
    const IConstParamInfo& info = hosted.GetInfo();
    const DataModel::Objects::IParamValueToText* converter = info.GetValueToText();
    if (converter == nullptr)
        return false;
    // The skin parameter and the hosted one may have different ranges and meet at the relative
    // position. With linear ranges, 0.25 in 0 to 1 becomes 25 in 0 to 100. The hosted parameter's
    // current value plays no part.
    const double value = ValueAtPosition(info, PositionOf(m_position->GetInfo(), m_position->GetValue()));
    // Starts as null so that a converter that prints nothing is recognised; a printed array is
    // freed here with delete[].
    char* printed = nullptr;
    converter->ValueToText(value, printed);
    const std::unique_ptr<char[]> owned(printed);
    if (printed == nullptr)
        return false;
    std::string shown = printed;
    const char* unit = info.GetUnit();
    // The space is added together with the unit, so a parameter without one gets no trailing
    // space.
    if (unit != nullptr && unit[0] != '\0')
        shown.append(" ").append(unit);
    text.Assign(shown.c_str());
    return true;
}

const DataModel::Objects::TIConstCaptureParam*
CPluginParameterStringToValueAction::BindPosition(AppEngine::IAppModelConnect& model)
{
    // The same object is kept twice: writable here for Execute and the captures, and read-only in
    // m_position for the shared code.
    m_writablePosition = FindParamObject(model, m_positionParamId.GetCString(), m_log, "object");
    return m_writablePosition;
}

void CPluginParameterStringToValueAction::Connect()
{
    if (m_string == nullptr)
        return;
    // The base's Bind listens to the property and the index but not to the string, so that is
    // added here.
    m_string->GetValueChangedEvent().AddListener(m_refresh);
    // Capture events matter only in sync mode, where an edit of the string is forwarded as a
    // capture of the position parameter.
    if (m_sync) {
        m_string->GetBeginCaptureEvent().AddListener(m_beginCapture);
        m_string->GetEndCaptureEvent().AddListener(m_endCapture);
    }
}

void CPluginParameterStringToValueAction::Disconnect()
{
    if (m_string == nullptr)
        return;
    // All three are removed regardless of m_sync, so this does not depend on what Connect added.
    m_string->GetValueChangedEvent().RemoveListener(&m_refresh);
    m_string->GetBeginCaptureEvent().RemoveListener(&m_beginCapture);
    m_string->GetEndCaptureEvent().RemoveListener(&m_endCapture);
}

// Opens the position's capture with the string's, so that the values written while the text is
// edited belong to one gesture.
void CPluginParameterStringToValueAction::BeginPositionCapture()
{
    if (m_sync && m_writablePosition != nullptr)
        m_writablePosition->BeginCapture();
}

void CPluginParameterStringToValueAction::EndPositionCapture()
{
    if (m_sync && m_writablePosition != nullptr)
        m_writablePosition->EndCapture();
}

void CPluginParameterStringToValueAction::Execute()
{
    // Writing the string below raises its change event, which leads back here through Refresh;
    // m_busy ends that loop.
    if (m_busy || !AllBound())
        return;
    m_busy = true;
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_property);
    const TICaptureParam* hosted = plugin != nullptr ? Addressed(*plugin) : nullptr;
    if (hosted != nullptr) {
        const IConstParamInfo& info = hosted->GetInfo();
        double parsed = 0;
        const char* typed = m_string->GetValue();
        // Text that does not parse leaves the position alone. Otherwise the value travels by
        // relative position: with linear ranges, 25 in 0 to 100 sets 0.25 in 0 to 1.
        if (DataModel::Objects::ParseTypedValue(info, typed != nullptr ? typed : "", parsed))
            m_writablePosition->SetValue(ValueAtPosition(m_writablePosition->GetInfo(), PositionOf(info, parsed)));
        if (m_sync) {
            Core::CCharString text;
            // Has to follow the position write, since HostedText reads the position just set. The
            // typed text is replaced by the parameter's own form, and rejected input by the text
            // of the unchanged position.
            m_string->SetValue(HostedText(*hosted, text) ? text.GetCString() : "");
        }
    }
    // Any return added after m_busy is set has to clear it too, or the action would stop
    // responding.
    m_busy = false;
}

const DataModel::Objects::TIConstCaptureParam*
CPluginParameterValueToStringAction::BindPosition(AppEngine::IAppModelConnect& model)
{
    // Reading is enough in this direction, so the read-only lookup is used.
    return FindConstParamObject(model, m_positionParamId.GetCString(), m_log, "object");
}

// The position is the source here, so its change event drives the refresh, and the string is not
// listened to.
void CPluginParameterValueToStringAction::Connect()
{
    if (m_position != nullptr)
        m_position->GetValueChangedEvent().AddListener(m_refresh);
}

void CPluginParameterValueToStringAction::Disconnect()
{
    if (m_position != nullptr)
        m_position->GetValueChangedEvent().RemoveListener(&m_refresh);
}

void CPluginParameterValueToStringAction::Execute()
{
    if (m_busy || !AllBound())
        return;
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_property);
    // With no plug-in loaded the string keeps its text, unlike the case below.
    if (plugin == nullptr)
        return;
    m_busy = true;
    const TICaptureParam* hosted = Addressed(*plugin);
    Core::CCharString text;
    // With a plug-in loaded, an index that names no parameter, or a parameter without text,
    // empties the string so that no old value stays on show.
    m_string->SetValue(hosted != nullptr && HostedText(*hosted, text) ? text.GetCString() : "");
    m_busy = false;
}

// The registered names say position where the class names say value; skins use the strings, so
// those are the ones to keep stable.
void RegisterPluginPresetActionTypes(AppEngine::CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("PluginHost::LoadPluginPreset", new CLoadPluginPresetActionFactory(), true);
    factory.AddBuiltInActionFactory("PluginHost::ListPluginParameters", new CListPluginParametersActionFactory(), true);
    factory.AddBuiltInActionFactory("PluginHost::PluginParameterStringToPosition",
                                    new CPluginParameterStringToValueActionFactory(), true);
    factory.AddBuiltInActionFactory("PluginHost::PluginParameterPositionToString",
                                    new CPluginParameterValueToStringActionFactory(), true);
}

} // namespace Tessik::Audio::PluginHost
