/*
 * Resolves the identifiers of a plug-in menu action's settings into pointers to model objects and
 * keeps them for the action. Find does all the lookups in one pass and appends to the mapping
 * lists, so it needs an object that is new or has been through Clear. The two accessors at the end
 * go through the stored property pointers on each call, so they work from what the property holds
 * at that moment. Callers have to expect null from both.
 */
#include "pluginhost/PluginActionObjects.h"

#include "pluginhost/ObjectLookups.h"
#include "pluginhost/PluginPresetActions.h"

namespace Tessik::Audio::PluginHost {

void CPluginActionObjects::Find(AppEngine::IAppModelConnect& model, const CPluginActionSettings& settings,
                                Core::IMessageLog* log)
{
    invoker = model.GetThreadInvoker();
    const char* propertyId = settings.pluginPropertyId.c_str();
    // The const reference selects the const overload of GetInterface, and the cast then restores
    // the write access that the stored pointer needs.
    if (Runtime::IDynamicObject* object = model.GetObject(propertyId)) {
        const Runtime::IDynamicObject& view = *object;
        pluginProperty = static_cast<DataModel::Objects::TICaptureCustomProperty*>(
            const_cast<void*>(view.GetInterface(Runtime::TypeIdOf<DataModel::Objects::TICaptureCustomProperty>)));
    }
    constPluginProperty = FindConstCustomPropertyObject(model, propertyId, log, "object");
    // A configured index wins: 3 stays 3 whatever the property is called. Only -1 has the index
    // derived from the property's identifier.
    mappingIndex = settings.configuredMappingIndex != -1 ? settings.configuredMappingIndex
                                                         : MappingIndexFromPropertyId(propertyId);

    sampleRate = FindConstParamObject(model, settings.sampleRateParamId.c_str(), log, "object");
    maxBlockSize = FindConstParamObject(model, settings.maxBlockSizeParamId.c_str(), log, "object");
    connectedInputs = FindConstParamObject(model, "dsp.connected_inputs_count", log, "object");
    connectedOutputs = FindConstParamObject(model, "dsp.connected_outputs_count", log, "object");
    inputBusses = FindConstParamObject(model, "dsp.input_busses_count", log, "object");
    outputBusses = FindConstParamObject(model, "dsp.output_busses_count", log, "object");
    alive = FindConstParamObject(model, "alive", log, "object");
    parentWidget = FindWidgetObject(model, "tessikUI.widget", log, "object");
    global = FindNamedObjectsFactoryObject(model, "global", log, "object");
    // Null in place of the log: a skin without this parameter is not reported.
    zoomParam = FindConstParamObject(model, "gui.zoom", nullptr, "object");

    // An empty identifier means the skin did not name the object, so it gives null without a
    // lookup or a log entry. The two lambdas below keep the same rule.
    auto param = [&](const std::string& id) {
        return id.empty() ? nullptr : FindParamObject(model, id.c_str(), log, "object");
    };
    auto text = [&](const std::string& id) {
        return id.empty() ? nullptr : FindStringObject(model, id.c_str(), log, "object");
    };
    auto property = [&](const std::string& id) {
        return id.empty() ? nullptr : FindCustomPropertyObject(model, id.c_str(), log, "object");
    };
    nameString = text(settings.pluginNameStringId);
    customNameString = text(settings.pluginCustomNameStringId);
    errorParam = param(settings.pluginErrorParamId);
    loadedParam = param(settings.pluginLoadedParamId);
    bypassParam = param(settings.pluginBypassParamId);
    showEditorParam = param(settings.pluginShowEditorParamId);
    editorHPosition = param(settings.editorHPositionParamId);
    editorVPosition = param(settings.editorVPositionParamId);
    trackUndoParam = param(settings.trackUndoParamId);
    // Tested here because the suffix would hide an empty identifier from param, which would then
    // look up ".r". An identifier "tint" gives "tint.r", "tint.g" and "tint.b", in that order.
    if (!settings.pluginColorId.empty()) {
        const char* suffixes[] = {".r", ".g", ".b"};
        for (int i = 0; i < 3; ++i)
            colorParams[i] = param(settings.pluginColorId + suffixes[i]);
    }
    if (!settings.alwaysOnTopParamId.empty())
        alwaysOnTopParam = FindConstParamObject(model, settings.alwaysOnTopParamId.c_str(), log, "object");
    vstPathString = text(settings.vstPathStringId);
    mappingProperty = property(settings.paramMappingPropertyId);
    midiRoutingProperty = property(settings.midiRoutingPropertyId);
    messageString = text(settings.messageStringId);
    // Each result is pushed, null included, so that position c stays the c-th control, matching
    // entry c of the mapping table. Skipping the missing ones would shift the later controls onto
    // the wrong entries.
    for (const std::string& id : settings.mappingParametersIds)
        mappingControls.push_back(FindParamObject(model, id.c_str(), log, "object"));
    for (const std::string& id : settings.mappingNamesStringsIds)
        mappingNames.push_back(FindStringObject(model, id.c_str(), log, "object"));
    for (const std::string& id : settings.mappingEnabledParamIds)
        mappingEnabled.push_back(FindParamObject(model, id.c_str(), log, "object"));
}

void CPluginActionObjects::Clear()
{
    // Saved first because the assignment resets every member, this one to -1. The assignment only
    // overwrites pointers, so a reference held through hostedPlugin must be given up before.
    const std::int32_t index = mappingIndex;
    *this = CPluginActionObjects();
    mappingIndex = index;
}

Plugin::IAudioProcessorParams* CPluginActionObjects::HostedParameters() const
{
    // Starts from the property and not from hostedPlugin, so it also works while the action
    // follows no plug-in. A null at either step ends the chain with null.
    Plugin::IAudioPlugin* plugin = LoadedPlugin(constPluginProperty);
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    return processor != nullptr ? processor->GetParameters() : nullptr;
}

const CParamsMappingTable* CPluginActionObjects::MappingTable() const
{
    // The table is read-only here: a change is made on a copy that is stored back in the property.
    return mappingProperty != nullptr ? static_cast<const CParamsMappingTable*>(
                                            mappingProperty->GetValue().GetInterface(CParamsMappingTable::ClassId))
                                      : nullptr;
}

} // namespace Tessik::Audio::PluginHost
