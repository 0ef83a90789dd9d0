// Window and class tables of the layer, creation and destruction order, window longs, properties,
// relations, z-order and geometry.
#include "platform/win/Window.h"

#include "platform/win/ControlSupport.h"
#include "platform/win/Cursor.h"
#include "platform/win/Display.h"
#include "platform/win/Dpi.h"
#include "platform/win/Focus.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace Tessik::Win {

namespace Detail {

// The tables are built on the first call and not deleted, so threads and static destructors that
// still run at process exit find them intact.
LayerState& State()
{
    static LayerState* state = new LayerState;
    return *state;
}

// The caller holds the state mutex. The raw pointer stays good while that lock is held, because
// EraseFromTables removes records under it; look the handle up again after unlocking. An unknown
// handle gives null.
Window* FindLocked(HWND hwnd)
{
    auto& windows = State().windows;
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows.end() ? nullptr : it->second.get();
}

namespace {

void MakeUpperAscii(std::string& text)
{
    // Bytes outside a to z pass through, so the multi-byte sequences of UTF-8 text stay whole and
    // the result does not depend on the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

// Null becomes an empty string. Atom names are keyed in this upper-case form, which
// PropertyKeyLocked also gives to property names.
std::string UpperAscii(const char* text)
{
    std::string result(text ? text : "");
    MakeUpperAscii(result);
    return result;
}

// Class keys use this lower-case form, both when a class is registered and when it is looked up;
// the two must match or a registered class is not found.
std::string LowerAscii(const char* text)
{
    std::string result(text ? text : "");
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace Detail

using namespace Detail;

namespace {

// One value per thread, so a failure on one thread does not overwrite the code another is about to
// read.
thread_local DWORD t_lastError = 0;

// Picks the z-order list a window belongs to from its parent field, the first entry being the top.
// Because the field decides, a window must be unlinked before its parent changes, else the wrong
// list is searched. A parent that is not in the tables counts as none. The result refers to the
// live list, not a copy.
std::vector<HWND>& SiblingsLocked(Window& window)
{
    LayerState& state = State();
    if (window.parent == HWND_MESSAGE)
        return state.messageOnly;
    if (window.parent)
        if (Window* parent = FindLocked(window.parent))
            return parent->children;
    return state.topLevel;
}

// Removes each occurrence and leaves the order of the rest; a handle that is not in the list
// changes nothing. It invalidates iterators into the list.
void Unlink(std::vector<HWND>& list, HWND hwnd)
{
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// Inserts into a top-level list: topmost windows stay above the others.
void InsertTopLevelLocked(std::vector<HWND>& list, HWND hwnd, bool atTop)
{
    // The topmost flag is read from the window's record, so the record must be in the table and
    // its flag up to date before the call; a window that is not found is placed as a plain one.
    Window* window = FindLocked(hwnd);
    const bool topmost = window && (window->exStyle & WS_EX_TOPMOST);
    // The border between the two groups: the first window without the topmost flag, or the end
    // when all have it.
    auto firstPlain = std::find_if(list.begin(), list.end(), [](HWND h) {
        Window* w = FindLocked(h);
        return !w || !(w->exStyle & WS_EX_TOPMOST);
    });
    // With topmost T1, T2 above plain A, B, a topmost window goes before T1 (top) or between T2
    // and A (bottom), and a plain one goes between T2 and A (top) or after B (bottom).
    if (topmost)
        list.insert(atTop ? list.begin() : firstPlain, hwnd);
    else
        list.insert(atTop ? firstPlain : list.end(), hwnd);
}

void LinkLocked(Window& window, bool atTop)
{
    // The list is recognised by its address: the topmost grouping holds for the top-level list
    // alone, while children and message-only windows go straight to the front or the back.
    std::vector<HWND>& list = SiblingsLocked(window);
    if (&list == &State().topLevel)
        InsertTopLevelLocked(list, window.handle, atTop);
    else
        list.insert(atTop ? list.begin() : list.end(), window.handle);
}

// The property's key into key, whose storage is reused: the look-up of a window's widget at every message
// allocates nothing.
void PropertyKeyLocked(LPCSTR name, std::string& key)
{
    // A name given as an atom is turned into the text stored for it, so a property set by text is
    // found again by the atom of that text, and the other way round.
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& entry : State().atoms)
            if (entry.second.atom == atom) {
                key = entry.first;
                return;
            }
        // An atom without a stored text gets its number as key: atom 49 becomes "#49", the same
        // key the text "#49" gives.
        key = "#" + std::to_string(atom);
        return;
    }
    key.assign(name);
    MakeUpperAscii(key);
}

// The caller holds the state mutex. The returned pointer shares ownership of the entry, so it
// outlives a later removal from the list. Null means there is no match.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name, HINSTANCE instance)
{
    auto& classes = State().classes;
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        // By atom, one pass is enough: the class must belong to the instance or be global.
        for (auto& c : classes)
            if (c->atom == atom && (c->record.hInstance == instance || (c->record.style & CS_GLOBALCLASS)))
                return c;
        return nullptr;
    }
    const std::string key = LowerAscii(name);
    // The instance's own class is preferred, and a global class registered by another instance
    // answers when there is none.
    for (auto& c : classes)
        if (c->key == key && c->record.hInstance == instance)
            return c;
    for (auto& c : classes)
        if (c->key == key && (c->record.style & CS_GLOBALCLASS))
            return c;
    return nullptr;
}

} // namespace

POINT Detail::ScreenOriginLocked(const Window& window)
{
    // A window's position is relative to its parent, so the positions up the chain add up: a child
    // at (10, 20) in a window at (100, 50) starts at (110, 70) on the screen. The walk ends at a
    // window without a parent, at a message-only one, or at a parent no longer in the tables.
    POINT origin{window.x, window.y};
    const Window* current = &window;
    while (current->parent && current->parent != HWND_MESSAGE) {
        current = FindLocked(current->parent);
        if (!current)
            break;
        origin.x += current->x;
        origin.y += current->y;
    }
    return origin;
}

HWND Detail::RootLocked(HWND hwnd)
{
    // Climbs as long as the window has the child style and a parent that exists. A window that has
    // a parent but lacks that style is therefore its own root. An unknown handle gives null.
    Window* window = FindLocked(hwnd);
    while (window && window->parent && window->parent != HWND_MESSAGE && (window->style & WS_CHILD)) {
        Window* parent = FindLocked(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    return window ? window->handle : nullptr;
}

namespace {

// Call it without the state mutex: the window procedure may call back into functions that take it,
// and the mutex is not recursive.
LRESULT CallOwnProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hwnd, message, wParam, lParam);
}

// Final removal after WM_NCDESTROY.
void EraseFromTables(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return;
    // Comes first, while the record still exists and is linked; the pointer is dead once the table
    // entry is erased at the end.
    PurgeWindowLocked(*window);
    // Needs the parent field as it was when the window was linked, so it comes before any table
    // entry goes.
    Unlink(SiblingsLocked(*window), hwnd);
    for (HWND child : window->children)
        if (Window* c = FindLocked(child)) {
            // A child still listed here outlives its parent: it becomes a top-level window at the
            // bottom of its group rather than keeping a handle that leads nowhere.
            c->parent = nullptr;
            InsertTopLevelLocked(state.topLevel, child, false);
        }
    // Clears what other records hold of this handle, so that later walks along owners do not meet
    // a removed window.
    for (auto& entry : state.windows) {
        if (entry.second->owner == hwnd)
            entry.second->owner = nullptr;
        if (entry.second->lastActivePopup == hwnd)
            entry.second->lastActivePopup = nullptr;
    }
    // The per-thread active, focus and capture entries may name this window too. The iterator is
    // taken from erase, since the erased one is no longer valid.
    for (auto* perThread : {&state.activeWindows, &state.focusWindows, &state.captureWindows})
        for (auto it = perThread->begin(); it != perThread->end();)
            it = it->second == hwnd ? perThread->erase(it) : std::next(it);
    // Pairs with the increment in CreateWindowExA; UnregisterClassA refuses a class while this
    // count is above zero.
    window->windowClass->windows--;
    state.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

void RemoveWindow(HWND hwnd)
{
    // The display hears of it after the tables have dropped the window and the mutex is free, so
    // the handle it gets is no longer a window to IsWindow.
    EraseFromTables(hwnd);
    if (const DisplayBackEnd* backEnd = CurrentDisplayBackEnd(); backEnd && backEnd->windowDestroyed)
        backEnd->windowDestroyed(hwnd);
}

// A window hears WM_DESTROY before its children do and WM_NCDESTROY after they are gone. The
// handle stays valid through both messages, and the record is removed last.
void DestroyTree(HWND hwnd)
{
    CallOwnProcedure(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (Window* window = FindLocked(hwnd)) {
            // A copy is needed: each destroyed child unlinks itself from the live list, which
            // would upset a loop over it.
            children = window->children;
            // Marking the children beforehand makes a DestroyWindow on one of them from a message
            // handler return FALSE, so the child is not torn down twice.
            for (HWND child : children)
                if (Window* c = FindLocked(child))
                    c->destroying = true;
        }
    }
    // A handler may have removed a later child meanwhile, so each handle is checked just before
    // its turn.
    for (HWND child : children)
        if (IsWindow(child))
            DestroyTree(child);
    CallOwnProcedure(hwnd, WM_NCDESTROY, 0, 0);
    RemoveWindow(hwnd);
}

// Serves the A and W, long and pointer-sized variants alike. Zero is also a valid value, so the
// last error tells a failure apart, provided the caller cleared it before.
LONG_PTR GetLongCore(HWND hwnd, int index)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        // One index with two meanings: the parent for a child window, the owner for others.
        return reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) && window->parent != HWND_MESSAGE ? window->parent
                                                                                                       : window->owner);
    case GWLP_ID:
        return window->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA:
        return window->userData;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Returns the value held before the change, or 0 with the last error set when the handle or the
// index is unknown.
LONG_PTR SetLongCore(HWND hwnd, int index, LONG_PTR value)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // The new procedure gets the messages from here on; the old one is returned so that a
        // subclass can pass on what it does not handle through CallWindowProcA.
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT: {
        // Sets the owner of a top-level window.
        previous = reinterpret_cast<LONG_PTR>(window->owner);
        // The owner is lifted to its root, as CreateWindowExA does: naming a button makes the
        // window around it the owner. A handle that is unknown clears the owner, and a child
        // window keeps what it has.
        HWND owner = reinterpret_cast<HWND>(value);
        if (!(window->style & WS_CHILD))
            window->owner = owner && FindLocked(owner) ? RootLocked(owner) : nullptr;
        break;
    }
    case GWLP_ID:
        previous = window->id;
        window->id = value;
        break;
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(window->style);
        // Stores the flags and nothing else: no message goes out, nothing is repainted and the
        // z-order lists stay as they are. ShowWindow and SetWindowPos carry out those effects.
        window->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        // Losing the layered style resets the attributes to opaque, so a window that gets the
        // style back does not return with its old transparency.
        if (!(window->exStyle & WS_EX_LAYERED)) {
            window->layeredAlpha = 255;
            window->layeredFlags = 0;
            window->layeredKey = 0;
        }
        break;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return previous;
}

void SendSizeAndMove(HWND hwnd, bool sized, bool moved)
{
    // The geometry is copied under the lock and the messages go out after it is released, as their
    // handlers may move, resize or destroy the window.
    int x = 0, y = 0, width = 0, height = 0;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window)
            return;
        x = window->x;
        y = window->y;
        width = window->width;
        height = window->height;
    }
    // Width goes into the low word and height into the high word: 300 by 200 becomes 200 * 65536 +
    // 300 = 13107500.
    if (sized)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    if (moved)
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
}

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    // The size field must match the record exactly, and the name must be a real, non-empty text;
    // an atom is refused because it has no text to store.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::string key = LowerAscii(windowClass->lpszClassName);
    // Names compare without ASCII case, so "Panel" and "PANEL" clash. Two instances may use one
    // name as long as neither class is global; a global one on either side makes it a clash.
    for (auto& c : state.classes)
        if (c->key == key && (c->record.hInstance == windowClass->hInstance ||
                              ((c->record.style | windowClass->style) & CS_GLOBALCLASS))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->key = key;
    entry->record = *windowClass;
    // The caller's texts need not live beyond this call, so their pointers are dropped. The class
    // name is kept as a string in the entry; the menu name is not kept.
    entry->record.lpszClassName = nullptr;
    entry->record.lpszMenuName = nullptr;
    entry->atom = state.nextClassAtom++;
    state.classes.push_back(entry);
    return entry->atom;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Widens the record and leaves the checks to RegisterClassExA. The small icon, which the
    // shorter record lacks, stays null.
    WNDCLASSEXA extended;
    extended.cbSize = sizeof extended;
    extended.style = windowClass->style;
    extended.lpfnWndProc = windowClass->lpfnWndProc;
    extended.cbClsExtra = windowClass->cbClsExtra;
    extended.cbWndExtra = windowClass->cbWndExtra;
    extended.hInstance = windowClass->hInstance;
    extended.hIcon = windowClass->hIcon;
    extended.hCursor = windowClass->hCursor;
    extended.hbrBackground = windowClass->hbrBackground;
    extended.lpszMenuName = windowClass->lpszMenuName;
    extended.lpszClassName = windowClass->lpszClassName;
    return RegisterClassExA(&extended);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The class may be named by text or by atom, and a global class is found from whichever
    // instance asks.
    auto found = FindClassLocked(className, instance);
    if (!found || (found->record.hInstance != instance && !(found->record.style & CS_GLOBALCLASS))) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Live windows still take their name and cursor from the class, so it stays until the last of
    // them has been erased from the tables.
    if (found->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    state.classes.erase(std::remove(state.classes.begin(), state.classes.end(), found), state.classes.end());
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out)
{
    // Runs before the mutex is taken: registering a class through RegisterClassExA locks it as
    // well, and it is not recursive.
    RegisterSystemClasses();
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = FindClassLocked(className, instance);
    if (!found || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = found->record;
    // The stored record holds no name, so the caller gets back the pointer, or atom, it passed in;
    // it lives as long as the caller's own text.
    out->lpszClassName = className;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int bufferSize)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    // The error says which argument was wrong: a missing window is reported before a bad buffer.
    if (!window || !buffer || bufferSize <= 0) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::string& name = window->windowClass->name;
    // One byte is kept for the terminator: "Button" in a buffer of 4 gives "But" and returns 3, so
    // a result of size minus one may be a cut name.
    const int length = std::min(static_cast<int>(name.size()), bufferSize - 1);
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(length));
    buffer[length] = 0;
    return length;
}

// Builds and links the record under the lock, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE without it, and shows the window last. Each message can destroy the window, so its
// handle is checked again between the steps; null is returned whenever the window does not
// survive.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    RegisterSystemClasses();
    // The window belongs to the calling thread: its queue is stored in the record, and
    // DestroyWindow later accepts calls from that thread alone.
    auto queue = CurrentQueue();
    if (!queue || !className)
        return nullptr;
    HWND hwnd = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto windowClass = FindClassLocked(className, instance);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto window = std::make_shared<Window>();
        // The parent argument has three meanings: the message-only marker, the real parent of a
        // child window, and otherwise the window from which the owner is derived. A child needs an
        // existing parent.
        if (parent == HWND_MESSAGE) {
            window->parent = HWND_MESSAGE;
        } else if (style & WS_CHILD) {
            if (!parent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!FindLocked(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            window->parent = parent;
            // For a child window the menu argument carries its numeric id, which GWLP_ID reads
            // back.
            window->id = reinterpret_cast<LONG_PTR>(menu);
        } else if (parent) {
            if (!FindLocked(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // Owners are top-level: a dialog created with a button as parent is owned by the
            // window at the root of that button.
            window->owner = RootLocked(parent);
        }
        // Reached after the argument checks, so a refused call uses up no handle and leaves no
        // entry behind.
        hwnd = reinterpret_cast<HWND>(state.nextHandle);
        state.nextHandle += 2;
        window->handle = hwnd;
        window->windowClass = windowClass;
        window->procedure = windowClass->record.lpfnWndProc;
        // Visibility is held back until the creation messages are through. With the flag already
        // set, ShowWindow at the end would see no change and return without showing anything.
        window->style = style & ~WS_VISIBLE;
        window->exStyle = exStyle;
        window->instance = instance;
        // The default marker becomes 0 for position and size, and a negative size is raised to 0,
        // so the stored width and height are not below zero.
        window->x = x == CW_USEDEFAULT ? 0 : x;
        window->y = y == CW_USEDEFAULT ? 0 : y;
        window->width = width == CW_USEDEFAULT ? 0 : std::max(width, 0);
        window->height = height == CW_USEDEFAULT ? 0 : std::max(height, 0);
        window->queue = queue;
        window->dpiContext = GetThreadDpiAwarenessContext();
        // The standard screen value is the starting point, and it stands if the monitor query
        // leaves the variable untouched.
        UINT monitorDpi = USER_DEFAULT_SCREEN_DPI;
        GetDpiForMonitor(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &monitorDpi,
                         &monitorDpi);
        window->dpi = monitorDpi;
        // Counted together with the table entry; EraseFromTables undoes both, also when creation
        // fails further down.
        windowClass->windows++;
        state.windows.emplace(reinterpret_cast<std::uintptr_t>(hwnd), window);
        // A new child goes to the bottom of its siblings, a new top-level window to the top.
        LinkLocked(*window, !(style & WS_CHILD) && parent != HWND_MESSAGE);
    }
    // Handlers get the arguments as the caller gave them, with the visible flag and default
    // markers still in place, not the adjusted values in the record. The structure is local, so
    // its pointer is good just during the two creation messages.
    CREATESTRUCTA create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // The display refuses a window it cannot show (no display): the window never hears of itself.
    if (const DisplayBackEnd* backEnd = CurrentDisplayBackEnd();
        backEnd && backEnd->windowCreating && !backEnd->windowCreating(hwnd, style)) {
        // The record is already in the tables and must come out again. RemoveWindow also reports
        // the removal to the display that refused the window.
        RemoveWindow(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Zero from WM_NCCREATE cancels the creation. The window has not seen WM_CREATE, so it gets
    // WM_NCDESTROY without WM_DESTROY, unless its handler has already destroyed it.
    if (!CallOwnProcedure(hwnd, WM_NCCREATE, 0, createParam)) {
        if (IsWindow(hwnd)) {
            CallOwnProcedure(hwnd, WM_NCDESTROY, 0, 0);
            RemoveWindow(hwnd);
        }
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    // From here on the window counts as created, so a result of -1 takes the full way through
    // DestroyWindow, with both destruction messages.
    if (CallOwnProcedure(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    // The first size and position are announced even when they are 0, so a window can lay itself
    // out from WM_SIZE alone.
    SendSizeAndMove(hwnd, true, true);
    if ((style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    // The size, move and show handlers may have destroyed the window, so the handle is returned
    // after one more check.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    // Destroys a window with all it owns, in this order: mark and hide, repaint what was behind,
    // owned windows, then the tree itself. Only the thread whose queue the window has may do it.
    auto queue = CurrentQueue();
    std::vector<HWND> owned;
    bool wasVisible = false;
    RECT area{};
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (window->queue != queue) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that calls DestroyWindow again during the destruction gets FALSE here, which
        // stops the recursion.
        if (window->destroying)
            return FALSE;
        window->destroying = true;
        // Visibility and area are noted before the flag is cleared, since the repaint further down
        // needs both and the children's messages should find the window hidden.
        wasVisible = (window->style & WS_VISIBLE) != 0;
        area = RECT{window->x, window->y, window->x + window->width, window->y + window->height};
        window->style &= ~WS_VISIBLE;
        // Owned windows of this thread are gathered to go with their owner. Those of other
        // threads, or already being destroyed, are just released from it, because this thread may
        // not destroy them or need not.
        for (auto& entry : state.windows)
            if (entry.second->owner == hwnd) {
                if (entry.second->queue == queue && !entry.second->destroying)
                    owned.push_back(entry.second->handle);
                else
                    entry.second->owner = nullptr;
            }
    }
    // What the window covered in its parent shows again.
    if (wasVisible)
        WindowAreaChanged(hwnd, area, area, false);
    // The handles are a copy, as each destruction changes the table. If one owned window takes
    // another with it, the later call finds an unknown handle and returns FALSE without harm.
    for (HWND window : owned)
        DestroyWindow(window);
    DestroyTree(hwnd);
    return TRUE;
}

// Moves a window, its descendants and the windows they own from the thread that has them to the
// calling one, along with their waiting timers and messages. Handles and records stay the same;
// the queue they point to changes.
BOOL AdoptWindowTree(HWND hwnd)
{
    auto queue = CurrentQueue();
    if (!queue)
        return FALSE;
    std::shared_ptr<ThreadQueue> former;
    std::vector<HWND> moved;
    bool formerEnded = false;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        former = window->queue;
        // Nothing to move when the window is already with this thread; this also keeps the same
        // queue mutex from being used as both source and target.
        if (former == queue)
            return TRUE;
        // The tree and what it owns, as far as the former thread made them.
        std::set<HWND> taken{hwnd};
        moved.push_back(hwnd);
        // Windows of third threads stay where they are. The set admits each handle once, so the
        // search ends even if a window is reached both as child and as owned.
        auto take = [&](const Window& candidate) {
            if (candidate.queue == former && taken.insert(candidate.handle).second)
                moved.push_back(candidate.handle);
        };
        // The list is its own work queue: windows added during a pass are searched in turn, so
        // children of owned windows come along. It is walked by index because growing it would
        // invalidate iterators.
        for (std::size_t i = 0; i < moved.size(); ++i) {
            for (HWND child : FindLocked(moved[i])->children)
                if (Window* c = FindLocked(child))
                    take(*c);
            for (auto& entry : state.windows)
                if (entry.second->owner == moved[i])
                    take(*entry.second);
        }
        for (HWND handle : moved) {
            Window* w = FindLocked(handle);
            w->queue = queue;
            // Its screen window goes with the former thread's connection.
            if (!(w->style & WS_CHILD) || !w->parent || w->parent == HWND_MESSAGE)
                w->style &= ~WS_VISIBLE;
        }
        // Activation, focus and capture are the former thread's input state: they stay behind, without these.
        for (auto* perThread : {&state.activeWindows, &state.focusWindows, &state.captureWindows})
            if (auto it = perThread->find(former->threadId); it != perThread->end() && taken.count(it->second))
                perThread->erase(it);
        std::vector<Timer> timers;
        std::vector<MSG> posted;
        std::vector<std::shared_ptr<SentMessage>> sent;
        // Moves the matching entries and keeps their order, so messages arrive as they were
        // posted. Entries without a window belong to the thread, not to a window, and stay.
        auto takeOut = [&taken](auto& from, auto& to, auto windowOf) {
            for (auto it = from.begin(); it != from.end();)
                if (const HWND target = windowOf(*it); target && taken.count(target)) {
                    to.push_back(*it);
                    it = from.erase(it);
                } else {
                    ++it;
                }
        };
        const auto field = [](const auto& entry) { return entry.hwnd; };
        {
            // The state mutex is held throughout, and of the queue mutexes just one at a time: the
            // entries wait in local lists between the two locks.
            std::lock_guard<std::mutex> formerLock(former->mutex);
            takeOut(former->timers, timers, field);
            takeOut(former->posted, posted, field);
            // A sender waiting on one of them is answered by this thread, not held until the former one pumps.
            takeOut(former->incoming, sent, [](const std::shared_ptr<SentMessage>& entry) { return entry->hwnd; });
            formerEnded = !former->alive;
        }
        if (!timers.empty() || !posted.empty() || !sent.empty()) {
            std::lock_guard<std::mutex> ownLock(queue->mutex);
            queue->timers.insert(queue->timers.end(), timers.begin(), timers.end());
            queue->posted.insert(queue->posted.end(), posted.begin(), posted.end());
            queue->incoming.insert(queue->incoming.end(), sent.begin(), sent.end());
            // The serial moves on when posted messages have come over, not for timers or sent
            // messages.
            if (!posted.empty())
                queue->postSerial++;
        }
    }
    // The display is told once all locks are released, and with the complete list, so it may call
    // back into the layer.
    if (const DisplayBackEnd* backEnd = CurrentDisplayBackEnd(); backEnd && backEnd->windowsAdopted)
        backEnd->windowsAdopted(former->threadId, formerEnded, moved);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    if (!hwnd)
        return FALSE;
    // True until the record is erased, thus also while WM_DESTROY and WM_NCDESTROY are handled.
    // The lock is gone on return, so for a window of another thread the answer can be outdated at
    // once.
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return FindLocked(hwnd) ? TRUE : FALSE;
}

namespace {

// The parent a child window hands unhandled mouse messages to; null for other windows.
HWND MouseParent(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    return window && (window->style & WS_CHILD) && window->parent != HWND_MESSAGE ? window->parent : nullptr;
}

bool ClassRecord(HWND hwnd, WNDCLASSEXA* record)
{
    // Copies the record out, so the caller can use the cursor without holding the lock.
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return false;
    *record = window->windowClass->record;
    return true;
}

} // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // An atom or null as name leaves the text empty. The text is copied here, so a procedure
        // that handles WM_NCCREATE without passing it on creates a window without a title.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
            LayerState& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            if (Window* window = FindLocked(hwnd))
                window->text = create->lpszName;
        }
        // A non-zero answer lets CreateWindowExA go on.
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved and must be masked before comparing:
        // 0xF063 & 0xFFF0 gives 0xF060. The close goes through WM_CLOSE, so the window's own
        // handler can still refuse it.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETTEXT: {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window)
            return FALSE;
        auto* text = reinterpret_cast<const char*>(lParam);
        // Null clears the text.
        window->text = text ? text : "";
        return TRUE;
    }
    case WM_GETTEXT: {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!window || !buffer || wParam == 0)
            return 0;
        // The size in wParam includes the terminator: "Hello" with a size of 4 copies "Hel" and
        // returns 3. Sizes are bytes of UTF-8, not characters.
        const std::size_t length = std::min<std::size_t>(window->text.size(), wParam - 1);
        std::memcpy(buffer, window->text.data(), length);
        buffer[length] = 0;
        return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH: {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        // A length in bytes without the terminator; a buffer for WM_GETTEXT needs one more.
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_ACTIVATE:
        // The activated window takes the focus.
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE: {
        // A child lets its parent decide first.
        if (const HWND parent = MouseParent(hwnd))
            if (const LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        // Reached when no parent gave a non-zero answer. Each parent asks its own parent first in
        // the same way, so the outermost window speaks first.
        return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
        if (const HWND parent = MouseParent(hwnd); parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // Only the window under the pointer shows its class cursor; its parents just get the first word.
        WNDCLASSEXA record;
        // The message also passes through the parents, for which wParam names another window;
        // without this comparison a parent would set its own cursor and end the search.
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT &&
            ClassRecord(hwnd, &record) && record.hCursor) {
            SetCursor(record.hCursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Unhandled wheel turns go up to the parent.
        const HWND parent = MouseParent(hwnd);
        // Each level repeats this until a procedure handles the turn or a window that is not a
        // child is reached, where it ends with 0.
        return parent ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    case WM_SETFONT: {
        {
            LayerState& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            Window* window = FindLocked(hwnd);
            if (!window)
                return 0;
            // Keeps the handle for WM_GETFONT to return. The inner block ends the lock before the
            // repaint is requested.
            window->font = reinterpret_cast<HANDLE>(wParam);
        }
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT: {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        return window ? reinterpret_cast<LRESULT>(window->font) : 0;
    }
    case WM_SETREDRAW:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_PRINT:
    case WM_PRINTCLIENT:
        // Drawing messages share one default, kept with the rest of the paint handling.
        return DefPaintProcedure(hwnd, message, wParam, lParam);
    case WM_NCHITTEST: {
        RECT rect;
        if (!GetWindowRect(hwnd, &rect))
            return HTNOWHERE;
        // The words are signed: on a screen left of the primary one, x = -5 arrives as 65531 and
        // must go through short to become -5 again.
        const int px = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        const int py = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        // Right and bottom lie outside: a window at 0 with width 100 covers 0 to 99. No frame is
        // told apart, so a hit is the client area.
        return px >= rect.left && px < rect.right && py >= rect.top && py < rect.bottom ? HTCLIENT : HTNOWHERE;
    }
    default:
        return 0;
    }
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Texts are UTF-8 in both variants, so nothing is converted.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure counts as one that handles nothing. The call is direct, on the calling
    // thread and outside the window's current procedure, which is what a subclass needs to reach
    // the former one.
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(procedure, hwnd, message, wParam, lParam);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    return GetLongCore(hwnd, index);
}
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    return SetLongCore(hwnd, index, value);
}
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    return GetLongCore(hwnd, index);
}
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    return SetLongCore(hwnd, index, value);
}
LONG GetWindowLongA(HWND hwnd, int index)
{
    // Cuts the value to 32 bits. Pointers such as the procedure or user data need the
    // pointer-sized variant where addresses are 64-bit.
    return static_cast<LONG>(GetLongCore(hwnd, index));
}
LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    // Styles are 32-bit flags: keep them unsigned on the way in.
    const LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE)
                              ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                              : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(SetLongCore(hwnd, index, wide));
}
LONG GetWindowLongW(HWND hwnd, int index)
{
    return GetWindowLongA(hwnd, index);
}
LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    return SetWindowLongA(hwnd, index, value);
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !name) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::string key;
    PropertyKeyLocked(name, key);
    // Replaces a value already stored under the name. The layer keeps the bare handle; RemovePropA
    // gives it back but frees nothing.
    window->properties[key] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !name)
        return nullptr;
    // The string keeps its storage from call to call on each thread, so a look-up with a name of
    // usual length does not allocate.
    thread_local std::string key;
    PropertyKeyLocked(name, key);
    auto it = window->properties.find(key);
    // Null stands for a missing property as well as for one stored with a null value.
    return it == window->properties.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !name)
        return nullptr;
    thread_local std::string key;
    PropertyKeyLocked(name, key);
    auto it = window->properties.find(key);
    if (it == window->properties.end())
        return nullptr;
    // Read before the erase, which ends the entry; the caller gets the value to release it if it
    // has to.
    HANDLE data = it->second;
    window->properties.erase(it);
    return data;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    // Checked first to report the error; the text itself travels as WM_SETTEXT, so a window
    // procedure can react to it or refuse it.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    // The buffer is a valid empty string from the start, even if the window is gone or its
    // procedure ignores WM_GETTEXT.
    buffer[0] = 0;
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetParent(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The style decides: a child answers with its parent, a popup with its owner, and another
    // window with null even if it is owned. GetWindow with GW_OWNER gives the owner in each case.
    if (window->style & WS_CHILD)
        return window->parent == HWND_MESSAGE ? nullptr : window->parent;
    if (window->style & WS_POPUP)
        return window->owner;
    return nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    // Null makes the window top-level and the message-only marker is accepted too; another value
    // must be an existing window.
    if (!window || (newParent && newParent != HWND_MESSAGE && !FindLocked(newParent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Refuse cycles: the new parent may not be the window or lie below it.
    for (HWND h = newParent; h && h != HWND_MESSAGE;) {
        if (h == hwnd) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Window* w = FindLocked(h);
        h = w ? w->parent : nullptr;
    }
    // Null is returned both on failure and for a window that had no parent.
    HWND previous = window->parent;
    // Must come before the parent changes, since the parent field selects the list to remove from.
    Unlink(SiblingsLocked(*window), hwnd);
    window->parent = newParent;
    // A window inside a parent has no owner. The child style is left alone, so callers who need it
    // change it themselves.
    if (newParent)
        window->owner = nullptr;
    // The window enters its new list on top, unlike a newly created child, which starts at the
    // bottom.
    LinkLocked(*window, true);
    return previous;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (relation == GW_OWNER)
        return window->owner;
    if (relation == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    // Lists run from top to bottom, so the next window is the one below and the previous the one
    // above; both are null at the ends.
    const std::vector<HWND>& siblings = SiblingsLocked(*window);
    if (siblings.empty())
        return nullptr;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT relation)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return nullptr;
    switch (relation) {
    case GA_PARENT:
        // Goes by the parent field alone, whereas GetParent looks at the styles and can answer
        // with an owner.
        return window->parent == HWND_MESSAGE ? nullptr : window->parent;
    case GA_ROOT:
        return RootLocked(hwnd);
    case GA_ROOTOWNER: {
        HWND root = RootLocked(hwnd);
        // Follows the owners upwards: for a message box owned by a dialog that is owned by the
        // main window, the answer is the main window. Owners are stored as roots when they are
        // set, so no climb through parents is needed between steps.
        for (Window* w = FindLocked(root); w && w->owner; w = FindLocked(w->owner))
            root = w->owner;
        return root;
    }
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Finds descendants at any depth, but not the window itself. The climb stops at a window
    // without the child style, so owned popups do not count, and a null parent gives FALSE.
    for (Window* window = FindLocked(hwnd); window && (window->style & WS_CHILD);) {
        if (window->parent == parent)
            return parent ? TRUE : FALSE;
        window = FindLocked(window->parent);
    }
    return FALSE;
}

HWND GetTopWindow(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Null asks for the uppermost top-level window, a handle for its uppermost child; topmost
    // windows come first in the top-level list.
    if (!hwnd)
        return state.topLevel.empty() ? nullptr : state.topLevel.front();
    Window* window = FindLocked(hwnd);
    return window && !window->children.empty() ? window->children.front() : nullptr;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !rect) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Screen coordinates, with right and bottom just outside: origin (100, 50) and size 300 by 200
    // give right 400 and bottom 250.
    const POINT origin = ScreenOriginLocked(*window);
    *rect = RECT{origin.x, origin.y, origin.x + window->width, origin.y + window->height};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !rect) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, window->width, window->height};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !point)
        return FALSE;
    // Client and window origin are the same point, as the layer gives windows no frame of their
    // own; ScreenToClient takes the same origin off again.
    const POINT origin = ScreenOriginLocked(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !point)
        return FALSE;
    const POINT origin = ScreenOriginLocked(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD)
{
    // Without a frame the window rectangle equals the client rectangle, so the input is left
    // unchanged; GetClientRect relies on the same rule.
    return rect ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    // Changes are made under the lock and recorded in these flags. Repaint and messages follow
    // after it is released, and just for what really changed, which lets a size handler repeat the
    // same call without endless recursion.
    bool sized = false, moved = false, restacked = false, wasVisible = false, isVisible = false;
    RECT before{}, after{};
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        before = RECT{window->x, window->y, window->x + window->width, window->y + window->height};
        wasVisible = (window->style & WS_VISIBLE) != 0;
        // A copy, not a reference: it is compared with the list after the change to see whether
        // the order differs.
        const std::vector<HWND> order = SiblingsLocked(*window);
        if (!(flags & SWP_NOMOVE) && (window->x != x || window->y != y)) {
            window->x = x;
            window->y = y;
            moved = true;
        }
        // Clamped before comparing, so asking for -5 on a window of width 0 is no change.
        width = std::max(width, 0);
        height = std::max(height, 0);
        if (!(flags & SWP_NOSIZE) && (window->width != width || window->height != height)) {
            window->width = width;
            window->height = height;
            sized = true;
        }
        if (!(flags & SWP_NOZORDER)) {
            std::vector<HWND>& siblings = SiblingsLocked(*window);
            const bool topLevel = &siblings == &state.topLevel;
            if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                // The two topmost markers act on top-level windows and are ignored for others. The
                // flag must be set before the insertion, which reads it to choose the group.
                if (topLevel) {
                    if (insertAfter == HWND_TOPMOST)
                        window->exStyle |= WS_EX_TOPMOST;
                    else
                        window->exStyle &= ~WS_EX_TOPMOST;
                    Unlink(siblings, hwnd);
                    InsertTopLevelLocked(siblings, hwnd, true);
                }
            } else if (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM) {
                // Taken out first, otherwise the handle would be in the list twice.
                Unlink(siblings, hwnd);
                if (topLevel)
                    InsertTopLevelLocked(siblings, hwnd, insertAfter == HWND_TOP);
                else
                    siblings.insert(insertAfter == HWND_TOP ? siblings.begin() : siblings.end(), hwnd);
            } else if (insertAfter != hwnd) {
                // Places the window directly below the given sibling. That one is searched again
                // after the removal, which invalidates the iterator: in A, B, C, putting A after C
                // leaves B, C with C at index 1, and then gives B, C, A. A handle that is not a
                // sibling changes nothing.
                auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
                if (it != siblings.end()) {
                    Unlink(siblings, hwnd);
                    it = std::find(siblings.begin(), siblings.end(), insertAfter);
                    siblings.insert(it + 1, hwnd);
                }
            }
        }
        if (flags & SWP_SHOWWINDOW)
            window->style |= WS_VISIBLE;
        // Hiding comes last and wins if both flags are given.
        if (flags & SWP_HIDEWINDOW)
            window->style &= ~WS_VISIBLE;
        restacked = order != SiblingsLocked(*window);
        isVisible = (window->style & WS_VISIBLE) != 0;
        after = RECT{window->x, window->y, window->x + window->width, window->y + window->height};
    }
    // A window that was hidden and stays hidden needs no repaint. The last argument is true when
    // the size changed or the window has just appeared.
    if (!(flags & SWP_NOREDRAW) && (wasVisible || isVisible) &&
        (sized || moved || restacked || wasVisible != isVisible))
        WindowAreaChanged(hwnd, before, after, sized || (isVisible && !wasVisible));
    SendSizeAndMove(hwnd, sized, moved);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    // Keeps the z-order; the repaint argument has no effect, so a visible window is repainted when
    // it changes.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND hwnd, int command)
{
    bool wasVisible = false;
    // Each command other than hiding simply shows the window. The return value is the former
    // visibility, not success.
    const bool show = command != SW_HIDE;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (window->style & WS_VISIBLE) != 0;
        // No change means no message and no repaint.
        if (wasVisible == show)
            return wasVisible ? TRUE : FALSE;
    }
    // Sent unlocked and before the flag changes, so the handler still sees the old visibility. It
    // may destroy the window, hence the second look-up below.
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    RECT area{};
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window)
            return wasVisible ? TRUE : FALSE;
        if (show)
            window->style |= WS_VISIBLE;
        else
            window->style &= ~WS_VISIBLE;
        area = RECT{window->x, window->y, window->x + window->width, window->y + window->height};
    }
    WindowAreaChanged(hwnd, area, area, show);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return FALSE;
    // A child is visible when its own flag and those of its parents up to the top-level window are
    // set; the flag of an owner plays no part.
    for (; window; window = (window->style & WS_CHILD) ? FindLocked(window->parent) : nullptr)
        if (!(window->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled = false;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // Compares the old state with the wanted one: enabling (1) a window that is not disabled
        // compares false with false and returns early, without WM_ENABLE.
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
    }
    if (!enable) {
        // A disabled window takes no input: it gives up the focus and the capture it or its children hold.
        if (HWND focus = GetFocus(); focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(nullptr);
        if (HWND capture = GetCapture(); capture && (capture == hwnd || IsChild(hwnd, capture)))
            ReleaseCapture();
    }
    // Sent after focus and capture are released, so the handler finds the window already without
    // input. The return value tells whether it was disabled before.
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    // Looks at the window's own flag, not at its parents'.
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND hwnd)
{
    return ActivateWindow(hwnd, WA_ACTIVE);
}

HWND Detail::ActivateWindow(HWND hwnd, WPARAM activeState)
{
    // Active windows are kept per thread. The table changes first, then the old window hears of
    // its loss, the focus is dropped and the new window is told, whose default handling takes the
    // focus. A null handle leaves the thread without an active window.
    const DWORD thread = GetCurrentThreadId();
    HWND previous = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        // Only top-level windows of the calling thread can be active.
        if (hwnd && (!window || window->queue->threadId != thread || (window->style & WS_CHILD) ||
                     window->parent == HWND_MESSAGE)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto it = state.activeWindows.find(thread);
        previous = it == state.activeWindows.end() ? nullptr : it->second;
        // Already active: no messages are sent, so activating a window again from its own handler
        // ends here.
        if (previous == hwnd)
            return previous;
        if (hwnd)
            state.activeWindows[thread] = hwnd;
        else
            state.activeWindows.erase(thread);
        // Each owner up the chain remembers this window, which GetLastActivePopup returns.
        if (window && window->owner)
            for (Window* owner = FindLocked(window->owner); owner; owner = FindLocked(owner->owner))
                owner->lastActivePopup = hwnd;
    }
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    // The focus stays inside the active window: the deactivated one loses it.
    if (HWND focus = GetFocus(); focus && previous && (focus == previous || IsChild(previous, focus)))
        SetFocus(nullptr);
    // Tells the window how it was activated and which window lost the activation; by default it
    // answers by taking the focus.
    if (hwnd)
        SendMessageA(hwnd, WM_ACTIVATE, activeState, reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND GetActiveWindow()
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.activeWindows.find(GetCurrentThreadId());
    return it == state.activeWindows.end() ? nullptr : it->second;
}

HWND GetLastActivePopup(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return nullptr;
    // Falls back to the window itself when no popup was active or the remembered one is gone.
    return window->lastActivePopup && FindLocked(window->lastActivePopup) ? window->lastActivePopup : hwnd;
}

DWORD GetSysColor(int index)
{
    // One scheme for the colours and the brushes of GetSysColorBrush.
    return Detail::SystemColour(index);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    // The layered style must be set before; SetLongCore resets these values when it is removed.
    if (!window || !(window->exStyle & WS_EX_LAYERED)) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    window->layeredKey = key;
    window->layeredAlpha = alpha;
    window->layeredFlags = flags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !(window->exStyle & WS_EX_LAYERED))
        return FALSE;
    // Each output is optional; null skips it.
    if (key)
        *key = window->layeredKey;
    if (alpha)
        *alpha = window->layeredAlpha;
    if (flags)
        *flags = window->layeredFlags;
    return TRUE;
}

namespace {

// "#123" names the integer atom 123.
ATOM IntegerAtom(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    // A lone "#" is no number and gives 0.
    if (name[0] != '#' || !name[1])
        return 0;
    unsigned long value = 0;
    for (const char* p = name + 1; *p; ++p) {
        // The limit is tested before the multiplication, so the value stays at or below 65535 * 10
        // + 9 = 655359 and a long row of digits cannot overflow it.
        if (*p < '0' || *p > '9' || value > 0xFFFF)
            return 0;
        value = value * 10 + static_cast<unsigned long>(*p - '0');
    }
    // Integer atoms run from 1 to 0xBFFF: "#49151" is accepted, while "#49152" and "#0" give 0.
    return value > 0 && value < 0xC000 ? static_cast<ATOM>(value) : 0;
}

} // namespace

ATOM GlobalAddAtomA(LPCSTR name)
{
    if (!name)
        return 0;
    // Integer atoms stand for themselves: they are neither stored nor counted, so they need no
    // deletion.
    if (IS_INTRESOURCE(name) || name[0] == '#')
        return IntegerAtom(name);
    if (!*name || std::strlen(name) > 255)
        return 0;
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Names match without ASCII case. The spelling of the first caller is kept for
    // GlobalGetAtomNameA.
    const std::string key = UpperAscii(name);
    auto it = state.atoms.find(key);
    if (it != state.atoms.end()) {
        // Each repeated add counts and must be matched by its own GlobalDeleteAtom.
        it->second.references++;
        return it->second.atom;
    }
    // Zero marks that no numbers are left; names added before are still found above.
    if (state.nextAtom == 0)
        return 0;
    Atom atom;
    atom.atom = state.nextAtom++;
    atom.references = 1;
    atom.name = name;
    state.atoms.emplace(key, atom);
    return atom.atom;
}

ATOM GlobalFindAtomA(LPCSTR name)
{
    if (!name)
        return 0;
    if (IS_INTRESOURCE(name) || name[0] == '#')
        return IntegerAtom(name);
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A look-up alone adds no reference, so the atom can vanish when its last user deletes it.
    auto it = state.atoms.find(UpperAscii(name));
    return it == state.atoms.end() ? 0 : it->second.atom;
}

ATOM GlobalDeleteAtom(ATOM atom)
{
    // Zero means success here, and the atom itself is returned when it is unknown. Integer atoms
    // have nothing to free.
    if (atom < 0xC000)
        return 0;
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = state.atoms.begin(); it != state.atoms.end(); ++it)
        if (it->second.atom == atom) {
            // After two adds, the first delete leaves the name in place and the second removes it.
            // The return follows at once, since the loop's iterator is invalid after the erase.
            if (--it->second.references == 0)
                state.atoms.erase(it);
            return 0;
        }
    return atom;
}

UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    std::string name;
    // An integer atom is written back in the form IntegerAtom reads: 123 gives "#123".
    if (atom > 0 && atom < 0xC000) {
        name = "#" + std::to_string(atom);
    } else {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        for (auto& entry : state.atoms)
            if (entry.second.atom == atom)
                name = entry.second.name;
        if (name.empty())
            return 0;
    }
    // Cut to fit with its terminator; the returned length does not count the terminator.
    const int length = std::min(static_cast<int>(name.size()), bufferSize - 1);
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(length));
    buffer[length] = 0;
    return static_cast<UINT>(length);
}

} // namespace Tessik::Win
