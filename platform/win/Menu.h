// Menus of the window layer: menu handles holding items (text, separators, sub-menus, check and grey
// states, item data), and TrackPopupMenu, which shows a popup menu in windows of the layer with its own
// modal loop and reports the choice to the owner.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

using ULONG_PTR = std::uintptr_t;

// A choice from a menu with MNS_NOTIFYBYPOS: wParam the item's position, lParam the menu holding it.
constexpr UINT WM_MENUCOMMAND = 0x0126;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_BITMAP = 0x0004;
constexpr UINT MFT_MENUBARBREAK = 0x0020;
constexpr UINT MFT_MENUBREAK = 0x0040;
constexpr UINT MFT_OWNERDRAW = 0x0100;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFT_RIGHTORDER = 0x2000;
constexpr UINT MFT_RIGHTJUSTIFY = 0x4000;

constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;
constexpr UINT MFS_DEFAULT = 0x1000;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;

constexpr DWORD MIM_MAXHEIGHT = 0x00000001;
constexpr DWORD MIM_BACKGROUND = 0x00000002;
constexpr DWORD MIM_HELPID = 0x00000004;
constexpr DWORD MIM_MENUDATA = 0x00000008;
constexpr DWORD MIM_STYLE = 0x00000010;
constexpr DWORD MIM_APPLYTOSUBMENUS = 0x80000000;

constexpr DWORD MNS_NOCHECK = 0x80000000;
constexpr DWORD MNS_MODELESS = 0x40000000;
constexpr DWORD MNS_DRAGDROP = 0x20000000;
constexpr DWORD MNS_AUTODISMISS = 0x10000000;
constexpr DWORD MNS_NOTIFYBYPOS = 0x08000000;
constexpr DWORD MNS_CHECKORBMP = 0x04000000;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// Texts are UTF-8 in the A form, UTF-16 in the W form.
template <typename Char>
struct TMenuItemInfo
{
    UINT cbSize = sizeof(TMenuItemInfo);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    ULONG_PTR dwItemData = 0;
    Char* dwTypeData = nullptr;
    UINT cch = 0;
    HBITMAP hbmpItem = nullptr;
};
using MENUITEMINFOA = TMenuItemInfo<char>;
using MENUITEMINFOW = TMenuItemInfo<WCHAR>;
static_assert(sizeof(MENUITEMINFOW) == 80);

struct MENUINFO
{
    DWORD cbSize = sizeof(MENUINFO);
    DWORD fMask = 0;
    DWORD dwStyle = 0;
    UINT cyMax = 0;
    HBRUSH hbrBack = nullptr;
    DWORD dwContextHelpID = 0;
    ULONG_PTR dwMenuData = 0;
};
static_assert(sizeof(MENUINFO) == 40);

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the sub-menus of its items too.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL SetMenuInfo(HMENU menu, const MENUINFO* info);
BOOL GetMenuInfo(HMENU menu, MENUINFO* info);
int GetMenuItemCount(HMENU menu);

// Inserts before the item (by position, or by command anywhere in the menu's tree); a position past the
// end appends.
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// MIIM_STRING / MIIM_TYPE: with a null dwTypeData, cch receives the text's length; otherwise the text is
// copied, cut to cch - 1 units with its zero, and cch receives the copied length.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// Takes the item out; its sub-menu is left alive.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);

// Shows the popup menu at the screen point and returns when it closes. The choice goes to the owner as
// one posted WM_MENUCOMMAND (when the chosen item's menu or the tracked menu has MNS_NOTIFYBYPOS) or
// WM_COMMAND with the item's identifier; with TPM_RETURNCMD nothing is posted and the identifier (0 for
// none) is returned. The mouse (left button, and the right one with TPM_RIGHTBUTTON) and the keyboard
// (arrows, Home/End, Enter, Escape, mnemonics after "&") choose; a click outside closes. Greyed items and
// separators cannot be chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* reserved2);

namespace Detail {

// The popup window of the menu level (0: the tracked menu) while a TrackPopupMenu runs on this thread,
// null otherwise; for tests and screenshots.
HWND GetTrackingPopup(int level);

} // namespace Detail

} // namespace Tessik::Win
