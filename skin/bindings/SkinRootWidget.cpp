/*
 * Runs a skin's click action and swaps the drawer behind the widget at the skin's root. A right
 * click, or a left click made with Control down, ends in Run, which executes the action that
 * GetAction picks. The root widget connects its drawer and installs the mouse target as delegate
 * when built, and undoes both when destroyed.
 */
#include "skin/bindings/SkinRootWidget.h"

#include "graphics/2DGraphicsBase.h"

namespace Tessik::AppEngine {

CSkinWidgetMouseTarget::~CSkinWidgetMouseTarget() = default;

void CSkinWidgetMouseTarget::OnLeftButtonClick(const GUI::IMouseEvent& event)
{
    if (event.IsKeyDown(GUI::kKeyControl))
        OnRightButtonClick(event);
}

void CSkinWidgetMouseTarget::OnRightButtonClick(const GUI::IMouseEvent&)
{
    Run();
}

bool CSkinWidgetMouseTarget::Run()
{
    DataModel::Objects::IConstAction* action = GetAction();
    if (action == nullptr)
        return false;
    action->Execute();
    return true;
}

void CSkinWidgetMouseTarget::SetAction(DataModel::Objects::IConstAction* action, bool owned)
{
    m_action.Set(action, owned);
}

void CSkinWidgetMouseTarget::SetFallbackAction(DataModel::Objects::IConstAction* action, bool owned)
{
    m_fallback.Set(action, owned);
}

DataModel::Objects::IConstAction* CSkinWidgetMouseTarget::GetAction() const
{
    return m_action.GetObject() != nullptr ? m_action.GetObject() : m_fallback.GetObject();
}

CSkinRootWidget::CSkinRootWidget() : m_background(new Graphics::C2DEmptyGraphics(true, true))
{
    ConnectGraphics();
    GetUserMouseTarget().SetDelegate(&m_rightClick);
}

CSkinRootWidget::~CSkinRootWidget()
{
    // The base class outlives the members, so its pointer to m_rightClick is cleared while that
    // object still exists.
    GetUserMouseTarget().SetDelegate(nullptr);
    DisconnectGraphics();
}

void CSkinRootWidget::SetBackground(Graphics::I2DGraphics* drawer)
{
    if (drawer == nullptr)
        drawer = new Graphics::C2DEmptyGraphics(true, true);
    // Read before reset destroys the old drawer, which is disconnected first.
    Core::C2DSize size;
    m_background->GetSize(size);
    DisconnectGraphics();
    m_background.reset(drawer);
    ConnectGraphics();
    m_background->SetSize(size);
}

} // namespace Tessik::AppEngine
