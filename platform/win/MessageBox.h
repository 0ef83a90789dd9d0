// Message boxes go through one provider: the layer's own modal box windows unless another one is
// installed (tests install a scripted one).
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
// The answer of a box closed without a button (Escape, the close box) that has no OK button.
constexpr int IDCANCEL = 2;
// Answers of a box with custom buttons: the first to the fourth button.
constexpr int IDCUSTOM1 = 23;
constexpr int IDCUSTOM2 = 24;
constexpr int IDCUSTOM3 = 25;
constexpr int IDCUSTOM4 = 26;
// The answer of a box that closed itself at its time-out.
constexpr int IDTIMEOUT = 32000;

class IMessageBoxProvider
{
public:
    virtual ~IMessageBoxProvider() = default;
    // A modal box; returns the button pressed (IDOK, ...), 0 when it could not be shown.
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
    // A modal box with custom buttons: labels joined by "\n"; returns IDOK or IDCUSTOM1..4, 0 on failure.
    virtual int ShowCustomMessageBox(HWND owner, const char* text, const char* caption, UINT type,
                                     const char* buttonLabels, int defaultButton) = 0;
    // The same box closing itself after timeoutMs (when above 0) with IDTIMEOUT. A provider without timers
    // shows the box without one.
    virtual int ShowTimedCustomMessageBox(HWND owner, const char* text, const char* caption, UINT type,
                                          const char* buttonLabels, int defaultButton, int timeoutMs)
    {
        static_cast<void>(timeoutMs);
        return ShowCustomMessageBox(owner, text, caption, type, buttonLabels, defaultButton);
    }
    // An MB_OK box that returns at once and closes itself when answered (or with its owner): for a report
    // inside a call that must not wait for a user. False when it could not be shown; a provider without
    // such boxes shows none.
    virtual bool ShowModelessMessageBox(HWND owner, const char* text, const char* caption, UINT type)
    {
        static_cast<void>(owner);
        static_cast<void>(text);
        static_cast<void>(caption);
        static_cast<void>(type);
        return false;
    }
};

// Installs the process-wide provider (not owned; null restores the layer's own) and returns the one
// installed before (null for the layer's own).
IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider);
// The installed provider, or the layer's own; never null.
IMessageBoxProvider* GetMessageBoxProvider();

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

} // namespace Tessik::Win
