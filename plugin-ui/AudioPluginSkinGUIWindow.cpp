#include "plugin-ui/AudioPluginSkinGUIWindow.h"

#include "core/MessageBoxProvider.h"
#include "core/TimerCommandAdapter.h"
#include "gui/FileDialog.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin-ui/AudioPluginSkinGUIState.h"
#include "plugin/AudioPluginInternals.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/parser/SkinModel.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

namespace {

constexpr int kPeriodicCommandMs = 100;

} // namespace

bool CAudioPluginSkinGUI::CSkinWindow::Create(void* parent)
{
    if (!m_gui.m_skin->CreateIn(static_cast<Win::HWND>(parent)))
        return false;
    m_gui.m_skin->GetSizeChangedEvent().AddListener(&m_sizeCommand);
    if (Core::ICommand* periodic = m_gui.m_connections.GetPeriodicCommand())
        m_periodicRunning = m_gui.m_skin->GetTimerProvider().StartTimer(kPeriodicCommandMs, periodic);
    m_gui.m_presetCommands->GetState().FollowPresetsManager(&m_gui.m_skin->GetTimerProvider());
    if (IConnectNotify* notify = m_gui.m_connections.GetConnectNotify())
        notify->SetGUIConnected(true);
    m_gui.m_stateCopies->Start(m_gui.m_skin->GetTimerProvider());
    return true;
}

void CAudioPluginSkinGUI::CSkinWindow::Destroy()
{
    if (m_gui.m_skin == nullptr || !m_gui.m_skin->IsCreated())
        return;
    m_gui.m_stateCopies->Stop();
    m_gui.m_skin->GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    if (m_periodicRunning)
        m_gui.m_skin->GetTimerProvider().StopTimer(m_gui.m_connections.GetPeriodicCommand(), false);
    m_periodicRunning = false;
    m_gui.m_presetCommands->GetState().FollowPresetsManager(nullptr);
    m_gui.m_skin->Destroy();
    if (IConnectNotify* notify = m_gui.m_connections.GetConnectNotify())
        notify->SetGUIConnected(false);
}

void CAudioPluginSkinGUI::CSkinWindow::ReportSizeChange()
{
    // A load in progress reports at its end.
    if (m_gui.m_skin == nullptr || !m_gui.m_skin->IsCreated() || m_loading)
        return;
    m_sizeChangedEvent.Notify();
}

void CAudioPluginSkinGUI::CSkinWindow::SetLoading(bool loading)
{
    m_loading = loading;
}

void CAudioPluginSkinGUI::CSkinWindow::DisableSkinModel()
{
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    if (m_gui.m_skin == nullptr)
        return;
    AppEngine::ISkinModel& model = m_gui.m_skin->GetSkinUI().GetModel();
    model.Enable(false);
    model.SetProxyUpdatesEnabled(true);
}

void CAudioPluginSkinGUI::CSkinWindow::UpdateSkinModelEnabled()
{
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    if (m_gui.m_skin != nullptr)
        m_gui.m_skin->GetSkinUI().GetModel().Enable(m_gui.m_skin->IsCreated());
}

bool CAudioPluginSkinGUI::CSkinWindow::IsWindowThread() const
{
    return m_gui.m_skin != nullptr && m_gui.m_skin->IsCreated() && m_gui.m_skin->GetThreadInvoker().IsInvokerThread();
}

bool CAudioPluginSkinGUI::CSkinWindow::AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const
{
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<Win::HWND>(m_gui.GetWindow()), &chosen))
        return false;
    path.Adopt(chosen);
    return true;
}

int CAudioPluginSkinGUI::CSkinWindow::ShowError(const char* text, const char* caption) const
{
    // The plug-in's own boxes log what they show.
    Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider();
    if (boxes != &GetPluginReportBoxes())
        std::fprintf(stderr, "%s\n", text);
    return boxes != nullptr ? boxes->ShowErrorMessageBox(m_gui.GetWindow(), text, caption) : 0;
}

} // namespace Tessik::Audio::Plugin
