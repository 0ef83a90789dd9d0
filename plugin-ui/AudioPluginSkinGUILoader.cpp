#include "plugin-ui/AudioPluginSkinGUILoader.h"

#include "core/FileSystem.h"
#include "gui/FileDialog.h"
#include "gui/PlatformShims.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIWindow.h"
#include "skin/bindings/GUISkinWidget.h"

#include <utility>

namespace Tessik::Audio::Plugin {

CSkinLoader::CSkinLoader(CSkinGUIContext& context, CSkinWindow& window, std::function<void()> unloaded)
    : m_context(context), m_window(window), m_unloaded(std::move(unloaded))
{
}

CSkinLoader::~CSkinLoader() = default;

// ---- loading ----

int CSkinLoader::ShowError(const char* text)
{
    return m_context.ShowError(text, "Error");
}

bool CSkinLoader::AskToChoose(const char* text)
{
    // The text offers a choice or a cancel: the box has the two buttons it names. A box closed without a
    // button is a cancel.
    std::fprintf(stderr, "Error: %s\n", text);
    GUI::CMessageBoxDescription box;
    box.owner = static_cast<GUI::NativeWindow>(m_context.GetWindow());
    box.text = text;
    box.caption = "Error";
    box.buttons[0] = "OK";
    box.buttons[1] = "Cancel";
    box.buttonsCount = 2;
    box.iconType = 2;
    return GUI::ShowCustomMessageBox(box) == 0;
}

bool CSkinLoader::LoadSkin(void* parent)
{
    m_window.SetLoading(true);
    bool result = true;
    const double scale = m_context.GetLoadScale();
    if (m_forceReload || !m_context.GetSkin()->IsLoaded(m_context.GetSkinFile().GetCString(), scale)) {
        m_forceReload = false;
        m_context.GetSkin()->Unload();
        if (m_unloaded)
            m_unloaded();
        result = System::FileExists(m_context.GetSkinFile().GetCString()) &&
                 m_context.GetSkin()->Load(m_context.GetSkinFile().GetCString(), scale);
    }
    if (result && !m_context.GetSkin()->IsCreated())
        result = parent != nullptr && m_window.Create(parent);
    m_window.SetLoading(false);
    m_window.ReportSizeChange();
    return result;
}

bool CSkinLoader::LoadSkinWithFallback(bool interactive)
{
    CStateWrite write(m_context);
    // Nothing to load into before the first Open.
    if (m_context.GetSkin() == nullptr)
        return false;
    // A new load answers for the skin: what an earlier one left to report is no longer reported.
    m_factoryFailed = false;
    if (m_context.IsGenericEditor()) {
        m_context.SetUsingGlobalSkin(false);
        return LoadSkin(m_window.GetParent());
    }
    const Core::CCharString global = m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile());
    if (m_context.GetSkinFile().IsEmpty() || m_context.IsUsingGlobalSkin() ||
        !System::FileExists(m_context.GetSkinFile().GetCString())) {
        m_context.SetSkinFile(global);
        m_context.SetUsingGlobalSkin(true);
    }
    bool loaded = LoadSkin(m_window.GetParent());
    // Cancel loads the default skin, as the box says.
    if (!loaded && interactive && AskToChoose(kLoadErrorText))
        loaded = ChooseSkinFile();
    if (!loaded && !LoadFallbackSkin()) {
        if (interactive)
            ShowError(kFactoryErrorText);
        else
            m_factoryFailed = true;
        return false;
    }
    StoreGlobalSkinIfChanged();
    return true;
}

bool CSkinLoader::LoadSkinHeld()
{
    // Opened by a hosting skin at the user's request: its reports show at once.
    if (m_context.IsGenericEditor())
        return LoadSkinWithFallback();
    // A host asking for the rectangle, even one with no user at all, must not wait for a modal loop.
    CReportHold hold(m_heldReports);
    return LoadSkinWithFallback(false);
}

bool CSkinLoader::LoadFallbackSkin()
{
    if (!m_context.IsUsingGlobalSkin()) {
        m_context.SetUsingGlobalSkin(true);
        m_context.SetSkinFile(m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile()));
        if (LoadSkin(m_window.GetParent()))
            return true;
    }
    const Core::CCharString factory = m_context.GetSkinPaths().GetFactoryDefaultSkinPath(m_context.GetSkinFile());
    // The file that just failed fails again, and its report would show twice.
    if (factory == m_context.GetSkinFile())
        return false;
    m_context.SetSkinFile(factory);
    return LoadSkin(m_window.GetParent());
}

void CSkinLoader::StoreGlobalSkinIfChanged()
{
    if (m_context.IsUsingGlobalSkin() &&
        m_context.GetSkinFile() != m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile()))
        m_context.GetSkinPaths().StoreGlobalSkin(m_context.GetSkinFile().GetCString());
}

void CSkinLoader::ShowHeldReports()
{
    CStateWrite write(m_context);
    if (!m_context.IsSkinCreated())
        return;
    // No file dialog here: it would hold the host's idle in its loop until a user answered. The fallback that
    // loaded stays, the one report says why, and the skins menu picks another skin.
    if (m_factoryFailed)
        m_heldReports.Add(CHeldReports::EKind::Error, kFactoryErrorText, "Error");
    m_factoryFailed = false;
    m_heldReports.ShowAll(m_context.GetWindow());
}

bool CSkinLoader::ChooseSkinFile()
{
    for (;;) {
        GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(m_context.IsUsingGlobalSkin() ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFilter("Skin Files (*.xml)", "*.xml");
        if (System::FileExists(m_context.GetSkinFile().GetCString()))
            dialog.SetFileName(m_context.GetSkinFile().GetCString());
        Core::CCharString path;
        if (!m_context.AskForFile(dialog, path))
            return false;
        m_context.SetSkinFile(path);
        if (LoadSkin(m_window.GetParent()))
            return true;
        if (!AskToChoose(kRetryErrorText))
            return false;
    }
}

void CSkinLoader::RequestReload()
{
    if (m_reloadPosted || !m_context.IsSkinCreated())
        return;
    m_reloadPosted = m_context.Post([this] { OnReloadPosted(); });
}

void CSkinLoader::OnReloadPosted()
{
    CStateWrite write(m_context);
    if (!m_reloadPosted)
        return;
    m_reloadPosted = false;
    // Any call of the host that pumps the window's thread may run it.
    LoadSkinHeld();
}

void CSkinLoader::ReloadSkin()
{
    m_forceReload = true;
    RequestReload();
}

void CSkinLoader::ForgetReports()
{
    m_heldReports.Clear();
    m_factoryFailed = false;
}

} // namespace Tessik::Audio::Plugin
