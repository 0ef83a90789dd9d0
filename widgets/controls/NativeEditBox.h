// A single-line system edit box bound to a text value: it shows the value, writes the typed text back
// (on every change, or on Enter and focus loss), frames the user's editing with the value's capture and
// lets its owner choose its colours; and its two bindings, to a model string and to a parameter's text.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "core/Holder.h"
#include "gui/NativeWidget.h"
#include "widgets/FineEditDialog.h"
#include "widgets/NativeControlFont.h"
#include "widgets/StringControl.h"
#include "widgets/controls/NativeControlBindings.h"

#include <string>

namespace Tessik::GUI::Widgets {

class CTextEditBoxBase : public CWidget
{
public:
    explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>& value);
    ~CTextEditBoxBase() override;

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;
    // Shows the value's text when the control shows another.
    void InvalidateAll() override;

    // The control's text; empty before the control exists. Valid until the next call.
    const char* GetText();
    // Leaves the bound value alone.
    void SetText(const char* text);
    void SelectAll();
    DataModel::TICaptureValue<const char*>& GetTextValue() { return m_value; }
    Core::IEventProvider& GetEnterEvent() { return m_enterEvent; }
    void SetChangeOnType(bool changeOnType) { m_changeOnType = changeOnType; }
    bool GetChangeOnType() const { return m_changeOnType; }
    // Takes effect when the control is next created.
    void SetClientEdge(bool clientEdge) { m_clientEdge = clientEdge; }
    void SetTextColor(const Core::CColor& color);
    void SetTextBackgroundColor(const Core::CColor& color);
    void SetBackgroundColor(const Core::CColor& color);
    const Graphics::IFont& GetFont() { return m_font.GetFont(m_window); }
    void SetFont(const Graphics::IFont& font) { m_font.SetFont(font, m_window); }
    // Whether Return refused the typed text: the box keeps it, selected and marked, until the user edits it.
    bool IsRefused() const { return m_refused; }
    // Writes what was typed and not yet written, as leaving the box does.
    void CommitTyped();
    // On: the box's owner holds the value's gesture for the box's whole life (the fine-edit windows), so focus
    // and Return leave the capture alone; a capture knows no nesting, and the box's own would split the owner's.
    void SetGestureHeldByOwner(bool held) { m_gestureHeldByOwner = held; }

protected:
    // Whether the bound value takes the text; Return keeps a text it does not take in the box.
    virtual bool IsReadable(const char* text) const
    {
        static_cast<void>(text);
        return true;
    }

private:
    void Commit();
    void Refuse();
    void SetRefused(bool refused);
    void DeleteBrush();
    // The control's text replaced by the program: no user change, nothing to commit.
    void SetTextQuietly(const char* text);
    void InvalidateWidget();

    DataModel::TICaptureValue<const char*>& m_value;
    Core::TCommand<CTextEditBoxBase> m_valueListener{this, &CTextEditBoxBase::InvalidateAll};
    std::string m_textBuffer;
    bool m_guard = false;
    bool m_changeOnType = true;
    bool m_modified = false;
    bool m_refused = false;
    Core::CEventProvider m_enterEvent;
    Core::CColor m_textColor;
    Core::CColor m_backgroundColor;
    Core::CColor m_textBackgroundColor;
    Win::HBRUSH m_brush = nullptr;
    CNativeControlFont m_font;
    bool m_clientEdge = true;
    bool m_gestureHeldByOwner = false;
};

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

// Writes the model string on every change.
class CGUISysStringEditBox : public Core::THolder<Controls::CStringControl, 0>,
                             public GUI::Widgets::CTextEditBoxBase,
                             public virtual IFineEditBox
{
public:
    explicit CGUISysStringEditBox(Objects::TICaptureString* string = nullptr);
    Controls::CStringControl& GetControl() { return GetHeldObject(); }

    GUI::CWidget& GetWidget() override { return *this; }
    Core::IEventProvider& GetEnterEvent() override { return CTextEditBoxBase::GetEnterEvent(); }
    void SelectAll() override { CTextEditBoxBase::SelectAll(); }
    void ApplyTypedText() override { CommitTyped(); }
};

// Writes the parameter when the user presses Enter or leaves the box.
class CGUISysParamTextEditBox : public Core::THolder<Controls::CNativeParamTextBinding, 0>,
                                public GUI::Widgets::CTextEditBoxBase,
                                public virtual IParamFineEditBox
{
public:
    explicit CGUISysParamTextEditBox(Objects::TICaptureParam* param = nullptr);
    Controls::CNativeParamTextBinding& GetControl() { return GetHeldObject(); }

    GUI::CWidget& GetWidget() override { return *this; }
    Core::IEventProvider& GetEnterEvent() override { return CTextEditBoxBase::GetEnterEvent(); }
    void SelectAll() override { CTextEditBoxBase::SelectAll(); }
    void ApplyTypedText() override { CommitTyped(); }
    void ConnectParam(Objects::TICaptureParam* param) override { GetControl().Connect(param); }
    // Off: Return writes any text, and one the parameter cannot read brings the parameter's text back. On (the
    // fine-edit window's box): Return keeps such a text in the box, selected and marked.
    void SetRefusesUnreadableText(bool refuses) { m_refusesUnreadable = refuses; }

protected:
    bool IsReadable(const char* text) const override { return !m_refusesUnreadable || GetHeldObject().CanRead(text); }

private:
    bool m_refusesUnreadable = false;
};

// The native edit boxes as the fine-edit openers' default makers.
IParamFineEditBox* MakeNativeParamFineEditBox();
IFineEditBox* MakeNativeStringFineEditBox(Objects::TICaptureString& string);

} // namespace Tessik::DataModel::GUIWidgets
