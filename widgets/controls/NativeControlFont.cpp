/*
 * Gives a native control its font and reads the control's font back as a framework font. The
 * chosen font is held here as a copy because WM_SETFONT hands the window only a handle, so the
 * object behind it must stay alive while the window uses it.
 */
#include "widgets/controls/NativeControlFont.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace Tessik::GUI::Widgets {

void CNativeControlFont::SetFont(const Graphics::IFont& font, Win::HWND window)
{
    m_font.reset(font.Clone());
    ApplyToWindow(window);
}

void CNativeControlFont::ApplyToWindow(Win::HWND window)
{
    if (!window)
        return;
    Graphics::IFont& font = m_font ? *m_font : Graphics::GetDefaultFont();
    Win::SendMessageW(window, Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(font.GetHandle()), Win::TRUE);
}

const Graphics::IFont& CNativeControlFont::GetFont(Win::HWND window)
{
    const auto handle = window ? reinterpret_cast<Win::HFONT>(Win::SendMessageW(window, Win::WM_GETFONT, 0, 0))
                               : nullptr;
    if (!handle)
        return m_font ? *m_font : Graphics::GetDefaultFont();
    // The description is read again only when the handle differs; such a rebuild ends the
    // reference returned before.
    if (!m_read || handle != m_readHandle) {
        Graphics::CFontDescription description;
        Graphics::ReadFontDescription(handle, description);
        m_read = std::make_unique<Graphics::CFont>(description);
        m_readHandle = handle;
    }
    return *m_read;
}

} // namespace Tessik::GUI::Widgets
