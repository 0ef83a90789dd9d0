// The "Static" class: text on the parent's background, aligned left, centred or right and broken
// between words to the control's width; "&" marks a mnemonic unless SS_NOPREFIX. Only SS_NOTIFY
// statics take the mouse (STN_CLICKED).
#include "platform/win/ControlSupport.h"

#include "platform/win/GdiObjects.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

namespace Tessik::Win::Detail {

namespace {

void Paint(HWND hwnd, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The order of colours matters: the window text colour is set before the parent is asked, so a
    // colour it may put on the DC is kept, while the grey of a disabled control comes afterwards
    // and wins.
    PaintParentBackground(hwnd, dc, WM_CTLCOLORSTATIC);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    const int length = GetWindowTextLengthA(hwnd);
    // One byte more than the length, for the terminator that GetWindowTextA writes; the resize
    // below cuts it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    const DWORD type = style & SS_TYPEMASK;
    // WrapText has already broken the text, so each line is drawn as a single one and DrawTextW
    // does no splitting of its own.
    UINT format = DT_SINGLELINE | (style & SS_NOPREFIX ? DT_NOPREFIX : 0);
    format |= type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    const std::vector<std::u16string> lines = WrapText(dc, ToUtf16(text.c_str(), -1), client.right - client.left);
    const int height = LineHeight(dc);
    int y = client.top;
    // Two lines of 16 in a client height of 40 start at (40 - 32) / 2 = 4; text taller than the
    // control gets a negative start and loses as much above as below.
    if (style & SS_CENTERIMAGE)
        y = (client.bottom - static_cast<int>(lines.size()) * height) / 2;
    for (const std::u16string& line : lines) {
        RECT row{client.left, y, client.right, y + height};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &row, format);
        y += height;
    }
    SelectObject(dc, oldFont);
}

} // namespace

LRESULT StaticProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, dc); });
    switch (message) {
    case WM_NCHITTEST:
        // HTTRANSPARENT hands the mouse on to the window beneath.
        return StyleOf(hwnd) & SS_NOTIFY ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_SETTEXT:
    case WM_SETFONT: {
        // The default procedure stores the text or font first, so that the repaint finds the new
        // one.
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace Tessik::Win::Detail
