// Keyboard input: raw keys into key messages for the focus window (system keys with Alt), hot keys,
// characters from the display's text or the layer's US layout, and accelerator tables.
#include "platform/win/Keyboard.h"

#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/RawInput.h"
#include "platform/win/Window.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace Tessik::Win {

using namespace Detail;

namespace {

// The texts of the latest key presses, found again by the serial in MSG::lPrivate.
struct KeyText
{
    // 0 marks an unused slot; RawKeyEvent hands out no serial 0.
    DWORD serial = 0;
    std::u16string units;
};
// A ring indexed by serial % 64, so a text is lost once 64 newer presses with text have come. It
// is per thread: TranslateMessage must run on the thread that took the raw key.
thread_local std::array<KeyText, 64> t_keyTexts;
thread_local DWORD t_keySerial = 0;

// Decodes one character per round and leaves out malformed ones; a null text gives an empty
// string.
std::u16string Utf16FromUtf8(const char* text)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (p && *p) {
        char32_t cp;
        int extra;
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            ++p;
            continue; // not a lead byte
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The byte that breaks the sequence is not consumed, so the outer loop tries it as a
            // lead byte. The closing zero fails this test too, which keeps a cut-off sequence from
            // running past the end of the text.
            if ((*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Surrogate code points and values above U+10FFFF have no UTF-16 form of their own and are
        // dropped.
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D, the lower ten, 0x200,
            // give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// One key with its character without and with Shift. VkKeyScanA takes the first entry that fits,
// so the order counts: '*' is found as Shift+8 before VK_MULTIPLY.
struct LayoutKey
{
    int vk;
    char plain;
    char shifted;
};

// The US layout's keys other than letters.
constexpr LayoutKey kLayout[] = {
    {'0', '0', ')'},         {'1', '1', '!'},          {'2', '2', '@'},          {'3', '3', '#'},
    {'4', '4', '$'},         {'5', '5', '%'},          {'6', '6', '^'},          {'7', '7', '&'},
    {'8', '8', '*'},         {'9', '9', '('},          {VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_RETURN, '\r', '\r'},  {VK_BACK, '\b', '\b'},
    {VK_TAB, '\t', '\t'},    {VK_ESCAPE, 27, 27},      {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
    {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
};

// The thread is the one that registered the key; only raw keys arriving on that thread trigger it.
struct HotKey
{
    HWND hwnd;
    int id;
    UINT modifiers;
    UINT vk;
    DWORD thread;
};

// Shared by all threads, so the mutex must be held for any use of the lists or the handle counter.
struct KeyboardTables
{
    std::mutex mutex;
    std::vector<HotKey> hotKeys;
    std::vector<std::pair<HACCEL, std::vector<ACCEL>>> accelerators;
    // Handles are numbers, not pointers: each new table takes the next multiple of 4, so a
    // destroyed table's handle is not given to the next one.
    std::uintptr_t nextAccelerator = 0x70000;
};

KeyboardTables& Tables()
{
    // Allocated once and not deleted, so the tables can still be used while other static objects
    // are being destroyed at exit.
    static KeyboardTables* tables = new KeyboardTables;
    return *tables;
}

// Folds the left and right variants into the one key that messages and hot keys use; VK_RCONTROL
// becomes VK_CONTROL.
UINT GenericKey(UINT vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

bool IsModifier(UINT vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN;
}

// Builds the mask from the logical key state in RegisterHotKey's bits: Control and Shift held give
// 0x0002 | 0x0004 = 6. Either Windows key counts as MOD_WIN.
UINT CurrentModifiers()
{
    UINT modifiers = 0;
    if (GetKeyState(VK_MENU) < 0)
        modifiers |= MOD_ALT;
    if (GetKeyState(VK_CONTROL) < 0)
        modifiers |= MOD_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        modifiers |= MOD_SHIFT;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0)
        modifiers |= MOD_WIN;
    return modifiers;
}

// A registered hot key of the calling thread for the key with the held modifiers: posts WM_HOTKEY.
bool DeliverHotKey(UINT vk, bool repeat)
{
    const UINT modifiers = CurrentModifiers();
    HotKey found{};
    bool any = false;
    {
        KeyboardTables& tables = Tables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        for (const HotKey& key : tables.hotKeys)
            if (key.vk == vk && (key.modifiers & ~MOD_NOREPEAT) == modifiers && key.thread == GetCurrentThreadId()) {
                // Copied, because the entry may be erased by another thread once the lock is
                // released below.
                found = key;
                any = true;
                break;
            }
    }
    if (!any)
        return false;
    // A held key repeats as further presses. With MOD_NOREPEAT these post nothing, yet the result
    // is still true, so the caller swallows them rather than sending them on as key messages.
    if (!(repeat && (found.modifiers & MOD_NOREPEAT)))
        PostMessageA(found.hwnd, WM_HOTKEY, static_cast<WPARAM>(found.id),
                     MAKELPARAM(static_cast<int>(modifiers), static_cast<int>(vk)));
    return true;
}

} // namespace

namespace Detail {

// Records the key state first, then offers a press to the hot keys, and otherwise queues one key
// message with the state packed into lParam. The message is only posted here; TranslateMessage
// makes the characters later.
void RawKeyEvent(UINT virtualKey, UINT scanCode, bool down, bool extended, const char* text)
{
    const UINT vk = GenericKey(virtualKey & 0xFF);
    // A left or right key is recorded under its own code as well as the generic one, so
    // GetKeyState answers for both VK_LSHIFT and VK_SHIFT.
    if (vk != (virtualKey & 0xFF))
        RecordKey(static_cast<int>(virtualKey & 0xFF), down, static_cast<int>(virtualKey & 0xFF));
    const bool wasDown = RecordKey(static_cast<int>(vk), down, static_cast<int>(vk));
    // Modifiers alone trigger no hot key. A press taken here makes no key message, but its state
    // is already recorded and its release still goes on as a key-up.
    if (down && !IsModifier(vk) && DeliverHotKey(vk, wasDown))
        return;
    // Read after recording, so pressing Alt counts as Alt held. On its release Alt is already up,
    // which is why the test below names VK_MENU as well.
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Alt keys and F10 are system keys, and so is every key without Control while no window has the focus. The
    // window is the one that has the focus when the key is taken from the queue, not now: a click read in the same
    // batch may move the focus before the key's turn comes.
    const bool system = !control && (alt || vk == VK_MENU || vk == VK_F10);
    const UINT plain = down ? WM_KEYDOWN : WM_KEYUP;
    const UINT systemKey = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    MSG msg;
    msg.message = system ? systemKey : plain;
    msg.messageWithoutFocus = control ? plain : systemKey;
    msg.wParam = vk;
    // The lParam layout of Win32 key messages: repeat count 1, scan code in bits 16 to 23, then
    // flags. With scan code 0x41 and no Alt, a first press is 0x00410001 and its release
    // 0xC0410001.
    DWORD bits = 1 | ((scanCode & 0xFF) << 16);
    if (extended)
        bits |= 1u << 24;
    if (alt)
        bits |= 1u << 29;
    // Bit 30 says the key was down before: set for a repeat and for every release.
    if (!down || wasDown)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    msg.lParam = static_cast<LPARAM>(bits);
    msg.time = GetTickCount();
    GetCursorPos(&msg.pt);
    if (down && text && *text) {
        // Steps over 0 when the counter wraps, as 0 in lPrivate means the message has no stored
        // text.
        const DWORD serial = ++t_keySerial ? t_keySerial : ++t_keySerial;
        t_keyTexts[serial % t_keyTexts.size()] = KeyText{serial, Utf16FromUtf8(text)};
        msg.lPrivate = serial;
    }
    PostInputMessage(msg, false);
}

} // namespace Detail

// Gives at most one unit and ignores the scan code and flags. It reads only the given key state,
// not the live one: 0x80 is held, 0x01 on VK_CAPITAL is Caps Lock switched on.
int ToUnicode(UINT virtualKey, UINT, const BYTE* keyState, char16_t* buffer, int bufferSize, UINT)
{
    if (!keyState || !buffer || bufferSize <= 0)
        return 0;
    const bool shift = (keyState[VK_SHIFT] & 0x80) != 0;
    const bool control = (keyState[VK_CONTROL] & 0x80) != 0;
    const bool alt = (keyState[VK_MENU] & 0x80) != 0;
    const bool capsLock = (keyState[VK_CAPITAL] & 0x01) != 0;
    // This layout has no characters on Control+Alt, so such a combination yields nothing.
    if (control && alt)
        return 0;
    char16_t unit = 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Control with a letter gives its control code: Control+C is 'C' - 'A' + 1 = 3. Otherwise
        // Shift and Caps Lock cancel each other, so both together give a small letter.
        if (control)
            unit = static_cast<char16_t>(virtualKey - 'A' + 1);
        else
            unit = static_cast<char16_t>((shift != capsLock) ? virtualKey : virtualKey - 'A' + 'a');
    } else if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        unit = static_cast<char16_t>('0' + virtualKey - VK_NUMPAD0);
    } else {
        for (const LayoutKey& key : kLayout)
            if (key.vk == static_cast<int>(virtualKey)) {
                unit = static_cast<char16_t>(static_cast<unsigned char>(shift ? key.shifted : key.plain));
                break;
            }
        // Replaces the character found in the layout: Control+5 finds '5' here and ends with none.
        if (control) {
            // Control characters the US layout gives; other keys give none with Control.
            switch (virtualKey) {
            case VK_OEM_4:
                unit = 27;
                break;
            case VK_OEM_5:
                unit = 28;
                break;
            case VK_OEM_6:
                unit = 29;
                break;
            case VK_RETURN:
                unit = '\n';
                break;
            case VK_BACK:
                unit = 127;
                break;
            case VK_SPACE:
                unit = ' ';
                break;
            case VK_ESCAPE:
                unit = 27;
                break;
            default:
                unit = 0;
                break;
            }
        }
    }
    if (!unit)
        return 0;
    buffer[0] = unit;
    return 1;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    const UINT message = msg->message;
    // A release counts as translated but makes no characters.
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
        return TRUE;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN)
        return FALSE;
    std::u16string units;
    // The slot may hold a newer press by now, so the serial is compared before the text is used.
    // On a mismatch the key falls back to the layout, except VK_PACKET, which names no real key
    // and so gives nothing.
    const KeyText& remembered = t_keyTexts[msg->lPrivate % t_keyTexts.size()];
    if (msg->lPrivate && remembered.serial == msg->lPrivate) {
        units = remembered.units;
    } else if (msg->wParam != VK_PACKET) {
        BYTE keys[256];
        // The modifiers are taken from the key state at translation, not from the message.
        GetKeyboardState(keys);
        char16_t buffer[4];
        const int count = ToUnicode(static_cast<UINT>(msg->wParam),
                                    HIWORD(static_cast<std::uintptr_t>(msg->lParam)) & 0xFF, keys, buffer, 4, 0);
        units.assign(buffer, buffer + count);
    }
    // Pushed to the front in reverse: the characters come next, in order.
    const UINT charMessage = message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        MSG character = *msg;
        character.message = charMessage;
        character.wParam = *it;
        // The copy would otherwise carry the key press's serial.
        character.lPrivate = 0;
        PostInputMessage(character, true);
    }
    return TRUE;
}

// The reverse of ToUnicode for a single byte: 'a' gives 0x41, 'A' 0x141, '!' 0x131. Letters are
// handled first because kLayout has none.
std::int16_t VkKeyScanA(char character)
{
    const auto c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z')
        return static_cast<std::int16_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::int16_t>(0x100 | c);
    switch (c) {
    // Taken before the control codes below, where 10 would come out as Control+J; ToUnicode gives
    // '\n' for Control+Return.
    case '\n':
        return static_cast<std::int16_t>(0x200 | VK_RETURN);
    default:
        break;
    }
    for (const LayoutKey& key : kLayout) {
        if (static_cast<unsigned char>(key.plain) == c)
            return static_cast<std::int16_t>(key.vk);
        if (static_cast<unsigned char>(key.shifted) == c)
            return static_cast<std::int16_t>(0x100 | key.vk);
    }
    // What is left of the control codes is Control with a letter: 1 gives 0x241, Control+A.
    // Backspace, Tab and Return were found in the layout already.
    if (c >= 1 && c <= 26)
        return static_cast<std::int16_t>(0x200 | (c - 1 + 'A'));
    return -1;
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    // A window must belong to the calling thread, whose raw keys are the ones matched; a null
    // window is accepted.
    if (hwnd && GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    KeyboardTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // Two registrations clash when key and modifiers agree, on any thread, or when window and id
    // do. MOD_NOREPEAT does not tell them apart, as DeliverHotKey ignores it when matching.
    for (const HotKey& key : tables.hotKeys)
        if ((key.vk == virtualKey && (key.modifiers & ~MOD_NOREPEAT) == (modifiers & ~MOD_NOREPEAT)) ||
            (key.hwnd == hwnd && key.id == id)) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    tables.hotKeys.push_back(HotKey{hwnd, id, modifiers, virtualKey, GetCurrentThreadId()});
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id)
{
    KeyboardTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    for (auto it = tables.hotKeys.begin(); it != tables.hotKeys.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            tables.hotKeys.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    KeyboardTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    const auto handle = reinterpret_cast<HACCEL>(tables.nextAccelerator);
    tables.nextAccelerator += 4;
    // The entries are copied, so the caller may free its array; the copy lives until
    // DestroyAcceleratorTable.
    tables.accelerators.emplace_back(handle, std::vector<ACCEL>(entries, entries + count));
    return handle;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    KeyboardTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    for (auto it = tables.accelerators.begin(); it != tables.accelerators.end(); ++it)
        if (it->first == table) {
            tables.accelerators.erase(it);
            return TRUE;
        }
    return FALSE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg)
{
    if (!msg || !hwnd)
        return 0;
    // Only presses and characters can match, so a command is not sent a second time on the
    // release.
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !character)
        return 0;
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        held |= FALT;
    WORD command = 0;
    bool matched = false;
    {
        KeyboardTables& tables = Tables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        for (const auto& entry : tables.accelerators) {
            if (entry.first != table)
                continue;
            for (const ACCEL& accel : entry.second) {
                const bool virtualKey = (accel.fVirt & FVIRTKEY) != 0;
                // Key messages are compared with FVIRTKEY entries and character messages with the
                // others; wParam is a virtual key in one and a character in the other.
                if (virtualKey != key || accel.key != msg->wParam)
                    continue;
                // A virtual key matches the modifiers exactly; a character only needs Alt to agree.
                const BYTE wanted = accel.fVirt & (FSHIFT | FCONTROL | FALT);
                if (virtualKey ? wanted != held : ((wanted & FALT) != 0) != (msg->message == WM_SYSCHAR))
                    continue;
                command = accel.cmd;
                matched = true;
                // The first matching entry wins, so of two entries for the same key the later one
                // has no effect.
                break;
            }
        }
    }
    if (!matched)
        return 0;
    // Sent after the lock is released: the window's handler may create or destroy tables, which
    // would deadlock on the held mutex.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}

} // namespace Tessik::Win
