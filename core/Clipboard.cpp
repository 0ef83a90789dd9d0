/*
 * Copies byte blocks into and out of the window layer's clipboard. Setting, reading, emptying and
 * listing first build a COpenClipboard, which waits for the process-wide turn and holds the
 * clipboard open for its scope; the format check and the sequence number ask the layer without
 * opening it. Names are turned into format numbers before the turn is taken, so a name without a
 * format costs no open. What readers get is a heap copy that outlives the open clipboard.
 */
#include "core/Clipboard.h"

#include "core/ClipboardFormat.h"
#include "platform/win/Clipboard.h"

#include <cstring>
#include <mutex>

namespace Tessik::System {
namespace {
class CBytesBuffer : public virtual Core::IConstBuffer
{
public:
    explicit CBytesBuffer(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}
    const void* GetData() const override { return m_bytes.data(); }
    std::size_t GetSize() const override { return m_bytes.size(); }

private:
    std::vector<char> m_bytes;
};

// The layer refuses a second thread's open; the process's own users wait for each other instead. The turn is
// recursive and counted, so a use nested on the thread that holds it (a notification reading the clipboard
// back) opens nothing twice and closes the layer's clipboard only when the outermost use ends.
struct CTurns
{
    std::recursive_mutex mutex;
    int openCount = 0;
};

CTurns& Turns()
{
    static CTurns turns;
    return turns;
}

// Open for the scope; Opened() says whether it could be.
class COpenClipboard
{
public:
    // The lock is taken in the initializer list, so the body reads openCount under it. m_turns
    // must stay declared before m_turn, which locks through it.
    COpenClipboard() : m_turns(Turns()), m_turn(m_turns.mutex)
    {
        m_opened = m_turns.openCount > 0 || Win::OpenClipboard(nullptr) != Win::FALSE;
        if (m_opened)
            ++m_turns.openCount;
    }
    ~COpenClipboard()
    {
        // A nested use takes the count through 1, 2, 1, 0, and only the step to 0 closes. A failed
        // open was not counted and must not count down. m_turn unlocks after this body, so the
        // close still happens within the turn.
        if (m_opened && --m_turns.openCount == 0)
            Win::CloseClipboard();
    }
    COpenClipboard(const COpenClipboard&) = delete;
    COpenClipboard& operator=(const COpenClipboard&) = delete;
    bool Opened() const { return m_opened; }

private:
    CTurns& m_turns;
    std::lock_guard<std::recursive_mutex> m_turn;
    bool m_opened = false;
};
} // namespace

CClipboard* CClipboard::GetInstance()
{
    static CClipboard instance;
    return &instance;
}

bool CClipboard::Empty()
{
    COpenClipboard open;
    return open.Opened() && Win::EmptyClipboard() != Win::FALSE;
}

bool CClipboard::SetData(const void* bytes, int size, const char* formatName)
{
    const Win::UINT format = NameToClipboardFormat(formatName);
    if (bytes == nullptr || size <= 0 || format == 0)
        return false;
    COpenClipboard open;
    if (!open.Opened())
        return false;
    Win::HGLOBAL memory = Win::Detail::GlobalFromBytes(bytes, static_cast<Win::SIZE_T>(size));
    if (memory == nullptr)
        return false;
    if (Win::SetClipboardData(format, memory) != nullptr)
        return true;
    // Once SetClipboardData succeeds the clipboard owns the memory, and only a refused block is
    // still ours to free.
    Win::GlobalFree(memory);
    return false;
}

bool CClipboard::IsFormatAvailable(const char* formatName) const
{
    const Win::UINT format = NameToClipboardFormat(formatName);
    return format != 0 && Win::IsClipboardFormatAvailable(format) != Win::FALSE;
}

int CClipboard::GetSequenceNumber() const
{
    return static_cast<int>(Win::GetClipboardSequenceNumber());
}

Core::IConstBuffer* CClipboard::GetData(const char* formatName) const
{
    const Win::UINT format = NameToClipboardFormat(formatName);
    if (format == 0)
        return nullptr;
    COpenClipboard open;
    if (!open.Opened())
        return nullptr;
    Win::HANDLE memory = Win::GetClipboardData(format);
    const void* locked = memory != nullptr ? Win::GlobalLock(memory) : nullptr;
    if (locked == nullptr)
        return nullptr;
    const char* first = static_cast<const char*>(locked);
    // The handle stays the clipboard's, so the bytes are copied out before the unlock and the
    // close. Win32 lets GlobalSize exceed the size asked for, so the copy can end in extra bytes.
    std::vector<char> bytes(first, first + Win::GlobalSize(memory));
    Win::GlobalUnlock(memory);
    return new CBytesBuffer(std::move(bytes));
}

Containers::IConstValueIterator<const char*>* CClipboard::GetFormats() const
{
    std::vector<std::string> names;
    COpenClipboard open;
    if (open.Opened()) {
        char name[256];
        // Starts from 0 and passes each format back to get the next; 0 ends the walk.
        for (Win::UINT format = Win::EnumClipboardFormats(0); format != 0; format = Win::EnumClipboardFormats(format)) {
            if (ClipboardFormatToName(format, name, sizeof name) > 0)
                names.emplace_back(name);
        }
    }
    // When the clipboard could not be opened this is an empty iterator, not null.
    return new CNamesIterator(std::move(names));
}
} // namespace Tessik::System
