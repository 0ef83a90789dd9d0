// Which skin the editor shows and at which zoom, as the user chooses them: the skins menu, "gui.zoom",
// "gui.skin_file", a skin for the state and "Reload Skin".
#pragma once

#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
class CSkinLoader;

class CSkinChoice
{
public:
    static constexpr double kMinZoomPercent = SkinGUIDetail::kMinZoomPercent;
    static constexpr double kMaxZoomPercent = SkinGUIDetail::kMaxZoomPercent;

    CSkinChoice(CSkinGUIContext& context, CModifiedTracking& tracking, CSkinLoader& loader)
        : m_context(context), m_tracking(tracking), m_loader(loader)
    {
    }

    const char* GetSkinFile() const { return m_context.GetSkinFile().GetCString(); }
    bool IsUsingGlobalSkin() const { return m_context.IsUsingGlobalSkin(); }
    double GetZoom() const { return m_context.GetZoom(); }
    // Every load: the zoom times the host's scale.
    double GetLoadScale() const { return m_context.GetLoadScale(); }
    // The zoom in percent, as "gui.zoom" shows it; a new value (limited to 70 to 200) reloads the skin.
    double GetZoomPercent() const { return m_context.GetZoom() * 100.0; }
    void SetZoomPercent(double percent);
    // "gui.skin_file": a new file reloads (the global skin stays while the global skin is chosen).
    void SetSkinFileText(const char* path);
    // A skin of this state's own, as the user or a hosting editor names it: normalised; a different file
    // modifies the state, is one undo step and reloads the skin once it is shown.
    void SetSkinForPreset(const char* path);
    // A skin of the skins menu for this state; the state is modified only when it loaded.
    bool SelectSkin(const char* path);
    void UseGlobalSkin();
    // "Load..." of the skins menu: a skin chosen in a dialog for this state.
    void LoadSkinForPreset();
    void SaveAsGlobalSkin();
    // Read the skin again even when nothing changed.
    void ReloadSkin();
    // A generic editor for a hosted plug-in shows its one skin file: no global or factory skin stands in
    // for it and none is stored. Set before the skin is loaded.
    void SetGenericEditor(bool generic) { m_context.SetGenericEditor(generic); }
    bool IsGenericEditor() const { return m_context.IsGenericEditor(); }

private:
    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    CSkinLoader& m_loader;
};

} // namespace Tessik::Audio::Plugin
