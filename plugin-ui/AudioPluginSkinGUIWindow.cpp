#include "plugin-ui/AudioPluginSkinGUIWindow.h"

#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUIState.h"
#include "plugin/AudioPluginInternals.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::Audio::Plugin {

namespace {

constexpr int kPeriodicCommandMs = 100;

} // namespace

bool CSkinWindow::Create(void* parent)
{
    // A window taken down with its parent left what it started bound to the skin.
    Destroy();
    AppEngine::CGUISkinWidget& skin = *m_context.GetSkin();
    if (!skin.CreateIn(static_cast<Win::HWND>(parent)))
        return false;
    m_bound = true;
    skin.GetSizeChangedEvent().AddListener(&m_sizeCommand);
    if (Core::ICommand* periodic = m_context.GetConnections().GetPeriodicCommand())
        m_periodicRunning = skin.GetTimerProvider().StartTimer(kPeriodicCommandMs, periodic);
    m_presetState.FollowPresetsManager(&skin.GetTimerProvider());
    if (IConnectNotify* notify = m_context.GetConnections().GetConnectNotify())
        notify->SetGUIConnected(true);
    m_stateCopies.Start(skin.GetTimerProvider());
    return true;
}

void CSkinWindow::Destroy()
{
    // Also when the window went without us (its parent destroyed, a hidden one with the host's editor): the
    // timers and listeners below stay on the skin widget until they are let go here, before it is deleted.
    if (!m_bound)
        return;
    m_bound = false;
    AppEngine::CGUISkinWidget& skin = *m_context.GetSkin();
    m_stateCopies.Stop();
    skin.GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    if (m_periodicRunning)
        skin.GetTimerProvider().StopTimer(m_context.GetConnections().GetPeriodicCommand(), false);
    m_periodicRunning = false;
    m_presetState.FollowPresetsManager(nullptr);
    if (skin.IsCreated())
        skin.Destroy();
    if (IConnectNotify* notify = m_context.GetConnections().GetConnectNotify())
        notify->SetGUIConnected(false);
}

void CSkinWindow::ReportSizeChange()
{
    // A load in progress reports at its end.
    if (!m_context.IsSkinCreated() || m_loading)
        return;
    m_sizeChangedEvent.Notify();
}

void CSkinWindow::SetLoading(bool loading)
{
    m_loading = loading;
}

void CSkinWindow::DisableSkinModel()
{
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (skin == nullptr)
        return;
    AppEngine::ISkinModel& model = skin->GetSkinUI().GetModel();
    model.Enable(false);
    model.SetProxyUpdatesEnabled(true);
}

void CSkinWindow::UpdateSkinModelEnabled()
{
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    if (AppEngine::CGUISkinWidget* skin = m_context.GetSkin())
        skin->GetSkinUI().GetModel().Enable(skin->IsCreated());
}

} // namespace Tessik::Audio::Plugin
