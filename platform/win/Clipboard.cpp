// One process-wide store behind a mutex: UI threads of several editors may share the process.
#include "platform/win/Clipboard.h"

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/Error.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Window.h"

namespace Tessik::Win {

namespace {

// Keeps clipboard content as a list of memory blocks, one per format, and serves the Win32
// clipboard calls from it. Content is either the layer's own or, with foreign set, fetched from
// the back end on demand and cached in the same list. A thread must open the clipboard before it
// reads, sets, empties or enumerates; closing it reports changed content to the back end. Calls to
// the back end run without the mutex, so whatever was read from the store before such a call may
// be out of date after it. Each of the two text forms is made from the other when asked for.
struct Entry
{
    UINT format = 0;
    // Owned by the store, which frees it when the content is emptied or replaced, or when a made
    // text form goes stale.
    HGLOBAL memory = nullptr;
    bool made = false; // a text form made from the other one
};

struct ClipboardStore
{
    std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::string> names; // registered formats, from kFirstRegisteredClipboardFormat
    // The default id means that the clipboard is closed.
    std::thread::id openThread;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    // Goes up when content is emptied, set or taken over, but not when a text form is made or a
    // foreign format is cached, since the content is then still the same.
    DWORD sequence = 1;
    bool changedWhileOpen = false;
    // The content belongs to another owner; the entries are then just the copies fetched so far.
    bool foreign = false;
    Detail::IClipboardBackEnd* backEnd = nullptr;
};

ClipboardStore& TheStore()
{
    static ClipboardStore store;
    return store;
}

bool OpenedHere(const ClipboardStore& store)
{
    // False while the clipboard is closed, because a running thread's id never equals the default
    // one.
    return store.openThread == std::this_thread::get_id();
}

bool EqualNoCase(const std::string& a, const char* b)
{
    const std::size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        // Folds ASCII letters alone, whatever the locale; other bytes must match exactly.
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::vector<BYTE> BytesOf(HGLOBAL memory)
{
    const SIZE_T size = GlobalSize(memory);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
    // If GlobalLock gives null, the range is empty and so is the result, whatever size was
    // reported.
    std::vector<BYTE> copy(bytes, bytes + (bytes ? size : 0));
    GlobalUnlock(memory);
    return copy;
}

// The text in a block up to its first zero (or its end).
std::string NarrowText(const std::vector<BYTE>& bytes)
{
    std::size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

std::u16string WideText(const std::vector<BYTE>& bytes)
{
    std::u16string text;
    // A single byte left at the end is ignored. The units are copied with memcpy because the byte
    // block promises no alignment for char16_t.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t unit;
        std::memcpy(&unit, &bytes[i], sizeof unit);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

std::vector<BYTE> WithZero(const void* data, std::size_t bytes, std::size_t zeroBytes)
{
    // The block starts out zeroed, so the terminator is already there: "Hi" in UTF-16 is 4 bytes
    // plus 2 of zero, 6 in all.
    std::vector<BYTE> block(bytes + zeroBytes, 0);
    if (bytes > 0)
        std::memcpy(block.data(), data, bytes);
    return block;
}

// The other form of a text format, when there is one.
UINT TextPartner(UINT format)
{
    return format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
}

std::vector<BYTE> ConvertText(UINT to, const std::vector<BYTE>& from)
{
    // CF_TEXT is handled as UTF-8. Any other target is taken to be CF_UNICODETEXT, so call this
    // just with a format that has a partner.
    if (to == CF_TEXT) {
        const std::u16string wide = WideText(from);
        const std::string text = Detail::ToUtf8(wide.c_str(), static_cast<int>(wide.size()));
        return WithZero(text.data(), text.size(), 1);
    }
    const std::string narrow = NarrowText(from);
    const std::u16string text = Detail::ToUtf16(narrow.c_str(), static_cast<int>(narrow.size()));
    return WithZero(text.data(), text.size() * sizeof(char16_t), sizeof(char16_t));
}

// Called with the mutex held.
Entry* FindEntry(ClipboardStore& store, UINT format)
{
    for (Entry& entry : store.entries)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

void FreeContent(ClipboardStore& store)
{
    // Handles given out earlier by GetClipboardData are dead after this.
    for (Entry& entry : store.entries)
        GlobalFree(entry.memory);
    store.entries.clear();
}

// Called with the mutex held: the formats of the layer's own content, made text forms after the stored.
std::vector<UINT> OwnFormats(ClipboardStore& store)
{
    std::vector<UINT> formats;
    for (const Entry& entry : store.entries)
        formats.push_back(entry.format);
    for (const Entry& entry : store.entries) {
        const UINT partner = TextPartner(entry.format);
        // A partner is offered only when it is not stored already. Stored CF_UNICODETEXT (13)
        // alone gives 13, 1; with both stored neither is added twice.
        if (partner && !FindEntry(store, partner))
            formats.push_back(partner);
    }
    return formats;
}

std::vector<UINT> AvailableFormats(ClipboardStore& store, std::unique_lock<std::mutex>& lock)
{
    // Foreign content without a back end has no formats to offer.
    if (!store.foreign || !store.backEnd)
        return store.foreign ? std::vector<UINT>{} : OwnFormats(store);
    Detail::IClipboardBackEnd* backEnd = store.backEnd;
    // The mutex is not recursive, so the back end could not call into the store if it were still
    // held. The caller gets the lock back, but must not rely on entries it looked up before.
    lock.unlock();
    std::vector<UINT> formats = backEnd->ForeignFormats();
    lock.lock();
    return formats;
}

// Called with the mutex held: a made text form is kept as an entry, so its handle lives like the others.
HGLOBAL OwnData(ClipboardStore& store, UINT format)
{
    if (Entry* entry = FindEntry(store, format))
        return entry->memory;
    const UINT partner = TextPartner(format);
    Entry* source = partner ? FindEntry(store, partner) : nullptr;
    if (!source)
        return nullptr;
    const std::vector<BYTE> text = ConvertText(format, BytesOf(source->memory));
    HGLOBAL memory = Detail::GlobalFromBytes(text.data(), text.size());
    // The mark lets SetClipboardData drop this form once its source is replaced. If the allocation
    // failed, nothing is stored and the caller gets null.
    if (memory)
        store.entries.push_back(Entry{format, memory, true});
    return memory;
}

HGLOBAL ForeignData(ClipboardStore& store, UINT format, std::unique_lock<std::mutex>& lock)
{
    // A format fetched once is answered from the cache until the content changes.
    if (Entry* entry = FindEntry(store, format))
        return entry->memory;
    if (!store.backEnd)
        return nullptr;
    Detail::IClipboardBackEnd* backEnd = store.backEnd;
    // Remembered to notice a change of content during the fetch. If it was 7 and another owner
    // took over meanwhile, it is 8 now, and the fetched bytes are dropped.
    const DWORD sequence = store.sequence;
    lock.unlock();
    std::vector<BYTE> bytes;
    const bool fetched = backEnd->FetchForeign(format, &bytes);
    lock.lock();
    // The content may have changed hands while the lock was given up.
    if (!fetched || !store.foreign || store.sequence != sequence)
        return nullptr;
    // The same format may have been stored while the lock was given up. Using that entry keeps one
    // entry per format.
    if (Entry* entry = FindEntry(store, format))
        return entry->memory;
    HGLOBAL memory = Detail::GlobalFromBytes(bytes.data(), bytes.size());
    if (memory)
        store.entries.push_back(Entry{format, memory});
    return memory;
}

bool RequireOpen(const ClipboardStore& store)
{
    if (OpenedHere(store))
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

} // namespace

BOOL OpenClipboard(HWND newOwner)
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // The thread that has the clipboard open may open it again, which just replaces the window.
    // Opens are not counted, so a single close ends them all.
    if (store.openThread != std::thread::id() && !OpenedHere(store)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Opening again keeps the flag, so changes made since the first open are still reported on
    // close.
    if (!OpenedHere(store))
        store.changedWhileOpen = false;
    store.openThread = std::this_thread::get_id();
    store.openWindow = newOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardStore& store = TheStore();
    // Filled in under the mutex but called after it is released, because the back end may answer
    // by reading the content, which locks the mutex again.
    Detail::IClipboardBackEnd* publish = nullptr;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        if (!RequireOpen(store))
            return FALSE;
        store.openThread = std::thread::id();
        store.openWindow = nullptr;
        // Foreign content came from the back end's side and is not announced back to it.
        if (store.changedWhileOpen && !store.foreign)
            publish = store.backEnd;
        store.changedWhileOpen = false;
    }
    if (publish)
        publish->ContentChanged();
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!RequireOpen(store))
        return FALSE;
    FreeContent(store);
    store.foreign = false;
    // The owner becomes the window given to OpenClipboard, which may be null. SetClipboardData
    // does not change it.
    store.owner = store.openWindow;
    ++store.sequence;
    store.changedWhileOpen = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!RequireOpen(store))
        return nullptr;
    // Locking is a test of the handle. After a failure the block still belongs to the caller;
    // after success the store owns it and will free it.
    if (format == 0 || !memory || !GlobalLock(memory)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GlobalUnlock(memory);
    // Without this, data set with no EmptyClipboard before it would be mixed with cached copies of
    // another owner's content.
    if (store.foreign) {
        FreeContent(store);
        store.foreign = false;
    }
    if (Entry* entry = FindEntry(store, format)) {
        // Setting the same handle again must not free the block that is about to be stored.
        if (entry->memory != memory)
            GlobalFree(entry->memory);
        entry->memory = memory;
        entry->made = false;
    } else {
        store.entries.push_back(Entry{format, memory});
    }
    // A text form made earlier from the other one is stale now.
    const UINT partner = TextPartner(format);
    // A partner of 0 skips the loop. Erasing makes the iterator invalid, so the loop must stop
    // there, and one match is enough because a format has one entry. A partner that was set
    // explicitly stays.
    for (auto it = store.entries.begin(); partner && it != store.entries.end(); ++it) {
        if (it->format == partner && it->made) {
            GlobalFree(it->memory);
            store.entries.erase(it);
            break;
        }
    }
    ++store.sequence;
    store.changedWhileOpen = true;
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardStore& store = TheStore();
    std::unique_lock<std::mutex> lock(store.mutex);
    if (!RequireOpen(store))
        return nullptr;
    // The handle stays the store's: callers must not free it, and it lasts until the content
    // changes. The lock is passed on because a foreign fetch gives it up for a while.
    return store.foreign ? ForeignData(store, format, lock) : OwnData(store, format);
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardStore& store = TheStore();
    // Asking about formats does not require an open clipboard; a unique_lock is needed because
    // AvailableFormats may release it.
    std::unique_lock<std::mutex> lock(store.mutex);
    for (UINT available : AvailableFormats(store, lock))
        if (available == format)
            return TRUE;
    return FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    ClipboardStore& store = TheStore();
    std::unique_lock<std::mutex> lock(store.mutex);
    if (!RequireOpen(store))
        return 0;
    const std::vector<UINT> formats = AvailableFormats(store, lock);
    // The end of the list and a failure both return 0; a cleared error code tells the caller that
    // it was the end.
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    // With formats 13 and 1 the calls go 0 to 13, 13 to 1 and 1 to 0. A format that is not in the
    // list also ends the enumeration.
    for (std::size_t i = 0; i + 1 < formats.size(); ++i)
        if (formats[i] == format)
            return formats[i + 1];
    return 0;
}

int CountClipboardFormats()
{
    ClipboardStore& store = TheStore();
    std::unique_lock<std::mutex> lock(store.mutex);
    return static_cast<int>(AvailableFormats(store, lock).size());
}

DWORD GetClipboardSequenceNumber()
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.sequence;
}

HWND GetClipboardOwner()
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // The owner window may have been destroyed since it emptied the clipboard; then there is no
    // owner.
    return store.foreign || !IsWindow(store.owner) ? nullptr : store.owner;
}

HWND GetOpenClipboardWindow()
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.openWindow;
}

UINT RegisterClipboardFormatA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // The number is the first registered format plus the index in names. Names are never removed,
    // so a number stays valid for the life of the process, and a name that differs only in ASCII
    // case gets the same one.
    for (std::size_t i = 0; i < store.names.size(); ++i)
        if (EqualNoCase(store.names[i], name))
            return kFirstRegisteredClipboardFormat + static_cast<UINT>(i);
    // The next number would be the first one plus the current count; it must still fit in 16 bits.
    if (kFirstRegisteredClipboardFormat + store.names.size() > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    store.names.emplace_back(name);
    return kFirstRegisteredClipboardFormat + static_cast<UINT>(store.names.size() - 1);
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    // An empty name passes this test and is refused by the narrow version.
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterClipboardFormatA(Detail::ToUtf8(name, -1).c_str());
}

namespace {

bool RegisteredName(UINT format, std::string* name)
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // The first comparison has to come first: the subtraction is unsigned and would wrap to a huge
    // value for a smaller format.
    if (format < kFirstRegisteredClipboardFormat || format - kFirstRegisteredClipboardFormat >= store.names.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *name = store.names[format - kFirstRegisteredClipboardFormat];
    return true;
}

// The longest UTF-8 prefix of at most limit bytes that ends on a character boundary.
std::size_t CutUtf8(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a first byte. For
    // 61 C3 A9 with a limit of 2, the byte at 2 is a continuation, and the cut ends at 1, keeping
    // just the 61.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int bufferSize)
{
    std::string name;
    if (!buffer || bufferSize <= 0 || !RegisteredName(format, &name))
        return 0;
    // One byte is kept for the terminating zero, so a buffer of size 1 gets an empty string and
    // the result is 0.
    const std::size_t length = CutUtf8(name, static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, name.data(), length);
    buffer[length] = 0;
    return static_cast<int>(length);
}

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int bufferSize)
{
    std::string name;
    if (!buffer || bufferSize <= 0 || !RegisteredName(format, &name))
        return 0;
    std::u16string wide = Detail::ToUtf16(name.c_str(), static_cast<int>(name.size()));
    // Counted in UTF-16 units, not bytes, again with one kept for the zero.
    std::size_t length = std::min(wide.size(), static_cast<std::size_t>(bufferSize - 1));
    // Never end on the first half of a surrogate pair.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] < 0xDC00)
        --length;
    std::memcpy(buffer, wide.data(), length * sizeof(WCHAR));
    buffer[length] = 0;
    return static_cast<int>(length);
}

namespace Detail {

IClipboardBackEnd* SetClipboardBackEnd(IClipboardBackEnd* backEnd)
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Handed back so that the caller can restore it later; the store does not own back ends.
    IClipboardBackEnd* previous = store.backEnd;
    store.backEnd = backEnd;
    return previous;
}

void TakeClipboardForForeignOwner()
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    FreeContent(store);
    store.foreign = true;
    store.owner = nullptr;
    // This also makes a ForeignData call that is waiting for its bytes throw them away. Whoever
    // has the clipboard open keeps it open.
    ++store.sequence;
}

std::vector<UINT> ClipboardContentFormats()
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Foreign content gives an empty list, so the back end does not offer another owner's data as
    // the layer's own. The clipboard need not be open for this.
    return store.foreign ? std::vector<UINT>{} : OwnFormats(store);
}

bool ReadClipboardContent(UINT format, std::vector<BYTE>* bytes)
{
    ClipboardStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.foreign || !bytes)
        return false;
    // This may make the missing text form and keep it as an entry, just as GetClipboardData does.
    HGLOBAL memory = OwnData(store, format);
    if (!memory)
        return false;
    *bytes = BytesOf(memory);
    return true;
}

HGLOBAL MakeDropFiles(const std::vector<std::string>& paths)
{
    std::u16string list;
    for (const std::string& path : paths) {
        list += ToUtf16(path.c_str(), static_cast<int>(path.size()));
        list.push_back(0);
    }
    // A second zero after the last path ends the list. For "/a" and "/b" that is 3 + 3 + 1 = 7
    // units, 14 bytes after the header; with no paths a single zero remains.
    list.push_back(0);
    DROPFILES head;
    head.pFiles = sizeof(DROPFILES);
    head.fWide = TRUE;
    const SIZE_T size = sizeof(DROPFILES) + list.size() * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    if (!memory)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(bytes + sizeof head, list.data(), list.size() * sizeof(char16_t));
    GlobalUnlock(memory);
    // The caller owns the block and passes it on or frees it; null means that the allocation
    // failed.
    return memory;
}

std::vector<std::string> ReadDropFiles(HGLOBAL memory)
{
    std::vector<std::string> paths;
    const std::vector<BYTE> bytes = BytesOf(memory);
    if (bytes.size() < sizeof(DROPFILES))
        return paths;
    DROPFILES head;
    std::memcpy(&head, bytes.data(), sizeof head);
    // The offset comes from the data itself, so it is checked at both ends before the list is cut
    // out. An offset equal to the size gives an empty list and no paths.
    if (head.pFiles < sizeof(DROPFILES) || head.pFiles > bytes.size())
        return paths;
    const std::vector<BYTE> list(bytes.begin() + head.pFiles, bytes.end());
    const std::size_t unit = head.fWide ? 2 : 1;
    std::size_t start = 0;
    // Ends at an empty name, or when less than one unit is left in a list without its closing
    // zero.
    while (start + unit <= list.size()) {
        const std::vector<BYTE> rest(list.begin() + static_cast<std::ptrdiff_t>(start), list.end());
        if (head.fWide) {
            const std::u16string name = WideText(rest);
            if (name.empty())
                break;
            paths.push_back(ToUtf8(name.c_str(), static_cast<int>(name.size())));
            // Steps over the name and its zero: "/a" takes (2 + 1) * 2 = 6 bytes. If the last name
            // has no zero, start lands beyond the list and the loop ends.
            start += (name.size() + 1) * 2;
        } else {
            const std::string name = NarrowText(rest);
            if (name.empty())
                break;
            // Narrow names are passed on byte for byte, without conversion.
            paths.push_back(name);
            start += name.size() + 1;
        }
    }
    return paths;
}

} // namespace Detail

} // namespace Tessik::Win
