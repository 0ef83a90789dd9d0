// The editor's skin loading: the global, the state's and the factory default skin with their fallbacks, the
// messages and the choice of another skin when one fails (held for the host's idle when a host's call loads),
// and the reload posted to the window's thread.
#pragma once

#include "plugin-ui/AudioPluginSkinGUIReports.h"

#include <functional>

namespace Tessik::Audio::Plugin {

class CSkinGUIContext;
class CSkinWindow;

class CSkinLoader
{
public:
    static constexpr const char* kLoadErrorText =
        "Could not load skin. Please choose a valid skin file or cancel to load default.";
    static constexpr const char* kRetryErrorText = "Could not load skin. Please choose a valid skin file or cancel.";
    static constexpr const char* kFactoryErrorText =
        "Could not load factory default skin. Please reinstall the software.";

    // unloaded runs when a skin unloads for another: what pointed into its window goes.
    CSkinLoader(CSkinGUIContext& context, CSkinWindow& window, std::function<void()> unloaded);
    CSkinLoader(const CSkinLoader&) = delete;
    CSkinLoader& operator=(const CSkinLoader&) = delete;
    ~CSkinLoader();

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

    CSkinGUIContext& m_context;
    CSkinWindow& m_window;
    std::function<void()> m_unloaded;
    // The reports of a load inside a host's call, and whether the factory default skin failed too.
    CHeldReports m_heldReports;
    bool m_factoryFailed = false;
    bool m_reloadPosted = false;
    bool m_forceReload = false;
};

} // namespace Tessik::Audio::Plugin
