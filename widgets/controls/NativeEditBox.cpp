/*
 * Runs a system edit control as the editor of a text value. Typing arrives as a reflected
 * EN_UPDATE, which marks the text as modified and, with change on type, writes it at once;
 * otherwise Return or the loss of focus writes it. A changed value comes back through
 * InvalidateAll, which replaces the shown text only where it differs. Two flags keep these
 * directions apart: m_guard is up while the program replaces the text, and m_modified records an
 * edit made by the user.
 */
#include "widgets/controls/NativeEditBox.h"

#include "gui/Cursor.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "widgets/controls/NativeControlSupport.h"

#include <cstring>

namespace Tessik::GUI::Widgets {

namespace {

constexpr int kIBeamCursor = 12;
constexpr Win::UINT kReflectedCommand = CWidgetBase::kReflectionBase + Win::WM_COMMAND;
constexpr Win::UINT kReflectedEditColor = CWidgetBase::kReflectionBase + Win::WM_CTLCOLOREDIT;
constexpr Win::UINT kReflectedStaticColor = CWidgetBase::kReflectionBase + Win::WM_CTLCOLORSTATIC;

Win::COLORREF ToColorRef(const Core::CColor& color)
{
    return Win::RGB(color.r, color.g, color.b);
}

// A refused text: dark red on pale red, readable on every theme the owner's colours may come from.
constexpr Win::COLORREF kRefusedText = Win::RGB(0x9A, 0x10, 0x10);
constexpr Win::COLORREF kRefusedBackground = Win::RGB(0xFF, 0xD8, 0xD8);

} // namespace

// Keeps a reference to the value, which must outlive the box: the destructor still removes a
// listener from it.
CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>& value)
    : m_value(value), m_textColor(GetSystemColorOfKind(0)), m_backgroundColor(GetSystemColorOfKind(1)),
      m_textBackgroundColor(GetSystemColorOfKind(1))
{
    m_value.GetValueChangedEvent().AddListener(m_valueListener);
    const CWidgetCursor cursor(kIBeamCursor);
    SetCursor(&cursor);
    SetSize(Core::C2DSize(75, 23));
}

CTextEditBoxBase::~CTextEditBoxBase()
{
    m_value.GetValueChangedEvent().RemoveListener(&m_valueListener);
    // The window goes first: its last messages must not reach a half-destroyed box.
    Destroy();
    DeleteBrush();
}

bool CTextEditBoxBase::Create(IWidget* parent)
{
    Win::InitCommonControls();
    // A new window starts from the value's text, so an edit left in an earlier window no longer
    // counts.
    m_modified = false;
    if (!CreateSystemWindow(m_clientEdge ? Win::WS_EX_CLIENTEDGE : 0, "Edit", nullptr,
                            Win::WS_CHILD | Win::WS_TABSTOP | Win::ES_AUTOHSCROLL, parent))
        return false;
    m_font.ApplyToWindow(m_window);
    SetTabStop(true);
    SetTextQuietly(m_value.GetValue());
    return m_window != nullptr;
}

const char* CTextEditBoxBase::GetText()
{
    m_textBuffer = m_window ? GetWindowTextUtf8(m_window) : std::string();
    return m_textBuffer.c_str();
}

void CTextEditBoxBase::SetText(const char* text)
{
    SetTextQuietly(text);
}

void CTextEditBoxBase::SetTextQuietly(const char* text)
{
    if (!m_window)
        return;
    // Restores the earlier state instead of clearing it, so a replacement nested in another leaves
    // the outer guard up.
    const bool guarded = m_guard;
    m_guard = true;
    SetWindowTextUtf8(m_window, text ? text : "");
    m_guard = guarded;
}

void CTextEditBoxBase::SelectAll()
{
    const char* text = m_value.GetValue();
    if (!m_window || !text || !*text)
        return;
    // Bytes of UTF-8, never fewer than the characters: a position past the end means the end.
    Win::SendMessageW(m_window, Win::EM_SETSEL, 0, static_cast<Win::LPARAM>(std::strlen(text)));
}

// Repaints without comparing texts. InvalidateAll would put the value's text back over typing that
// is not yet written, so the message handling and the refusal call this one.
void CTextEditBoxBase::InvalidateWidget()
{
    CWidget::InvalidateAll();
}

void CTextEditBoxBase::InvalidateAll()
{
    InvalidateWidget();
    // Under the guard a replacement is already running, and comparing now could start a second one
    // inside it.
    if (m_guard)
        return;
    const char* value = m_value.GetValue();
    // Setting equal text again would throw the caret back to the start. With change on type, each
    // keystroke's own write can return here through the value's event, and this comparison lets it
    // pass without touching the control.
    if (std::strcmp(GetText(), value ? value : "") != 0) {
        // The model's text replaces what the user typed and did not commit.
        SetTextQuietly(value);
        m_modified = false;
        SetRefused(false);
    }
}

void CTextEditBoxBase::Refuse()
{
    SetRefused(true);
    // The range 0 to -1 selects the whole text, so the next typed character replaces it.
    // m_modified stays set because the text is still unwritten.
    if (m_window)
        Win::SendMessageW(m_window, Win::EM_SETSEL, 0, -1);
}

void CTextEditBoxBase::SetRefused(bool refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    // The cached brush holds the colour of the former state; the next colour request makes a new
    // one.
    DeleteBrush();
    InvalidateWidget();
}

void CTextEditBoxBase::Commit()
{
    // A copy is needed: writing the value can lead through its change event to InvalidateAll and
    // GetText, which overwrites the buffer that GetText's pointer refers to.
    const std::string text = GetText();
    m_value.SetValue(text.c_str());
}

void CTextEditBoxBase::CommitTyped()
{
    if (!m_window || !m_modified)
        return;
    // Cleared before the write, so a second call made while the value is being set finds nothing
    // to commit.
    m_modified = false;
    Commit();
}

void CTextEditBoxBase::SetTextColor(const Core::CColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    InvalidateAll();
}

void CTextEditBoxBase::SetTextBackgroundColor(const Core::CColor& color)
{
    if (color == m_textBackgroundColor)
        return;
    m_textBackgroundColor = color;
    InvalidateAll();
}

void CTextEditBoxBase::SetBackgroundColor(const Core::CColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    // The brush is made from this colour and would keep the old fill. The text colours need no
    // such step, as they are set on the device context at each colour request.
    DeleteBrush();
    InvalidateAll();
}

void CTextEditBoxBase::DeleteBrush()
{
    if (m_brush)
        Win::DeleteObject(m_brush);
    m_brush = nullptr;
}

void CTextEditBoxBase::HandleNativeEvent(CWin32NativeEvent& event)
{
    if (IsDpiChange(event.GetMessage()))
        m_font.ApplyToWindow(m_window);
    const Win::UINT message = event.GetMessage();
    switch (message) {
    case Win::WM_SETFOCUS:
        if (!m_gestureHeldByOwner)
            m_value.BeginCapture();
        CWidget::HandleNativeEvent(event);
        event.SetResult(0);
        return;
    case Win::WM_KILLFOCUS:
        // Written before the capture ends, so the last edit still falls inside the user's gesture.
        CommitTyped();
        if (!m_gestureHeldByOwner)
            m_value.EndCapture();
        break;
    case Win::WM_CHAR:
        if (event.GetWParam() == 13) {
            if (m_modified && !IsReadable(GetText())) {
                // Neither written nor dropped: the user sees why nothing happened and types again.
                Refuse();
                event.SetResult(0);
                return;
            }
            // The order counts: the text is written inside the old capture, a new capture replaces
            // it, and only then do the listeners of the Enter event hear of it, with the value
            // already set.
            CommitTyped();
            if (!m_gestureHeldByOwner) {
                // Each Return ends one gesture of the box's.
                m_value.EndCapture();
                m_value.BeginCapture();
            }
            m_enterEvent.Notify();
            event.SetResult(0);
            InvalidateWidget();
            return;
        }
        // Tab and Return end here without reaching the control, since a single-line edit control
        // answers them with a beep.
        if (event.GetWParam() == 9) {
            event.SetResult(0);
            InvalidateWidget();
            return;
        }
        CWidget::HandleNativeEvent(event);
        InvalidateWidget();
        return;
    case kReflectedCommand:
        // Every change of the text, typed, pasted, cut, undone or cleared, reports EN_UPDATE; the program's own
        // replacements run under the guard.
        if (NotificationCode(event) == Win::EN_UPDATE && !m_guard) {
            m_modified = true;
            SetRefused(false);
            if (m_changeOnType)
                Commit();
        }
        break;
    case kReflectedEditColor:
    case kReflectedStaticColor: {
        // The message names the control that asks for colours in its LPARAM; a request from
        // another window gets no brush from this box.
        if (reinterpret_cast<Win::HWND>(event.GetLParam()) != m_window) {
            event.SetResult(0);
            return;
        }
        if (const auto dc = reinterpret_cast<Win::HDC>(event.GetWParam())) {
            Win::SetTextColor(dc, m_refused ? kRefusedText : ToColorRef(m_textColor));
            Win::SetBkColor(dc, m_refused ? kRefusedBackground : ToColorRef(m_textBackgroundColor));
            // The control only borrows the returned brush, so the box owns it and has to keep it
            // until painting is over.
            if (!m_brush)
                m_brush = Win::CreateSolidBrush(m_refused ? kRefusedBackground : ToColorRef(m_backgroundColor));
            event.SetResult(reinterpret_cast<Win::LRESULT>(m_brush));
        }
        return;
    }
    case Win::WM_PAINT:
        CWidget::HandleNativeEvent(event);
        // The colour requests of this paint came during the call above, so the brush is no longer
        // in use; the next request makes another.
        DeleteBrush();
        return;
    default:
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

// The holder is listed before the box base, so the bound control exists when that base stores its
// reference, and it is destroyed after the base has removed its listener.
CGUISysStringEditBox::CGUISysStringEditBox(Objects::TICaptureString* string)
    : THolder(string), CTextEditBoxBase(GetHeldObject())
{
    SetChangeOnType(true);
}

CGUISysParamTextEditBox::CGUISysParamTextEditBox(Objects::TICaptureParam* param)
    : THolder(param), CTextEditBoxBase(GetHeldObject())
{
    // Typing 150 therefore writes 150 once, on Return or when focus leaves, and not 1, 15 and 150
    // in turn.
    SetChangeOnType(false);
}

IParamFineEditBox* MakeNativeParamFineEditBox()
{
    // Made without a parameter; ConnectParam supplies one later.
    auto* box = new CGUISysParamTextEditBox();
    // The window stays open on a text it cannot take: the user sees why and types again.
    box->SetRefusesUnreadableText(true);
    box->SetGestureHeldByOwner(true);
    return box;
}

IFineEditBox* MakeNativeStringFineEditBox(Objects::TICaptureString& string)
{
    auto* box = new CGUISysStringEditBox(&string);
    // Neither focus nor Return will open or close a capture now, so the owner has to begin and end
    // it around the editing.
    box->SetGestureHeldByOwner(true);
    return box;
}

} // namespace Tessik::DataModel::GUIWidgets
