// Blocks are kept in a registry so that a stale or foreign handle fails instead of corrupting memory.
#include "platform/win/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/win/Error.h"

namespace Tessik::Win {

namespace {

struct Block
{
    SIZE_T size = 0;
    // GlobalLock raises this count and GlobalUnlock lowers it; GlobalReAlloc refuses the block
    // while it is above 0, because realloc may move bytes that a caller still points at.
    unsigned locks = 0;
    unsigned char* bytes = nullptr;
};

// Guards the registry and the fields of registered blocks. It is not recursive, so code holding it
// must not call the public functions here, which take it themselves.
std::mutex g_mutex;

std::unordered_set<Block*>& Blocks()
{
    static std::unordered_set<Block*> blocks;
    return blocks;
}

// Called with the mutex held.
Block* Find(HGLOBAL memory)
{
    Block* block = static_cast<Block*>(memory);
    // The handle is only compared with the registered addresses until it is found, so a stale one
    // is refused without being dereferenced.
    if (!block || Blocks().count(block) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}

// One byte at least, so a block of size 0 still has an address to lock.
unsigned char* Allocate(SIZE_T bytes, bool zero)
{
    void* memory = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    return static_cast<unsigned char*>(memory);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // If the byte allocation fails, the unique_ptr still frees the Block record on return.
    std::unique_ptr<Block> block(new (std::nothrow) Block);
    if (!block || !(block->bytes = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    std::lock_guard<std::mutex> lock(g_mutex);
    Blocks().insert(block.get());
    // From here the handle table holds it, until GlobalFree.
    return block.release();
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(memory);
    if (!block)
        return nullptr;
    if (block->locks > 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The result goes to a separate pointer because a failed realloc leaves the old memory
    // allocated; the block then keeps its bytes and size.
    auto* grown = static_cast<unsigned char*>(std::realloc(block->bytes, bytes ? bytes : 1));
    if (!grown) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Needs the old size, so it comes before the update: growing from 10 to 16 bytes clears bytes
    // 10 to 15.
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(grown + block->size, 0, bytes - block->size);
    block->bytes = grown;
    block->size = bytes;
    // The handle is the address of the Block record, not of its bytes, so it stays the same even
    // when realloc moved them.
    return block;
}

void* GlobalLock(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(memory);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(memory);
    if (!block)
        return FALSE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    // FALSE also reports failure, so the error is cleared to let the caller tell a final unlock
    // from a bad one.
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        block = Find(memory);
        if (!block)
            return memory;
        // Unregistering under the mutex lets one of two racing calls win; the other finds no
        // block. The winner then owns the memory and can free it outside the lock.
        Blocks().erase(block);
    }
    std::free(block->bytes);
    delete block;
    return nullptr;
}

namespace Detail {

HGLOBAL GlobalFromBytes(const void* bytes, SIZE_T size)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    if (size > 0)
        std::memcpy(GlobalLock(memory), bytes, size);
    else
        GlobalLock(memory);
    GlobalUnlock(memory);
    return memory;
}

} // namespace Detail

} // namespace Tessik::Win
