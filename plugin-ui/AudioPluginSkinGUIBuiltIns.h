// The editor's built-in actions, kept between skin loads; each load publishes those its skin uses.
#pragma once

#include "datamodel/Action.h"
#include "plugin-ui/AudioPluginSkinGUI.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::Plugin {

struct CAudioPluginSkinGUI::CBuiltIns
{
    struct CEntry
    {
        std::string id;
        std::unique_ptr<DataModel::Objects::IConstAction> action;
    };
    // In the order the skin model gets them.
    std::vector<CEntry> actions;
};

} // namespace Tessik::Audio::Plugin
