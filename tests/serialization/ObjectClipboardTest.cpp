/*
 * Checks how objects travel over the clipboard as XML text and how the underlying clipboard store
 * behaves. Copying writes the object under a format name built from a category and a type, with
 * its class identifier in the "DataType" attribute of the root and its values in the "Data"
 * element. Later queries match category and type against the stored format names, and creating an
 * object also needs the stored class to be registered. Creating and pasting are separate steps:
 * the first makes an object with default values, the second fills it. The clipboard is shared by
 * all the tests, so those that depend on its content empty it first.
 */
#include "serialization/ObjectClipboard.h"

#include "StreamTestObjects.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik::Serialization;
using namespace TestObjects;
using Tessik::Core::CCharString;
using Tessik::System::CClipboard;

namespace {
const char* const kCircleId = Tessik::Runtime::TTypeId<CCircle>::Id;
const char* const kShapeInterface = Tessik::Runtime::TTypeId<IShape>::Id;

std::string FormatName(const char* type, const char* category)
{
    CCharString name;
    CObjectClipboard::MakeFormatName(type, category, name);
    return name.GetCString();
}

std::vector<std::string> Formats(const CClipboard& clipboard)
{
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> it(clipboard.GetFormats());
    std::vector<std::string> names;
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        names.push_back(it->GetValue());
    return names;
}

std::string Data(const CClipboard& clipboard, const std::string& format)
{
    // The buffer returned by GetData belongs to the caller, as does the iterator from GetFormats,
    // so both are held in a unique_ptr. An absent format gives null, shown here as "(none)".
    std::unique_ptr<Tessik::Core::IConstBuffer> buffer(clipboard.GetData(format.c_str()));
    // The string is built from pointer and size, so a terminating zero in the stored data stays in
    // the result and counts in comparisons.
    return buffer != nullptr ? std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize())
                             : std::string("(none)");
}

void Put(CClipboard& clipboard, const std::string& format, const std::string& text)
{
    // The extra byte stores the terminating zero along with the text. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    ASSERT_TRUE(clipboard.SetData(text.c_str(), static_cast<int>(text.size()) + 1, format.c_str()));
}
} // namespace

TEST(ObjectClipboard, FormatNamesCarryCategoryAndType)
{
    EXPECT_EQ(FormatName("T", "K"), "_OstrelAudio_-[K]-T");
    EXPECT_EQ(FormatName("T", nullptr), "_OstrelAudio_-[]-T");
    // The category ends at the first closing bracket: "[a]-b]-c" gives the category "a" and leaves
    // "b]-c" as the type. Both parts may be empty and the name still counts as an object format,
    // but a missing bracket or a different prefix does not.
    struct
    {
        const char* name;
        bool object;
        const char* category;
        const char* type;
    } const cases[] = {
        {"_OstrelAudio_-[K]-T", true, "K", "T"},
        {"_OstrelAudio_-[]-", true, "", ""},
        {"_OstrelAudio_-[a]-b]-c", true, "a", "b]-c"},
        {"_OstrelAudio_-[ab", false, "", ""},
        {"_OstrelAudio_-", false, "", ""},
        {"Tessik::Win32::CF_UNICODETEXT", false, "", ""},
    };
    for (const auto& c : cases) {
        CCharString category;
        CCharString type;
        ASSERT_EQ(CObjectClipboard::ParseFormatName(c.name, category, type), c.object) << c.name;
        // The two output strings are compared only after a successful parse; nothing is expected
        // of them when the name is refused.
        if (c.object) {
            EXPECT_EQ(category, c.category);
            EXPECT_EQ(type, c.type);
        }
    }
}

TEST(ObjectClipboard, CopiedObjectsAreCompactXmlUnderTheirFormat)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
    CObjectClipboard objects(&clipboard);
    CCircle circle;
    circle.size = 1.5;
    // With a null type the object's own class identifier goes into the format name, as the
    // expected format below shows.
    ASSERT_TRUE(objects.CopyObject(circle, nullptr, "K"));
    const std::string format = FormatName(kCircleId, "K");
    EXPECT_EQ(Formats(clipboard), std::vector<std::string>{format});
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData DataType=\"" +
                                 std::string(kCircleId) + "\"><Data size=\"1.5\"/></ClipboardData>";
    // The appended zero character is part of the expectation: the copied data include the
    // terminator in their size.
    EXPECT_EQ(Data(clipboard, format), expected + '\0');

    EXPECT_TRUE(objects.HasData(kCircleId, "K"));
    // The format names the circle class, not the interface. It is still found, because the circle
    // is registered as an implementation of that interface.
    EXPECT_TRUE(objects.HasData(kShapeInterface, "K"));
    // Null for type and category accepts an object format of whatever type and category.
    EXPECT_TRUE(objects.HasData(nullptr, nullptr));
    EXPECT_FALSE(objects.HasData(kCircleId, "Other"));
    EXPECT_FALSE(objects.HasData("{00000000-0000-0000-0000-000000000000}", "K"));
}

namespace {
// An object whose class identifier is missing or empty: it cannot be created back from the clipboard.
struct CAnonymousShape : public CCircle
{
    explicit CAnonymousShape(const char* typeId) : id(typeId) {}
    const char* GetTypeId() const override { return id; }
    const char* id;
};
} // namespace

TEST(ObjectClipboard, AnObjectWithoutClassIdentifierIsNotCopied)
{
    CClipboard clipboard;
    CObjectClipboard objects(&clipboard);
    for (const char* id : {static_cast<const char*>(nullptr), ""}) {
        ASSERT_TRUE(clipboard.Empty());
        CAnonymousShape shape(id);
        EXPECT_FALSE(objects.CopyObject(shape, nullptr, "K"));
        // An explicit type does not help: it only names the format, while the class needed to
        // create the object again comes from its own identifier.
        EXPECT_FALSE(objects.CopyObject(shape, "T", "K"));
        EXPECT_EQ(Formats(clipboard), std::vector<std::string>{});
    }
}

TEST(ObjectClipboard, PlainTextIsNoObject)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
    Put(clipboard, CClipboard::kUnicodeTextFormat, "hello");
    CObjectClipboard objects(&clipboard);
    // The query with null arguments still passes over this text, since its format name does not
    // parse as an object format.
    EXPECT_FALSE(objects.HasData(nullptr, nullptr));
    CRecord record;
    EXPECT_FALSE(objects.Paste(record, nullptr, nullptr));
}

TEST(ObjectClipboard, PasteReadsTheCopiedValues)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
    Tessik::Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", "Copy");
    CObjectClipboard objects(&clipboard);
    objects.SetAttributes(&attributes);
    CScripted source;
    source.write = [&](IWriteDataStream& s) {
        EXPECT_EQ(s.GetAttributes(), &attributes);
        return s.WriteInt("count", 7) && s.WriteDouble("gain", -0.5);
    };
    ASSERT_TRUE(objects.Copy(source, "record", "params"));
    EXPECT_EQ(Formats(clipboard), std::vector<std::string>{FormatName("record", "params")});

    CRecord target;
    // The probe stands between the clipboard and the record, so that the stream can be inspected
    // during the paste before the record reads its values from it.
    CScripted probe;
    probe.read = [&](IReadDataStream& s) {
        EXPECT_EQ(s.GetAttributes(), &attributes);
        return target.DeSerialize(s);
    };
    EXPECT_TRUE(objects.Paste(probe, "record", "params"));
    EXPECT_EQ(target.count, 7);
    EXPECT_EQ(target.gain, -0.5);
    // The type and the category must both match; each of these two calls changes one of them and
    // finds nothing.
    EXPECT_FALSE(objects.Paste(target, "record", "other"));
    EXPECT_FALSE(objects.Paste(target, "other", "params"));
}

TEST(ObjectClipboard, CanPasteByRegisteredClassOrByStoredDataType)
{
    const std::string unregistered = "{11111111-2222-3333-4444-555555555555}";
    const std::string data = "<ClipboardData DataType=\"%\"><Data/></ClipboardData>";
    auto withType = [&](const std::string& classId) {
        std::string text = data;
        // The text is a copy of the template, so the placeholder is still there for the next class
        // identifier.
        return text.replace(text.find('%'), 1, classId);
    };
    // In the third case a circle that could be pasted follows, but the interface format before it
    // holds an unregistered class and settles the answer as false. In the fourth case the format's
    // type is itself unregistered, so the circle named in "DataType" does not count.
    struct
    {
        std::vector<std::pair<std::string, std::string>> formats; // (type text, DataType)
        bool canPaste;
    } const cases[] = {
        // A first format typed by a registered class wins over a second unregistered one.
        {{{kCircleId, kCircleId}, {unregistered, unregistered}}, true},
        // Typed by the interface: the stored class decides, and the walk ends there.
        {{{kShapeInterface, kCircleId}}, true},
        {{{kShapeInterface, unregistered}, {kCircleId, kCircleId}}, false},
        {{{unregistered, kCircleId}}, false},
    };
    for (const auto& c : cases) {
        CClipboard clipboard;
        ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
        for (const auto& [type, dataType] : c.formats)
            Put(clipboard, FormatName(type.c_str(), "K"), withType(dataType));
        CObjectClipboard objects(&clipboard);
        EXPECT_EQ(objects.CanPaste(kShapeInterface, "K"), c.canPaste);
        // A null category accepts the stored "K", so the answer has to equal the one for the exact
        // category.
        EXPECT_EQ(objects.CanPaste(kShapeInterface, nullptr), c.canPaste);
        EXPECT_FALSE(objects.CanPaste(kShapeInterface, "Other"));
        // A null type is refused here, unlike in HasData, where it matches whatever type is
        // stored.
        EXPECT_FALSE(objects.CanPaste(nullptr, "K"));
    }
}

TEST(ObjectClipboard, CreateObjectMakesTheStoredClassForPaste)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
    CObjectClipboard objects(&clipboard);
    CCircle circle;
    circle.size = 3;
    // The format is named after the interface while "DataType" still holds the circle's
    // identifier, which is how CreateObject can find the concrete class from the interface alone.
    ASSERT_TRUE(objects.CopyObject(circle, kShapeInterface, "shapes"));
    std::unique_ptr<IShape> created(static_cast<IShape*>(objects.CreateObject(kShapeInterface, "shapes")));
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeId(), kCircleId);
    // Size 0 is the default of a new circle: CreateObject uses only the stored class, and the
    // copied size 3 arrives with the Paste that follows.
    EXPECT_EQ(created->Size(), 0);
    EXPECT_TRUE(objects.Paste(*created, kShapeInterface, "shapes"));
    EXPECT_EQ(created->Size(), 3);
    EXPECT_EQ(objects.CreateObject(nullptr, "shapes"), nullptr);
    EXPECT_EQ(objects.CreateObject(kShapeInterface, "other"), nullptr);
}

TEST(ObjectClipboard, ForeignDataUnderAnObjectFormatIsRefused)
{
    // The four texts fail for different reasons: no XML at all, a root element that is not closed
    // although its class is registered, a class that is not registered, and a root without
    // "DataType".
    const char* const cases[] = {
        "not xml",
        "<ClipboardData DataType=\"{0C6B2D51-8E2F-4b6a-A4C2-6F3E5A9B1D21}\"><Data/>",
        "<ClipboardData DataType=\"{11111111-2222-3333-4444-555555555555}\"><Data/></ClipboardData>",
        "<ClipboardData><Data/></ClipboardData>",
    };
    for (const char* text : cases) {
        CClipboard clipboard;
        ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
        Put(clipboard, FormatName(kShapeInterface, "K"), text);
        CObjectClipboard objects(&clipboard);
        EXPECT_EQ(objects.CreateObject(kShapeInterface, "K"), nullptr) << text;
    }

    // Data without a terminating zero are read up to their size and no further.
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
    const std::string text = "<ClipboardData><Data count=\"2\"/></ClipboardData>";
    // The size is passed without the extra byte that Put adds, so the reader has to respect the
    // buffer's size instead of looking for a zero. The root has no "DataType" either: Paste fills
    // an existing object and does not need it.
    ASSERT_TRUE(clipboard.SetData(text.data(), static_cast<int>(text.size()), FormatName("r", "K").c_str()));
    CObjectClipboard objects(&clipboard);
    CScripted reader;
    std::int32_t count = 0;
    reader.read = [&](IReadDataStream& s) { return s.ReadInt("count", &count); };
    EXPECT_TRUE(objects.Paste(reader, "r", "K"));
    EXPECT_EQ(count, 2);
}

TEST(Clipboard, StoreKeepsFormatsInOrderAndCountsChanges)
{
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.Empty()); // one system clipboard: nothing of an earlier case
    // Changes are counted from this value because the shared clipboard may already have been
    // changed by earlier tests.
    const int start = clipboard.GetSequenceNumber();
    EXPECT_FALSE(clipboard.SetData("x", 0, "a"));
    EXPECT_FALSE(clipboard.SetData(nullptr, 1, "a"));
    EXPECT_FALSE(clipboard.SetData("x", 1, nullptr));
    EXPECT_FALSE(clipboard.SetData("x", 1, ""));
    // The four refused calls, with a zero size, null data, a null format and an empty format, must
    // not count as changes.
    EXPECT_EQ(clipboard.GetSequenceNumber(), start);
    EXPECT_TRUE(clipboard.SetData("1", 1, "a"));
    EXPECT_TRUE(clipboard.SetData("2", 1, "b"));
    // Storing "a" again replaces its data but keeps its place before "b", and it counts as a
    // change of its own: three successful calls give start + 3.
    EXPECT_TRUE(clipboard.SetData("3", 1, "a"));
    EXPECT_EQ(clipboard.GetSequenceNumber(), start + 3);
    EXPECT_EQ(Formats(clipboard), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Data(clipboard, "a"), "3");
    EXPECT_TRUE(clipboard.IsFormatAvailable("b"));
    EXPECT_FALSE(clipboard.IsFormatAvailable(nullptr));
    EXPECT_EQ(clipboard.GetData("c"), nullptr);

    CObjectClipboard objects(&clipboard);
    EXPECT_TRUE(objects.Clear());
    EXPECT_TRUE(Formats(clipboard).empty());
    // Clearing two formats counts as one change, from start + 3 to start + 4.
    EXPECT_EQ(clipboard.GetSequenceNumber(), start + 4);
    EXPECT_EQ(CClipboard::GetInstance(), CClipboard::GetInstance());

    // Without a clipboard each of these operations reports failure instead of using the null
    // pointer.
    CObjectClipboard detached(nullptr);
    CRecord record;
    EXPECT_FALSE(detached.Copy(record, "r", "K"));
    EXPECT_FALSE(detached.HasData(nullptr, nullptr));
    EXPECT_FALSE(detached.Paste(record, nullptr, nullptr));
    EXPECT_FALSE(detached.Clear());
}
