// Copy and paste of model objects through the process's clipboard, and the clipboard's text and file-list
// blocks as other programs see them.
#include "actions/CopyPasteActions.h"
#include "actions/GUIActions.h"
#include "actions/ObjectSerialization.h"

#include "core/Clipboard.h"
#include "serialization/ObjectClipboard.h"
#include "tests/actions/SkinActionsFixture.h"
#include "tests/platform/win/ScriptedMessageBoxes.h"

#include <cstring>
#include <memory>
#include <utility>

namespace Tessik::AppEngine::GUIActions {
namespace {

System::IClipboard& Board()
{
    return *System::CClipboard::GetInstance();
}

std::string ClipboardText()
{
    char* raw = nullptr;
    if (!Serialization::GetClipboardText(Board(), raw))
        return "<none>";
    const std::unique_ptr<char[]> text(raw);
    return text != nullptr ? text.get() : "";
}

void PutText(const char* text)
{
    ASSERT_TRUE(Board().Empty());
    ASSERT_TRUE(Serialization::SetClipboardText(Board(), text));
}

class CopyPasteActionsTest : public Testing::CSkinActionsTest
{
protected:
    CopyPasteActionsTest() { RegisterGUIActionTypes(factory); }
    // The process's clipboard outlives the test.
    ~CopyPasteActionsTest() override { Board().Empty(); }

    // Copy and paste actions of one applicative type over the objects named.
    bool LoadTransfer(const std::string& type, const std::string& from, const std::string& to,
                      const std::string& extra = "")
    {
        return Load("<PARAM exposed='true' id='p' min='0' max='10' default='2'/>"
                    "<PARAM exposed='true' id='q' min='0' max='10' default='3'/><STRING exposed='true' id='s' "
                    "default='text'/><PARAM exposed='true' id='t' min='0' max='5000' default='300' unit='ms'/>"
                    "<CURVE exposed='true' id='c' x_max='10' y_max='100'/><CURVE exposed='true' id='d' x_max='10' "
                    "y_max='100'/>"
                    "" +
                    extra + "<ACTION id='copy' type='CopyObject' exposed='true' object_id='" + from +
                    "' applicative_type='" + type +
                    "'/><ACTION id='paste' type='PasteObject' exposed='true' object_id='" + to +
                    "' applicative_type='" + type + "'/>") &&
               Wake();
    }
    // The paste action runs only while its ".enabled" parameter, updated on the timer, says it can.
    void Paste()
    {
        timers.Tick();
        Run("paste");
    }
};

TEST_F(CopyPasteActionsTest, TextTransfersGoThroughTheDisplayedTextAndTheConverter)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* clipboard; // null: what the copy put there
        std::string copied;
        bool pastes;
        double value = 7.5; // of a parameter pasted into
    };
    const Case cases[] = {
        {"s", "s", nullptr, "text", true},
        {"p", "s", nullptr, "", true},
        {"s", "q", "7.5", "", true},
        {"s", "q", "seven", "", false},
        // Read as typed text is: a unit, or the same unit with another prefix.
        {"s", "t", "0.5 s", "", true, 500},
        {"s", "t", "1.5k ms", "", true, 1500},
        {"s", "q", "7.5 dB", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        ScriptedMessageBoxes boxes;
        PutText("<none>");
        ASSERT_TRUE(LoadTransfer("system::text", c.from, c.to));
        Run("copy");
        if (c.clipboard != nullptr) {
            PutText(c.clipboard);
        } else if (!c.copied.empty()) {
            EXPECT_EQ(ClipboardText(), c.copied);
        }
        const std::string sent = ClipboardText();
        Paste();
        if (c.pastes) {
            EXPECT_TRUE(boxes.shown.empty());
            if (std::strcmp(c.to, "s") == 0) {
                EXPECT_EQ(Text("s"), sent);
            } else {
                EXPECT_DOUBLE_EQ(Value(c.to), c.value);
            }
        } else {
            ASSERT_EQ(boxes.shown.size(), 1U);
            EXPECT_EQ(boxes.shown[0].text, "Could not paste data from clipboard.");
            EXPECT_EQ(boxes.shown[0].caption, "Paste Error");
            EXPECT_EQ(Value("q"), 3);
        }
        EXPECT_EQ(Value("alive"), 1);
        Unload();
    }
}

TEST_F(CopyPasteActionsTest, ObjectsTravelUnderTheirTypedFormatAndCategory)
{
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(LoadTransfer("", "c", "d"));
    Run("copy");
    Core::CCharString format;
    Serialization::CObjectClipboard::MakeFormatName(
        "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", nullptr, format);
    EXPECT_TRUE(Board().IsFormatAvailable(format.GetCString()));
    Paste();
    EXPECT_TRUE(boxes.shown.empty());
    Unload();

    // Into a parameter: no such format, so the paste stays disabled; run anyway, it says why.
    ASSERT_TRUE(LoadTransfer("", "c", "q"));
    Run("copy");
    timers.Tick();
    EXPECT_EQ(Value("paste.enabled"), 0);
    SetValue("paste.enabled", 1);
    Run("paste");
    EXPECT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(Value("q"), 3);
    Unload();

    // A parameter's value, with a category.
    ASSERT_TRUE(LoadTransfer("preset", "p", "q"));
    SetValue("p", 6);
    Run("copy");
    Paste();
    EXPECT_EQ(Value("q"), 6);
    EXPECT_EQ(boxes.shown.size(), 1U);
}

TEST_F(CopyPasteActionsTest, EnabledParameterFollowsTheClipboardOnTheTimer)
{
    PutText("plain");
    ASSERT_TRUE(LoadTransfer("preset", "p", "q",
                             "<ACTION id='other' type='CopyObject' exposed='true' object_id='p' "
                             "applicative_type='other'/>"));
    // Right from the bind, before any tick.
    EXPECT_EQ(Value("paste.enabled"), 0);
    ASSERT_EQ(timers.running.size(), 1U);
    EXPECT_EQ(timers.running[0].second, 500);
    Run("copy");
    timers.Tick();
    EXPECT_EQ(Value("paste.enabled"), 1);
    // Unchanged clipboard: the parameter is left alone.
    SetValue("paste.enabled", 0);
    timers.Tick();
    EXPECT_EQ(Value("paste.enabled"), 0);
    Run("copy");
    timers.Tick();
    EXPECT_EQ(Value("paste.enabled"), 1);
    Run("other");
    timers.Tick();
    EXPECT_EQ(Value("paste.enabled"), 0);
    Unload();
    EXPECT_TRUE(timers.running.empty());
}

// What the clipboard held before is gone, so that no paste takes it for the failed copy.
TEST_F(CopyPasteActionsTest, AFailedCopyEmptiesTheClipboard)
{
    // A parameter is no file path, and a curve has no text.
    for (const auto& [type, from] : {std::pair{"system::filepath", "p"}, std::pair{"system::text", "c"}}) {
        SCOPED_TRACE(from);
        PutText("earlier");
        ASSERT_TRUE(LoadTransfer(type, from, "s"));
        Run("copy");
        EXPECT_EQ(ClipboardText(), "<none>");
        EXPECT_FALSE(Board().IsFormatAvailable(System::CClipboard::kUnicodeTextFormat));
        Unload();
    }
}

TEST_F(CopyPasteActionsTest, FilePathsTravelAsAOneFileList)
{
    ASSERT_TRUE(LoadTransfer("system::filepath", "s", "s"));
    SetText("s", "/tmp/\xC3\xA9t\xC3\xA9.wav");
    Run("copy");
    SetText("s", "");
    Paste();
    EXPECT_EQ(Text("s"), "/tmp/\xC3\xA9t\xC3\xA9.wav");
}

// Blocks under the file-list format as another program may leave them.
TEST(ClipboardBlocksTest, FileListLayoutAndBoundedReads)
{
    ASSERT_TRUE(Board().Empty());
    ASSERT_TRUE(Serialization::SetClipboardFilePath(Board(), "0123456789"));
    {
        const std::unique_ptr<Core::IConstBuffer> block(Board().GetData(System::CClipboard::kFileDropFormat));
        ASSERT_NE(block, nullptr);
        // Header, ten units and their zero, and the zero that ends the list.
        ASSERT_EQ(block->GetSize(), 44U);
        const auto* bytes = static_cast<const unsigned char*>(block->GetData());
        EXPECT_EQ(bytes[0], 20);
        EXPECT_EQ(bytes[16], 1);
        EXPECT_EQ(bytes[20], '0');
        EXPECT_EQ(bytes[21], 0);
    }
    auto list = [](std::uint32_t offset, const std::string& tail, bool isWide = true) {
        std::string block(20, '\0');
        block[0] = static_cast<char>(offset);
        block[16] = isWide ? 1 : 0;
        return block + tail;
    };
    struct Case
    {
        std::string block;
        bool read;
        std::string path;
    };
    const Case cases[] = {
        {list(20, std::string("a\0b\0\0\0\0\0", 8)), true, "ab"},
        // No terminator: the block's end stops the read.
        {list(20, std::string("a\0b\0", 4)), true, "ab"},
        {list(20, std::string("a\0b", 3)), false, ""}, // odd UTF-16
        {list(8, std::string("a\0\0\0", 4)), false, ""},
        {list(200, std::string("a\0\0\0", 4)), false, ""},
        {std::string(12, '\0'), false, ""},
        {list(20, std::string("ab\0", 3), false), true, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block.size());
        ASSERT_TRUE(Board().Empty());
        ASSERT_TRUE(
            Board().SetData(c.block.data(), static_cast<int>(c.block.size()), System::CClipboard::kFileDropFormat));
        char* raw = nullptr;
        EXPECT_EQ(Serialization::GetClipboardFilePath(Board(), raw), c.read);
        const std::unique_ptr<char[]> path(raw);
        EXPECT_EQ(path != nullptr ? std::string(path.get()) : "", c.path);
    }
    // An odd text block is no text; an empty one is a text with nothing in it.
    ASSERT_TRUE(Board().SetData("abc", 3, System::CClipboard::kUnicodeTextFormat));
    EXPECT_EQ(ClipboardText(), "<none>");
    ASSERT_TRUE(Board().SetData("\0\0", 2, System::CClipboard::kUnicodeTextFormat));
    EXPECT_EQ(ClipboardText(), "");
    Board().Empty();
}

} // namespace
} // namespace Tessik::AppEngine::GUIActions

namespace Tessik::AppEngine::GUIActions {
namespace {

// The drag and drop objects the GUI action types give the vocabulary: what a drag carries from one object to
// another, and a moved object put back at its defaults (groups member by member).
TEST_F(CopyPasteActionsTest, DraggedObjectsTravelThroughTheClipboardFormatsAndMovedOnesReset)
{
    CSkinUIVocabulary vocabulary;
    AddGUIActionTypes(vocabulary);
    IDragDropObjects* objects = vocabulary.GetDragDropObjects();
    ASSERT_NE(objects, nullptr);
    auto Object = [this](const char* id) { return model.GetExposedObjects().GetObject(id); };

    ASSERT_TRUE(Load("<PARAM exposed='true' id='p' min='0' max='10' default='2'/>"
                     "<PARAM exposed='true' id='q' min='0' max='10' default='3'/>"
                     "<STRING exposed='true' id='s' default='text'/>"
                     "<GROUP exposed='true' id='g' object_ids='q;s'/>") &&
                Wake());
    SetValue("p", 7);
    const std::unique_ptr<GUI::IClipboardDataProvider> provider(
        objects->CreateProvider("drag", "preset", *Object("p")));
    const std::unique_ptr<GUI::IClipboardDataReceiver> receiver(
        objects->CreateReceiver("drop", "preset", *Object("q"), nullptr));
    ASSERT_TRUE(provider && receiver);
    ASSERT_TRUE(Board().Empty());
    ASSERT_TRUE(provider->GetData(Board(), nullptr));
    EXPECT_TRUE(receiver->CanReceive(Board()));
    EXPECT_TRUE(receiver->Receive(Board()));
    EXPECT_EQ(Value("q"), 7);

    SetText("s", "moved");
    EXPECT_TRUE(objects->ResetToDefault(*Object("g")));
    EXPECT_EQ(Value("q"), 3);
    EXPECT_EQ(Text("s"), "text");
    EXPECT_TRUE(objects->ResetToDefault(*Object("p")));
    EXPECT_EQ(Value("p"), 2);
}

} // namespace
} // namespace Tessik::AppEngine::GUIActions
