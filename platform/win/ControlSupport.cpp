// Registration of the control classes and the pieces the controls share.
#include "platform/win/ControlSupport.h"

#include "platform/win/Cursor.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Styles.h"

#include <algorithm>
#include <mutex>

namespace Tessik::Win {

namespace Detail {

// Both InitCommonControls and InitCommonControlsEx end here. Repeated calls are harmless:
// call_once runs the registration for the first caller and makes concurrent callers wait until it
// has finished.
void RegisterSystemClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct Entry
        {
            const char* name;
            WNDPROC procedure;
            UINT style;
            LPCSTR cursor;
        };
        const Entry entries[] = {
            {"Button", ButtonProcedure, CS_DBLCLKS, IDC_ARROW},
            {"Edit", EditProcedure, CS_DBLCLKS, IDC_IBEAM},
            {"ComboBox", ComboBoxProcedure, CS_DBLCLKS, IDC_ARROW},
            {kComboListClass, ComboListProcedure, 0, IDC_ARROW},
            {"SysTabControl32", TabControlProcedure, CS_DBLCLKS, IDC_ARROW},
            {"tooltips_class32", TooltipProcedure, 0, IDC_ARROW},
            {"Static", StaticProcedure, 0, IDC_ARROW},
            {"ScrollBar", ScrollBarProcedure, CS_DBLCLKS, IDC_ARROW},
        };
        for (const Entry& entry : entries) {
            WNDCLASSEXA record;
            record.cbSize = sizeof record;
            record.style = entry.style | CS_GLOBALCLASS;
            record.lpfnWndProc = entry.procedure;
            record.hCursor = LoadCursorA(nullptr, entry.cursor);
            record.lpszClassName = entry.name;
            RegisterClassExA(&record);
        }
    });
}

bool TrackHover(HWND control, UINT message, bool* hot)
{
    // The leave request is made only on the change from not hot to hot, so further moves over a
    // hot control fall through to false and cause no repaint.
    if (message == WM_MOUSEMOVE && !*hot) {
        TRACKMOUSEEVENT request;
        request.dwFlags = TME_LEAVE;
        request.hwndTrack = control;
        TrackMouseEvent(&request);
        *hot = true;
    } else if (message == WM_MOUSELEAVE && *hot) {
        *hot = false;
    } else {
        return false;
    }
    InvalidateRect(control, nullptr, FALSE);
    return true;
}

void NotifyCommand(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    const int id = static_cast<int>(GetWindowLongPtrA(control, GWLP_ID));
    // The id goes in the low word and the code in the high one: id 5 with code 1 gives 0x00010005.
    // The send is synchronous, so the parent's handler has run, and may have destroyed the
    // control, by the time this returns.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, UINT code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    // The header lives on this stack frame, so the parent may read it only while handling the
    // message.
    NMHDR header;
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(control, GWLP_ID));
    header.code = code;
    return SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The font stays the property of whoever set it, or of the system for the stock font, so callers
// must not delete it.
HFONT ControlFont(HWND control)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int Scaled(HWND control, int length)
{
    const UINT dpi = GetDpiForWindow(control);
    // Adding 48, half of 96, rounds lengths of zero or more to the nearest unit: 3 at 144 DPI is
    // (432 + 48) / 96 = 5. The product is taken in long long so that it cannot overflow an int. A
    // DPI of 0 leaves the length as it is.
    return dpi ? static_cast<int>((static_cast<long long>(length) * dpi + 48) / 96) : length;
}

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
}

CDCCairo::CDCCairo(HDC dc) : m_dc(dc)
{
    DrawingTarget target;
    // Returning before BeginDCDrawing leaves m_cairo null, which tells callers there is nothing to
    // draw on and the destructor that there is no drawing to end.
    if (!GetDCDrawingTarget(dc, &target) || !target.surface)
        return;
    BeginDCDrawing(dc);
    m_cairo = cairo_create(target.surface);
    // The clip rectangles are shifted by the surface origin alone, so they must be added before
    // the translation below, which also includes the viewport origin.
    for (const RECT& r : target.clip)
        cairo_rectangle(m_cairo, r.left + target.surfaceOrigin.x, r.top + target.surfaceOrigin.y, r.right - r.left,
                        r.bottom - r.top);
    // An empty list means that nothing may be painted; the rectangle without area makes the clip
    // empty too.
    if (target.clip.empty())
        cairo_rectangle(m_cairo, 0, 0, 0, 0);
    cairo_clip(m_cairo);
    cairo_translate(m_cairo, target.surfaceOrigin.x + target.viewportOrigin.x,
                    target.surfaceOrigin.y + target.viewportOrigin.y);
}

CDCCairo::~CDCCairo()
{
    if (!m_cairo)
        return;
    // The context goes first, while the drawing begun on the DC is still open.
    cairo_destroy(m_cairo);
    EndDCDrawing(m_dc);
}

CMeasureDC::CMeasureDC(HWND control) : m_dc(CreateCompatibleDC(nullptr))
{
    m_oldFont = SelectObject(m_dc, ControlFont(control));
}

CMeasureDC::~CMeasureDC()
{
    // The control's font is only borrowed, so it is selected out before the DC is deleted.
    SelectObject(m_dc, m_oldFont);
    DeleteDC(m_dc);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawFocusRectangle(HDC dc, const RECT& rect)
{
    CDCCairo cr(dc);
    // The outline is one unit smaller than the rectangle each way, so a side under 2 would leave
    // it no extent.
    if (!cr || rect.right - rect.left < 2 || rect.bottom - rect.top < 2)
        return;
    const double dash = 1.0;
    cairo_set_dash(cr.get(), &dash, 1, 0);
    cairo_set_line_width(cr.get(), 1);
    SetSourceColour(cr.get(), GetSysColor(COLOR_WINDOWTEXT));
    // Cairo centres a stroke on its path, so the half-unit inset makes a line of width 1 cover
    // whole pixels: with left 10 and right 20 the path runs from 10.5 to 19.5 and fills columns 10
    // to 19.
    cairo_rectangle(cr.get(), rect.left + 0.5, rect.top + 0.5, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
    cairo_stroke(cr.get());
}

void PaintParentBackground(HWND control, HDC dc, UINT message)
{
    RECT client;
    GetClientRect(control, &client);
    HWND parent = GetParent(control);
    if (parent) {
        if (HBRUSH brush = reinterpret_cast<HBRUSH>(
                SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)))) {
            // The brush still belongs to the parent and is not deleted here.
            FillRect(dc, &client, brush);
            return;
        }
        // The parent paints its own background into our area, as a transparent control looks.
        POINT origin{0, 0};
        ClientToScreen(control, &origin);
        ScreenToClient(parent, &origin);
        const int saved = SaveDC(dc);
        // Shifts the DC so that the parent's coordinates fit the control: for a control at (30,
        // 40) in the parent the viewport moves by (-30, -40), and what the parent draws at (30,
        // 40) lands on the control's corner.
        OffsetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
        const bool erased = SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
        if (erased)
            SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // Undoes the shift and whatever the parent selected into the DC, which the fallback fill
        // below relies on, since it uses the control's own coordinates.
        RestoreDC(dc, saved);
        if (erased)
            return;
    }
    // A system colour index plus one stands in for a brush handle; the one keeps index 0 apart
    // from a null handle.
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
}

int TextWidth(HDC dc, const std::u16string& text)
{
    SIZE size;
    if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

int LineHeight(HDC dc)
{
    TEXTMETRICW metrics;
    return GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 13;
}

// Each pass of the outer loop takes one line of the source, so the result is never empty: empty
// text gives one empty line, and "a\n" gives "a" and an empty line.
std::vector<std::u16string> WrapText(HDC dc, const std::u16string& text, int maxWidth)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(u'\n', start);
        std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        if (maxWidth <= 0 || TextWidth(dc, line) <= maxWidth) {
            lines.push_back(line);
        } else {
            std::u16string current;
            std::size_t i = 0;
            // Fills greedily: if six characters of equal width fit, "aaa bb cc" grows to "aaa bb",
            // finds "aaa bb cc" too wide, and so yields "aaa bb" and "cc".
            while (i < line.size()) {
                std::size_t wordEnd = line.find(u' ', i);
                if (wordEnd == std::u16string::npos)
                    wordEnd = line.size();
                const std::u16string word = line.substr(i, wordEnd - i);
                const std::u16string candidate = current.empty() ? word : current + u' ' + word;
                // The test for an empty current lets an overlong word start a line, without an
                // empty line being pushed before it.
                if (!current.empty() && TextWidth(dc, candidate) > maxWidth) {
                    lines.push_back(current);
                    current = word;
                } else {
                    current = candidate;
                }
                // Steps over the space; after the last word this passes the end of the line and
                // stops the loop.
                i = wordEnd + 1;
            }
            // The loop pushes a line only when the next word overflows it, so the last one is
            // still pending here.
            lines.push_back(current);
        }
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace Detail

void InitCommonControls()
{
    Detail::RegisterSystemClasses();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    // Only the size is checked; whichever classes the caller asks for, all of them are registered.
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    Detail::RegisterSystemClasses();
    return TRUE;
}

} // namespace Tessik::Win
