#include "plugin-ui/PluginUIStartup.h"

#include "graphics/GuiPainting.h"
#include "platform/win/x11/X11.h"

#include <mutex>

namespace Tessik::Audio::Plugin {

void InstallPluginUserInterface(VocabularyExtension extension)
{
    static std::once_flag once;
    std::call_once(once, [extension] {
        Graphics::InstallGuiPainting();
        Win::X11::Install();
        AppEngine::CSkinUIVocabulary& vocabulary = AppEngine::CSkinUIVocabulary::GetDefault();
        if (extension != nullptr)
            extension(vocabulary);
    });
}

} // namespace Tessik::Audio::Plugin
