// What the attributes of a plug-in menu action name: the model objects it binds and the texts of its menu.
// Read once when the action is made; the action and its parts only read them afterwards.
#pragma once

#include "serialization/NamedAttributes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessik::Audio::PluginHost {

struct CPluginActionSettings
{
    explicit CPluginActionSettings(const Containers::IConstNamedAttributes& attributes);

    std::string pluginPropertyId;
    std::string sampleRateParamId;
    std::string maxBlockSizeParamId;
    std::string copyPasteExtraObjectId;
    std::string pluginNameStringId;
    std::string pluginCustomNameStringId;
    std::string pluginErrorParamId;
    std::string pluginBypassParamId;
    std::string pluginLoadedParamId;
    std::string pluginShowEditorParamId;
    std::string editorHPositionParamId;
    std::string editorVPositionParamId;
    std::string trackUndoParamId;
    std::string pluginColorId;
    std::string alwaysOnTopParamId;
    std::string vstPathStringId;
    std::string paramMappingPropertyId;
    std::string midiRoutingPropertyId;
    std::string messageStringId;
    std::string noPluginString;
    std::vector<std::string> mappingParametersIds;
    std::vector<std::string> mappingNamesStringsIds;
    std::vector<std::string> mappingEnabledParamIds;
    std::string genericEditorSkinPath;
    std::string displayPrefix;
    std::vector<std::string> midiInputPorts;
    std::vector<std::string> midiOutputPorts;
    bool enableCopyPaste;
    // -1: taken from the plug-in property's identifier when the action binds.
    std::int32_t configuredMappingIndex;
};

} // namespace Tessik::Audio::PluginHost
