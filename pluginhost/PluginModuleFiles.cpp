/*
 * Lets the user pick a module file and turns it into a new property value or into a relocated copy
 * of the present one. Choosing asks the property's metadata for a loader that suits the file
 * extension and hands the loaded value to the caller without storing it. Relocating works on a
 * clone and passes it to m_values only after the clone has accepted a file. Both paths need a
 * bound plug-in property and do nothing without one.
 */
#include "pluginhost/PluginModuleFiles.h"

#include "core/MessageBoxProvider.h"
#include "core/RootPaths.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "gui/FileDialog.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/PluginFolders.h"
#include "pluginhost/PluginModuleValue.h"

#include <algorithm>
#include <cctype>

namespace Tessik::Audio::PluginHost {

namespace {

using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Objects::IDynamicPropertyValueLoader;

// The first folder of a ';'-separated list, empty entries skipped; "" when there is none.
std::string FirstFolder(const char* list)
{
    System::CRootPaths roots;
    roots.AddPaths(list != nullptr ? list : "", ';');
    return roots.GetCount() > 0 ? roots.GetPath(0) : "";
}

// A loader the metadata made goes back to it.
struct CLoaderRelease
{
    // The deleter carries the factory that made the loader, so that factory has to outlive the
    // pointer. unique_ptr skips the deleter for null, so ReleaseObject is not called for a loader
    // that was not found.
    const Runtime::INamedObjectsFactory* metadata;
    void operator()(IDynamicPropertyValueLoader* loader) const
    {
        metadata->ReleaseObject(loader, Runtime::TypeIdOf<IDynamicPropertyValueLoader>);
    }
};
using TLoader = std::unique_ptr<IDynamicPropertyValueLoader, CLoaderRelease>;

// The loader the skin declares for the file's extension, else its catch-all one. A VST 2 module here ends in
// ".so" and takes the loader skins name after the other platform's module extension.
TLoader FindLoader(const Runtime::IClonableNamedObjectsFactory& metadata, const std::string& path)
{
    // A dot before the last slash belongs to a folder name: in "/a.b/c" the dot is at 2 and the
    // slash at 4, so the file has no extension. A trailing dot, as in "synth.", counts as none
    // too. Such files get no loader, not even the catch-all.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot < 2)
        return TLoader(nullptr, {&metadata});
    std::string extension = path.substr(dot + 1);
    // tolower needs a value in the unsigned char range, hence the parameter type. "Synth.SO"
    // becomes "so", then "dll", and asks for "dll_file_loader"; "a.vst3" asks for
    // "vst3_file_loader".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == GetVSTPluginFileExtension())
        extension = "dll";
    const char* interfaceId = Runtime::TypeIdOf<IDynamicPropertyValueLoader>;
    void* loader = metadata.CreateObject((extension + "_file_loader").c_str(), interfaceId, 0);
    if (loader == nullptr)
        loader = metadata.CreateObject("ANY_file_loader", interfaceId, 0);
    return TLoader(static_cast<IDynamicPropertyValueLoader*>(loader), {&metadata});
}

} // namespace

std::string CPluginModuleFiles::FirstVSTFolder() const
{
    // The default folder is used only when no path string is bound; a bound string without entries
    // gives "", not the default.
    return FirstFolder(m_bound.vstPathString != nullptr ? m_bound.vstPathString->GetValue()
                                                        : GetDefaultVSTPluginsFolder());
}

std::unique_ptr<DataModel::Objects::IDynamicPropertyValue>
CPluginModuleFiles::ChooseModule(const char* initialFolder, const char* pattern, const char* kind) const
{
    if (m_bound.pluginProperty == nullptr)
        return nullptr;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle((std::string("Open ") + kind + " (64-bit)").c_str());
    dialog.SetFileMustExist(true);
    dialog.SetInitialDirectory(initialFolder);
    dialog.AddFilter((std::string(kind) + " Plug-In").c_str(), pattern);
    char* chosen = nullptr;
    if (!dialog.Show(m_bound.parentWidget, &chosen))
        return nullptr;
    // The dialog hands over an array that has to be freed here, so it gets an owner before any of
    // the early returns below.
    const std::unique_ptr<char[]> path(chosen);
    const Runtime::IClonableNamedObjectsFactory* metadata = m_bound.pluginProperty->GetInfo().GetMetadata();
    if (metadata == nullptr)
        return nullptr;
    const TLoader loader = FindLoader(*metadata, path.get());
    if (loader == nullptr)
        return nullptr;
    std::unique_ptr<IDynamicPropertyValue> value(loader->Load(path.get()));
    if (value == nullptr || value->Equals(m_bound.pluginProperty->GetValue()))
        return nullptr;
    return value;
}

void CPluginModuleFiles::RelocateVSTPlugin()
{
    // The temporary strings behind both c_str() calls live until the whole call returns, and so
    // through every round of the dialog in Relocate.
    Relocate(kVSTPluginValueClassId, FirstVSTFolder().c_str(), "VST Plug-In",
             (std::string("*.") + GetVSTPluginFileExtension()).c_str());
}

void CPluginModuleFiles::RelocateVST3Plugin()
{
    Relocate(kVST3PluginValueClassId, GetDefaultVST3PluginsFolder(), "VST3 Plug-In",
             (std::string("*.") + GetVST3PluginFileExtension()).c_str());
}

void CPluginModuleFiles::Relocate(const char* classId, const char* initialFolder, const char* description,
                                  const char* pattern)
{
    if (m_bound.pluginProperty == nullptr || m_bound.pluginProperty->GetValue().GetInterface(classId) == nullptr)
        return;
    // The work is done on a clone so that cancelling leaves the property's own value as it was. A
    // refused file leaves the clone unchanged too, so one clone serves all attempts.
    const std::unique_ptr<IDynamicPropertyValue> copy(m_bound.pluginProperty->GetValue().Clone());
    // Each cast is right only because the identifier asked for belongs to the type cast to. Both
    // pointers are views of copy and are not to be used after it.
    auto* module = copy != nullptr
                       ? static_cast<IPluginModuleValue*>(copy->GetInterface(IPluginModuleValue::InterfaceId))
                       : nullptr;
    const auto* hosted =
        copy != nullptr
            ? static_cast<const IAudioPluginPropertyValue*>(copy->GetInterface(IAudioPluginPropertyValue::InterfaceId))
            : nullptr;
    if (module == nullptr || hosted == nullptr)
        return;
    Core::CCharString pluginName;
    const std::string name = std::string(hosted->GetPluginName(pluginName).GetCString()) + " (64-bit)";
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(("Locate " + name).c_str());
    dialog.SetFileMustExist(true);
    dialog.SetInitialDirectory(initialFolder);
    dialog.AddFilter((std::string(description) + " (64-bit)").c_str(), pattern);
    // Only a cancel or an accepted file ends the loop. Each round starts with a null chosen and
    // frees its own path before the next dialog opens.
    for (;;) {
        char* chosen = nullptr;
        if (!dialog.Show(m_bound.parentWidget, &chosen))
            return;
        const std::unique_ptr<char[]> path(chosen);
        if (module->Relocate(path.get())) {
            m_values.StoreValue(*copy);
            return;
        }
        // Without a message box provider the dialog simply opens again, with no explanation.
        if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
            boxes->ShowErrorMessageBox(
                m_bound.parentWidget != nullptr ? m_bound.parentWidget->GetWindowHandle() : nullptr,
                ("Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.").c_str(),
                "Error Relocating the Plug-In");
    }
}

// The kind shapes the dialog's texts: "VST" gives the title "Open VST (64-bit)" and the filter
// "VST Plug-In", here with the pattern "*.so".
std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> CPluginModuleFiles::ChooseVSTModule() const
{
    return ChooseModule(FirstVSTFolder().c_str(), (std::string("*.") + GetVSTPluginFileExtension()).c_str(), "VST");
}

// Starts in the default VST 3 folder whatever the bound path string says; that string serves the
// VST 2 side only.
std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> CPluginModuleFiles::ChooseVST3Module() const
{
    return ChooseModule(GetDefaultVST3PluginsFolder(), (std::string("*.") + GetVST3PluginFileExtension()).c_str(),
                        "VST3");
}

} // namespace Tessik::Audio::PluginHost
