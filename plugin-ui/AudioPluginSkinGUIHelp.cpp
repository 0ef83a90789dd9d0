/*
 * Runs the editor's help commands: it opens the manual, the legal folder and the web pages through
 * the system shell, and shows the about box. What to open comes from the connections' file paths
 * and the process-wide extension table, both of which may be absent; a command without its target
 * opens nothing. The about box is a skinned dialog when its file exists and the dialog can be
 * created, and otherwise a message box with the text that GetAboutMessage puts together.
 */
#include "plugin-ui/AudioPluginSkinGUIHelp.h"

#include "core/FileSystem.h"
#include "core/MessageBoxProvider.h"
#include "dsp/FilterProductInfo.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/GUISkinAboutDialog.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin/AudioPluginDataPath.h"
#include "skin/bindings/GUISkinWidget.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::TextOrEmpty;

Core::IEventProvider& CSkinGUIHelp::GetActionsChangedEvent()
{
    return m_context.GetActionsChangedEvent();
}

bool CSkinGUIHelp::IsManualAvailable() const
{
    const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
    // The disk is asked on each call, so the answer changes when the manual appears or disappears
    // while the editor lives.
    return paths != nullptr && System::FileExists(paths->GetManualFilePath());
}

void CSkinGUIHelp::OpenManual()
{
    // Asked again here because an earlier answer may be out of date; it also guarantees that the
    // paths used in the next line are not null.
    if (IsManualAvailable())
        System::ShellOpen(m_context.GetConnections().GetFilePaths()->GetManualFilePath(), nullptr);
}

void CSkinGUIHelp::OpenLegalInformation()
{
    const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
    if (paths != nullptr && System::FolderExists(paths->GetLegalFolder()))
        System::ShellOpen(paths->GetLegalFolder(), nullptr);
}

bool CSkinGUIHelp::IsProductPageSet() const
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    return extensions != nullptr && !Core::StrIsEmpty(extensions->productWebPage);
}

void CSkinGUIHelp::OpenProductWebPage()
{
    // The test covers the null table as well, which is why the pointer is used below without
    // another check.
    if (IsProductPageSet())
        System::ShellOpen(GetPluginGUIExtensions()->productWebPage, nullptr);
}

bool CSkinGUIHelp::OpenSkinsWebPage()
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    // False means either that no page is set, in which case the shell is not called, or that the
    // shell call itself reported failure.
    return extensions != nullptr && !Core::StrIsEmpty(extensions->skinsWebPage) &&
           System::ShellOpen(extensions->skinsWebPage, nullptr);
}

void CSkinGUIHelp::GetAboutMessage(std::string& caption, std::string& text) const
{
    const DSP::IConstFilterProductInfo* product = m_context.GetConnections().GetProductInfo();
    const std::string name = product != nullptr ? TextOrEmpty(product->GetName()) : "This Plug-in";
    caption = "About " + name;
    // Version and maker are added only when present: name "P", version "1.2" and maker "M" give "P
    // (v1.2), by M", and without a version "P, by M".
    text = name;
    if (product != nullptr) {
        if (!Core::StrIsEmpty(product->GetVersion()))
            text += std::string(" (v") + product->GetVersion() + ")";
        if (!Core::StrIsEmpty(product->GetMaker()))
            text += std::string(", by ") + product->GetMaker();
    }
    CAudioPluginOptions options;
    // The skin is described only where the options let the user choose one.
    if (m_context.GetConnections().GetOptions(options).skinChoiceAllowed) {
        const AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
        // Drops the label together with an empty value, so a missing skin or a skin without a
        // comment leaves no bare label behind.
        const auto line = [&text](const char* label, const char* value) {
            if (!Core::StrIsEmpty(value))
                text += std::string(label) + value;
        };
        line("\nSkin: ", skin != nullptr ? skin->GetName() : nullptr);
        line("\nSkin design: ", skin != nullptr ? skin->GetAuthor() : nullptr);
        line("\nSkin comment: ", skin != nullptr ? skin->GetComment() : nullptr);
        text += std::string("\nTUIML engine version: ") + (skin != nullptr ? skin->GetEngineVersion() : "");
    }
    if (product != nullptr)
        text += std::string("\n\nLegal: ") + TextOrEmpty(product->GetLegalNotice());
    text += "\n\nBuilt on the Tessik framework.";
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions != nullptr && !Core::StrIsEmpty(extensions->frameworkWebPage))
        text += std::string(" ") + extensions->frameworkWebPage;
}

void CSkinGUIHelp::DisplayAbout()
{
    const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
    if (paths != nullptr && System::FileExists(paths->GetAboutFilePath())) {
        // Uses the same scale as the editor's own skin, so zoom and host scale apply to the about
        // box too.
        AppEngine::CGUISkinAboutDialog dialog(paths->GetAboutFilePath(), m_context.GetLoadScale());
        if (const DSP::IConstFilterProductInfo* product = m_context.GetConnections().GetProductInfo()) {
            dialog.SetProductInfo(*product);
            const char* skinName = m_context.GetSkin() != nullptr ? m_context.GetSkin()->GetName() : nullptr;
            const char* author = m_context.GetSkin() != nullptr ? m_context.GetSkin()->GetAuthor() : nullptr;
            // The placeholders cover both a missing skin widget and a skin that leaves the field
            // empty.
            dialog.SetSkinConstant("SKIN_NAME", Core::StrIsEmpty(skinName) ? "No Name" : skinName);
            dialog.SetSkinConstant("SKIN_AUTHOR", Core::StrIsEmpty(author) ? "Unknown" : author);
            dialog.SetSkinConstant("SKIN_ENGINE_VERSION",
                                   m_context.GetSkin() != nullptr ? m_context.GetSkin()->GetEngineVersion() : "");
        }
        if (dialog.Create(static_cast<Win::HWND>(m_context.GetWindow()))) {
            // Points to a local object, so it may be used only while RunModal is running; it is
            // cleared before the dialog goes out of scope.
            m_aboutDialog = &dialog;
            dialog.SetVisible(true);
            dialog.RunModal(true);
            m_aboutDialog = nullptr;
            return;
        }
        // Reached when the file exists but Create failed; the plain message box below then takes
        // over, as it does for a missing file.
        std::fprintf(stderr, "The about skin '%s' could not be shown\n", paths->GetAboutFilePath());
    }
    std::string caption;
    std::string text;
    GetAboutMessage(caption, text);
    // Without a provider nothing is shown.
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowInformationMessageBox(m_context.GetWindow(), text.c_str(), caption.c_str());
}

} // namespace Tessik::Audio::Plugin
