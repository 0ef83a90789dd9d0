/*
 * Runs one window from two sides: the skin's requests go in through SetVisible, SetModal and the
 * position setters, and the window's own events come back through three listeners that live in the
 * controller. Once Open has set m_opened, showing runs the open list, places the window and makes
 * it visible last. From then on moves are written back to m_x and m_y. The window is held by a
 * plain pointer, which Disconnect clears and which is never deleted here.
 */
#include "skin/ui/WindowController.h"

#include "gui/Placement.h"
#include "gui/PlatformShims.h"
#include "gui/Window.h"

#include <cmath>

namespace Tessik::AppEngine {

CWindowController::CWindowController(GUI::IWindow* window) : m_window(window)
{
    if (m_window == nullptr)
        return;
    m_window->GetDestroyedEvent().AddListener(&m_destroyedListener);
    m_window->GetVisibilityChangedEvent().AddListener(&m_visibilityListener);
    m_window->GetMovedEvent().AddListener(&m_movedListener);
}

CWindowController::~CWindowController()
{
    Disconnect();
}

// The listeners are members, so they must leave the window's events before the controller dies.
// Clearing the pointer lets the destructor call this again after an explicit call without removing
// them twice.
void CWindowController::Disconnect()
{
    if (m_window == nullptr)
        return;
    m_window->GetDestroyedEvent().RemoveListener(&m_destroyedListener);
    m_window->GetVisibilityChangedEvent().RemoveListener(&m_visibilityListener);
    m_window->GetMovedEvent().RemoveListener(&m_movedListener);
    m_window = nullptr;
}

bool CWindowController::Open()
{
    if (m_window == nullptr)
        return false;
    // Must be set first, or SetVisible would skip the open list. For a hidden window no open
    // command runs, and the answer is whether it had been created before.
    m_opened = true;
    SetVisible(m_window->IsVisible());
    return m_window != nullptr && m_window->IsCreated();
}

bool CWindowController::IsVisible() const
{
    return m_window != nullptr && m_window->IsVisible();
}

void CWindowController::ApplyOwnerDisabled(bool visible)
{
    if (m_window->IsCreated())
        m_window->SetOwnerDisabled(visible && m_modal);
}

void CWindowController::SetVisible(bool visible)
{
    if (m_window == nullptr)
        return;
    if (visible && m_opened) {
        if (!m_window->IsCreated()) {
            // Hidden until it is placed, and not reported: the skin asked for it to be shown.
            m_report = false;
            m_window->SetVisible(false);
            m_report = true;
        }
        m_openList.SetEnabled(true);
        m_openList.ExecuteFirst();
        if (m_window->IsCreated()) {
            m_openList.Execute();
            // The content existed before the window did: now the window can follow its size.
            if (GUI::IWidget* content = m_window->GetContentWidget())
                m_window->SetContentWidget(content, false);
            m_placed = true;
            Place();
            Core::C2DPoint position;
            m_window->GetPosition(position);
            Core::C2DSize size;
            m_window->GetSize(size);
            GUI::ClipToVirtualScreen(position, Core::C2DRectangle(position, size));
            m_window->SetPosition(position);
        }
    }
    ApplyOwnerDisabled(visible);
    m_window->SetVisible(visible);
    // OnVisibilityChanged may have reset the position already; a second reset finds both unset and
    // notifies nobody.
    if (!visible && m_resetPositionOnClose)
        ResetPosition();
}

void CWindowController::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    if (m_window != nullptr)
        ApplyOwnerDisabled(m_window->IsVisible());
}

bool CWindowController::IsPlaceable() const
{
    return m_opened && m_window != nullptr && m_window->IsCreated() && m_window->IsVisible();
}

void CWindowController::SetPosition(double& stored, double value, Core::CEventProvider& event)
{
    if (value == stored)
        return;
    // Stored before Place, which reads m_x and m_y. A stored 100.4 puts the window at 100, and a
    // moved event then stores 100 and notifies.
    stored = value;
    if (IsPlaceable())
        Place();
    else
        event.Notify();
}

void CWindowController::Place()
{
    if (m_window == nullptr)
        return;
    if (m_x == kUnset || m_y == kUnset)
        GUI::CenterWindow(*m_window);
    Core::C2DPoint position;
    m_window->GetPosition(position);
    // Half away from zero.
    if (m_x != kUnset)
        position.x = static_cast<int>(std::round(m_x));
    if (m_y != kUnset)
        position.y = static_cast<int>(std::round(m_y));
    m_window->SetPosition(position);
}

void CWindowController::ResetPosition()
{
    if (m_x != kUnset) {
        m_x = kUnset;
        m_hPositionChanged.Notify();
    }
    if (m_y != kUnset) {
        m_y = kUnset;
        m_vPositionChanged.Notify();
    }
}

// The pointer and the stored position stay, but showing the window again runs no open command
// until Open is called.
void CWindowController::OnDestroyed()
{
    m_openList.Close();
    m_openList.SetEnabled(false);
    m_opened = false;
    m_placed = false;
}

void CWindowController::OnVisibilityChanged()
{
    if (m_window != nullptr && !m_window->IsVisible() && m_resetPositionOnClose)
        ResetPosition();
    if (m_report)
        m_visibilityChanged.Notify();
}

void CWindowController::OnMoved()
{
    // Moves made while the window is being created would otherwise overwrite the position the skin
    // asked for.
    if (!m_placed || m_window == nullptr)
        return;
    Core::C2DPoint position;
    m_window->GetPosition(position);
    if (position.x != m_x) {
        m_x = position.x;
        m_hPositionChanged.Notify();
    }
    if (position.y != m_y) {
        m_y = position.y;
        m_vPositionChanged.Notify();
    }
}

} // namespace Tessik::AppEngine
