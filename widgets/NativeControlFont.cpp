/*
 * Keeps a control's font in logical size and hands the window a copy scaled to its DPI when the
 * factor requires one. Changes go out through ApplyToWindow; GetFont first reads the window back,
 * so a font set by other code replaces the stored one. The handles of the stored fonts tell an own
 * font from a foreign one.
 */
#include "widgets/NativeControlFont.h"

#include "gui/Win32Helpers.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

#include <cmath>

namespace Tessik::GUI::Widgets {

namespace {

bool NeedsScaling(double factor)
{
    // A factor of 0 or less means no scaling, which also keeps the division 1.0 / factor in
    // ReadFromWindow valid.
    return factor > 0 && factor != 1.0;
}

// Half away from zero.
int Round(double size)
{
    return static_cast<int>(size < 0 ? size - 0.5 : size + 0.5);
}

std::unique_ptr<Graphics::IFont> Resized(const Graphics::IFont& font, double factor)
{
    std::unique_ptr<Graphics::IFont> copy(font.Clone());
    Graphics::IFontDescription& description = copy->GetFont();
    // Sizes become whole numbers: 9 at factor 1.5 is 13.5 and becomes 14; back again, 14 / 1.5 is
    // 9.33 and becomes 9.
    description.SetSize(Round(description.GetSize() * factor), description.GetSizeUnit());
    return copy;
}

} // namespace

void CNativeControlFont::SetFont(const Graphics::IFont& font, Win::HWND window)
{
    m_chosen.reset(font.Clone());
    m_adopted = nullptr;
    ApplyToWindow(window);
}

void CNativeControlFont::ApplyToWindow(Win::HWND window)
{
    if (window == nullptr)
        return;
    if (m_chosen == nullptr)
        m_chosen.reset(Graphics::GetDefaultFont().Clone());
    const double factor = GetWindowScaleFactor(window);
    // The window lets go of the old copy's handle before the copy is deleted.
    std::unique_ptr<Graphics::IFont> previous = std::move(m_scaled);
    if (NeedsScaling(factor))
        m_scaled = Resized(*m_chosen, factor);
    Graphics::IFont& applied = m_scaled != nullptr ? *m_scaled : *m_chosen;
    // FALSE tells the control not to redraw at once.
    Win::SendMessageW(window, Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(applied.GetHandle()), Win::FALSE);
    m_adopted = nullptr;
}

void CNativeControlFont::ReadFromWindow(Win::HWND window)
{
    if (window == nullptr)
        return;
    const auto handle = reinterpret_cast<Win::HFONT>(Win::SendMessageW(window, Win::WM_GETFONT, 0, 0));
    // A null handle means the control uses the system font, and the stored fonts stay as they are.
    // An adopted handle was converted before.
    if (handle == nullptr || handle == m_adopted)
        return;
    if (m_scaled != nullptr && handle == m_scaled->GetHandle())
        return;
    // The chosen font's handle counts as own only without a scaled copy, since otherwise the copy
    // is what the window was given.
    if (m_scaled == nullptr && m_chosen != nullptr && handle == m_chosen->GetHandle())
        return;
    // A font someone else gave the window: its description is copied, its handle stays the window's,
    // and the fonts it replaces are no longer selected into the window.
    Graphics::CFontDescription description;
    Graphics::ReadFontDescription(handle, description);
    const Graphics::CFont found(description);
    const double factor = GetWindowScaleFactor(window);
    if (NeedsScaling(factor)) {
        // The font found is already in window size, so the logical size is obtained by dividing,
        // and the found size is kept as the scaled copy.
        m_chosen = Resized(found, 1.0 / factor);
        m_scaled.reset(found.Clone());
    } else {
        m_chosen.reset(found.Clone());
        m_scaled.reset();
    }
    m_adopted = handle;
}

const Graphics::IFont& CNativeControlFont::GetFont(Win::HWND window)
{
    ReadFromWindow(window);
    return m_chosen != nullptr ? *m_chosen : Graphics::GetDefaultFont();
}

} // namespace Tessik::GUI::Widgets
