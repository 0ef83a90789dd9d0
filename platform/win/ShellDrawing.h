// Drawing shared by the layer's own menus, message boxes and dialogs: plain flat shapes in the system
// colours and UTF-8 text through GDI, and a cairo context on a DC for the few strokes GDI lacks here.
#pragma once

#include <string>

#include "platform/win/Gdi.h"

typedef struct _cairo cairo_t;

namespace Tessik::Win::Detail {

void FillColour(HDC dc, const RECT& rect, COLORREF colour);
void FrameColour(HDC dc, const RECT& rect, COLORREF colour);
// Text in UTF-8 with DrawTextW's format; returns its height.
int DrawUtf8(HDC dc, const std::string& text, RECT rect, UINT format, COLORREF colour);
SIZE MeasureUtf8(HDC dc, const std::string& text, UINT format = DT_SINGLELINE);
// Wraps at spaces (and "\n") so that no line is wider than width; returns the lines' bounding size.
SIZE MeasureWrapped(HDC dc, const std::string& text, int width, std::string* wrapped);

// A cairo context in the DC's logical coordinates, clipped as the DC is; null when the DC has no surface.
class CDcCairo
{
public:
    explicit CDcCairo(HDC dc);
    ~CDcCairo();
    CDcCairo(const CDcCairo&) = delete;
    CDcCairo& operator=(const CDcCairo&) = delete;
    cairo_t* Get() const { return m_cr; }

private:
    HDC m_dc;
    cairo_t* m_cr = nullptr;
};

void DrawCheckMark(HDC dc, const RECT& box, COLORREF colour);
void DrawBullet(HDC dc, const RECT& box, COLORREF colour);
// A small triangle pointing right, centred in the box.
void DrawRightArrow(HDC dc, const RECT& box, COLORREF colour);

// A flat push button: the default one framed in the highlight colour, the focused one with a dotted
// inner frame, a pressed one darker.
void DrawPushButton(HDC dc, const RECT& rect, const std::string& label, bool isDefault, bool focused, bool pressed,
                    bool enabled);
// The message-box icon of an MB_ICON* value (nothing for none) in a square box.
void DrawMessageIcon(HDC dc, const RECT& box, UINT icon);

} // namespace Tessik::Win::Detail
