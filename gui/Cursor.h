// A cursor a widget shows: one of the standard kinds, or a loaded cursor handle. (The graphics layer's
// CCursor is the shared cursor of a resource file.)
#pragma once

#include "platform/win/Types.h"

namespace Tessik::GUI {

class CWidgetCursor
{
public:
    // Kinds as GetSystemCursor numbers them (0 the arrow).
    explicit CWidgetCursor(int kind);
    CWidgetCursor(const CWidgetCursor&) = default;
    CWidgetCursor& operator=(const CWidgetCursor&) = default;
    virtual ~CWidgetCursor() = default;

    virtual CWidgetCursor* Clone() const { return new CWidgetCursor(*this); }
    Win::HCURSOR GetHandle() const { return m_handle; }
    int GetKind() const { return m_kind; }

protected:
    // A cursor of its own (kind -1), kept alive by the subclass.
    explicit CWidgetCursor(Win::HCURSOR handle) : m_kind(-1), m_handle(handle) {}

private:
    int m_kind;
    Win::HCURSOR m_handle;
};

} // namespace Tessik::GUI
