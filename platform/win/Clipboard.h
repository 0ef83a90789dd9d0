// The clipboard of the window layer: blocks of movable memory under clipboard formats, in this process.
// The display back end publishes the content to the desktop's clipboard and brings in other programs'
// content through the hook at the end.
#pragma once

#include <string>
#include <vector>

#include "platform/win/GlobalMemory.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;

// Text is UTF-8 with a terminating zero under CF_TEXT (the layer's narrow texts are UTF-8), UTF-16 with
// one under CF_UNICODETEXT; each is made from the other on request. CF_HDROP holds a DROPFILES record.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
// Registered formats take the numbers from here on, one per name (names compared without ASCII case).
constexpr UINT kFirstRegisteredClipboardFormat = 0xC000;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Head of a CF_HDROP block: the file names follow at pFiles bytes from its start, each with a terminating
// zero and a further zero after the last; UTF-16 with fWide, else UTF-8.
struct DROPFILES
{
    DWORD pFiles = 0;
    POINT pt;
    BOOL fNC = FALSE;
    BOOL fWide = FALSE;
};
using HDROP = HANDLE;

// One thread at a time has the clipboard open (another thread's open fails with ERROR_ACCESS_DENIED; an
// open on the thread that has it succeeds). Reading and writing need it open.
BOOL OpenClipboard(HWND newOwner);
BOOL CloseClipboard();
// Frees the content; the window that opened the clipboard becomes its owner.
BOOL EmptyClipboard();
// The clipboard takes the block over (frees it when replaced or emptied) and returns it; null (the
// delayed rendering of Win32) is refused with ERROR_INVALID_PARAMETER.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard's own block, valid until the content changes: not to be freed.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The format after the given one (0: the first), 0 at the end.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// Changes with every change of the content.
DWORD GetClipboardSequenceNumber();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// 0 for a null or empty name, or when the numbers are used up.
UINT RegisterClipboardFormatA(LPCSTR name);
UINT RegisterClipboardFormatW(LPCWSTR name);
// The name's length without the zero, cut to fit the buffer; 0 for predefined or unknown formats.
int GetClipboardFormatNameA(UINT format, LPSTR buffer, int bufferSize);
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int bufferSize);

namespace Detail {

// What the display back end plugs in. The layer calls it on the thread that uses the clipboard, never
// with a lock of its own held.
class IClipboardBackEnd
{
public:
    virtual ~IClipboardBackEnd() = default;
    // The layer's own content changed (after the CloseClipboard that ends a change): claim the desktop's
    // clipboard; requests from other programs are served with ClipboardContentFormats/ReadClipboardContent.
    virtual void ContentChanged() = 0;
    // While another program owns the clipboard (after TakeClipboardForForeignOwner): the formats it offers,
    // and the bytes of one of them (false when they cannot be had).
    virtual std::vector<UINT> ForeignFormats() = 0;
    virtual bool FetchForeign(UINT format, std::vector<BYTE>* bytes) = 0;
};

// Not owned; null removes it. Returns the previous one.
IClipboardBackEnd* SetClipboardBackEnd(IClipboardBackEnd* backEnd);

// Another program took the desktop's clipboard: the layer's content goes, and reads ask the back end.
void TakeClipboardForForeignOwner();

// The layer's own content, read without opening the clipboard (made formats included); empty and false
// while another program owns it.
std::vector<UINT> ClipboardContentFormats();
bool ReadClipboardContent(UINT format, std::vector<BYTE>* bytes);

// CF_HDROP blocks: a new block listing the paths (UTF-16), and the paths of a block (either width).
HGLOBAL MakeDropFiles(const std::vector<std::string>& paths);
std::vector<std::string> ReadDropFiles(HGLOBAL memory);

} // namespace Detail

} // namespace Tessik::Win
