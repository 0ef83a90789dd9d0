// The plug-in action's editor commands: showing the editor (or why the plug-in did not load) and renaming.
#include "pluginhost/LoadAudioPluginAction.h"

#include "core/MessageBoxProvider.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginModuleValue.h"
#include "widgets/FineEditDialog.h"
#include "widgets/controls/NativeEditBox.h"

#include <memory>
#include <string>
#include <utility>

namespace Tessik::Audio::PluginHost {

namespace {

constexpr int kRenameDialogWidth = 120;

} // namespace

// The editor handles the request first. What follows is only for a value whose plug-in has no
// running instance: it becomes an error box over the parent widget.
void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParam)
{
    m_editor.SetEditorVisible(show, updateParam);
    if (GetHostedPlugin() != nullptr || m_bound.parentWidget == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue();
    const auto* hosted =
        value != nullptr
            ? static_cast<const IAudioPluginPropertyValue*>(value->GetInterface(IAudioPluginPropertyValue::InterfaceId))
            : nullptr;
    // A value without this interface has no plug-in name to report, so no box appears.
    if (hosted == nullptr)
        return;
    Core::CCharString name;
    hosted->GetPluginName(name);
    std::string text;
    // The value's class picks the wording: a VST value is reported by its module path, the other
    // known class by the plug-in's name, and a value of any further class ends without a box.
    if (value->GetInterface(kVSTPluginValueClassId) != nullptr) {
        const auto* module =
            static_cast<const IPluginModuleValue*>(value->GetInterface(IPluginModuleValue::InterfaceId));
        text = std::string("Could not load the following plug-in:\n") +
               (module != nullptr ? module->GetModulePath() : "") +
               "\n\nPlease check that your VST plug-in is properly installed and " + "64-bit " + "Intel " +
               "compatible.\n\nYou may also want to verify your VST plug-ins directory in the preferences.";
    } else if (value->GetInterface(CAudioPluginPropertyValue::ClassId) != nullptr) {
        text = std::string("Could not load the following plug-in:\n") + name.GetCString() +
               "\n\nPlease check that your plug-in is properly installed and " + "64-bit " + "Intel " + "compatible.\n";
    } else {
        return;
    }
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowInformationMessageBox(m_bound.parentWidget->GetWindowHandle(), text.c_str(),
                                         (std::string("Error Loading ") + name.GetCString()).c_str());
}

void CLoadAudioPluginAction::ToggleEditor()
{
    // A bound parameter decides what counts as shown; the window's own state is asked only without
    // one.
    const bool shown =
        m_bound.showEditorParam != nullptr ? m_bound.showEditorParam->GetValue() != 0 : m_editor.IsWindowShown();
    ShowEditor(!shown, true);
}

void CLoadAudioPluginAction::RenamePlugin()
{
    if (m_bound.customNameString == nullptr || m_bound.parentWidget == nullptr)
        return;
    // The old dialog is destroyed before the new one is built; assignment alone would let both
    // exist for a moment over the same string.
    m_renameDialog.reset();
    m_renameDialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(
        *m_bound.customNameString, DataModel::GUIWidgets::MakeNativeStringFineEditBox(*m_bound.customNameString));
    DataModel::GUIWidgets::CGUISysStringFineEditDialog& dialog = *m_renameDialog;
    dialog.SetEditBoxWidth(kRenameDialogWidth);
    // Kept hidden until it has its owner and place, so that it does not flash up elsewhere first.
    dialog.SetVisible(false);
    const Win::HWND host = m_bound.parentWidget->GetWindowHandle();
    // GA_ROOT climbs from the widget's window to the top-level window around it.
    dialog.Create(host != nullptr ? Win::GetAncestor(host, Win::GA_ROOT) : nullptr);
    // Execute stored this mouse position before it showed the menu, so the dialog opens where the
    // menu was.
    dialog.SetPosition(m_menuPosition);
    dialog.SetTopMost();
    dialog.SetVisible(true);
    // The owner stays usable: the dialog closes itself when it loses the focus.
    dialog.RunModal(false);
}

} // namespace Tessik::Audio::PluginHost
