/*
 * Carries out the user's choice of skin and zoom. A typical change writes the new choice into the
 * context, has the loader load it now or on request, and then has the tracking record an undo
 * step; the write comes first so that the recorded state holds the new choice. Choices between a
 * state's own skin and the global one run inside a CStateWrite for their whole length, while the
 * zoom and the plain file text lock just the store.
 */
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"

#include "core/FilePath.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin/AudioPluginDefaultSettings.h"

#include <algorithm>
#include <cmath>

namespace Tessik::Audio::Plugin {

void CSkinChoice::SetSkinForPreset(const char* path)
{
    CStateWrite write(m_context);
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize();
    // Compared after normalising, so that another spelling of the current path is not taken for an
    // edit.
    if (m_context.GetSkinFile() == Core::CCharString(normalised.GetPath()))
        return;
    m_context.SetSkinFile(normalised.GetPath());
    m_context.SetUsingGlobalSkin(false);
    m_tracking.NotifyStateEdited();
    m_tracking.RecordUndoState();
    m_loader.RequestReload();
}

bool CSkinChoice::SelectSkin(const char* path)
{
    CStateWrite write(m_context);
    // Copied, because the context's own string is overwritten two lines further on.
    const Core::CCharString previous = m_context.GetSkinFile();
    const bool previousGlobal = m_context.IsUsingGlobalSkin();
    m_context.SetSkinFile(path);
    m_context.SetUsingGlobalSkin(false);
    if (m_loader.LoadSkinWithFallback()) {
        m_tracking.NotifyStateEdited();
        m_tracking.RecordUndoState();
        return true;
    }
    // If the current skin A was the global one and loading B fails, the global flag comes back
    // only when the context names A again; with another file in place the old flag would not
    // describe it.
    if (m_context.GetSkinFile() == previous)
        m_context.SetUsingGlobalSkin(previousGlobal);
    return false;
}

void CSkinChoice::UseGlobalSkin()
{
    CStateWrite write(m_context);
    if (m_context.IsUsingGlobalSkin())
        return;
    m_context.SetUsingGlobalSkin(true);
    const Core::CCharString path = m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile());
    // The global skin is the file already in use, so there is nothing to load.
    if (path == m_context.GetSkinFile())
        return;
    m_context.SetSkinFile(path);
    m_loader.LoadSkinWithFallback();
    m_tracking.NotifyStateEdited();
    m_tracking.RecordUndoState();
}

void CSkinChoice::LoadSkinForPreset()
{
    CStateWrite write(m_context);
    // File and flag are both kept, since the attempt below may replace them before it fails.
    const Core::CCharString previous = m_context.GetSkinFile();
    const bool previousGlobal = m_context.IsUsingGlobalSkin();
    m_context.SetUsingGlobalSkin(false);
    if (!m_loader.ChooseSkinFile()) {
        // A failed choice may have replaced the skin: the previous one comes back.
        const bool changed = !(m_context.GetSkinFile() == previous);
        if (changed)
            m_context.SetSkinFile(previous);
        if (!changed || !m_loader.LoadSkinWithFallback()) {
            m_context.SetUsingGlobalSkin(previousGlobal);
            return;
        }
    }
    m_context.SetUsingGlobalSkin(false);
    m_tracking.NotifyStateEdited();
    m_tracking.RecordUndoState();
}

void CSkinChoice::SaveAsGlobalSkin()
{
    CStateWrite write(m_context);
    IAudioPluginDefaultSettings* settings = m_context.GetConnections().GetDefaultSettings();
    if (settings == nullptr)
        return;
    m_tracking.SetModified(!m_context.IsUsingGlobalSkin());
    m_context.SetUsingGlobalSkin(true);
    char* stored = nullptr;
    settings->GetSkinFile(stored);
    Core::CCharString global;
    // Adopt takes over the buffer that the settings handed out. With none stored, global stays
    // empty and differs from any named skin, so that skin is stored below.
    if (stored != nullptr)
        global.Adopt(stored);
    if (!(global == m_context.GetSkinFile()))
        m_context.GetSkinPaths().StoreGlobalSkin(m_context.GetSkinFile().GetCString());
}

void CSkinChoice::SetZoomPercent(double percent)
{
    // Limited before it is compared: 150 gives 1.5, while 500 is cut to 2.0 and does nothing if
    // the zoom is already 2.0.
    const double zoom = SkinGUIDetail::LimitZoom(percent / 100.0);
    if (zoom == m_context.GetZoom())
        return;
    {
        // The block ends the lock before the tracking and the loader are called.
        std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
        m_context.SetZoom(zoom);
    }
    m_tracking.NotifyStateEdited();
    m_loader.RequestReload();
    m_tracking.PostUndoState();
}

void CSkinChoice::SetSkinFileText(const char* path)
{
    // Null is ignored here, whereas SetSkinForPreset takes it as an empty path.
    if (path == nullptr || m_context.GetSkinFile() == path)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
        m_context.SetSkinFile(path);
    }
    m_loader.RequestReload();
    m_tracking.PostUndoState();
}

void CSkinChoice::ReloadSkin()
{
    m_loader.ReloadSkin();
}

} // namespace Tessik::Audio::Plugin
