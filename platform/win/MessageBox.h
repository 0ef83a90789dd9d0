// Message boxes go through one provider that the display back end installs and tests script; without
// a provider no box can be shown and the calls fail (0 / -1).
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
// Marks a box whose buttons carry the caller's own labels.
constexpr UINT MB_CUSTOMBUTTONS = 0x20000000;

constexpr int IDOK = 1;
// Answers of a box with custom buttons: the first to the fourth button.
constexpr int IDCUSTOM1 = 23;
constexpr int IDCUSTOM2 = 24;
constexpr int IDCUSTOM3 = 25;
constexpr int IDCUSTOM4 = 26;

class IMessageBoxProvider {
public:
    virtual ~IMessageBoxProvider() = default;
    // A modal box; returns the button pressed (IDOK, ...), 0 when it could not be shown.
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
    // A modal box with custom buttons: labels joined by "\n"; returns IDOK or IDCUSTOM1..4, 0 on failure.
    virtual int ShowCustomMessageBox(HWND owner, const char* text, const char* caption, UINT type,
                                     const char* buttonLabels, int defaultButton) = 0;
};

// Installs the process-wide provider (not owned; null removes it) and returns the previous one.
IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider);
IMessageBoxProvider* GetMessageBoxProvider();

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

} // namespace Tessik::Win
