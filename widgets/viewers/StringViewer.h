// The windowless widget that shows a model string's text and follows its changes.
#pragma once

#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"
#include "widgets/StringControl.h"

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

} // namespace Tessik::DataModel::GUIWidgets
