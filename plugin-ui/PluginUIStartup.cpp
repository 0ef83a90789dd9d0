/*
 * Prepares the process-wide user interface services of the plug-in once: painting, the X11 layer,
 * the list chooser, the report boxes and the default skin vocabulary. The vocabulary is filled
 * with the element families first and then passed to the caller's optional extension.
 */
#include "plugin-ui/PluginUIStartup.h"

#include "core/MessageBoxProvider.h"
#include "graphics/GuiPainting.h"
#include "platform/win/x11/X11.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin-ui/DropDownDialog.h"
#include "skin/bindings/SubSkinElements.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/controls/SkinPadElements.h"
#include "widgets/viewers/Skin3DElements.h"
#include "widgets/viewers/SkinPlotElements.h"
#include "widgets/viewers/SkinTextElements.h"

#include <mutex>

namespace Tessik::Audio::Plugin {

void AddSkinElementFamilies(AppEngine::CSkinUIVocabulary& vocabulary)
{
    AppEngine::AddSubSkinFamily(vocabulary);
    AppEngine::AddControlElementFamilies(vocabulary);
    AppEngine::AddPadElementFamilies(vocabulary);
    AppEngine::AddViewerElementFamilies(vocabulary);
    AppEngine::AddPlotElementFamilies(vocabulary);
    AppEngine::AddView3DElementFamilies(vocabulary);
}

void InstallPluginUserInterface(VocabularyExtension extension)
{
    // Shared by all calls in the process. Only the extension of the call that does the work is
    // run; later calls return without looking at theirs, and concurrent ones wait until the setup
    // is complete.
    static std::once_flag once;
    std::call_once(once, [extension] {
        Graphics::InstallGuiPainting();
        Win::X11::Install();
        // The hosting layer asks it which plug-in of a shell module to load.
        GUI::Dialogs::SetListChooser(&GUI::Dialogs::GetDropDownChooser());
        // The loaders' reports (loading reports, script errors) reach the user and the log.
        Core::SetMessageBoxProvider(&GetPluginReportBoxes());
        AppEngine::CSkinUIVocabulary& vocabulary = AppEngine::CSkinUIVocabulary::GetDefault();
        // Comes before the extension, which can therefore build on the families already
        // registered.
        AddSkinElementFamilies(vocabulary);
        if (extension != nullptr)
            extension(vocabulary);
    });
}

} // namespace Tessik::Audio::Plugin
