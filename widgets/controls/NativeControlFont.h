// The font of a native control: the framework font its owner chose (the default GUI font when none),
// applied to the control's window with WM_SETFONT again whenever the window is made or its DPI changes.
#pragma once

#include "graphics/Font.h"
#include "platform/win/Types.h"

#include <memory>

namespace Tessik::GUI::Widgets {

class CNativeControlFont
{
public:
    CNativeControlFont() = default;
    CNativeControlFont(const CNativeControlFont&) = delete;
    CNativeControlFont& operator=(const CNativeControlFont&) = delete;

    // Keeps a copy; applies it at once when a window is given.
    void SetFont(const Graphics::IFont& font, Win::HWND window);
    // Nothing without a window.
    void ApplyToWindow(Win::HWND window);
    // The window's current font (WM_GETFONT); the kept or default font without a window.
    const Graphics::IFont& GetFont(Win::HWND window);
    bool IsSet() const { return m_font != nullptr; }

private:
    std::unique_ptr<Graphics::IFont> m_font;
    // What the window reported last, kept while the window keeps that font.
    std::unique_ptr<Graphics::IFont> m_read;
    Win::HFONT m_readHandle = nullptr;
};

} // namespace Tessik::GUI::Widgets
