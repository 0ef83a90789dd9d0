// Movable memory blocks behind handles, as the clipboard and data objects pass them around: the
// receiver of a handle locks it to reach the bytes and frees it when it owns it.
#pragma once

#include <cstddef>

#include "platform/win/Types.h"

namespace Tessik::Win {

using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_LOCKED = 158;

// Every block is reached through GlobalLock, fixed or movable alike (a fixed block's handle is no
// pointer to its bytes here). A handle that is not a live block fails the calls (ERROR_INVALID_HANDLE).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Fails for a locked block; new bytes are zero with GMEM_ZEROINIT.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
void* GlobalLock(HGLOBAL memory);
// TRUE while the block stays locked; FALSE once the count is back to 0 (ERROR_SUCCESS) or for a block
// that was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Null on success, the handle when it was no block.
HGLOBAL GlobalFree(HGLOBAL memory);

namespace Detail {

// A new movable block holding a copy of the bytes; null when out of memory.
HGLOBAL GlobalFromBytes(const void* bytes, SIZE_T size);

} // namespace Detail

} // namespace Tessik::Win
