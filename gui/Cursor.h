// A cursor a widget shows: one of the standard kinds, or a loaded cursor handle.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::GUI {

class CCursor
{
public:
    // Kinds as GetSystemCursor numbers them (0 the arrow).
    explicit CCursor(int kind);
    CCursor(const CCursor&) = default;
    CCursor& operator=(const CCursor&) = default;
    virtual ~CCursor() = default;

    virtual CCursor* Clone() const { return new CCursor(*this); }
    Win::HCURSOR GetHandle() const { return m_handle; }
    int GetKind() const { return m_kind; }

private:
    int m_kind;
    Win::HCURSOR m_handle;
};

} // namespace Tessik::GUI
