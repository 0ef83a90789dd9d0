// The window modal loop and the waits a loop (or the display back end's pump) blocks in: the queue's
// wake descriptor together with other descriptors.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

// Runs the calling thread's messages (peek, translate, dispatch; wait while idle) while *running is true
// and window exists. With disableOwner the owner (GW_OWNER) is disabled for the time of the loop, then
// given back the state it had, and the focus. Returns at once for a window that does not exist.
void RunModalLoop(HWND window, const bool* running, bool disableOwner);

// Waits until the queue has something new (as WaitMessage) or one of the descriptors is readable, up to
// the time-out: WAIT_OBJECT_0 + i for descriptor i, WAIT_OBJECT_0 + count for the queue, WAIT_TIMEOUT.
DWORD MsgWaitForMultipleDescriptors(DWORD count, const int* descriptors, DWORD milliseconds);

namespace Detail {

// A source of the calling thread that every wait of the layer also polls (the display connection):
// when the descriptor is readable the wait calls ready, which turns what it reads into messages, and
// returns. One source per thread; null ready removes it.
void SetThreadWaitSource(int descriptor, void (*ready)(void* context), void* context);

} // namespace Detail

} // namespace Tessik::Win
