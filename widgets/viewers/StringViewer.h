// The windowless widgets that show a model string's text and follow its changes; the editable one opens
// the string fine-edit dialog at the pointer on a click and puts the default text back on a right press.
#pragma once

#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/FineEditDialog.h"
#include "widgets/StringControl.h"

#include <functional>
#include <memory>

namespace Tessik::DataModel::GUIWidgets {

// The text drawer takes no null text: an unbound binding's null shows as the empty text.
class CShownText : public virtual Core::TIConstValue<const char*>
{
public:
    explicit CShownText(const Core::TIConstValue<const char*>& text) : m_text(text) {}
    const char* GetValue() const override
    {
        const char* text = m_text.GetValue();
        return text != nullptr ? text : "";
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_text.GetValueChangedEvent(); }

private:
    const Core::TIConstValue<const char*>& m_text;
};

class CGUIStringViewer : public GUI::CLightWidget
{
public:
    CGUIStringViewer(const Objects::TIConstCaptureString* string, bool transparentBackground, bool autoSize);
    ~CGUIStringViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CStringViewer& GetBinding() { return m_binding; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
    Controls::CStringViewer m_binding;
    CShownText m_shown{m_binding};
    Graphics::CTextDrawer m_drawer;
};

class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
    // Makes the native edit box of a dialog, bound to the string it is given.
    using EditBoxMaker = std::function<IFineEditBox*(Objects::TICaptureString& string)>;

    CGUIStringEditableViewer(Objects::TICaptureString* string, bool transparentBackground, bool autoSize);
    ~CGUIStringEditableViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CStringControl& GetBinding() { return m_binding; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }
    // Without one a click opens no dialog.
    void SetEditBoxMaker(EditBoxMaker maker) { m_mouse.maker = std::move(maker); }
    // The last dialog opened; it stays after its window closed, until the next click.
    CGUISysStringFineEditDialog* GetDialog() const { return m_mouse.dialog.get(); }

private:
    class CMouseEvents : public GUI::CMouseTarget
    {
    public:
        CMouseEvents(GUI::IMouseTarget* next, CGUIStringEditableViewer& owner) : CMouseTarget(next), widget(owner) {}
        void OnLeftButtonClick(const GUI::IMouseEvent& event) override;
        void OnRightButtonDown(const GUI::IMouseEvent& event) override;

        CGUIStringEditableViewer& widget;
        EditBoxMaker maker;
        std::unique_ptr<CGUISysStringFineEditDialog> dialog;
    };

    void OpenDialog(const GUI::IMouseEvent& event);

    Controls::CStringControl m_binding;
    CShownText m_shown{m_binding};
    Graphics::CTextDrawer m_drawer;
    CMouseEvents m_mouse;
};

} // namespace Tessik::DataModel::GUIWidgets
