// Shows, hides, places and makes modal a skin's top-level window on the skin's behalf: the window opens only
// when the skin first shows it, its position is kept in screen pixels (2^53 while unset, which centres it),
// and the user's moves and closes come back as change events for the skin's objects.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/Connect.h"
#include "skin/ui/WidgetOpenList.h"

namespace Tessik::GUI {
class IWindow;
} // namespace Tessik::GUI

namespace Tessik::AppEngine {

class CWindowController : public virtual Core::IDisconnect
{
public:
    static constexpr double kUnset = 9007199254740992.0;

    explicit CWindowController(GUI::IWindow* window);
    CWindowController(const CWindowController&) = delete;
    CWindowController& operator=(const CWindowController&) = delete;
    ~CWindowController() override;

    // The window's own open command and those of the widgets inside it.
    CWidgetOpenList& GetOpenList() { return m_openList; }
    // What the enclosing open list runs: answers whether the window exists.
    bool Open();

    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetModal(bool modal);
    bool IsModal() const { return m_modal; }
    void SetHPosition(double x) { SetPosition(m_x, x, m_hPositionChanged); }
    double GetHPosition() const { return m_x; }
    void SetVPosition(double y) { SetPosition(m_y, y, m_vPositionChanged); }
    double GetVPosition() const { return m_y; }
    void SetResetPositionOnClose(bool reset) { m_resetPositionOnClose = reset; }

    Core::IEventProvider& GetHPositionChangedEvent() { return m_hPositionChanged; }
    Core::IEventProvider& GetVPositionChangedEvent() { return m_vPositionChanged; }
    Core::IEventProvider& GetVisibilityChangedEvent() { return m_visibilityChanged; }
    GUI::IWindow* GetWindow() const { return m_window; }

    // The skin goes: the controller forgets the window and does nothing from then on.
    void Disconnect() override;

private:
    void SetPosition(double& stored, double value, Core::CEventProvider& event);
    bool IsPlaceable() const;
    void Place();
    void ApplyOwnerDisabled(bool visible);
    void ResetPosition();
    void OnDestroyed();
    void OnVisibilityChanged();
    void OnMoved();

    CWidgetOpenList m_openList;
    bool m_resetPositionOnClose = false;
    Core::CEventProvider m_hPositionChanged;
    Core::CEventProvider m_vPositionChanged;
    Core::CEventProvider m_visibilityChanged;
    bool m_modal = false;
    GUI::IWindow* m_window;
    Core::TCommand<CWindowController> m_destroyedListener{this, &CWindowController::OnDestroyed};
    Core::TCommand<CWindowController> m_visibilityListener{this, &CWindowController::OnVisibilityChanged};
    Core::TCommand<CWindowController> m_movedListener{this, &CWindowController::OnMoved};
    bool m_opened = false;
    double m_x = kUnset;
    double m_y = kUnset;
    bool m_placed = false;
    bool m_report = true;
};

} // namespace Tessik::AppEngine
