// The name and colour by which the skin shows a hosted plug-in: the name string (the product's name, or the
// custom name when there is one), the custom name renamed in a text dialog, and the three colour parameters
// chosen in the system's colour chooser. Both are reset when their plug-in goes.
#pragma once

#include "core/Command.h"
#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginActionSettings.h"

#include <memory>

namespace Tessik::Core {
struct C2DPoint;
}

namespace Tessik::DataModel::GUIWidgets {
class CGUISysStringFineEditDialog;
}

namespace Tessik::Audio::PluginHost {

class CHostedEditor;

class CPluginNameAndColor
{
public:
    // Every argument outlives the part; the rename dialog opens at dialogPosition.
    CPluginNameAndColor(const CPluginActionObjects& bound, const CPluginActionSettings& settings, CHostedEditor& editor,
                        const Core::C2DPoint& dialogPosition);
    CPluginNameAndColor(const CPluginNameAndColor&) = delete;
    CPluginNameAndColor& operator=(const CPluginNameAndColor&) = delete;
    ~CPluginNameAndColor();

    // The name string follows the custom name from now on, and at once.
    void Listen();
    void StopListening();
    // The product's name or the custom name, "Plug-In Missing!" for a plug-in that did not load, else the
    // no-plug-in text; the editor window's title follows.
    void UpdatePluginNameString();
    // The text dialog over the custom name.
    void RenamePlugin();
    void CloseRenameDialog();
    // The system colour chooser over the three colour parameters; a cancel writes the former colour back.
    void SelectPluginColor();
    // What a plug-in that goes leaves behind: an empty custom name and the default colour.
    void Reset();

private:
    const CPluginActionObjects& m_bound;
    const CPluginActionSettings& m_settings;
    CHostedEditor& m_editor;
    const Core::C2DPoint& m_dialogPosition;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> m_renameDialog;
    Core::TCommand<CPluginNameAndColor> m_updatePluginNameString{this, &CPluginNameAndColor::UpdatePluginNameString};
};

} // namespace Tessik::Audio::PluginHost
