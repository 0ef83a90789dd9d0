// Drag and drop bindings: the connect commands hand each named object to the installed object forms in step
// with the type lists and report unusable identifiers; the file receiver takes files by whole pattern and
// reports paths relative to its root folders.
#include "BoxesFixture.h"

#include "platform/win/Clipboard.h"
#include "skin/ui/DragDropBindings.h"

#include <cstring>
#include <map>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

// Records what the connect commands ask for; loading succeeds for paths that start with "ok".
class CRecordingObjects : public AppEngine::IDragDropObjects
{
public:
    // Offers a single type name. CreateProvider fills format after construction, so it has to be
    // set before the types iterator is built.
    struct Provider : GUI::IClipboardDataProvider
    {
        GUI::TypeNamesIterator* BuildProvidedTypesIterator() override { return new GUI::CTypeNamesIterator({format}); }
        bool GetData(System::IClipboard&, const char*) override { return false; }
        std::string format;
    };
    struct Receiver : GUI::IClipboardDataReceiver
    {
        GUI::TypeNamesIterator* BuildAcceptedTypesIterator() override { return new GUI::CTypeNamesIterator({"x"}); }
        bool CanReceive(const System::IClipboard&) override { return true; }
        bool Receive(const System::IClipboard&) override { return true; }
    };
    // Each request is kept as "context/type", with "none" for a null type, so a test can compare
    // the whole sequence of calls in order.
    GUI::IClipboardDataProvider* CreateProvider(const char* context, const char* type,
                                                Runtime::IDynamicObject&) override
    {
        auto* provider = new Provider;
        provider->format = std::string(context) + "/" + (type != nullptr ? type : "none");
        providers.push_back(provider->format);
        return provider;
    }
    GUI::IClipboardDataReceiver* CreateReceiver(const char* context, const char* type, Runtime::IDynamicObject&,
                                                Alive* alive) override
    {
        // The "+alive" suffix shows that a non-null alive object was passed along, which the
        // receiver itself would not reveal.
        receivers.push_back(std::string(context) + "/" + (type != nullptr ? type : "none") +
                            (alive != nullptr ? "+alive" : ""));
        return new Receiver;
    }
    bool LoadFile(Runtime::IDynamicObject&, const char*, Alive*, const char* path) override
    {
        // The path is recorded before the outcome is decided, so failed attempts appear in loads
        // as well.
        loads.emplace_back(path);
        // Succeeds for a leading "ok" or an "/ok" anywhere: "sub/ok.wav" loads,
        // "/elsewhere/bad.wav" does not.
        return std::strncmp(path, "ok", 2) == 0 || std::strstr(path, "/ok") != nullptr;
    }
    bool ResetToDefault(Runtime::IDynamicObject&) override { return true; }

    std::vector<std::string> providers, receivers, loads;
};

// A dropped file list (or any other data) as the drop target sees it.
class CDroppedFiles : public virtual System::IClipboard
{
public:
    // Builds the memory block of a file drop: the header, then the path with its terminator, then
    // one more zero that ends the list. For "/x/a.wav" that is 8 characters and 2 zeros after the
    // header.
    explicit CDroppedFiles(const char* path)
    {
        Win::DROPFILES head;
        // pFiles is the offset from the start of the block to the first path, so it must equal the
        // header size for the list to be found.
        head.pFiles = sizeof(head);
        m_bytes.resize(sizeof(head));
        std::memcpy(m_bytes.data(), &head, sizeof(head));
        m_bytes.insert(m_bytes.end(), path, path + std::strlen(path) + 1);
        m_bytes.push_back(0);
    }
    bool Empty() override { return false; }
    bool SetData(const void*, int, const char*) override { return false; }
    bool IsFormatAvailable(const char* format) const override
    {
        return std::strcmp(format, AppEngine::CObjectFileDataReceiver::kFileListFormat) == 0;
    }
    int GetSequenceNumber() const override { return 1; }
    // Answers only for the file list format and returns null for any other. Each call creates a
    // new buffer holding its own copy of the bytes, so the buffer does not depend on the clipboard
    // object staying alive.
    Core::IConstBuffer* GetData(const char* format) const override
    {
        struct Buffer : Core::IConstBuffer
        {
            std::vector<unsigned char> bytes;
            const void* GetData() const override { return bytes.data(); }
            std::size_t GetSize() const override { return bytes.size(); }
        };
        if (!IsFormatAvailable(format))
            return nullptr;
        auto* buffer = new Buffer;
        buffer->bytes = m_bytes;
        return buffer;
    }
    Containers::IConstValueIterator<const char*>* GetFormats() const override { return nullptr; }

private:
    std::vector<unsigned char> m_bytes;
};

class DragDropBindingsTest : public CBoxesFixture
{
protected:
    // The initialiser of objects has run before this body, so the vocabulary receives a live
    // recorder. The test keeps its own share of it to read the records after loading.
    DragDropBindingsTest() { vocabulary.SetDragDropObjects(objects); }
    std::shared_ptr<CRecordingObjects> objects = std::make_shared<CRecordingObjects>();
};

TEST_F(DragDropBindingsTest, SourcesAndTargetsTakeTheirTypesInStepAndReportUnusableIdentifiers)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='a'/><PARAM id='c'/><STRING id='s'/></MODEL>"
                     "<USE ids='p.dragging;p.drag_operation'/><PAD id='p' drag_source_ids='a;;c' "
                     "drag_applicative_types='t1;t2' drag_context='ctx'/>"
                     "<PAD drop_target_ids='a;s' drop_applicative_types='t1;system::filepath' drop_context='in'/>"));
    // Identifiers and types are paired by position, and an empty identifier still uses up its
    // place. In 'a;;c' with 't1;t2', a takes t1, the gap takes t2, and c, in third place, has no
    // type left and gets null, recorded as "none".
    EXPECT_EQ(objects->providers, (std::vector<std::string>{"ctx/t1", "ctx/none"}));
    // The file-path target gets a file receiver only.
    EXPECT_EQ(objects->receivers, (std::vector<std::string>{"in/t1+alive"}));
    EXPECT_TRUE(Exists("p.dragging"));
    EXPECT_EQ(Value("p.drag_operation"), 0);
    // Any message above plain information fails the test, so a skipped empty identifier must not
    // be logged as a problem.
    for (const auto& line : log.lines)
        if (line.type != Core::IMessageLog::Information)
            ADD_FAILURE() << line.text;
}

TEST_F(DragDropBindingsTest, ANativeSourceIsDraggedAsAPictureOfItselfAndALightOneAsItsGraphics)
{
    // Without a light root the skin itself is the drag source. The factory is made anew after each
    // change of widget.light, before the next load.
    widget.light = nullptr;
    MakeFactory(vocabulary);
    ASSERT_TRUE(LoadString(
        "<SKIN light_mode='false' width='30' height='20' drag_source_ids='a'><USE ids='a'/><MODEL><PARAM id='a'/>"
        "</MODEL></SKIN>"))
        << ::testing::PrintToString(log.Texts(Core::IMessageLog::Error));
    ASSERT_EQ(widget.skinUI.captureSources.size(), 1u);
    auto* native = dynamic_cast<const AppEngine::CModelDragSourceCapture*>(widget.skinUI.captureSources[0]);
    ASSERT_NE(native, nullptr);
    // The capture list holds const pointers while GetDragImage is not const, hence the cast.
    Graphics::I2DGraphics* picture = const_cast<AppEngine::CModelDragSourceCapture*>(native)->GetDragImage();
    ASSERT_NE(picture, nullptr);
    Core::C2DSize size;
    EXPECT_EQ(picture->GetSize(size), Core::C2DSize(30, 20)) << "the widget's own size";
    Unload();
    widget.light = &root;
    MakeFactory(vocabulary);
    ASSERT_TRUE(Load("<MODEL><PARAM id='a'/></MODEL><PAD drag_source_ids='a'/>"));
    // Still one entry, so the native source of the first half has not stayed in the list.
    ASSERT_EQ(widget.skinUI.captureSources.size(), 1u);
    auto* light = dynamic_cast<const AppEngine::CModelDragSourceCapture*>(widget.skinUI.captureSources[0]);
    ASSERT_NE(light, nullptr);
    // Pointer equality: the drag image is the pad's own graphics object, not a copy.
    EXPECT_EQ(const_cast<AppEngine::CModelDragSourceCapture*>(light)->GetDragImage(), Child(0).GetGraphics());
}

TEST_F(DragDropBindingsTest, UnusableSourcesAndTargetsAreReported)
{
    EXPECT_FALSE(LoadString("<SKIN><MODEL><PARAM id='a'/></MODEL><PAD drag_source_ids='missing;a'/></SKIN>"));
    const std::vector<std::string> errors = log.Texts(Core::IMessageLog::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "missing: Unknown identifier (object does not exist).");
    // The unknown name makes the load fail but does not stop the pairing: a still gets its
    // provider. With no drag_context the part before the slash is empty.
    EXPECT_EQ(objects->providers, (std::vector<std::string>{"/none"}));
    // With no object forms installed even an existing object cannot be dragged, so the same
    // identifier now gives a different error.
    vocabulary.SetDragDropObjects(nullptr);
    Unload();
    MakeFactory(vocabulary);
    // Emptied so that the first error found below comes from the second load.
    log.lines.clear();
    EXPECT_FALSE(LoadString("<SKIN><MODEL><PARAM id='a'/></MODEL><PAD drag_source_ids='a'/></SKIN>"));
    EXPECT_EQ(log.Texts(Core::IMessageLog::Error).front(), "a: cannot use as drag source, object is not serializable.");
}

TEST(ObjectFileDataReceiverTest, FilesAreTakenByWholePatternAndShownRelativeToTheirRoot)
{
    CRecordingObjects objects;
    Runtime::CDynamicObject object;
    // Matching is case-sensitive and a pattern must fit the whole name. An empty type list accepts
    // everything, and "*.*" also takes a name without a dot.
    struct Case
    {
        const char* types;
        const char* path;
        bool accepted;
    } cases[] = {
        {"*.wav,*.aif", "/x/a.wav", true},
        {"*.wav,*.aif", "/x/a.WAV", false},
        {"*.wav,*.aif", "/x.d/a", false},
        {"*", "/x.d/a", true},
        {"", "/x/a.txt", true},
        {"*.*", "/x/a", true},
    };
    for (const Case& c : cases) {
        // A new receiver for each case keeps the patterns of one case from affecting the next.
        AppEngine::CObjectFileDataReceiver receiver(objects, object, nullptr, nullptr);
        receiver.SetFileTypes(c.types);
        EXPECT_EQ(receiver.CanReceive(CDroppedFiles(c.path)), c.accepted) << c.types << " " << c.path;
    }

    AppEngine::CObjectFileDataReceiver receiver(objects, object, nullptr, nullptr);
    receiver.AddRootPath("/root");
    bool relative = false;
    // The root is given without a trailing slash, and the separator after it is removed too,
    // leaving "sub/ok.wav". A path outside the roots comes back unchanged with the flag cleared.
    EXPECT_EQ(receiver.RelativeToRoots("/root/sub/ok.wav", relative), "sub/ok.wav");
    EXPECT_TRUE(relative);
    EXPECT_EQ(receiver.RelativeToRoots("/other/ok.wav", relative), "/other/ok.wav");
    EXPECT_FALSE(relative);
    // Loaded from the relative path first, from the full one when that fails; a failed load is no drop.
    EXPECT_TRUE(receiver.Receive(CDroppedFiles("/root/sub/ok.wav")));
    EXPECT_FALSE(receiver.Receive(CDroppedFiles("/elsewhere/bad.wav")));
    // One load per drop: the relative path succeeded, so the full one was not tried, and the path
    // outside the root has no relative form to try first.
    EXPECT_EQ(objects.loads, (std::vector<std::string>{"sub/ok.wav", "/elsewhere/bad.wav"}));
}

} // namespace
