/*
 * Drives one system tooltip control for a host window and the widget areas on it. Creation makes
 * the control, adds the whole host as its single tool and connects the areas' listeners;
 * WM_DESTROY disconnects them, while the areas themselves stay for the next creation. Input from
 * the areas ends in OnHostInput, which relays moves and switches the tip off and on. Hover and
 * text changes end in SetToolText, which replaces the one text the areas share.
 */
#include "widgets/controls/NativeTooltip.h"

#include "core/WideStringBuffer.h"
#include "platform/win/Controls.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/Window.h"

namespace Tessik::GUI::Widgets {

namespace {

// TTS_ALWAYSTIP lets the tip appear while the owner window is inactive; TTS_NOPREFIX keeps
// ampersands in the text instead of stripping them.
constexpr Win::DWORD kPlainStyle = Win::TTS_ALWAYSTIP | Win::TTS_NOPREFIX;
constexpr int kMaxTipWidth = 4096;

} // namespace

// ---- CTooltipBase::TTArea ----

CTooltipBase::TTArea::TTArea(CTooltipBase& tooltip, IWidgetBase& widget, ILightWidget* light, ITooltipText* text,
                             bool ownsText)
    : m_inputCommand(&tooltip, &CTooltipBase::OnHostInput), m_text(text, ownsText), m_widget(widget), m_light(light),
      m_tooltip(tooltip)
{
}

// The commands are members of the area, so the events must let go of them before it dies.
CTooltipBase::TTArea::~TTArea()
{
    Unregister();
}

// Each listener has its own mark, so a repeated call, as on re-creation of the window, adds
// nothing twice.
void CTooltipBase::TTArea::Register()
{
    if (!m_inputRegistered) {
        m_widget.GetUserInputEvent().AddListener(m_inputCommand);
        m_inputRegistered = true;
    }
    if (m_light && !m_mouseOverRegistered) {
        m_widget.GetMouseOverEvent().AddListener(m_mouseOverCommand);
        m_mouseOverRegistered = true;
    }
    // The text object itself is kept as the mark, so Unregister removes the listener from the very
    // object it was added to.
    if (m_text.GetObject() && !m_textRegistered) {
        m_text.GetObject()->GetValueChangedEvent().AddListener(m_textChangedCommand);
        m_textRegistered = m_text.GetObject();
    }
}

// Clears the marks as well, so a second call does nothing and a later Register connects everything
// again.
void CTooltipBase::TTArea::Unregister()
{
    if (m_inputRegistered)
        m_widget.GetUserInputEvent().RemoveListener(&m_inputCommand);
    if (m_mouseOverRegistered)
        m_widget.GetMouseOverEvent().RemoveListener(&m_mouseOverCommand);
    if (m_textRegistered)
        m_textRegistered->GetValueChangedEvent().RemoveListener(&m_textChangedCommand);
    m_inputRegistered = m_mouseOverRegistered = false;
    m_textRegistered = nullptr;
}

void CTooltipBase::TTArea::OnMouseOverChanged()
{
    const bool over = m_light && m_widget.IsMouseOver();
    if (m_light && !over) {
        // The tip goes, and the control is ready for the next hover.
        m_tooltip.Activate(false);
        // Switching off hides the tip; without switching on again no later hover could show one.
        m_tooltip.Activate(true);
    }
    m_active = !m_light || over;
    if (m_active)
        PushText();
}

void CTooltipBase::TTArea::OnTextChanged()
{
    // An area under another part of the host never overwrites the text shown there.
    if (m_active)
        PushText();
}

// The area's own text wins over the tooltip's shared one; with neither, the control keeps the text
// it has.
void CTooltipBase::TTArea::PushText()
{
    if (ITooltipText* text = m_text.GetObject() ? m_text.GetObject() : m_tooltip.m_text.GetObject())
        m_tooltip.SetToolText(text->GetValue());
}

// ---- CTooltipBase ----

CTooltipBase::CTooltipBase(ITooltipText* text, int balloonStyle, bool ownsText)
    : m_balloonStyle(balloonStyle), m_text(text, ownsText)
{
}

CTooltipBase::~CTooltipBase()
{
    // The areas must outlive Destroy, because WM_DESTROY makes HandleNativeEvent walk them. They
    // are cleared last, when their listeners are already gone.
    UnregisterAll();
    Destroy();
    m_areas.clear();
}

CTooltipBase::TTArea* CTooltipBase::FindArea(const IWidgetBase* widget) const
{
    for (const auto& area : m_areas)
        if (&area->GetWidget() == widget)
            return area.get();
    return nullptr;
}

// Does not look for an existing area: adding the same widget twice gives two areas. Before the
// window exists the area is only stored, and CreateToolWindow registers it.
bool CTooltipBase::AddTool(ILightWidget* widget, ITooltipText* text, bool ownsText)
{
    if (!widget)
        return false;
    widget->SetMouseSensitive(true);
    m_areas.push_back(std::make_unique<TTArea>(*this, *widget, widget, text, ownsText));
    if (m_window)
        m_areas.back()->Register();
    return true;
}

bool CTooltipBase::Create(IWidget* parent)
{
    if (!parent)
        return false;
    parent->SetMouseSensitive(true);
    // Re-creation on the same parent finds the area from last time. The area borrows the shared
    // text, which m_text keeps holding.
    if (!FindArea(parent))
        m_areas.push_back(std::make_unique<TTArea>(*this, *parent, nullptr, m_text.GetObject(), false));
    return CreateToolWindow(parent);
}

bool CTooltipBase::CreateInWidget(IWidgetBase* logicalParent)
{
    if (m_window)
        Destroy();
    IWidget* root = logicalParent ? logicalParent->GetRootWidget() : nullptr;
    if (!root)
        return false;
    bool added = false;
    // The area is added while there is no window, so its registration is left to CreateToolWindow.
    if (!FindArea(logicalParent)) {
        if (auto* light = dynamic_cast<ILightWidget*>(logicalParent))
            added = AddTool(light, m_text.GetObject(), false);
    }
    // The window is created first in the expression so that it is made even when no area was
    // added.
    return CreateToolWindow(root) && added;
}

bool CTooltipBase::CreateToolWindow(IWidget* host)
{
    if (m_window)
        Destroy();
    // Hidden: the control shows and hides the tip itself.
    SetVisible(false);
    Win::InitCommonControls();
    if (!CreateSystemWindow(0, "tooltips_class32", nullptr,
                            m_balloonStyle == 1 ? kPlainStyle | Win::TTS_BALLOON : kPlainStyle, host))
        return false;
    // Catches up on areas added before the window, and on those disconnected when an earlier
    // window was destroyed.
    for (const auto& area : m_areas)
        area->Register();
    if (m_fontSet)
        m_font.ApplyToWindow(m_window);
    m_hostWindow = host->GetWindowHandle();
    Win::TOOLINFOW info{};
    info.cbSize = sizeof info;
    // TTF_IDISHWND makes uId a window handle, so the tool is the entire host; TTF_TRANSPARENT
    // passes mouse messages over the tip on to the host. TTF_SUBCLASS is not set, hence the
    // relaying in RelayMouseMove.
    info.uFlags = Win::TTF_IDISHWND | Win::TTF_TRANSPARENT;
    info.hwnd = m_hostWindow;
    info.uId = reinterpret_cast<Win::UINT_PTR>(m_hostWindow);
    // Placeholder until a text is pushed; the array is writable because lpszText is not a pointer
    // to const.
    static char16_t noText[] = u"No text";
    info.lpszText = noText;
    Win::SendMessageW(m_window, Win::TTM_ADDTOOLW, 0, reinterpret_cast<Win::LPARAM>(&info));
    if (ITooltipText* text = m_text.GetObject())
        SetToolText(text->GetValue());
    // With a maximum width the control breaks the tip at the text's line breaks.
    Win::SendMessageW(m_window, Win::TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    return true;
}

// The control finds the tool by hwnd and uId, so both must match the values used in
// CreateToolWindow. A null text is sent as an empty one. The buffer has to live until SendMessageW
// returns.
void CTooltipBase::SetToolText(const char* text)
{
    if (!m_window)
        return;
    System::CWideStringBuffer buffer;
    Win::TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = m_hostWindow;
    info.uId = reinterpret_cast<Win::UINT_PTR>(m_hostWindow);
    info.lpszText = const_cast<char16_t*>(buffer.ToWide(text ? text : ""));
    Win::SendMessageW(m_window, Win::TTM_UPDATETIPTEXTW, 0, reinterpret_cast<Win::LPARAM>(&info));
}

void CTooltipBase::SetFont(const Graphics::IFont& font)
{
    // Remembered so that a window created later gets the font too; without it the control keeps
    // its default.
    m_fontSet = true;
    m_font.SetFont(font, m_window);
}

void CTooltipBase::Activate(bool active)
{
    if (m_window)
        Win::SendMessageW(m_window, Win::TTM_ACTIVATE, active ? Win::TRUE : Win::FALSE, 0);
}

// The control sees the host's mouse only through this message, and needs it to time and show the
// tip.
void CTooltipBase::RelayMouseMove()
{
    if (!m_window)
        return;
    Win::MSG relayed{};
    relayed.hwnd = m_hostWindow;
    relayed.message = Win::WM_MOUSEMOVE;
    Win::SendMessageW(m_window, Win::TTM_RELAYEVENT, 0, reinterpret_cast<Win::LPARAM>(&relayed));
}

void CTooltipBase::OnHostInput(const IEvent& event)
{
    const INativeEvent* native = event.GetNativeEvent();
    if (!native)
        return;
    switch (native->GetMessage()) {
    case Win::WM_MOUSEMOVE:
        RelayMouseMove();
        break;
    case Win::WM_LBUTTONDOWN:
    case Win::WM_RBUTTONDOWN:
    case Win::WM_MBUTTONDOWN:
        // Either the click keeps the tip available and counts as a fresh move, or the tip stays
        // off until a button is released.
        if (m_showOnClick) {
            Activate(true);
            RelayMouseMove();
        } else {
            Activate(false);
        }
        break;
    case Win::WM_LBUTTONUP:
    case Win::WM_RBUTTONUP:
    case Win::WM_MBUTTONUP:
        Activate(true);
        break;
    case Win::WM_MOUSELEAVE:
        // Off and on again: the tip vanishes with the mouse but is ready for its return.
        Activate(false);
        Activate(true);
        break;
    default:
        break;
    }
}

void CTooltipBase::UnregisterAll()
{
    for (const auto& area : m_areas)
        area->Unregister();
}

void CTooltipBase::HandleNativeEvent(CWin32NativeEvent& event)
{
    // A later creation registers the areas again.
    if (event.GetMessage() == Win::WM_DESTROY)
        UnregisterAll();
    CWidget::HandleNativeEvent(event);
}

// ---- CTooltip ----

CTooltip::CTooltip(int balloonStyle) : THolder(""), CTooltipBase(&GetHeldObject(), balloonStyle, false)
{
}

} // namespace Tessik::GUI::Widgets
