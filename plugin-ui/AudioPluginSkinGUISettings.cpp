/*
 * Passes the requests of the settings commands on to the editor's context, its modified tracking
 * and its skin loader. It holds no values of its own, so a getter gives what the context has at
 * that moment. Setting a skin file or the global flag here loads nothing by itself: the caller
 * follows with ReloadSkin, and tells the listeners through NotifyChanged.
 */
#include "plugin-ui/AudioPluginSkinGUISettings.h"

#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "skin/bindings/GUISkinWidget.h"

namespace Tessik::Audio::Plugin {

const IPluginGUIConnections& CSkinGUISettings::GetConnections() const
{
    return m_context.GetConnections();
}

Win::HWND CSkinGUISettings::GetSkinWindow() const
{
    return static_cast<Win::HWND>(m_context.GetWindow());
}

System::ITimerProvider* CSkinGUISettings::GetSkinTimers()
{
    // The timers belong to the skin widget, so there are none before it exists and callers have to
    // expect null. The same goes for the invoker below.
    return m_context.GetSkin() != nullptr ? &m_context.GetSkin()->GetTimerProvider() : nullptr;
}

System::IThreadInvoker* CSkinGUISettings::GetSkinInvoker()
{
    return m_context.GetSkin() != nullptr ? &m_context.GetSkin()->GetThreadInvoker() : nullptr;
}

bool CSkinGUISettings::IsSkinChoiceAllowed() const
{
    CAudioPluginOptions options;
    return m_context.GetConnections().GetOptions(options).skinChoiceAllowed;
}

bool CSkinGUISettings::IsUsingGlobalSkin() const
{
    return m_context.IsUsingGlobalSkin();
}

void CSkinGUISettings::SetUsingGlobalSkin(bool useGlobal)
{
    m_context.SetUsingGlobalSkin(useGlobal);
}

const char* CSkinGUISettings::GetSkinFile() const
{
    // The characters belong to the context's string, so a caller that goes on to change the skin
    // file has to copy them first.
    return m_context.GetSkinFile().GetCString();
}

void CSkinGUISettings::SetSkinFile(const char* path)
{
    m_context.SetSkinFile(path != nullptr ? path : "");
}

Core::CCharString CSkinGUISettings::GetDefaultSkinPath() const
{
    return m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile());
}

void CSkinGUISettings::ReloadSkin()
{
    m_loader.LoadSkinWithFallback();
}

void CSkinGUISettings::SetModified(bool modified)
{
    m_tracking.SetModified(modified);
}

void CSkinGUISettings::RecordUndoState()
{
    m_tracking.RecordUndoState();
}

void CSkinGUISettings::NotifyChanged()
{
    // All three events are raised without checking whether anything changed, the modified flag's
    // listeners first and the general ones last.
    m_tracking.GetModifiedChangedEvent().Notify();
    m_context.GetActionsChangedEvent().Notify();
    m_context.GetChangedEvent().Notify();
}

} // namespace Tessik::Audio::Plugin
