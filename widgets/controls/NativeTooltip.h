// The system tooltip behind a widget: one tip window serves the areas of several widgets, windowless
// ones as a rule. The tool registered with the control is the whole host window, so the tooltip relays
// the areas' mouse moves itself, swaps the text when the mouse enters another area and hides or keeps the
// tip around clicks. Texts are live: a change of an area's text shows while its tip is up.
#pragma once

#include "core/Command.h"
#include "core/Holder.h"
#include "core/Ownership.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureText.h"
#include "gui/LightWidget.h"
#include "gui/NativeWidget.h"
#include "widgets/NativeControlFont.h"

#include <memory>
#include <vector>

namespace Tessik::GUI::Widgets {

using ITooltipText = Core::TIConstValue<const char*>;

class CTooltipBase : public CWidget
{
public:
    // balloonStyle 1 shows balloon tips. A null text shows "No text" for areas without one of their own.
    CTooltipBase(ITooltipText* text, int balloonStyle, bool ownsText);
    ~CTooltipBase() override;

    // Areas may come at any time; they work at once when the window exists.
    bool AddTool(ILightWidget* widget, ITooltipText* text, bool ownsText);
    // On a windowless parent: the window goes on its host. False when the parent already had an area, even
    // though the window was made.
    bool CreateInWidget(IWidgetBase* logicalParent) override;
    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;

    void SetShowOnClick(bool showOnClick) { m_showOnClick = showOnClick; }
    bool GetShowOnClick() const { return m_showOnClick; }
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont& GetFont() { return m_font.GetFont(m_window); }
    std::size_t GetAreaCount() const { return m_areas.size(); }

    class TTArea;

private:
    friend class TTArea;
    bool CreateToolWindow(IWidget* host);
    void SetToolText(const char* text);
    void OnHostInput(const IEvent& event);
    void Activate(bool active);
    void RelayMouseMove();
    void UnregisterAll();
    TTArea* FindArea(const IWidgetBase* widget) const;

    Win::HWND m_hostWindow = nullptr;
    int m_balloonStyle;
    bool m_showOnClick = false;
    CNativeControlFont m_font;
    bool m_fontSet = false;
    Core::TOwnership<ITooltipText> m_text;
    std::vector<std::unique_ptr<TTArea>> m_areas;
};

class CTooltipBase::TTArea
{
public:
    TTArea(CTooltipBase& tooltip, IWidgetBase& widget, ILightWidget* light, ITooltipText* text, bool ownsText);
    ~TTArea();
    TTArea(const TTArea&) = delete;
    TTArea& operator=(const TTArea&) = delete;

    void Register();
    void Unregister();
    IWidgetBase& GetWidget() const { return m_widget; }
    bool IsActive() const { return m_active; }

private:
    void OnMouseOverChanged();
    void OnTextChanged();
    void PushText();

    Core::TCommand<TTArea> m_textChangedCommand{this, &TTArea::OnTextChanged};
    Core::TCommand<TTArea> m_mouseOverCommand{this, &TTArea::OnMouseOverChanged};
    Core::TArgCommand<CTooltipBase, const IEvent&> m_inputCommand;
    Core::TOwnership<ITooltipText> m_text;
    IWidgetBase& m_widget;
    ILightWidget* m_light;
    CTooltipBase& m_tooltip;
    bool m_active = false;
    bool m_inputRegistered = false;
    bool m_mouseOverRegistered = false;
    ITooltipText* m_textRegistered = nullptr;
};

// A tooltip with a text of its own.
class CTooltip : public Core::THolder<DataModel::CCaptureText, 0>, public CTooltipBase
{
public:
    explicit CTooltip(int balloonStyle);
    DataModel::CCaptureText& GetText() { return GetHeldObject(); }
};

} // namespace Tessik::GUI::Widgets
