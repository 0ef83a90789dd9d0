// The framework's clipboard is the window layer's: a copy is published to other programs through the
// display back end, and what another program holds is read through it.
#include "core/Clipboard.h"

#include "core/ClipboardFormat.h"
#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Tessik::System;
namespace Win = Tessik::Win;

namespace ClipboardTestHelpers {

// Another program's side of the desktop clipboard.
class CDesktop : public Win::Detail::IClipboardBackEnd
{
public:
    void ContentChanged() override { ++published; }
    std::vector<Win::UINT> ForeignFormats() override { return {Win::CF_UNICODETEXT, custom}; }
    bool FetchForeign(Win::UINT format, std::vector<Win::BYTE>* bytes) override
    {
        if (format != custom)
            return false;
        bytes->assign({'c', 'u', 'r', 'v', 'e'});
        return true;
    }
    int published = 0;
    Win::UINT custom = NameToClipboardFormat("ClipboardTest/curve");
};

std::vector<std::string> FormatNamesOf(const IClipboard& clipboard)
{
    std::vector<std::string> names;
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> it(clipboard.GetFormats());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        names.emplace_back(it->GetValue());
    return names;
}

std::string BytesOf(const IClipboard& clipboard, const char* format)
{
    std::unique_ptr<Tessik::Core::IConstBuffer> buffer(clipboard.GetData(format));
    return buffer ? std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize()) : "(none)";
}

} // namespace ClipboardTestHelpers

using namespace ClipboardTestHelpers;

TEST(ClipboardTest, ACopyReachesTheDesktopAndAnotherProgramsContentIsRead)
{
    CDesktop desktop;
    Win::Detail::IClipboardBackEnd* previous = Win::Detail::SetClipboardBackEnd(&desktop);
    CClipboard& clipboard = *CClipboard::GetInstance();

    ASSERT_TRUE(clipboard.Empty());
    ASSERT_TRUE(clipboard.SetData("xml", 3, "ClipboardTest/object"));
    EXPECT_EQ(desktop.published, 2); // each change is published when the clipboard closes
    // The layer itself holds it, and every instance sees the same content.
    std::vector<Win::BYTE> held;
    ASSERT_TRUE(Win::Detail::ReadClipboardContent(NameToClipboardFormat("ClipboardTest/object"), &held));
    EXPECT_EQ(std::string(held.begin(), held.end()), "xml");
    CClipboard other;
    EXPECT_EQ(BytesOf(other, "ClipboardTest/object"), "xml");

    // Another program takes the clipboard: its formats with a name are listed, its bytes read on demand.
    const int before = clipboard.GetSequenceNumber();
    Win::Detail::TakeClipboardForForeignOwner();
    EXPECT_NE(clipboard.GetSequenceNumber(), before);
    EXPECT_FALSE(clipboard.IsFormatAvailable("ClipboardTest/object"));
    EXPECT_TRUE(clipboard.IsFormatAvailable("ClipboardTest/curve"));
    EXPECT_EQ(FormatNamesOf(clipboard),
              (std::vector<std::string>{CClipboard::kUnicodeTextFormat, "ClipboardTest/curve"}));
    EXPECT_EQ(BytesOf(clipboard, "ClipboardTest/curve"), "curve");
    EXPECT_EQ(BytesOf(clipboard, CClipboard::kUnicodeTextFormat), "(none)");

    // Writing takes the clipboard back.
    ASSERT_TRUE(clipboard.SetData("a", 1, "ClipboardTest/object"));
    EXPECT_EQ(desktop.published, 3);
    EXPECT_EQ(FormatNamesOf(clipboard), std::vector<std::string>{"ClipboardTest/object"});
    Win::Detail::SetClipboardBackEnd(previous);
    clipboard.Empty();
}

TEST(ClipboardTest, BadArgumentsFailAndTextIsKeptAsGiven)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty());
    const int start = clipboard.GetSequenceNumber();
    EXPECT_FALSE(clipboard.SetData(nullptr, 1, "a"));
    EXPECT_FALSE(clipboard.SetData("x", 0, "a"));
    EXPECT_FALSE(clipboard.SetData("x", 1, ""));
    EXPECT_EQ(clipboard.GetData(nullptr), nullptr);
    EXPECT_EQ(clipboard.GetSequenceNumber(), start);

    // Text is kept as given; the layer's made narrow form has no name and is not listed.
    const char16_t text[] = u"hi";
    ASSERT_TRUE(clipboard.SetData(text, sizeof text, CClipboard::kUnicodeTextFormat));
    EXPECT_EQ(FormatNamesOf(clipboard), std::vector<std::string>{CClipboard::kUnicodeTextFormat});
    EXPECT_EQ(BytesOf(clipboard, CClipboard::kUnicodeTextFormat), std::string(reinterpret_cast<const char*>(text), 6));
    clipboard.Empty();
}

namespace ClipboardTestHelpers {
// A desktop whose notification reads the clipboard back on the same thread, as a viewer in the process may.
class CReadingDesktop : public CDesktop
{
public:
    void ContentChanged() override
    {
        CDesktop::ContentChanged();
        seen = BytesOf(*CClipboard::GetInstance(), "ClipboardTest/object");
    }
    std::string seen;
};
} // namespace ClipboardTestHelpers

TEST(ClipboardTest, NestedUseOnOneThreadDoesNotHang)
{
    // Run on a thread of its own so that a hang fails the test within a bound instead of stalling the run. The
    // thread owns what it uses with the promise: left behind hanging, it outlives the test's frame.
    auto done = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = done->get_future();
    std::thread user([done] {
        CReadingDesktop desktop;
        Win::Detail::IClipboardBackEnd* previous = Win::Detail::SetClipboardBackEnd(&desktop);
        CClipboard::GetInstance()->SetData("nested", 6, "ClipboardTest/object");
        Win::Detail::SetClipboardBackEnd(previous);
        CClipboard::GetInstance()->Empty();
        done->set_value(desktop.seen);
    });
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        user.detach();
        FAIL() << "nested clipboard use hung";
    }
    user.join();
    EXPECT_EQ(result.get(), "nested");
}
