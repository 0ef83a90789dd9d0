/*
 * Keeps one editor window in step with the bound parameters, the parent widget and the user's own
 * moves and closing. OpenEditorWindow makes the window object on first use, fills it with the view
 * from GetEditorView and places it; hiding calls Destroy on the window but keeps the object, which
 * DeleteEditorWindow alone drops. Since changes run both ways, echoes are held back:
 * m_followShowEditor is false while this code writes the show-editor parameter, and the moved
 * listener is off while this code places the window. Code added here that writes that parameter or
 * moves the window needs the same guards.
 */
#include "pluginhost/HostedEditor.h"

#include "core/MessageBoxProvider.h"
#include "gui/Placement.h"
#include "gui/PlatformShims.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/PluginModuleValue.h"

#include <string>
#include <utility>

namespace Tessik::Audio::PluginHost {

using TParam = DataModel::Objects::TICaptureParam;

namespace {

// Why the plug-in of value, named name, did not load; empty for a value that says nothing of it.
std::string LoadErrorText(const DataModel::Objects::IDynamicPropertyValue& value, const char* name)
{
    // Asked first, so a value that answers to both class ids gets the text with the module path
    // rather than the one with the plug-in's name.
    if (value.GetInterface(kVSTPluginValueClassId) != nullptr) {
        const auto* module =
            static_cast<const IPluginModuleValue*>(value.GetInterface(IPluginModuleValue::InterfaceId));
        return std::string("Could not load the following plug-in:\n") +
               (module != nullptr ? module->GetModulePath() : "") +
               "\n\nPlease check that your VST plug-in is properly installed and " + "64-bit " + "Intel " +
               "compatible.\n\nYou may also want to verify your VST plug-ins directory in the preferences.";
    }
    if (value.GetInterface(CAudioPluginPropertyValue::ClassId) != nullptr)
        return std::string("Could not load the following plug-in:\n") + name +
               "\n\nPlease check that your plug-in is properly installed and " + "64-bit " + "Intel " + "compatible.\n";
    return {};
}

} // namespace

CHostedEditor::CHostedEditor(CPluginActionObjects& bound, const CPluginActionSettings& settings, Core::ILock* hostLock)
    : m_bound(bound), m_settings(settings), m_hostLock(hostLock)
{
}

CHostedEditor::~CHostedEditor()
{
    // Only the window goes here. The listeners added by Listen come off through
    // StopListeningToParent and StopListeningToParams.
    DeleteEditorWindow();
}

void CHostedEditor::Listen()
{
    if (m_bound.showEditorParam != nullptr)
        m_bound.showEditorParam->GetValueChangedEvent().AddListener(m_onShowEditorParamChanged);
    // Both axes share one command, so a change of either one applies the two together.
    for (TParam* position : {m_bound.editorHPosition, m_bound.editorVPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().AddListener(m_applyEditorPosition);
    if (m_bound.parentWidget != nullptr) {
        m_bound.parentWidget->GetTopLevelChangedEvent().AddListener(m_onParentWidgetChanged);
        m_bound.parentWidget->GetCreatedEvent().AddListener(m_onParentWindowCreated);
        m_bound.parentWidget->GetDestroyedEvent().AddListener(m_onParentWindowDestroyed);
    }
}

void CHostedEditor::StopListeningToParent()
{
    if (m_bound.parentWidget != nullptr) {
        m_bound.parentWidget->GetTopLevelChangedEvent().RemoveListener(&m_onParentWidgetChanged);
        m_bound.parentWidget->GetCreatedEvent().RemoveListener(&m_onParentWindowCreated);
        m_bound.parentWidget->GetDestroyedEvent().RemoveListener(&m_onParentWindowDestroyed);
    }
}

void CHostedEditor::StopListeningToParams()
{
    if (m_bound.showEditorParam != nullptr)
        m_bound.showEditorParam->GetValueChangedEvent().RemoveListener(&m_onShowEditorParamChanged);
    for (TParam* position : {m_bound.editorHPosition, m_bound.editorVPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().RemoveListener(&m_applyEditorPosition);
}

bool CHostedEditor::IsWanted() const
{
    return m_bound.showEditorParam != nullptr ? m_bound.showEditorParam->GetValue() != 0 : IsWindowCreated();
}

void CHostedEditor::OnPluginGoing(bool replaced)
{
    if (m_editorWindow != nullptr && !replaced) {
        // The window has to go before the positions are reset: each write below calls
        // ApplyEditorPosition, which returns at once when there is no window. DeleteEditorWindow
        // also takes off the closed listener, which is why OnEditorClosed is called by hand
        // afterwards to set the show-editor parameter to 0.
        DeleteEditorWindow();
        // The next editor opens centred.
        for (TParam* position : {m_bound.editorHPosition, m_bound.editorVPosition})
            if (position != nullptr)
                SetWithinCapture(*position, kNoPosition);
        OnEditorClosed();
    } else if (m_editorWindow != nullptr) {
        // The old view must not stay attached once its plug-in is released. The window itself
        // stays, for Follow to give it the next plug-in's view.
        m_editorWindow->AttachEditor(nullptr, nullptr, nullptr, false);
    }
}

void CHostedEditor::ReleaseGenericEditor()
{
    // The window is detached first when it shows this view; deleting the generic editor under it
    // would leave it with a dead pointer.
    if (m_genericEditor != nullptr && m_editorWindow != nullptr &&
        m_editorWindow->GetEditor() == &m_genericEditor->GetEditor())
        m_editorWindow->AttachEditor(nullptr, nullptr, nullptr, false);
    m_genericEditor.reset();
}

void CHostedEditor::Follow(bool wanted)
{
    // Wanted without a parent widget counts as not wanted, as there is nothing to open the window
    // over.
    if (wanted && m_bound.parentWidget != nullptr)
        OpenEditorWindow();
    else if (m_editorWindow != nullptr)
        m_editorWindow->Destroy();
}

void CHostedEditor::OnAliveChanged()
{
    if (m_editorWindow == nullptr || !m_bound.IsAlive())
        return;
    // ApplyEditorPosition does nothing while the skin is not alive, so positions set in that time
    // are caught up here, before the window is shown.
    ApplyEditorPosition();
    // While the show-editor parameter is absent or is being written by this class, an existing
    // window is simply made visible.
    m_editorWindow->SetVisible(
        m_bound.showEditorParam != nullptr && m_followShowEditor ? m_bound.showEditorParam->GetValue() != 0 : true);
}

void CHostedEditor::UpdateTitle()
{
    if (m_editorWindow == nullptr)
        return;
    // With the prefix "FX: " and the custom name "Lead" the title prefix becomes "FX: Lead / "; a
    // null or empty name leaves "FX: ".
    const char* custom = m_bound.customNameString != nullptr ? m_bound.customNameString->GetValue() : nullptr;
    m_editorWindow->SetTitlePrefix(custom != nullptr && custom[0] != '\0'
                                       ? (m_settings.displayPrefix + custom + " / ").c_str()
                                       : m_settings.displayPrefix.c_str());
}

void CHostedEditor::DeleteEditorWindow()
{
    if (m_editorWindow == nullptr)
        return;
    // The listeners come off before Destroy, so this closing is not taken for the user's and does
    // not reach OnEditorClosed or OnEditorMoved.
    m_editorWindow->GetClosedEvent().RemoveListener(&m_onEditorClosed);
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->Destroy();
    m_editorWindow.reset();
}

Plugin::IPluginEditor* CHostedEditor::GetEditorView(Plugin::IAudioPlugin& plugin)
{
    if (Plugin::IPluginEditor* own = plugin.GetEditor())
        return own;
    if (m_settings.genericEditorSkinPath.empty())
        return nullptr;
    // Made once for each hosted plug-in; ReleasePlugin deletes it.
    if (m_genericEditor == nullptr) {
        // The zoom parameter is a percentage: 150 gives a scale of 1.5, and no parameter gives
        // 1.0. It is read only when the editor is made, so a later zoom change has no effect
        // through this method.
        const double scale = m_bound.zoomParam != nullptr ? m_bound.zoomParam->GetValue() * 0.01 : 1.0;
        m_genericEditor = std::make_unique<CGenericPluginEditor>(&plugin, scale);
        m_genericEditor->SetSkinPath(m_settings.genericEditorSkinPath.c_str());
    }
    return &m_genericEditor->GetEditor();
}

void CHostedEditor::OpenEditorWindow()
{
    Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin();
    if (plugin == nullptr)
        return;
    // The object survives Destroy and is used again on the next opening, so its listeners are
    // added only here, once for each object.
    if (m_editorWindow == nullptr) {
        m_editorWindow = std::make_unique<CPluginEditorWindow>(m_bound.parentWidget);
        m_editorWindow->GetClosedEvent().AddListener(m_onEditorClosed);
        m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
        m_editorWindow->SetTitlePrefix(m_settings.displayPrefix.c_str());
    }
    // Hidden until it has its view, its owner and its place; otherwise the user could see it jump.
    // The last line shows it.
    m_editorWindow->SetVisible(false);
    bool autoScale = false;
    if (m_bound.pluginProperty != nullptr)
        if (const auto* scaling = static_cast<const IPluginEditorScaling*>(
                m_bound.pluginProperty->GetValue().GetInterface(IPluginEditorScaling::InterfaceId)))
            autoScale = scaling->GetAutoScaleEditor();
    // Moves made while the view is put in and the window raised would be written into the position
    // parameters, overwriting the stored position that ApplyEditorPosition is about to read.
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->DisplayEditor(GetEditorView(*plugin), plugin->GetProductInfo(), m_bound.parentWidget, autoScale);
    BringEditorForward();
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
    ApplyEditorPosition();
    const char* custom = m_bound.customNameString != nullptr ? m_bound.customNameString->GetValue() : nullptr;
    if (custom != nullptr && custom[0] != '\0')
        m_editorWindow->SetTitlePrefix((m_settings.displayPrefix + custom + " / ").c_str());
    // While the skin is not alive the window stays hidden; OnAliveChanged shows it later.
    m_editorWindow->SetVisible(m_bound.IsAlive());
}

void CHostedEditor::OnParentWindowCreated()
{
    // Reopens only a window object that was made before. With a show-editor parameter its value
    // decides, so an editor that was on comes back with the parent's window.
    if (m_editorWindow != nullptr && m_bound.parentWidget != nullptr && IsEditorShown())
        OpenEditorWindow();
}

void CHostedEditor::OnParentWindowDestroyed()
{
    // The object is kept so that OnParentWindowCreated can open it again.
    if (m_editorWindow != nullptr)
        m_editorWindow->Destroy();
}

void CHostedEditor::OnParentWidgetChanged()
{
    const bool created = m_editorWindow != nullptr && m_editorWindow->IsCreated();
    const bool shouldShow = m_bound.showEditorParam != nullptr ? m_bound.showEditorParam->GetValue() != 0 : created;
    // Without a show-editor parameter shouldShow equals created, so this branch is taken only when
    // the parameter asks for an editor that has no window yet.
    if (shouldShow && !created) {
        SetEditorVisible(true, true);
        return;
    }
    const Win::HWND host = m_bound.parentWidget != nullptr ? m_bound.parentWidget->GetWindowHandle() : nullptr;
    if (!created || host == nullptr)
        return;
    // A move caused by the new owner or by raising the window must not be stored as the user's;
    // the stored position is applied again afterwards.
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->SetOwner(host);
    BringEditorForward();
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
    ApplyEditorPosition();
    m_editorWindow->SetVisible(m_bound.IsAlive());
}

void CHostedEditor::BringEditorForward()
{
    if (m_bound.alwaysOnTopParam != nullptr && m_bound.alwaysOnTopParam->GetValue() != 0)
        m_editorWindow->SetTopMost();
    else
        m_editorWindow->BringToFront();
}

bool CHostedEditor::IsEditorShown() const
{
    if (m_bound.showEditorParam != nullptr)
        return m_bound.showEditorParam->GetValue() != 0;
    return m_editorWindow != nullptr && m_editorWindow->IsCreated() && m_editorWindow->IsVisible();
}

void CHostedEditor::SetEditorVisible(bool visible, bool updateParam)
{
    // Without a plug-in no window is touched, yet the parameter is still written below, as 0 even
    // when visible is true, so it does not claim an editor that cannot be there.
    if (m_bound.HostedPlugin() != nullptr) {
        if (visible && m_bound.parentWidget != nullptr)
            OpenEditorWindow();
        else if (m_editorWindow != nullptr)
            m_editorWindow->Destroy();
    }
    if (updateParam && m_bound.showEditorParam != nullptr) {
        // Writing the parameter calls OnShowEditorParamChanged, which would open or destroy the
        // window a second time. The former value is put back rather than true, so a call made
        // while the flag is already off leaves it off.
        const bool follow = m_followShowEditor;
        m_followShowEditor = false;
        SetWithinCapture(*m_bound.showEditorParam, visible && m_bound.HostedPlugin() != nullptr ? 1.0 : 0.0);
        m_followShowEditor = follow;
    }
}

void CHostedEditor::ShowEditor(bool show, bool updateParam)
{
    SetEditorVisible(show, updateParam);
    // The box needs a missing plug-in, a parent widget to belong to and a property to name the
    // plug-in from; with a plug-in held, SetEditorVisible has done all the work.
    if (m_bound.HostedPlugin() != nullptr || m_bound.parentWidget == nullptr || m_bound.constPluginProperty == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& value = m_bound.constPluginProperty->GetValue();
    const auto* hosted =
        static_cast<const IAudioPluginPropertyValue*>(value.GetInterface(IAudioPluginPropertyValue::InterfaceId));
    if (hosted == nullptr)
        return;
    Core::CCharString name;
    hosted->GetPluginName(name);
    const std::string text = LoadErrorText(value, name.GetCString());
    if (text.empty())
        return;
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowInformationMessageBox(m_bound.parentWidget->GetWindowHandle(), text.c_str(),
                                         (std::string("Error Loading ") + name.GetCString()).c_str());
}

void CHostedEditor::ToggleEditor()
{
    // Without a plug-in SetEditorVisible sets the parameter back to 0, so the next toggle asks to
    // show again and brings the error box once more.
    const bool shown = m_bound.showEditorParam != nullptr ? m_bound.showEditorParam->GetValue() != 0 : IsWindowShown();
    ShowEditor(!shown, true);
}

void CHostedEditor::OnShowEditorParamChanged()
{
    // Ignores the writes made by SetEditorVisible and OnEditorClosed, which have already dealt
    // with the window. Without a plug-in the value just stays in the parameter.
    if (m_bound.showEditorParam == nullptr || !m_followShowEditor || m_bound.HostedPlugin() == nullptr)
        return;
    if (m_bound.showEditorParam->GetValue() != 0 && m_bound.parentWidget != nullptr)
        OpenEditorWindow();
    else if (m_editorWindow != nullptr)
        m_editorWindow->Destroy();
}

void CHostedEditor::OnEditorClosed()
{
    if (m_bound.showEditorParam == nullptr)
        return;
    // The window is closing already, so the listener is muted to keep the write of 0 from
    // destroying it again. The host lock covers only the write.
    const bool follow = m_followShowEditor;
    m_followShowEditor = false;
    {
        Core::CLockGuard host(m_hostLock);
        SetWithinCapture(*m_bound.showEditorParam, 0.0);
    }
    m_followShowEditor = follow;
}

namespace {
// Half away from zero, as positions are stored.
int Pixel(double value)
{
    // The cast cuts towards zero, so 2.5 becomes 3.0 and gives 3, while -2.5 becomes -3.0 and
    // gives -3.
    return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}
} // namespace

bool CHostedEditor::IsEditorPositionSet() const
{
    // The horizontal parameter is required, but a missing vertical one counts as set: 100 with no
    // vertical parameter is a position, 100 with kNoPosition is not.
    return m_bound.editorHPosition != nullptr && Pixel(m_bound.editorHPosition->GetValue()) != kNoPosition &&
           (m_bound.editorVPosition == nullptr || Pixel(m_bound.editorVPosition->GetValue()) != kNoPosition);
}

void CHostedEditor::OnEditorMoved()
{
    if (m_editorWindow == nullptr)
        return;
    Core::C2DPoint position;
    m_editorWindow->GetPosition(position);
    // Set aside while written, so that the position they apply leaves the window where it is.
    TParam* horizontal = std::exchange(m_bound.editorHPosition, nullptr);
    // With both pointers null, the ApplyEditorPosition called by each write finds its target equal
    // to the current position and returns. Otherwise the write of x would apply the old y and pull
    // the window back. Both must be restored before leaving.
    TParam* vertical = std::exchange(m_bound.editorVPosition, nullptr);
    if (horizontal != nullptr)
        SetWithinCapture(*horizontal, position.x);
    if (vertical != nullptr)
        SetWithinCapture(*vertical, position.y);
    m_bound.editorHPosition = horizontal;
    m_bound.editorVPosition = vertical;
}

void CHostedEditor::ApplyEditorPosition()
{
    // Without an alive parameter the skin counts as alive.
    if (m_editorWindow == nullptr || (m_bound.alive != nullptr && m_bound.alive->GetValue() == 0))
        return;
    Core::C2DPoint current;
    m_editorWindow->GetPosition(current);
    // Starting from the current place lets an axis without a parameter stay where it is.
    Core::C2DPoint target = current;
    if (m_bound.editorHPosition != nullptr)
        target.x = Pixel(m_bound.editorHPosition->GetValue());
    if (m_bound.editorVPosition != nullptr)
        target.y = Pixel(m_bound.editorVPosition->GetValue());
    // Clipping is left out while a coordinate is kNoPosition: pulled onto the screen, 9999999
    // would become an ordinary coordinate and the test for centring below would miss it.
    if (IsEditorPositionSet()) {
        Core::C2DSize size;
        m_editorWindow->GetSize(size);
        GUI::ClipToVirtualScreen(target, Core::C2DRectangle(target, size));
    }
    if (target == current)
        return;
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    // One missing coordinate is enough to centre the window on both axes; a stored x of 100 with
    // no stored y is not used.
    if (target.x == kNoPosition || target.y == kNoPosition)
        GUI::CenterWindow(*m_editorWindow);
    else
        m_editorWindow->SetPosition(target);
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
}

void CHostedEditor::CenterEditor()
{
    // Opening can fail for want of a plug-in or a parent widget, hence the second null test after
    // it.
    if (m_editorWindow == nullptr || !m_editorWindow->IsCreated())
        SetEditorVisible(true, true);
    if (m_editorWindow == nullptr)
        return;
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    GUI::CenterWindow(*m_editorWindow);
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
    // The listener was off during the centring, so the new place is stored here by hand, and the
    // next opening finds it.
    OnEditorMoved();
    BringEditorForward();
}

} // namespace Tessik::Audio::PluginHost
