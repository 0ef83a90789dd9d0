// What both skin-hosting widgets carry at the root of a skin: a background the skin may replace at any time,
// and the mouse target that runs the skin's right-click action.
#pragma once

#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"

#include <memory>

namespace Tessik::AppEngine {

// Runs the skin's action on a right click, or on a left click with Control held; without one, the fallback an
// owner put there.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget
{
public:
    CSkinWidgetMouseTarget() = default;
    CSkinWidgetMouseTarget(const CSkinWidgetMouseTarget&) = delete;
    CSkinWidgetMouseTarget& operator=(const CSkinWidgetMouseTarget&) = delete;
    ~CSkinWidgetMouseTarget() override;

    void OnLeftButtonClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonClick(const GUI::IMouseEvent& event) override;
    // True when an action ran.
    bool Run();

    // Replaces (and destroys, when owned and another) the previous one.
    void SetAction(DataModel::Objects::IConstAction* action, bool owned);
    void SetFallbackAction(DataModel::Objects::IConstAction* action, bool owned);
    // The skin's action, else the fallback.
    DataModel::Objects::IConstAction* GetAction() const;

private:
    // The same action set again is kept, whatever its old flag said.
    Core::TOwnership<DataModel::Objects::IConstAction> m_action{nullptr, false};
    Core::TOwnership<DataModel::Objects::IConstAction> m_fallback{nullptr, false};
};

class CSkinRootWidget : public GUI::CLightWidget
{
public:
    CSkinRootWidget();
    CSkinRootWidget(const CSkinRootWidget&) = delete;
    CSkinRootWidget& operator=(const CSkinRootWidget&) = delete;
    ~CSkinRootWidget() override;
    Graphics::I2DGraphics* GetWidgetGraphics() override { return m_background.get(); }
    // Owned (null: an empty one); keeps the present size.
    void SetBackground(Graphics::I2DGraphics* drawer);
    CSkinWidgetMouseTarget& GetRightClickTarget() { return m_rightClick; }
    const CSkinWidgetMouseTarget& GetRightClickTarget() const { return m_rightClick; }

private:
    std::unique_ptr<Graphics::I2DGraphics> m_background;
    CSkinWidgetMouseTarget m_rightClick;
};

} // namespace Tessik::AppEngine
