/*
 * Turns the attributes of a plug-in menu action into strings, lists and flags, all in one
 * constructor. The initialisers read each attribute on its own, and the constructor body then
 * fills in the two identifiers that have a host default. No identifier is checked against the
 * model here; that happens when CPluginActionObjects::Find looks them up.
 */
#include "pluginhost/PluginActionSettings.h"

#include "pluginhost/ModelEdits.h"

namespace Tessik::Audio::PluginHost {

namespace {

std::string Attribute(const Containers::IConstNamedAttributes& attributes, const char* name, const char* absent = "")
{
    return AttributeText(attributes, name, absent);
}

// Split at ';', an empty token kept in its place.
std::vector<std::string> List(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    std::vector<std::string> items;
    const std::string text = Attribute(attributes, name);
    // Without this test an empty text would give a list with one empty item instead of an empty
    // list.
    if (text.empty())
        return items;
    std::size_t start = 0;
    // For "a;;b" the ends found are 1, 2 and none, giving "a", "" and "b". The empty item keeps
    // "b" at position 2, which matters for lists matched by position.
    for (;;) {
        const std::size_t end = text.find(';', start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        // After a trailing ';' start equals the text's length, which substr accepts: "a;" gives
        // "a" and "".
        start = end + 1;
    }
}

} // namespace

// Copy and paste stay enabled unless IsFalse reports the attribute as false. A mapping index of -1
// leaves the choice to CPluginActionObjects::Find.
CPluginActionSettings::CPluginActionSettings(const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(Attribute(attributes, "plugin_property_id")),
      sampleRateParamId(Attribute(attributes, "sample_rate_param_id")),
      maxBlockSizeParamId(Attribute(attributes, "max_block_size_param_id")),
      copyPasteExtraObjectId(Attribute(attributes, "copy_paste_extra_object_id")),
      pluginNameStringId(Attribute(attributes, "plugin_name_string_id")),
      pluginCustomNameStringId(Attribute(attributes, "plugin_custom_name_string_id")),
      pluginErrorParamId(Attribute(attributes, "plugin_error_param_id")),
      pluginBypassParamId(Attribute(attributes, "plugin_bypass_param_id")),
      pluginLoadedParamId(Attribute(attributes, "plugin_loaded_param_id")),
      pluginShowEditorParamId(Attribute(attributes, "plugin_show_editor_param_id")),
      editorHPositionParamId(Attribute(attributes, "plugin_editor_h_position_param_id")),
      editorVPositionParamId(Attribute(attributes, "plugin_editor_v_position_param_id")),
      trackUndoParamId(Attribute(attributes, "track_plugin_undo_param_id")),
      pluginColorId(Attribute(attributes, "plugin_color_id")),
      alwaysOnTopParamId(Attribute(attributes, "always_on_top_param_id")),
      vstPathStringId(Attribute(attributes, "vst_path_string_id")),
      paramMappingPropertyId(Attribute(attributes, "param_mapping_property_id")),
      midiRoutingPropertyId(Attribute(attributes, "midi_routing_property_id")),
      messageStringId(Attribute(attributes, "message_string_id")),
      noPluginString(Attribute(attributes, "no_plugin_string", "No Plug-in")),
      mappingParametersIds(List(attributes, "mapping_parameters_ids")),
      mappingNamesStringsIds(List(attributes, "mapping_parameters_names_strings_ids")),
      mappingEnabledParamIds(List(attributes, "mapping_enabled_param_ids")),
      genericEditorSkinPath(Attribute(attributes, "generic_editor_skin_path")),
      displayPrefix(Attribute(attributes, "display_prefix")), midiInputPorts(List(attributes, "midi_input_ports")),
      midiOutputPorts(List(attributes, "midi_output_ports")), enableCopyPaste(!attributes.IsFalse("enable_copy_paste")),
      configuredMappingIndex(attributes.GetIntValue("plugin_param_mapping_index", -1))
{
    // An empty identifier names the host's own parameter too.
    if (sampleRateParamId.empty())
        sampleRateParamId = "dsp.sample_rate";
    // After this neither identifier is empty, so Find can look both up without the empty test it
    // applies to the optional ones.
    if (maxBlockSizeParamId.empty())
        maxBlockSizeParamId = "dsp.max_block_size";
}

} // namespace Tessik::Audio::PluginHost
