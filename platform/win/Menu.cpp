// Menu handles live in a registry (stale handles fail); TrackPopupMenu works on a copy of the items taken
// when each level opens, so a menu changed or destroyed by a callback during the loop harms nothing.
#include "platform/win/Menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Error.h"
#include "platform/win/Focus.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/ShellDrawing.h"
#include "platform/win/ShellWindow.h"
#include "platform/win/Window.h"

namespace Tessik::Win {

namespace {

// Keeps a process-wide registry of menus and runs the modal loop that shows them as popups. The
// exported functions look a handle up in the registry under one mutex and edit or read item lists
// there; the A and W variants share templates, with text stored as UTF-8. TrackPopupMenu puts a
// tracker on its stack, which opens one popup window per menu level, takes the capture on the
// first and handles mouse and key messages itself until a choice or cancel. The choice is then
// returned or posted to the owner. The mutex is not recursive, and no window call is made while it
// is held.
struct Item
{
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // A plain handle, not ownership by pointer: it may go stale when that menu is destroyed on its
    // own, so users look it up in the registry before following it.
    HMENU subMenu = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;
    // UTF-8, with the ampersand mnemonics and the tab before the shortcut left in; RowOf splits it
    // when a popup opens.
    std::string text;
};

// A registry entry. Pointers to it, and to its items, hold only while the mutex is held, since
// another thread may destroy the menu or reallocate the item vector afterwards.
struct Menu
{
    bool popup = false;
    MENUINFO info;
    std::vector<Item> items;
};

// Guards the registry, each menu in it and the handle counter. Helpers that expect it held must
// not call the exported functions, which lock it again.
std::mutex g_menusMutex;
// Only counts up, so the handle of a destroyed menu is not given to a later one and a stale handle
// keeps failing.
std::uintptr_t g_nextMenu = 0x4D000;

// A function-local static, so the map is built on first use and does not depend on the
// initialisation order of other files.
std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static std::map<HMENU, std::unique_ptr<Menu>> menus;
    return menus;
}

// Called with the mutex held.
Menu* FindMenu(HMENU handle)
{
    const auto found = Menus().find(handle);
    if (found == Menus().end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return found->second.get();
}

// The item by position, or by command anywhere below the menu (the menu that holds it is returned).
Item* FindItem(HMENU handle, UINT item, BOOL byPosition, Menu** holder = nullptr, int depth = 0)
{
    // The depth limit ends the search when menus contain each other in a circle; without it the
    // recursion would not stop.
    Menu* menu = FindMenu(handle);
    if (!menu || depth > 32)
        return nullptr;
    if (byPosition) {
        // The position is unsigned, so a caller's -1 arrives as a huge number and fails here too.
        if (item >= menu->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return nullptr;
        }
        if (holder)
            *holder = menu;
        return &menu->items[item];
    }
    for (Item& candidate : menu->items) {
        // By command, only plain items match: separators and items that open a sub-menu are passed
        // over even if their id is equal. The first match in order wins, and a sub-menu is
        // searched before the items that follow it.
        if (!(candidate.type & MFT_SEPARATOR) && !candidate.subMenu && candidate.id == item) {
            if (holder)
                *holder = menu;
            return &candidate;
        }
        // The registry check skips sub-menus that were already destroyed, which would otherwise
        // make FindMenu report an invalid handle.
        if (candidate.subMenu && Menus().count(candidate.subMenu))
            if (Item* found = FindItem(candidate.subMenu, item, FALSE, holder, depth + 1))
                return found;
    }
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return nullptr;
}

HMENU NewMenu(bool popup)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    const HMENU handle = reinterpret_cast<HMENU>(g_nextMenu++);
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    Menus().emplace(handle, std::move(menu));
    return handle;
}

// Overloaded on the character type so that the templates below serve both variants. Neither
// overload uses the count, so the text has to end with a zero; null gives an empty string.
std::string TextOf(const char* text, UINT)
{
    return text ? text : "";
}
std::string TextOf(const WCHAR* text, UINT)
{
    return text ? Detail::ToUtf8(text, -1) : "";
}

// The size field tells whether the caller filled the structure this code was built with;
// everything else in it is read only after this check.
template <typename Char>
bool SizeOk(const TMenuItemInfo<Char>* info)
{
    if (!info || info->cbSize != sizeof(TMenuItemInfo<Char>)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Copies only the fields named in the mask, so Insert starts from the defaults of a fresh item and
// SetInfo leaves the others as they were. Called with the mutex held.
template <typename Char>
void Apply(Item& item, const TMenuItemInfo<Char>& info)
{
    const UINT mask = info.fMask;
    if (mask & MIIM_TYPE) {
        item.type = info.fType;
        // With the older combined flag, the text pointer means text only for string items; for a
        // separator, bitmap or owner-drawn item it may hold something else and must not be read as
        // a string.
        if (!(info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
            item.text = TextOf(info.dwTypeData, info.cch);
    }
    if (mask & MIIM_FTYPE)
        item.type = info.fType;
    if (mask & MIIM_STRING)
        item.text = TextOf(info.dwTypeData, info.cch);
    if (mask & MIIM_STATE)
        item.state = info.fState;
    if (mask & MIIM_ID)
        item.id = info.wID;
    if (mask & MIIM_SUBMENU)
        item.subMenu = info.hSubMenu;
    if (mask & MIIM_CHECKMARKS) {
        item.checked = info.hbmpChecked;
        item.unchecked = info.hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        item.data = info.dwItemData;
    if (mask & MIIM_BITMAP)
        item.bitmap = info.hbmpItem;
}

// Without a buffer, reports the length needed, not counting the final zero. With one, cch goes in
// as the buffer's capacity and comes back as the number of characters copied, again without the
// zero. The usual use is two calls, the second with the length plus one.
void CopyText(const std::string& text, char* buffer, UINT* cch)
{
    if (!buffer) {
        *cch = static_cast<UINT>(text.size());
        return;
    }
    // No room even for the final zero. Returning here also keeps the subtraction below from
    // wrapping round to a huge length.
    if (*cch == 0)
        return;
    std::size_t length = std::min<std::size_t>(text.size(), *cch - 1);
    // A cut must not split a UTF-8 sequence, so it moves back while the first byte left out is a
    // continuation byte. For "aé" (3 bytes) and a capacity of 3, the length starts at 2, the byte
    // there is the second half of é, and only "a" is copied.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    *cch = static_cast<UINT>(length);
}

// The same contract as the narrow overload, but lengths count UTF-16 units, so the text is
// converted before anything is measured.
void CopyText(const std::string& text, WCHAR* buffer, UINT* cch)
{
    const std::u16string wide = Detail::ToUtf16(text.c_str(), static_cast<int>(text.size()));
    if (!buffer) {
        *cch = static_cast<UINT>(wide.size());
        return;
    }
    if (*cch == 0)
        return;
    std::size_t length = std::min<std::size_t>(wide.size(), *cch - 1);
    // The cut would leave the first half of a surrogate pair at the end, so that half goes too.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] < 0xDC00)
        --length;
    std::memcpy(buffer, wide.data(), length * sizeof(WCHAR));
    buffer[length] = 0;
    *cch = static_cast<UINT>(length);
}

// By position, inserts before that index, and any index past the end appends. By command, inserts
// before the item found, or appends to the given menu when there is none.
template <typename Char>
BOOL Insert(HMENU handle, UINT where, BOOL byPosition, const TMenuItemInfo<Char>* info)
{
    if (!SizeOk(info))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_menusMutex);
    Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    Item item;
    Apply(item, *info);
    std::size_t index = menu->items.size();
    if (byPosition) {
        index = std::min<std::size_t>(where, menu->items.size());
    } else {
        Menu* holder = nullptr;
        Item* before = FindItem(handle, where, FALSE, &holder);
        if (before) {
            // The item found may sit in a sub-menu, so the new one goes into the menu that holds
            // it. The index comes from the pointer difference and must be taken before the
            // insertion moves the items.
            holder->items.insert(holder->items.begin() + (before - holder->items.data()), item);
            return TRUE;
        }
    }
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(index), item);
    return TRUE;
}

// Fills only the fields the mask asks for; the rest of the caller's structure stays untouched.
template <typename Char>
BOOL GetInfo(HMENU handle, UINT where, BOOL byPosition, TMenuItemInfo<Char>* info)
{
    if (!SizeOk(info))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_menusMutex);
    const Item* item = FindItem(handle, where, byPosition);
    if (!item)
        return FALSE;
    const UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = item->type;
    // The type flag alone also asks for the text, mirroring Apply. The count is updated even when
    // no buffer was given.
    if (mask & (MIIM_TYPE | MIIM_STRING))
        CopyText(item->text, info->dwTypeData, &info->cch);
    if (mask & MIIM_STATE)
        info->fState = item->state;
    if (mask & MIIM_ID)
        info->wID = item->id;
    if (mask & MIIM_SUBMENU)
        info->hSubMenu = item->subMenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = item->checked;
        info->hbmpUnchecked = item->unchecked;
    }
    if (mask & MIIM_DATA)
        info->dwItemData = item->data;
    if (mask & MIIM_BITMAP)
        info->hbmpItem = item->bitmap;
    return TRUE;
}

template <typename Char>
BOOL SetInfo(HMENU handle, UINT where, BOOL byPosition, const TMenuItemInfo<Char>* info)
{
    if (!SizeOk(info))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_menusMutex);
    Item* item = FindItem(handle, where, byPosition);
    if (!item)
        return FALSE;
    Apply(*item, *info);
    return TRUE;
}

// Destroys a menu and, through its items, the sub-menus below it. Handles no longer in the
// registry are passed over, so a sub-menu used twice is destroyed once.
void DestroyLocked(HMENU handle, int depth)
{
    const auto found = Menus().find(handle);
    if (found == Menus().end() || depth > 32)
        return;
    // Taken out of the registry before its items are visited: a menu that contains itself,
    // directly or through others, is then no longer found and the recursion ends. The local
    // pointer keeps the items alive for the loop.
    std::unique_ptr<Menu> menu = std::move(found->second);
    Menus().erase(found);
    for (const Item& item : menu->items)
        if (item.subMenu)
            DestroyLocked(item.subMenu, depth + 1);
}

} // namespace

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    // Checked here because DestroyLocked ignores unknown handles, while the caller needs a failure
    // and the error code.
    if (!FindMenu(menu))
        return FALSE;
    DestroyLocked(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    return Menus().count(menu) ? TRUE : FALSE;
}

BOOL SetMenuInfo(HMENU handle, const MENUINFO* info)
{
    if (!info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_menusMutex);
    Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    // The list grows while it is walked, so sub-menus of sub-menus are reached as well, level by
    // level. The pointers stay valid because the mutex is held until all are updated.
    std::vector<Menu*> targets{menu};
    // Sub-menus too when asked, depth first; each menu once.
    for (std::size_t i = 0; (info->fMask & MIM_APPLYTOSUBMENUS) && i < targets.size() && i < 256; ++i)
        for (const Item& item : targets[i]->items)
            if (item.subMenu && Menus().count(item.subMenu)) {
                // The count check before this matters: indexing the map with an unknown handle
                // would add an empty entry for it.
                Menu* sub = Menus()[item.subMenu].get();
                // Skipping menus already listed ends the walk when menus refer to each other in a
                // circle.
                if (std::find(targets.begin(), targets.end(), sub) == targets.end())
                    targets.push_back(sub);
            }
    for (Menu* target : targets) {
        if (info->fMask & MIM_STYLE)
            target->info.dwStyle = info->dwStyle;
        if (info->fMask & MIM_MAXHEIGHT)
            target->info.cyMax = info->cyMax;
        if (info->fMask & MIM_BACKGROUND)
            target->info.hbrBack = info->hbrBack;
        if (info->fMask & MIM_HELPID)
            target->info.dwContextHelpID = info->dwContextHelpID;
        if (info->fMask & MIM_MENUDATA)
            target->info.dwMenuData = info->dwMenuData;
    }
    return TRUE;
}

BOOL GetMenuInfo(HMENU handle, MENUINFO* info)
{
    if (!info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_menusMutex);
    const Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    if (info->fMask & MIM_STYLE)
        info->dwStyle = menu->info.dwStyle;
    if (info->fMask & MIM_MAXHEIGHT)
        info->cyMax = menu->info.cyMax;
    if (info->fMask & MIM_BACKGROUND)
        info->hbrBack = menu->info.hbrBack;
    if (info->fMask & MIM_HELPID)
        info->dwContextHelpID = menu->info.dwContextHelpID;
    if (info->fMask & MIM_MENUDATA)
        info->dwMenuData = menu->info.dwMenuData;
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    const Menu* menu = FindMenu(handle);
    // The -1 sets an unknown handle apart from a menu that is merely empty, which gives 0.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    return Insert(menu, item, byPosition, info);
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    return Insert(menu, item, byPosition, info);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
    return GetInfo(menu, item, byPosition, info);
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    return GetInfo(menu, item, byPosition, info);
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    return SetInfo(menu, item, byPosition, info);
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    return SetInfo(menu, item, byPosition, info);
}

// Only takes the item out of its list; a sub-menu it opened stays registered and its handle can be
// used again. DestroyMenu is what ends a sub-menu.
BOOL RemoveMenu(HMENU handle, UINT item, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    Menu* holder = nullptr;
    Item* found = FindItem(handle, item, (flags & MF_BYPOSITION) ? TRUE : FALSE, &holder);
    if (!found)
        return FALSE;
    // By command the item may lie in a nested menu, so it is erased from its holder, not
    // necessarily from the menu passed in.
    holder->items.erase(holder->items.begin() + (found - holder->items.data()));
    return TRUE;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    std::lock_guard<std::mutex> lock(g_menusMutex);
    const Menu* menu = FindMenu(handle);
    // The sign is tested before the cast, which would turn a negative position into a large one. A
    // valid item without a sub-menu gives null as well, but without an error code.
    if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<std::size_t>(position)].subMenu;
}

// ---- TrackPopupMenu ----

namespace {

constexpr const char* kPopupClass = "#32768";
constexpr int kBorder = 1;
constexpr int kPadding = 3;
constexpr int kCheckColumn = 26;
constexpr int kShortcutGap = 28;
constexpr int kArrowColumn = 22;
constexpr int kSeparatorHeight = 9;
constexpr int kMinimumWidth = 120;

// An item's text split for display. "Save &As\tCtrl+S" gives the label "Save &As", the shortcut
// "Ctrl+S" and the mnemonic 'a'.
struct Row
{
    std::string label;    // before the tab
    std::string shortcut; // after it
    // Lower case for ASCII letters, to match what OnChar compares with; 0 when the label has none.
    char16_t mnemonic = 0;
};

Row RowOf(const std::string& text)
{
    Row row;
    const std::size_t tab = text.find('\t');
    // Without a tab, the position is npos and substr returns the whole text.
    row.label = text.substr(0, tab);
    if (tab != std::string::npos)
        row.shortcut = text.substr(tab + 1);
    // Stops one short of the end, so an ampersand in last place has no character to mark and is
    // ignored.
    for (std::size_t i = 0; i + 1 < row.label.size(); ++i) {
        if (row.label[i] != '&')
            continue;
        // A doubled ampersand stands for a literal one; both are skipped so the second is not
        // taken as a mark.
        if (row.label[i + 1] == '&') {
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(row.label[i + 1]);
        // Only a single-byte character can be a mnemonic here; the lead byte of a longer UTF-8
        // sequence is not a character by itself. The first marked character ends the search either
        // way.
        if (c < 0x80)
            row.mnemonic = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        break;
    }
    return row;
}

// One open popup. The items, rows and rects vectors run in parallel: the same index means the same
// item in all three.
struct Level
{
    HMENU menu = nullptr;
    DWORD style = 0;
    std::vector<Item> items;
    std::vector<Row> rows;
    std::vector<RECT> rects; // client coordinates of the popup
    HWND window = nullptr;
    // The popup's place on the screen, as set when it was opened. HitTest relies on it instead of
    // asking the window.
    RECT screen;
    // Index of the highlighted item, -1 for none.
    int hot = -1;
    int labelWidth = 0;
};

bool Separator(const Item& item)
{
    return (item.type & MFT_SEPARATOR) != 0;
}

bool Enabled(const Item& item)
{
    return (item.state & MFS_GRAYED) == 0;
}

// The right and bottom edges are outside, so a point on the border between two rows belongs to
// just one of them.
bool Inside(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CTracker;
// Set only while TrackPopupMenu runs on this thread. It refuses nested menus and lets
// GetTrackingPopup find the open popups.
thread_local CTracker* t_tracker = nullptr;

class CTracker
{
public:
    CTracker(HWND owner, UINT flags) : m_owner(owner), m_flags(flags) {}

    ~CTracker() { CloseFrom(0); }

    // Adds a level for the menu and shows its window. On failure no level has been added. A null
    // rectangle means the root popup, placed by the flags; otherwise it is the parent row the
    // sub-menu should sit next to.
    bool Open(HMENU menu, POINT at, const RECT* besides)
    {
        Level level;
        level.menu = menu;
        {
            // The lock covers only the copying. Creating and showing the window below calls window
            // procedures, which may themselves use menu functions and would deadlock on a held
            // mutex.
            std::lock_guard<std::mutex> lock(g_menusMutex);
            const Menu* source = FindMenu(menu);
            if (!source)
                return false;
            level.items = source->items;
            level.style = source->info.dwStyle;
        }
        for (const Item& item : level.items)
            level.rows.push_back(RowOf(item.text));
        Detail::RegisterShellClass(kPopupClass, PopupProc);
        // Created hidden and one pixel in size, because Layout needs the window's device context
        // to measure text before the real size is known.
        level.window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP,
                                       at.x, at.y, 1, 1, m_owner, nullptr, nullptr, nullptr);
        if (!level.window)
            return false;
        // Until this is set, PopupProc finds no tracker and passes the messages of window creation
        // to the default procedure.
        SetWindowLongPtrA(level.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        const SIZE size = Layout(level);
        RECT placed = Place(size, at, besides);
        level.screen = placed;
        SetWindowPos(level.window, nullptr, placed.left, placed.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        // Added before the window is shown, because Paint looks the level up by its window and
        // would draw nothing if it were missing.
        m_levels.push_back(level);
        ShowWindow(level.window, SW_SHOWNA);
        return true;
    }

    void CloseFrom(std::size_t index)
    {
        // Closes from the deepest level upwards. Each level leaves the list before its window is
        // destroyed, so messages sent during the destruction no longer find it.
        while (m_levels.size() > index) {
            HWND window = m_levels.back().window;
            m_levels.pop_back();
            if (IsWindow(window))
                DestroyWindow(window);
        }
    }

    // Runs until a choice or a cancel; false when the menu could not be shown.
    bool Run(POINT at)
    {
        if (!Open(m_menu = m_rootMenu, at, nullptr))
            return false;
        // The pointer's starting place, against which OnMouse tells a real move from a move
        // message sent without one.
        GetCursorPos(&m_start);
        // The root popup holds the capture for all levels, so mouse messages arrive here even over
        // other windows; its loss ends the loop.
        SetCapture(m_levels[0].window);
        MSG msg;
        while (!m_done) {
            // Tested before each message, since a dispatched one may have destroyed the owner or
            // moved the capture. The handlers below also rely on there being at least one level.
            if (!IsWindow(m_owner) || m_levels.empty() || GetCapture() != m_levels[0].window) {
                m_done = true;
                break;
            }
            // No window filter: timers, painting and other messages of the thread's windows go on
            // being served while the menu is open.
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                WaitMessage();
                continue;
            }
            if (msg.message == WM_QUIT) {
                // Taking the quit message removed it, so it is posted again for the caller's own
                // loop to see.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
                // Uses the message's screen position, because with the capture held the client
                // coordinates would refer to the root popup whichever level lies under the
                // pointer.
                OnMouse(msg.message, msg.pt);
                continue;
            }
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                if (!OnKey(msg.wParam))
                    TranslateMessage(&msg);
                continue;
            }
            if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
                OnChar(static_cast<char16_t>(msg.wParam));
                continue;
            }
            // Remaining keyboard messages, such as key releases, are dropped so that the focused
            // window does not react to them.
            if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
                continue;
            DispatchMessageW(&msg);
        }
        // Released only if still ours; another window may have taken the capture meanwhile.
        if (!m_levels.empty() && GetCapture() == m_levels[0].window)
            ReleaseCapture();
        CloseFrom(0);
        return true;
    }

    HMENU m_rootMenu = nullptr;
    bool m_chosen = false;
    HMENU m_chosenMenu = nullptr;
    int m_chosenPosition = -1;
    UINT m_chosenId = 0;
    DWORD m_chosenStyle = 0;

    HWND Popup(int level) const
    {
        return level >= 0 && static_cast<std::size_t>(level) < m_levels.size() ? m_levels[level].window : nullptr;
    }

    void Paint(HWND window)
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!dc)
            return;
        for (const Level& level : m_levels)
            if (level.window == window)
                Draw(level, dc);
        EndPaint(window, &paint);
    }

    // Ends the loop but leaves a recorded choice alone, so the release of the capture after a
    // choice does not cancel it.
    void LostCapture() { m_done = true; }

private:
    static HFONT Font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

    // Measures the rows, fills in the item rectangles and returns the popup's size. Called once
    // per level, as it appends to the rectangles.
    SIZE Layout(Level& level)
    {
        HDC dc = GetDC(level.window);
        HGDIOBJ previous = dc ? SelectObject(dc, Font()) : nullptr;
        TEXTMETRICW metrics;
        const int textHeight = dc && GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 16;
        // At least 22 pixels, otherwise the text plus 8: a text height of 16 gives rows of 24.
        const int rowHeight = std::max(22, textHeight + 8);
        int labelWidth = 0, shortcutWidth = 0;
        for (const Row& row : level.rows) {
            if (!dc)
                break;
            labelWidth = std::max<int>(labelWidth, Detail::MeasureUtf8(dc, row.label).cx);
            if (!row.shortcut.empty())
                shortcutWidth =
                    std::max<int>(shortcutWidth, Detail::MeasureUtf8(dc, row.shortcut, DT_SINGLELINE | DT_NOPREFIX).cx);
        }
        if (dc) {
            SelectObject(dc, previous);
            ReleaseDC(level.window, dc);
        }
        level.labelWidth = labelWidth;
        // For a label of 80 and a shortcut of 40 this is 2 + 26 + 80 + 28 + 40 + 22 = 198. Without
        // any shortcut the gap is left out too, giving 130.
        const int width =
            std::max(kMinimumWidth, kBorder * 2 + kCheckColumn + labelWidth +
                                        (shortcutWidth ? kShortcutGap + shortcutWidth : 0) + kArrowColumn);
        // With rows of 24, an item, a separator and an item take 4 to 28, 28 to 37 and 37 to 61,
        // and the height returned is 65.
        int y = kBorder + kPadding;
        for (const Item& item : level.items) {
            const int height = Separator(item) ? kSeparatorHeight : rowHeight;
            level.rects.push_back(RECT{kBorder, y, width - kBorder, y + height});
            y += height;
        }
        return SIZE{width, y + kPadding + kBorder};
    }

    RECT Place(SIZE size, POINT at, const RECT* besides) const
    {
        // The alignment flags apply to the root popup only; a sub-menu starts from the point
        // OpenSubMenu worked out.
        RECT placed{at.x, at.y, at.x + size.cx, at.y + size.cy};
        if (!besides) {
            if (m_flags & TPM_RIGHTALIGN)
                OffsetBy(placed, -size.cx, 0);
            else if (m_flags & TPM_CENTERALIGN)
                OffsetBy(placed, -size.cx / 2, 0);
            if (m_flags & TPM_BOTTOMALIGN)
                OffsetBy(placed, 0, -size.cy);
            else if (m_flags & TPM_VCENTERALIGN)
                OffsetBy(placed, 0, -size.cy / 2);
        }
        // Kept on the screens when the back end has reported them.
        const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        if (screenWidth <= 0 || screenHeight <= 0)
            return placed;
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const int right = left + screenWidth, bottom = top + screenHeight;
        // A sub-menu that does not fit flips to the left of its parent: with a width of 200 and a
        // parent starting at 1700, it lands at 1500. The root popup is just pushed back to the
        // edge.
        if (placed.right > right)
            OffsetBy(placed, besides ? (besides->left - size.cx) - placed.left : right - placed.right, 0);
        if (placed.bottom > bottom)
            OffsetBy(placed, 0, bottom - placed.bottom);
        // The left and top edges are corrected last, so they win when a popup is larger than the
        // screen and its first items stay visible.
        if (placed.left < left)
            OffsetBy(placed, left - placed.left, 0);
        if (placed.top < top)
            OffsetBy(placed, 0, top - placed.top);
        return placed;
    }

    static void OffsetBy(RECT& rect, int dx, int dy)
    {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    }

    void Draw(const Level& level, HDC dc) const
    {
        RECT client;
        GetClientRect(level.window, &client);
        const COLORREF back = GetSysColor(COLOR_MENU), text = GetSysColor(COLOR_MENUTEXT);
        const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), frame = GetSysColor(COLOR_BTNSHADOW);
        Detail::FillColour(dc, client, back);
        Detail::FrameColour(dc, client, frame);
        HGDIOBJ previous = SelectObject(dc, Font());
        for (std::size_t i = 0; i < level.items.size(); ++i) {
            const Item& item = level.items[i];
            const RECT& rect = level.rects[i];
            if (Separator(item)) {
                // The line is one pixel high in the middle: a separator from 28 to 37 gets it at
                // 32.
                const int y = (rect.top + rect.bottom) / 2;
                Detail::FillColour(dc, RECT{rect.left + 4, y, rect.right - 4, y + 1}, frame);
                continue;
            }
            const bool hot = static_cast<int>(i) == level.hot;
            const bool enabled = Enabled(item);
            COLORREF ink = enabled ? text : grey;
            if (hot) {
                Detail::FillColour(dc, RECT{rect.left + 2, rect.top, rect.right - 2, rect.bottom},
                                   enabled ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DLIGHT));
                // A disabled item under the pointer gets a paler bar and keeps its grey text.
                if (enabled)
                    ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            if ((item.state & MFS_CHECKED) && !(level.style & MNS_NOCHECK)) {
                const RECT box{rect.left + 4, rect.top, rect.left + kCheckColumn - 2, rect.bottom};
                if (item.type & MFT_RADIOCHECK)
                    Detail::DrawBullet(dc, box, ink);
                else
                    Detail::DrawCheckMark(dc, box, ink);
            }
            const Row& row = level.rows[i];
            RECT label{rect.left + kCheckColumn, rect.top, rect.right - kArrowColumn, rect.bottom};
            Detail::DrawUtf8(dc, row.label, label, DT_SINGLELINE | DT_VCENTER | DT_LEFT, ink);
            if (!row.shortcut.empty()) {
                // Shortcuts start in one column behind the widest label, which is why Layout keeps
                // that width.
                RECT shortcut{rect.left + kCheckColumn + level.labelWidth + kShortcutGap, rect.top,
                              rect.right - kArrowColumn, rect.bottom};
                Detail::DrawUtf8(dc, row.shortcut, shortcut, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, ink);
            }
            if (item.subMenu)
                Detail::DrawRightArrow(dc, RECT{rect.right - kArrowColumn, rect.top, rect.right, rect.bottom}, ink);
        }
        SelectObject(dc, previous);
    }

    // The level and item under a screen point, deepest level first; false outside every popup.
    bool HitTest(POINT screen, std::size_t* level, int* item) const
    {
        // A sub-menu overlaps its parent by two pixels and lies on top, so the deeper level has to
        // win there.
        for (std::size_t l = m_levels.size(); l-- > 0;) {
            const Level& at = m_levels[l];
            if (!Inside(at.screen, screen))
                continue;
            *level = l;
            *item = -1;
            const POINT client{screen.x - at.screen.left, screen.y - at.screen.top};
            for (std::size_t i = 0; i < at.rects.size(); ++i)
                if (Inside(at.rects[i], client))
                    *item = static_cast<int>(i);
            return true;
        }
        return false;
    }

    // Repaints only when the item really changes; the whole popup is redrawn, which also clears
    // the old highlight.
    void SetHot(std::size_t level, int item)
    {
        Level& at = m_levels[level];
        if (at.hot == item)
            return;
        at.hot = item;
        InvalidateRect(at.window, nullptr, FALSE);
    }

    // Opens the sub-menu of the level's hot item as the next level (closing deeper ones).
    bool OpenSubMenu(std::size_t level)
    {
        // Deeper levels go first, even if the hot item turns out to have no sub-menu: they
        // belonged to the item that was hot before.
        CloseFrom(level + 1);
        const Level& at = m_levels[level];
        if (at.hot < 0)
            return false;
        const Item& item = at.items[static_cast<std::size_t>(at.hot)];
        if (!item.subMenu || !Enabled(item))
            return false;
        const RECT& rect = at.rects[static_cast<std::size_t>(at.hot)];
        const RECT besides{at.screen.left, at.screen.top + rect.top, at.screen.right, at.screen.top + rect.bottom};
        // Moved up by padding and border, 4 pixels, so that the sub-menu's first row lines up with
        // the parent's row. The rectangle is a local copy because adding a level may move the
        // parent in memory.
        return Open(item.subMenu, POINT{at.screen.right - 2, besides.top - kPadding - kBorder}, &besides);
    }

    bool Chooseable(const Item& item) const { return !Separator(item) && Enabled(item); }

    // Enter, a click or a mnemonic on an item: a sub-menu opens with its first item hot, an item is chosen.
    void Activate(std::size_t level, int index)
    {
        const Item& item = m_levels[level].items[static_cast<std::size_t>(index)];
        if (!Chooseable(item))
            return;
        // Must come before OpenSubMenu, which opens the sub-menu of whatever item is hot.
        SetHot(level, index);
        if (item.subMenu) {
            // Hovering may have opened this sub-menu already; it is then kept instead of being
            // closed and opened again.
            const bool open = m_levels.size() > level + 1 && m_levels[level + 1].menu == item.subMenu;
            if (!open && !OpenSubMenu(level))
                return;
            CloseFrom(level + 2);
            Step(level + 1, 1, true);
            return;
        }
        // The choice is copied out here because the levels are gone by the time TrackPopupMenu
        // reads it.
        m_chosen = true;
        m_chosenMenu = m_levels[level].menu;
        m_chosenPosition = index;
        m_chosenId = item.id;
        m_chosenStyle = m_levels[level].style;
        m_done = true;
    }

    // Moves the hot item of a level by one in a direction, over separators, wrapping at the ends.
    void Step(std::size_t level, int direction, bool fromStart)
    {
        Level& at = m_levels[level];
        const int count = static_cast<int>(at.items.size());
        // Starts just outside the list, so the first step lands on the first or last item.
        // Disabled items can become hot as well, though Activate refuses them.
        int index = fromStart ? (direction > 0 ? -1 : count) : at.hot;
        // At most one full round, so a menu of nothing but separators does not loop for ever. With
        // three items and the last one hot, a step down goes to 3 and wraps to 0.
        for (int tries = 0; tries < count; ++tries) {
            index += direction;
            if (index < 0)
                index = count - 1;
            if (index >= count)
                index = 0;
            if (!Separator(at.items[static_cast<std::size_t>(index)])) {
                SetHot(level, index);
                return;
            }
        }
    }

    void OnMouse(UINT message, POINT screen)
    {
        std::size_t level = 0;
        int item = -1;
        const bool over = HitTest(screen, &level, &item);
        const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
        const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
        // The right button chooses only when the caller asked for it; the left one does in any
        // case.
        const bool usable = left || (right && (m_flags & TPM_RIGHTBUTTON));
        if (message == WM_MOUSEMOVE) {
            if (screen.x != m_start.x || screen.y != m_start.y)
                m_armed = true;
            if (!over) {
                // Off the menus: the deepest level forgets its hot item unless its sub-menu is open.
                if (m_levels.back().hot >= 0)
                    SetHot(m_levels.size() - 1, -1);
                return;
            }
            if (item < 0 || m_levels[level].hot == item)
                return;
            // Hovering opens a sub-menu at once and, through OpenSubMenu, closes those of the item
            // left behind.
            SetHot(level, item);
            OpenSubMenu(level);
            return;
        }
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
            message == WM_XBUTTONDOWN) {
            if (!over)
                m_done = true; // a click outside closes without a choice
            else
                m_armed = true;
            return;
        }
        if ((message == WM_LBUTTONUP || message == WM_RBUTTONUP) && usable) {
            // The release of the click that opened the menu chooses nothing.
            if (!m_armed) {
                m_armed = true;
                return;
            }
            if (over && item >= 0)
                Activate(level, item);
        }
    }

    // True when the key was the menu's.
    bool OnKey(WPARAM key)
    {
        // Keys go to the deepest open level. The loop in Run has made sure that there is one.
        const std::size_t deepest = m_levels.size() - 1;
        Level& at = m_levels[deepest];
        switch (key) {
        case VK_UP:
            // With nothing hot, Up starts at the last item and Down at the first.
            Step(deepest, -1, at.hot < 0);
            return true;
        case VK_DOWN:
            Step(deepest, 1, at.hot < 0);
            return true;
        case VK_HOME:
            Step(deepest, 1, true);
            return true;
        case VK_END:
            Step(deepest, -1, true);
            return true;
        case VK_RIGHT:
            // Right only opens sub-menus; on a plain item it does nothing, but still counts as the
            // menu's key.
            if (at.hot >= 0 && at.items[static_cast<std::size_t>(at.hot)].subMenu)
                Activate(deepest, at.hot);
            return true;
        case VK_LEFT:
            if (deepest > 0)
                CloseFrom(deepest);
            return true;
        case VK_ESCAPE:
            // Escape goes back one level at a time and cancels only from the root, whereas Left
            // stays on the root.
            if (deepest > 0)
                CloseFrom(deepest);
            else
                m_done = true;
            return true;
        case VK_RETURN:
            if (at.hot >= 0)
                Activate(deepest, at.hot);
            return true;
        default:
            return false;
        }
    }

    void OnChar(char16_t unit)
    {
        // Folds ASCII capitals to match the mnemonics RowOf stores, so Shift and Caps Lock make no
        // difference.
        const char16_t wanted = unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit;
        const std::size_t deepest = m_levels.size() - 1;
        Level& at = m_levels[deepest];
        std::vector<int> matches;
        for (std::size_t i = 0; i < at.rows.size(); ++i)
            if (at.rows[i].mnemonic && at.rows[i].mnemonic == wanted && !Separator(at.items[i]))
                matches.push_back(static_cast<int>(i));
        // A letter that belongs to one item acts at once, like Enter on it.
        if (matches.size() == 1) {
            Activate(deepest, matches[0]);
            return;
        }
        // Several items share the letter: each press moves to the next of them.
        for (int index : matches)
            if (index > at.hot) {
                // With matches at 1, 4 and 6 and item 4 hot, 6 becomes hot; from 6 no later match
                // is left and the code below goes back to 1.
                SetHot(deepest, index);
                return;
            }
        if (!matches.empty())
            SetHot(deepest, matches[0]);
    }

    HWND m_owner;
    UINT m_flags;
    // The root menu as given to the first Open; each level keeps its own handle.
    HMENU m_menu = nullptr;
    std::vector<Level> m_levels;
    POINT m_start;
    bool m_done = false;
    // Whether the next button release may choose an item; see OnMouse.
    bool m_armed = false;
};

LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null during creation, before Open has stored the tracker; such messages fall through to the
    // default procedure.
    auto* tracker = reinterpret_cast<CTracker*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (tracker) {
        switch (message) {
        case WM_PAINT:
            tracker->Paint(window);
            return 0;
        case WM_ERASEBKGND:
            // Claims the erasing as done, since Draw fills the whole client area; a separate erase
            // would only flicker.
            return 1;
        case WM_MOUSEACTIVATE:
            // A click on the popup must not take the activation away from the owner's window.
            return MA_NOACTIVATE;
        case WM_CAPTURECHANGED:
            // Only the root popup's loss to another window counts. A root being closed has already
            // left the list and no longer matches.
            if (reinterpret_cast<HWND>(lParam) != window && tracker->Popup(0) == window)
                tracker->LostCapture();
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (t_tracker) {
        SetLastError(ERROR_ACCESS_DENIED); // one menu at a time on a thread
        return FALSE;
    }
    CTracker tracker(owner, flags);
    tracker.m_rootMenu = menu;
    // Set before Run and cleared right after it, as the tracker lives on this stack frame.
    t_tracker = &tracker;
    const bool shown = tracker.Run(POINT{x, y});
    t_tracker = nullptr;
    if (!shown)
        return FALSE;
    if (flags & TPM_RETURNCMD)
        return tracker.m_chosen ? static_cast<BOOL>(tracker.m_chosenId) : 0;
    if (tracker.m_chosen) {
        MENUINFO info;
        info.fMask = MIM_STYLE;
        GetMenuInfo(menu, &info);
        // Reporting by position applies if either the chosen item's menu or the root asks for it.
        // The position alone is ambiguous across sub-menus, so the message carries the menu's
        // handle too.
        if ((tracker.m_chosenStyle | info.dwStyle) & MNS_NOTIFYBYPOS)
            PostMessageW(owner, WM_MENUCOMMAND, static_cast<WPARAM>(tracker.m_chosenPosition),
                         reinterpret_cast<LPARAM>(tracker.m_chosenMenu));
        else
            PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(tracker.m_chosenId), 0), 0);
    }
    // Means the menu was shown; without the return flag, a cancel also ends here, just with
    // nothing posted.
    return TRUE;
}

namespace Detail {

HWND GetTrackingPopup(int level)
{
    // Level 0 is the root popup. Gives null when this thread tracks no menu or the level is not
    // open.
    return t_tracker ? t_tracker->Popup(level) : nullptr;
}

} // namespace Detail

} // namespace Tessik::Win
