/*
 * Turns facts about the plug-in into named text constants: list sizes, product texts, folders and
 * feature flags. Small helpers convert each kind of value to text and cover null input, and one
 * function queries the connections and writes the results into the attributes it is given. Some
 * constants depend on an optional source being present, while the others are defined on every
 * call.
 */
#include "plugin-ui/PluginSkinConstants.h"

#include "dsp/FilterProductInfo.h"
#include "dsp/IOConfiguration.h"
#include "plugin/AudioEngineControl.h"
#include "plugin/AudioPluginDataPath.h"

#include <string>

namespace Tessik::Audio::Plugin {

namespace {

// A null list counts as zero, so a plug-in without such a list gives "0" rather than an undefined
// constant.
template <class List>
std::string CountOf(const List* list)
{
    return std::to_string(list != nullptr ? list->GetCount() : 0);
}

// A text the plug-in does not have reads as empty.
const char* Text(const char* text)
{
    // The result is converted to std::string, which must not be built from a null pointer.
    return text != nullptr ? text : "";
}

const char* Flag(bool set)
{
    return set ? "1" : "0";
}

} // namespace

void ExposePluginConstants(const IPluginGUIConnections& connections, Containers::INamedAttributes& constants)
{
    // The text handed to SetValue is valid only until the define call ends.
    auto define = [&constants](const char* name, const std::string& value) { constants.SetValue(name, value.c_str()); };
    // Without a default configuration these two names stay undefined, unlike the list counts
    // below, which fall back to "0". The product and path blocks skip their names in the same way.
    if (const DSP::IProcessInfo* io = connections.GetDefaultIOConfiguration()) {
        define("PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(io->GetInputs().GetCount()));
        define("PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(io->GetOutputs().GetCount()));
    }
    if (const DSP::IConstFilterProductInfo* product = connections.GetProductInfo()) {
        define("PLUGIN_NAME", Text(product->GetName()));
        define("PLUGIN_VERSION", Text(product->GetVersion()));
        define("PLUGIN_COPYRIGHT", Text(product->GetLegalNotice()));
        define("PLUGIN_MANUFACTURER", Text(product->GetMaker()));
    }
    if (const IAudioPluginDataPath* paths = connections.GetFilePaths()) {
        define("PLUGIN_USER_DOCUMENTS_PATH", Text(paths->GetUserDataFolder()));
        define("PLUGIN_DATA_PATH", Text(paths->GetDataFolder()));
    }
    define("PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParams()));
    define("PLUGIN_INPUT_STRINGS_COUNT", CountOf(connections.GetInputStrings()));
    define("PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves()));
    define("PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces()));
    define("PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetInputCustomProperties()));
    define("PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(connections.GetOutputParams()));
    // Private outputs have a count of their own, taken from a separate list.
    define("PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(connections.GetPrivateOutputs()));
    define("PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(connections.GetOutputStrings()));
    define("PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves()));
    define("PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(connections.GetOutputSurfaces()));
    define("PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetOutputCustomProperties()));
    define("PLUGIN_FORMAT", Text(connections.GetPluginFormat()));
    define("PLUGIN_HAS_CPU_METER", Flag(connections.GetCpuMeter() != nullptr));
    IAudioEngineControl* engine = connections.GetAudioEngineControl();
    // The engine is tested first because it may be null; an engine without a transport control
    // also gives "0".
    define("PLUGIN_HAS_TRANSPORT_CONTROL", Flag(engine != nullptr && engine->GetTransportControl() != nullptr));
    // This flag looks at the selected configuration, whereas the input and output counts above
    // come from the default one.
    define("PLUGIN_HAS_AUDIO_IO_CONFIG", Flag(connections.GetSelectedIOConfiguration() != nullptr));
}

} // namespace Tessik::Audio::Plugin
