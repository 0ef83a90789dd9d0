// A system check box and its binding to a parameter: checked while the parameter's position is above
// one half; a click writes position 1 or 0 inside one gesture.
#pragma once

#include "core/Command.h"
#include "gui/NativeWidget.h"
#include "widgets/NativeControlFont.h"
#include "widgets/ParamControl.h"

#include <string>

namespace Tessik::GUI {

class IButtonEventsHandler
{
public:
    virtual void OnClick() = 0;
    virtual ~IButtonEventsHandler() = default;
};

} // namespace Tessik::GUI

namespace Tessik::GUI::Widgets {

class CCheckBoxBase : public CWidget
{
public:
    CCheckBoxBase();
    ~CCheckBoxBase() override;

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;
    // Told of every click, after the control toggled itself.
    virtual IButtonEventsHandler* GetEventsHandler() = 0;

    // False for the third state too.
    bool IsChecked() const;
    void SetChecked(bool checked);
    void SetPushLike(bool pushLike);
    bool IsPushLike() const { return m_pushLike; }
    // Kept, and applied when the control is created.
    void SetText(const char* text);
    const Graphics::IFont& GetFont() { return m_font.GetFont(m_window); }
    void SetFont(const Graphics::IFont& font) { m_font.SetFont(font, m_window); }

private:
    std::string m_text;
    bool m_pushLike = false;
    CNativeControlFont m_font;
};

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
    explicit CGUISysParamCheckBox(Objects::TICaptureParam* param = nullptr);
    ~CGUISysParamCheckBox() override;

    GUI::IButtonEventsHandler* GetEventsHandler() override { return &m_handler; }
    // Follows the parameter.
    void InvalidateAll() override;
    Controls::CParamControl& GetControl() { return m_control; }

private:
    class CGUISysParamCheckBoxEventsHandler : public GUI::IButtonEventsHandler
    {
    public:
        explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox* owner) : m_owner(owner) {}
        void OnClick() override;

    private:
        CGUISysParamCheckBox* m_owner;
    };

    Controls::CParamControl m_control;
    Core::TCommand<CGUISysParamCheckBox> m_invalidateCommand{this, &CGUISysParamCheckBox::InvalidateAll};
    CGUISysParamCheckBoxEventsHandler m_handler{this};
};

} // namespace Tessik::DataModel::GUIWidgets
