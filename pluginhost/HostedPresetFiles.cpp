/*
 * Lets the user pick a preset file and has the hosted plug-in's own loader or saver read or write
 * it. Loading and saving share the dialog setup, the error report and the last chosen path, so a
 * file just saved is the one proposed for the next load. A plug-in that offers no loader or saver
 * ends the command before a dialog opens.
 */
#include "pluginhost/HostedPresetFiles.h"

#include "core/FileSystem.h"
#include "core/MessageBoxProvider.h"
#include "gui/FileDialog.h"
#include "pluginhost/HostedPluginParts.h"
#include "pluginhost/PluginPresetActions.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

template <class TFiles>
void CHostedPresetFiles::SetUpPresetDialog(GUI::Dialogs::CFileDialog& dialog, const TFiles& files) const
{
    dialog.SetFileMustExist(true);
    // A remembered file that has since been deleted or moved is not proposed; the dialog then
    // starts in the plug-in's default folder.
    if (!m_lastPresetFile.empty() && System::FileExists(m_lastPresetFile.c_str()))
        dialog.SetFileName(m_lastPresetFile.c_str());
    else
        dialog.SetInitialDirectory(files.GetDefaultFolder());
    // The pattern list serves as both the visible label and the filter.
    if (const char* filter = files.GetFileFilter())
        dialog.AddFilter(filter, filter);
}

// A preset that did not load or save is not passed over in silence.
void CHostedPresetFiles::ReportPresetFileError(const char* text, const char* caption) const
{
    if (m_bound.parentWidget == nullptr)
        return;
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowErrorMessageBox(m_bound.parentWidget->GetWindowHandle(), text, caption);
}

void CHostedPresetFiles::LoadPresetFile()
{
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_bound.constPluginProperty);
    System::IFileLoader* loader = plugin != nullptr ? plugin->GetPresetFileLoader() : nullptr;
    if (loader == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Open Preset File");
    SetUpPresetDialog(dialog, *loader);
    char* chosen = nullptr;
    if (!dialog.Show(m_bound.parentWidget, &chosen))
        return;
    // The dialog hands over the path as an array the caller must free.
    const std::unique_ptr<char[]> path(chosen);
    if (!loader->Load(path.get()))
        ReportPresetFileError("Could not load the preset file.", "Error Loading Preset");
    // The path is remembered even when loading failed, so the next dialog starts from the same
    // file.
    m_lastPresetFile = path.get();
}

void CHostedPresetFiles::SavePresetFile()
{
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_bound.constPluginProperty);
    System::IFileSaver* saver = plugin != nullptr ? plugin->GetPresetFileSaver() : nullptr;
    if (saver == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset File");
    std::string extension = saver->GetFileFilter() != nullptr ? saver->GetFileFilter() : "";
    // The first pattern gives the default extension: "*.fxp;*.fxb" is cut to "*.fxp" and then,
    // without "*.", to "fxp".
    extension = extension.substr(0, extension.find(';'));
    for (std::size_t at = extension.find("*."); at != std::string::npos; at = extension.find("*."))
        extension.erase(at, 2);
    dialog.SetDefaultExtension(extension.c_str());
    SetUpPresetDialog(dialog, *saver);
    // SetUpPresetDialog demands an existing file, so this has to follow it; otherwise a new file
    // name could not be chosen.
    dialog.SetFileMustExist(false);
    char* chosen = nullptr;
    if (!dialog.Show(m_bound.parentWidget, &chosen))
        return;
    const std::unique_ptr<char[]> path(chosen);
    if (!saver->Save(path.get()))
        ReportPresetFileError("Could not save the preset file.", "Error Saving Preset");
    m_lastPresetFile = path.get();
}

} // namespace Tessik::Audio::PluginHost
