// The editor's skin loading: the skin widget it loads into, the global, the state's and the factory default skin
// with their fallbacks, the messages and the choice of another skin when one fails (held for the host's idle when
// a host's call loads), and the reload posted to the window's thread.
#pragma once

#include "core/CharString.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"

#include <memory>

namespace Tessik::Audio::Plugin {

// Where the global and the factory default skins are, and where a skin a state names may come from.
class CAudioPluginSkinGUI::CSkinPaths
{
public:
    explicit CSkinPaths(const CGUIConnections& connections) : m_connections(connections) {}

    // The global skin of the global settings, or the factory default skin when that file does not exist;
    // current unchanged without global settings.
    Core::CCharString GetDefaultSkinPath(const Core::CCharString& current) const;
    Core::CCharString GetFactoryDefaultSkinPath(const Core::CCharString& current) const;
    void StoreGlobalSkin(const char* path) const;
    // Whether a skin path read from a state or a preset lies in a folder this plug-in installs or keeps skins in.
    bool IsTrustedSkinPath(const char* path) const;

private:
    const CGUIConnections& m_connections;
};

class CAudioPluginSkinGUI::CSkinLoader
{
public:
    explicit CSkinLoader(CAudioPluginSkinGUI& gui);
    CSkinLoader(const CSkinLoader&) = delete;
    CSkinLoader& operator=(const CSkinLoader&) = delete;
    ~CSkinLoader();

    // The skin widget with the built-in actions, when there is none: the first Open makes it, so does an Open
    // after a Connect. Its vocabulary holds what the plug-in and the process add to every skin it parses.
    void MakeSkinWidget();
    // With its window; the skin's own state stays for the next skin widget.
    void DeleteSkinWidget();
    // One attempt at the current skin file at the load scale, and its window in parent when it has none.
    bool LoadSkin(void* parent);
    // Interactive: the error box and the file dialog when the skin fails, as a user's choice of skin wants.
    // Otherwise the fallbacks load at once and the reports wait for the next ShowHeldReports.
    bool LoadSkinWithFallback(bool interactive = true);
    // The load of a host's call (an open, a restored state, a posted reload): not interactive, its reports held.
    bool LoadSkinHeld();
    // The file dialog loop: until a skin loads or the user cancels.
    bool ChooseSkinFile();
    // At the host's idle: what a held load reported, in one box that does not wait for the user.
    void ShowHeldReports();
    // One deferred load on the window's thread; "Reload Skin" reads the skin again even when nothing changed.
    void RequestReload();
    void ReloadSkin();
    void CancelReload() { m_reloadPosted = false; }
    // A new connection answers for the skin.
    void ForgetReports();

private:
    // The global skin for a skin of the state, then the factory default skin.
    bool LoadFallbackSkin();
    void StoreGlobalSkinIfChanged();
    void OnReloadPosted();
    int ShowError(const char* text);
    // An error box with OK and Cancel: true for OK.
    bool AskToChoose(const char* text);

    CAudioPluginSkinGUI& m_gui;
    // Outlives the skin widget, which reads it.
    std::unique_ptr<AppEngine::CSkinUIVocabulary> m_vocabulary;
    // The reports of a load inside a host's call, and whether the factory default skin failed too.
    CHeldReports m_heldReports;
    bool m_factoryFailed = false;
    bool m_reloadPosted = false;
    bool m_forceReload = false;
};

} // namespace Tessik::Audio::Plugin
