#include "platform/win/Cursor.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessik::Win {

namespace {

struct Cursor {
    CursorInfo info;
    std::vector<char> image; // the file's bytes, for the back end
};

struct CursorState {
    std::mutex mutex;
    std::map<std::uint16_t, std::unique_ptr<Cursor>> system;
    std::map<HCURSOR, std::unique_ptr<Cursor>> loaded;
    HCURSOR current = nullptr;
};

CursorState& State()
{
    static CursorState* state = new CursorState;
    return *state;
}

bool IsSystemId(std::uint16_t id)
{
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32642: case 32643:
    case 32644: case 32645: case 32646: case 32648: case 32649: case 32650: return true;
    default: return false;
    }
}

unsigned Word(const std::vector<char>& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

unsigned Dword(const std::vector<char>& bytes, std::size_t at)
{
    return Word(bytes, at) | (Word(bytes, at + 2) << 16);
}

Cursor* FindLocked(CursorState& state, HCURSOR handle)
{
    for (auto& entry : state.system)
        if (reinterpret_cast<HCURSOR>(entry.second.get()) == handle)
            return entry.second.get();
    auto it = state.loaded.find(handle);
    return it == state.loaded.end() ? nullptr : it->second.get();
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
    if (!IsSystemId(id))
        return nullptr;
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto& cursor = state.system[id];
    if (!cursor) {
        cursor = std::make_unique<Cursor>();
        cursor->info.systemId = id;
        cursor->info.width = 32;
        cursor->info.height = 32;
    }
    return reinterpret_cast<HCURSOR>(cursor.get());
}

HCURSOR LoadCursorFromFileA(LPCSTR path)
{
    if (!path)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Header: reserved 0, type 2 (cursor), at least one entry of 16 bytes whose image lies in the file.
    if (bytes.size() < 22 || Word(bytes, 0) != 0 || Word(bytes, 2) != 2 || Word(bytes, 4) == 0)
        return nullptr;
    const unsigned size = Dword(bytes, 14);
    const unsigned offset = Dword(bytes, 18);
    if (size == 0 || offset < 22 || offset > bytes.size() || size > bytes.size() - offset)
        return nullptr;
    auto cursor = std::make_unique<Cursor>();
    cursor->info.width = static_cast<unsigned char>(bytes[6]) ? static_cast<unsigned char>(bytes[6]) : 256;
    cursor->info.height = static_cast<unsigned char>(bytes[7]) ? static_cast<unsigned char>(bytes[7]) : 256;
    cursor->info.hotSpotX = static_cast<int>(Word(bytes, 10));
    cursor->info.hotSpotY = static_cast<int>(Word(bytes, 12));
    cursor->image = std::move(bytes);
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto handle = reinterpret_cast<HCURSOR>(cursor.get());
    state.loaded.emplace(handle, std::move(cursor));
    return handle;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.loaded.erase(cursor) == 0)
        return FALSE;
    if (state.current == cursor)
        state.current = nullptr;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    HCURSOR previous = state.current;
    state.current = cursor && FindLocked(state, cursor) ? cursor : nullptr;
    return previous;
}

HCURSOR GetCursor()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.current;
}

BOOL GetCursorInfoOf(HCURSOR cursor, CursorInfo* info)
{
    CursorState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Cursor* found = FindLocked(state, cursor);
    if (!found || !info)
        return FALSE;
    *info = found->info;
    return TRUE;
}

} // namespace Tessik::Win
