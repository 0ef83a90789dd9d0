#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIExtensions.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/AudioPluginSkinGUIState.h"
#include "plugin-ui/AudioPluginSkinGUIWindow.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/MessageBoxProvider.h"
#include "core/TimerCommandAdapter.h"
#include "datamodel/ModelState.h"
#include "gui/FileDialog.h"
#include "platform/win/Window.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/DataFolders.h"
#include "plugin/HistoryManager.h"
#include "plugin/PresetsManager.h"
#include "serialization/NamedAttributes.h"
#include "skin/bindings/GUISkinWidget.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Tessik::Audio::Plugin {

CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : m_loader(std::make_unique<CSkinLoader>(*this)), m_presetCommands(std::make_unique<CPresetCommands>(*this)),
      m_help(std::make_unique<CHelp>(*this)), m_menus(std::make_unique<CMenus>(*this)),
      m_tracking(std::make_unique<CModifiedTracking>(*this)), m_skinPaths(std::make_unique<CSkinPaths>(m_connections)),
      m_window(std::make_unique<CSkinWindow>(*this)), m_skinChoice(std::make_unique<CSkinChoice>(*this)),
      m_extensions(std::make_unique<CExtensions>(*this)), m_stateFormat(std::make_unique<CStateFormat>(*this)),
      m_stateCopies(std::make_unique<CStateCopies>(*this)), m_alive(std::make_shared<CAliveToken>())
{
    m_alive->gui = this;
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    m_alive->gui = nullptr;
    Connect(nullptr);
}

// ---- connection ----

void CAudioPluginSkinGUI::Connect(IPluginGUIConnections* connections)
{
    CStateWrite write(*this);
    m_loader->DeleteSkinWidget();
    m_connections.CopyFrom(connections);
    m_window->SetParent(nullptr);
    m_loader->ForgetReports();
    // The skin widget comes with the first Open: a plug-in whose editor never opens loads no fonts.
    m_skinFile = m_skinPaths->GetDefaultSkinPath(m_skinFile);
}

// ---- window ----

bool CAudioPluginSkinGUI::Open(void* parentWindow)
{
    CStateWrite write(*this);
    if (parentWindow == nullptr)
        return false;
    m_loader->MakeSkinWidget();
    if (m_skin->IsCreated()) {
        if (parentWindow == m_window->GetParent())
            return true;
        // A window of the layer shows on the display it was made for: the loaded skin gets a new window in
        // the new parent instead of moving its old one.
        m_window->Destroy();
        m_window->SetParent(parentWindow);
        const bool created = m_window->Create(parentWindow);
        m_window->ReportSizeChange();
        return created;
    }
    m_window->SetParent(parentWindow);
    m_skin->SetPosition(Core::C2DPoint(0, 0));
    m_skin->SetVisible(true);
    m_loader->LoadSkinHeld();
    // Every load failed: an empty skin window all the same, of the size the host was told.
    if (!m_skin->IsCreated()) {
        Core::C2DSize size;
        m_skin->GetSize(size);
        if (size.width <= 0 || size.height <= 0)
            m_skin->SetSize(Core::C2DSize(kFallbackWidth, kFallbackHeight));
        if (!m_window->Create(parentWindow))
            return false;
    }
    m_presetCommands->GetState().RefreshPresetState();
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        history->UpdateCurrentState();
    return true;
}

void CAudioPluginSkinGUI::Close()
{
    CStateWrite write(*this);
    m_window->Destroy();
    m_window->SetParent(nullptr);
    m_loader->CancelReload();
}

void CAudioPluginSkinGUI::Show(bool visible)
{
    if (m_skin != nullptr && m_skin->IsVisible() != visible)
        m_skin->SetVisible(visible);
}

void CAudioPluginSkinGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    if (m_skin == nullptr)
        return;
    // Sized first: a resized skin places its widget again.
    m_skin->SetSize(Core::C2DSize(bounds.width, bounds.height));
    m_skin->SetPosition(Core::C2DPoint(bounds.x, bounds.y));
}

Core::IEventProvider* CAudioPluginSkinGUI::GetSkinWidgetEvent()
{
    return m_skin != nullptr ? &m_skin->GetLoadedChangedEvent() : nullptr;
}

void CAudioPluginSkinGUI::SuspendSkinModel()
{
    if (m_skin == nullptr || !m_skin->IsCreated() || m_window->IsWindowThread()) {
        m_window->DisableSkinModel();
        return;
    }
    // The model stops following other threads at once; the rest happens where the model lives.
    m_skin->GetSkinUI().GetModel().SetProxyUpdatesEnabled(false);
    m_skin->GetThreadInvoker().InvokeAsync(
        new CPostedCall(m_alive, [](CAudioPluginSkinGUI& gui) { gui.m_window->DisableSkinModel(); }), true);
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
    if (m_skin == nullptr || !m_skin->IsCreated() || m_window->IsWindowThread()) {
        m_window->UpdateSkinModelEnabled();
        return;
    }
    m_skin->GetThreadInvoker().InvokeAsync(
        new CPostedCall(m_alive, [](CAudioPluginSkinGUI& gui) { gui.m_window->UpdateSkinModelEnabled(); }), true);
}

Core::C2DSize CAudioPluginSkinGUI::GetSize() const
{
    Core::C2DSize size;
    if (m_skin != nullptr)
        m_skin->GetSize(size);
    if (size.width <= 0 || size.height <= 0)
        return Core::C2DSize(kFallbackWidth, kFallbackHeight);
    return size;
}

void* CAudioPluginSkinGUI::GetWindow() const
{
    return m_skin != nullptr && m_skin->IsCreated() ? m_skin->GetWindowHandle() : nullptr;
}

// ---- loading ----

bool CAudioPluginSkinGUI::SetScaleFactor(double factor)
{
    CStateWrite write(*this);
    if (factor != m_scaleFactor) {
        m_scaleFactor = factor;
        m_loader->RequestReload();
    }
    return true;
}

bool CAudioPluginSkinGUI::AddCustomWidgetFactory(const char* elementName,
                                                 const AppEngine::ICustomWidgetFactory* factory, bool owned)
{
    return m_extensions->AddCustomWidgetFactory(elementName, factory, owned);
}

bool CAudioPluginSkinGUI::AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                                 bool owned)
{
    return m_extensions->AddCustomActionFactory(typeName, factory, owned);
}

void CAudioPluginSkinGUI::SetVariable(const char* name, const char* value)
{
    m_extensions->SetVariable(name, value);
}

void CAudioPluginSkinGUI::BeginStateLoad()
{
    m_tracking->BeginStateLoad();
}

void CAudioPluginSkinGUI::EndStateLoad()
{
    m_tracking->EndStateLoad();
}

void CAudioPluginSkinGUI::OnEditorIdle()
{
    m_loader->ShowHeldReports();
}

Core::IEventProvider* CAudioPluginSkinGUI::GetSizeChangedEvent()
{
    return &m_window->GetSizeChangedEvent();
}

} // namespace Tessik::Audio::Plugin
