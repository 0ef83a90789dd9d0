// The font a native control draws its text with: the font chosen in logical size and, on a window whose
// DPI is not 96, a copy scaled to it; applied with WM_SETFONT, and read back from the window as a
// logical font.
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

    // Keeps a copy and applies it.
    void SetFont(const Graphics::IFont& font, Win::HWND window);
    // Nothing without a window; the default GUI font when none was chosen.
    void ApplyToWindow(Win::HWND window);
    // Adopts a font that someone else gave the window.
    void ReadFromWindow(Win::HWND window);
    // The window's font in logical size; the default GUI font before any was chosen or read.
    const Graphics::IFont& GetFont(Win::HWND window);

private:
    std::unique_ptr<Graphics::IFont> m_chosen;
    std::unique_ptr<Graphics::IFont> m_scaled;
    // A font found on the window that is not one of ours: never ours to delete.
    Win::HFONT m_adopted = nullptr;
};

} // namespace Tessik::GUI::Widgets
