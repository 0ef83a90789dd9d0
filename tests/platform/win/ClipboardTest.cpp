/*
 * Tests the Win32-style clipboard calls, the DROPFILES lists and the global memory blocks that
 * carry their data. A clipboard test builds a block with the helpers, hands it to SetClipboardData
 * while the clipboard is open, and reads it back through GetClipboardData as a copied string.
 * FakeBackEnd plays the desktop's side: it counts the changes it is told of and serves another
 * program's content. The drop-file and memory tests do not touch the clipboard and so need no
 * fixture.
 */
#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/Error.h"
#include "platform/win/Window.h"

using namespace Tessik::Win;

namespace {

// The bytes are copied, so callers may pass the buffer of a temporary string. The caller owns the
// block until SetClipboardData accepts it.
HGLOBAL Block(const void* bytes, std::size_t size)
{
    return Detail::GlobalFromBytes(bytes, size);
}

HGLOBAL Text(const std::string& text)
{
    // The terminating zero belongs to the block: "x" makes 2 bytes.
    return Block(text.c_str(), text.size() + 1);
}

HGLOBAL WideText(const std::u16string& text)
{
    // The size is in bytes, not characters: u"ours" makes (4 + 1) * 2 = 10.
    return Block(text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

// Copies the whole block by its size rather than up to the first zero, so expected strings must
// count inner zeros and the terminator.
std::string Bytes(HANDLE memory)
{
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    std::string copy(bytes, GlobalSize(memory));
    GlobalUnlock(memory);
    return copy;
}

// Reads up to the first zero, so the block must be terminated; the zero is not in the result.
std::u16string Wide(HANDLE memory)
{
    const auto* text = static_cast<const char16_t*>(GlobalLock(memory));
    std::u16string copy(text);
    GlobalUnlock(memory);
    return copy;
}

std::vector<UINT> Formats()
{
    std::vector<UINT> formats;
    // Starts from 0 and asks for the format after the last one; the answer 0 ends the list.
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        formats.push_back(format);
    return formats;
}

// The clipboard is the process's: every test starts and ends with it empty, closed and unhooked.
class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, perhaps with the clipboard still open.
        while (CloseClipboard()) {
        }
        // Unhooked before Clear, whose change would otherwise be reported to a FakeBackEnd that
        // ended with the test body.
        Detail::SetClipboardBackEnd(nullptr);
        Clear();
    }
    static void Clear()
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }
};

struct FakeBackEnd : Detail::IClipboardBackEnd
{
    int changes = 0;
    // Kept apart from content, so that a format can be offered and its fetch still fail.
    std::vector<UINT> offered;
    std::vector<std::pair<UINT, std::string>> content;
    std::vector<UINT> fetched;

    void ContentChanged() override { ++changes; }
    std::vector<UINT> ForeignFormats() override { return offered; }
    bool FetchForeign(UINT format, std::vector<BYTE>* bytes) override
    {
        // Noted before the lookup, so failed fetches are listed too.
        fetched.push_back(format);
        for (const auto& [have, text] : content)
            if (have == format) {
                bytes->assign(text.begin(), text.end());
                return true;
            }
        return false;
    }
};

} // namespace

TEST_F(ClipboardTest, RegisteredFormatsAreNumberedByNameAndReadBack)
{
    const UINT first = RegisterClipboardFormatA("Tessik test format one");
    EXPECT_GE(first, kFirstRegisteredClipboardFormat);
    // Names match without regard to case and across the narrow and wide calls.
    EXPECT_EQ(RegisterClipboardFormatA("TESSIK TEST FORMAT ONE"), first);
    EXPECT_EQ(RegisterClipboardFormatW(u"tessik test format one"), first);
    // The last character is one UTF-16 unit but two UTF-8 bytes, so the name takes 21 bytes. A
    // buffer of 21 leaves 20 beside the zero, which would split that character; hence the 19
    // below.
    const UINT second = RegisterClipboardFormatW(u"Tessik test format \u00e9");
    // Holds because no other name is registered between the two.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);

    char name[256];
    EXPECT_EQ(GetClipboardFormatNameA(first, name, sizeof name), 22);
    EXPECT_STREQ(name, "Tessik test format one"); // as first registered
    // Cut to the buffer, on a character boundary and with its zero.
    EXPECT_EQ(GetClipboardFormatNameA(second, name, 21), 19);
    EXPECT_STREQ(name, "Tessik test format ");
    char16_t wide[8];
    EXPECT_EQ(GetClipboardFormatNameW(second, wide, 8), 7);
    EXPECT_EQ(std::u16string(wide), u"Tessik ");
    // A predefined format has no registered name, and neither has a number not handed out yet.
    EXPECT_EQ(GetClipboardFormatNameA(CF_UNICODETEXT, name, sizeof name), 0);
    EXPECT_EQ(GetClipboardFormatNameA(second + 1000, name, sizeof name), 0);
}

TEST_F(ClipboardTest, DataRoundTripsWhileOpenAndTextComesInBothForms)
{
    HGLOBAL refused = Text("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr); // not open: the caller keeps the block
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_EQ(GlobalFree(refused), nullptr);
    EXPECT_EQ(IsClipboardFormatAvailable(CF_TEXT), FALSE);

    const DWORD before = GetClipboardSequenceNumber();
    const UINT custom = RegisterClipboardFormatA("Tessik test bytes");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL text = WideText(u"Gr\u00fc\u00dfe \U0001F3B5");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, text), text);
    // The zero in the middle shows that the data is kept by length, not as a string.
    const char raw[3] = {1, 0, 2};
    ASSERT_NE(SetClipboardData(custom, Block(raw, 3)), nullptr);
    // The refused null must leave the bytes set just before in place; they are read back below.
    EXPECT_EQ(SetClipboardData(custom, nullptr), nullptr); // no delayed rendering
    EXPECT_TRUE(CloseClipboard());
    EXPECT_GT(GetClipboardSequenceNumber(), before);

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(custom));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    // Two formats were set; the third is CF_TEXT, offered because it can be made from the wide
    // text. It is listed after the ones that were set.
    EXPECT_EQ(CountClipboardFormats(), 3);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_UNICODETEXT, custom, CF_TEXT}));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), text);
    // The literal is split because the e would otherwise be read as part of the hex escape. 12
    // bytes of UTF-8 and the zero make 13.
    EXPECT_EQ(Bytes(GetClipboardData(CF_TEXT)), std::string("Gr\xc3\xbc\xc3\x9f"
                                                            "e \xf0\x9f\x8e\xb5",
                                                            12) +
                                                    '\0');
    EXPECT_EQ(GetClipboardData(CF_TEXT), GetClipboardData(CF_TEXT)); // made once
    EXPECT_EQ(Bytes(GetClipboardData(custom)), std::string(raw, 3));

    // New text replaces the old and the form made from it.
    EXPECT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, Text("plain"));
    EXPECT_EQ(Wide(GetClipboardData(CF_UNICODETEXT)), u"plain");
    const DWORD sequence = GetClipboardSequenceNumber();
    SetClipboardData(CF_TEXT, Text("other"));
    // The number moves with SetClipboardData itself, while the clipboard is still open.
    EXPECT_NE(GetClipboardSequenceNumber(), sequence);
    EXPECT_EQ(Wide(GetClipboardData(CF_UNICODETEXT)), u"other");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    CloseClipboard();
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(ClipboardTest, OwnerIsTheWindowThatEmptied)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ClipboardTestOwner";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(0, "ClipboardTestOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // EmptyClipboard makes the window given here the owner.
    ASSERT_TRUE(OpenClipboard(window));
    EXPECT_EQ(GetOpenClipboardWindow(), window);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), window);
    // The owner must be forgotten with its window, and the window must go before its class is
    // unregistered.
    DestroyWindow(window);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    UnregisterClassA("ClipboardTestOwner", nullptr);
}

TEST_F(ClipboardTest, BackEndHearsOfChangesAndServesForeignContent)
{
    FakeBackEnd backEnd;
    Detail::SetClipboardBackEnd(&backEnd);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, WideText(u"ours"));
    EXPECT_EQ(backEnd.changes, 0); // published when closed
    CloseClipboard();
    // Emptying and setting within one open session are reported together as one change.
    EXPECT_EQ(backEnd.changes, 1);
    OpenClipboard(nullptr); // reading changes nothing
    // This makes CF_TEXT from the wide text, which must not count as a change.
    GetClipboardData(CF_TEXT);
    CloseClipboard();
    EXPECT_EQ(backEnd.changes, 1);

    // What the back end serves to other programs.
    EXPECT_EQ(Detail::ClipboardContentFormats(), (std::vector<UINT>{CF_UNICODETEXT, CF_TEXT}));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Detail::ReadClipboardContent(CF_TEXT, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("ours", 5));

    // Another program takes the clipboard: reads go to the back end, each format fetched once.
    const DWORD sequence = GetClipboardSequenceNumber();
    backEnd.offered = {CF_TEXT, CF_HDROP};
    backEnd.content = {{CF_TEXT, std::string("theirs", 7)}};
    Detail::TakeClipboardForForeignOwner();
    EXPECT_NE(GetClipboardSequenceNumber(), sequence);
    // Reads only content of our own, which the takeover has dropped.
    EXPECT_FALSE(Detail::ReadClipboardContent(CF_TEXT, &bytes));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_TEXT, CF_HDROP}));
    EXPECT_EQ(Bytes(GetClipboardData(CF_TEXT)), std::string("theirs", 7));
    EXPECT_EQ(GetClipboardData(CF_TEXT), GetClipboardData(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
    // CF_TEXT was read three times and CF_HDROP failed, yet each was asked for once.
    EXPECT_EQ(backEnd.fetched, (std::vector<UINT>{CF_TEXT, CF_HDROP}));
    // Our own content again.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Text("mine"));
    CloseClipboard();
    // The foreign takeover added nothing; the second change is the session just closed.
    EXPECT_EQ(backEnd.changes, 2);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST(DropFilesTest, PathsRoundTripInBothWidths)
{
    // Spaces, quotes, a leading dash and UTF-8 must pass through unaltered.
    const std::vector<std::string> paths = {"/tmp/a b/\"quoted\".preset", "-leading", "/home/\xc3\xa9t\xc3\xa9.wav"};
    HGLOBAL wide = Detail::MakeDropFiles(paths);
    const auto* head = static_cast<const DROPFILES*>(GlobalLock(wide));
    EXPECT_EQ(head->pFiles, sizeof(DROPFILES));
    EXPECT_TRUE(head->fWide);
    GlobalUnlock(wide);
    EXPECT_EQ(Detail::ReadDropFiles(wide), paths);
    GlobalFree(wide);

    std::string narrow(sizeof(DROPFILES), '\0');
    DROPFILES narrowHead;
    narrowHead.pFiles = sizeof(DROPFILES);
    std::memcpy(narrow.data(), &narrowHead, sizeof narrowHead);
    // The length is given because the list holds zeros: one ends each path and one more ends the
    // list, 3 + 5 + 1 = 9 bytes.
    narrow += std::string("/a\0/b c\0\0", 9);
    HGLOBAL block = Detail::GlobalFromBytes(narrow.data(), narrow.size());
    EXPECT_EQ(Detail::ReadDropFiles(block), (std::vector<std::string>{"/a", "/b c"}));
    GlobalFree(block);
    // A head pointing outside its block lists nothing.
    narrowHead.pFiles = 4000;
    block = Detail::GlobalFromBytes(&narrowHead, sizeof narrowHead);
    EXPECT_TRUE(Detail::ReadDropFiles(block).empty());
    GlobalFree(block);
}

TEST(GlobalMemoryTest, BlocksLockCountAndRefuseStaleHandles)
{
    HGLOBAL memory = GlobalAlloc(GHND, 4);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GlobalSize(memory), 4u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(GlobalLock(memory), bytes);
    // Two locks are held, so this leaves one and answers TRUE.
    EXPECT_TRUE(GlobalUnlock(memory));
    EXPECT_EQ(GlobalReAlloc(memory, 8, GMEM_ZEROINIT), nullptr); // still locked
    // The last unlock also answers FALSE; the error code tells it from unlocking a block that is
    // not locked.
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    std::memset(GlobalLock(memory), 7, 4);
    GlobalUnlock(memory);
    ASSERT_EQ(GlobalReAlloc(memory, 8, GMEM_ZEROINIT), memory);
    // Locked anew, since resizing may move the bytes although the handle stays the same.
    bytes = static_cast<unsigned char*>(GlobalLock(memory));
    EXPECT_EQ(bytes[3], 7);
    EXPECT_EQ(bytes[7], 0);
    GlobalUnlock(memory);
    EXPECT_EQ(GlobalFree(memory), nullptr);
    EXPECT_EQ(GlobalLock(memory), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A failed GlobalFree gives the handle back, a successful one null.
    EXPECT_EQ(GlobalFree(memory), memory);
    EXPECT_EQ(GlobalSize(memory), 0u);
}
