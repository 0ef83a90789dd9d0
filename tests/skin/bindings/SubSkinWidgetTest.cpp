// The sub-skin widget: file and inner-text sub-skins share the parent's objects but keep their own loaded
// state, reloads follow the source rules and never run for a widget that was disconnected or destroyed,
// a held reload keeps only the last request, and a failed file falls back to the default one.
#include "core/MemMessageLog.h"
#include "core/ThreadInvoker.h"
#include "graphics/CairoDrawSurface.h"
#include "graphics/GuiPainting.h"
#include "platform/kernel/FileSystem.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/GUISubSkinWidget.h"
#include "skin/ui/Drawers.h"
#include "tests/skin/bindings/SkinBindingsFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

// Queues posted commands until the test drains them; what is left is deleted without running.
class CQueueInvoker : public virtual System::IThreadInvoker
{
public:
    ~CQueueInvoker() override
    {
        for (auto& [command, destroy] : m_queue)
            if (destroy)
                delete command;
    }
    // The synchronous form runs the command before it returns, on the caller's thread, and
    // bypasses the queue. It can therefore overtake commands that were posted earlier and not yet
    // drained.
    bool Invoke(Core::ICommand* command, bool destroy) override
    {
        command->Execute();
        if (destroy)
            delete command;
        return true;
    }
    // The ownership flag is queued with the command, because the decision to delete comes later,
    // in Drain or in the destructor. A command posted with destroy false stays the poster's and
    // must live until then.
    bool InvokeAsync(Core::ICommand* command, bool destroy) override
    {
        m_queue.emplace_back(command, destroy);
        return true;
    }
    // Code that asks is told it is already on the right thread, so the tests need no second thread
    // and the order of work depends on Drain alone.
    bool IsInvokerThread() const override { return true; }
    size_t Pending() const { return m_queue.size(); }
    void Drain()
    {
        // The queue is moved out before anything runs. A command that posts another one then
        // appends to the empty member and not to the vector being walked, whose iterators a
        // push_back could invalidate. What is posted during a drain waits for the next Drain.
        const auto queue = std::move(m_queue);
        m_queue.clear();
        for (auto& [command, destroy] : queue) {
            command->Execute();
            if (destroy)
                delete command;
        }
    }

private:
    std::vector<std::pair<Core::ICommand*, bool>> m_queue;
};

struct CSubSkinCount : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// Delays the load until the host skin runs its post-open commands, and hands the result of
// LoadAfterBuild back to it. It keeps a plain reference, so the widget must still exist when the
// command runs.
class CLoadAfterBuild : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CLoadAfterBuild(CGUISubSkinLightWidget& widget) : m_widget(widget) {}
    bool Execute() override { return m_widget.LoadAfterBuild(); }

private:
    CGUISubSkinLightWidget& m_widget;
};

// Given to the host skin with AddCommand, so that the host can cut the sub-skin off. Like the load
// command it refers to the widget without owning it.
class CDisconnectSubSkin : public virtual Core::ICommand
{
public:
    explicit CDisconnectSubSkin(CGUISubSkinLightWidget& widget) : m_widget(widget) {}
    void Execute() override { m_widget.Disconnect(); }

private:
    CGUISubSkinLightWidget& m_widget;
};

// BOX: a coloured light widget; SUBSKIN: a sub-skin from "src" or from the text of "inner", placed the way a
// widgets folder places its elements.
class CTestFamily : public ISkinUIElementFamily
{
public:
    CTestFamily(CSkinUIElementsHandler& handler, std::vector<CGUISubSkinLightWidget*>& created)
        : m_handler(handler), m_created(created)
    {
    }
    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        // The handlers capture this, and through it the handler and the list of created widgets,
        // so the family has to live as long as the registrations are used.
        handler.RegisterStart("BOX", [this](const Containers::IConstNamedAttributes& attributes) {
            auto* box = new GUI::LightWidgets::CGraphicsLightWidget(
                new Graphics::CColorDrawer(attributes.GetColorValue("color", Core::CColor()), true), true);
            Place(box, attributes);
            return m_handler.AttachLightWidget(box, attributes, false, false, true, true, true);
        });
        handler.RegisterStart("SUBSKIN", [this](const Containers::IConstNamedAttributes& attributes) {
            // The sub-skin receives the host's own skin, resources manager and vocabulary. Passing
            // the vocabulary is what lets a sub-skin document use BOX and SUBSKIN itself, as the
            // painting test does.
            auto* widget = new CGUISubSkinLightWidget(m_handler.GetSkinUI(), m_handler.GetResourcesManager(),
                                                      m_handler.GetCurrentState(), nullptr, m_handler.GetVocabulary());
            Place(widget, attributes);
            const bool result = m_handler.AttachLightWidget(widget, attributes, false, false, true, true, true);
            // The constructor was given the state from before Place pushed this element's text
            // attributes. Setting it again after the attach gives the sub-skin the state that is
            // current at this point.
            widget->SetInheritedState(m_handler.GetCurrentState());
            // "src" wins when both attributes are present. A file source is also made the default
            // source, while inner text gets no default, and an element with neither attribute
            // stays without a source.
            if (const char* src = attributes.GetValue("src")) {
                widget->SetSource(src, CGUISubSkinLightWidget::kFile);
                widget->SetDefaultSource(src);
            } else if (const char* inner = attributes.GetValue("inner")) {
                widget->SetSource(inner, CGUISubSkinLightWidget::kInnerText);
            }
            // The source is only recorded while the element is parsed, and the load itself runs
            // from this command once the host has been opened. Setting the source must therefore
            // come before the command can run.
            m_handler.AddPostOpenCommand(new CLoadAfterBuild(*widget));
            m_handler.GetSkinUI().AddCommand(new CDisconnectSubSkin(*widget));
            // The list holds plain pointers in document order and owns nothing, so a test may use
            // them only while the skin that built the widgets is alive.
            m_created.push_back(widget);
            return result;
        });
        // One end handler serves both tags, because each start handler attaches exactly one widget
        // for EndWidget to close.
        for (const char* tag : {"BOX", "SUBSKIN"})
            handler.RegisterEnd(tag, [this] { return m_handler.EndWidget(); });
    }

private:
    void Place(GUI::ILightWidget* widget, const Containers::IConstNamedAttributes& attributes)
    {
        // An element without a size is 8 by 8, so the documents that do not care about layout can
        // leave the attributes out.
        widget->SetSize(Core::C2DSize(attributes.GetIntValue("width", 8), attributes.GetIntValue("height", 8)));
        m_handler.PushTextAttributes(attributes, false);
    }

    CSkinUIElementsHandler& m_handler;
    std::vector<CGUISubSkinLightWidget*>& m_created;
};

class SubSkinWidgetTest : public ::testing::Test
{
protected:
    SubSkinWidgetTest()
    {
        // Message boxes are recorded instead of shown for the life of the fixture. The previous
        // provider is kept, because the setting is global and the destructor has to put it back.
        m_previous = Core::SetMessageBoxProvider(&boxes);
        CSkinUIVocabulary::AddCoreFamilies(vocabulary);
        // The factory captures the fixture, so every skin parsed with this vocabulary adds its
        // sub-skins to the same list, those of nested documents included.
        vocabulary.AddFamily("test", [this](CSkinUIElementsHandler& handler) {
            return std::make_unique<CTestFamily>(handler, created);
        });
    }
    ~SubSkinWidgetTest() override
    {
        // The provider is put back first, while the recorder is still a live member, so that
        // nothing can report to a destroyed object afterwards.
        Core::SetMessageBoxProvider(m_previous);
        for (const std::string& path : m_files)
            if (!Platform::DeleteFile(path.c_str()))
                ADD_FAILURE() << "could not delete " << path;
    }

    // Each call makes a new file, and its path is remembered before the document is written, so
    // the destructor removes it even if the test stops early. Write("") is used to get a plain
    // file that can stand where a folder would be needed.
    std::string Write(const std::string& document)
    {
        std::string path;
        if (!Platform::CreateTempFile("sub-skin-", path))
            ADD_FAILURE() << "no temporary file";
        m_files.push_back(path);
        std::ofstream(path) << document;
        return path;
    }
    // Registers a file that the test makes by other means. It must exist by the end of the test,
    // since the destructor reports a failed deletion as a test failure.
    std::string Keep(std::string path)
    {
        m_files.push_back(path);
        return path;
    }

    static Runtime::IDynamicObject* Object(ISkinUI& skin, const char* id)
    {
        return skin.GetModel().GetExposedObjects().GetObject(id);
    }

    Testing::CRecordingBoxes boxes;
    CSkinUIVocabulary vocabulary;
    std::vector<CGUISubSkinLightWidget*> created;
    // A parent skin of its own, on an invoker that runs posted commands when the test says so.
    CQueueInvoker invoker;
    CoreUtilities::CMemMessageLog parentLog;
    // Declared after the invoker and the log, whose addresses it is given, so that it is destroyed
    // before them. Moving it above them would leave it with dangling pointers during teardown.
    CGUISkinData parent{nullptr, &invoker, nullptr, nullptr, &parentLog};

private:
    Core::IMessageBoxProvider* m_previous = nullptr;
    std::vector<std::string> m_files;
};

// Three skins that differ only in the name of their one parameter. Looking up "a", "b" or "c" in a
// sub-skin therefore tells which document is loaded at that moment.
constexpr const char* kSkinA = "<SKIN><MODEL><PARAM id='a'/><PERSISTENT_PARAMS param_ids='a'/></MODEL></SKIN>";
constexpr const char* kSkinB = "<SKIN><MODEL><PARAM id='b'/><PERSISTENT_PARAMS param_ids='b'/></MODEL></SKIN>";
constexpr const char* kSkinC = "<SKIN><MODEL><PARAM id='c'/><PERSISTENT_PARAMS param_ids='c'/></MODEL></SKIN>";

TEST_F(SubSkinWidgetTest, FileAndInnerTextSubSkinsShareTheParentsObjectsButNotItsLoadedState)
{
    // Both sub-skins get this same model, so any difference between them comes from the kind of
    // source. One link names the parent's "shared", the other "window.loaded", which the parent
    // uses as well.
    const char* body = "<MODEL><PARAM id='own' max='10'/><PARAM_LINK from='shared' to='own'/>"
                       "<PARAM_LINK from='window.loaded' to='own'/></MODEL>";
    const std::string file = Write(std::string("<SKIN>") + body + "</SKIN>");
    std::string inner = std::string("<SKIN>") + body + "</SKIN>";
    std::string escaped;
    // The inner document travels inside a double-quoted attribute, so its angle brackets must be
    // escaped: "<SKIN>" becomes "&lt;SKIN&gt;". Its own attributes use single quotes and need no
    // change.
    for (char c : inner)
        escaped += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
    const std::string document = "<SKIN><MODEL><PARAM id='shared' max='10' default='3'/>"
                                 "<PARAM id='p'/><PARAM_LINK from='window.loaded' to='p'/>"
                                 "<PERSISTENT_PARAMS param_ids='shared'/></MODEL>"
                                 "<SUBSKIN src='" +
                                 file + "'/><SUBSKIN inner=\"" + escaped + "\"/></SKIN>";
    CGUISkinWidget skin(nullptr, vocabulary);
    // On failure the first recorded message box is printed, as it carries the reason the skin did
    // not load.
    ASSERT_TRUE(skin.Load(Write(document).c_str(), 1.0)) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
    ASSERT_EQ(created.size(), 2u);
    ISkinUI& host = skin.GetSkinUI();
    ASSERT_NE(Object(host, "shared"), nullptr);
    ASSERT_NE(Object(host, "window.loaded"), nullptr);
    for (CGUISubSkinLightWidget* sub : created) {
        SCOPED_TRACE(sub->GetSourceKind());
        EXPECT_TRUE(sub->IsSourceLoaded());
        // Pointers are compared, not values: "shared" must be the very object of the parent, while
        // "window.loaded" must exist in both and be a different object, since each skin has its
        // own loaded state.
        EXPECT_EQ(Object(sub->GetSkinUI(), "shared"), Object(host, "shared"));
        ASSERT_NE(Object(sub->GetSkinUI(), "window.loaded"), nullptr);
        EXPECT_NE(Object(sub->GetSkinUI(), "window.loaded"), Object(host, "window.loaded"));
        EXPECT_NE(Object(sub->GetSkinUI(), "own"), nullptr);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SubSkinWidgetTest, AReloadRunsLaterAndNeverForAWidgetThatWasDisconnectedOrDestroyed)
{
    enum Then
    {
        Nothing,
        Disconnect,
        Destroy
    };
    for (Then then : {Nothing, Disconnect, Destroy}) {
        SCOPED_TRACE(then);
        // Opening the parent makes the sub-skin live, which is the case where a request goes
        // through the invoker.
        parent.SetOpen(true);
        auto sub =
            std::make_unique<CGUISubSkinLightWidget>(parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
        sub->SetSource(kSkinA, CGUISubSkinLightWidget::kInnerText);
        ASSERT_TRUE(sub->LoadAfterBuild());
        ASSERT_TRUE(sub->IsLoaded());
        // The new source is posted and not loaded in place, so "a" can still be found until the
        // queue is drained.
        sub->RequestReload(kSkinB, CGUISubSkinLightWidget::kInnerText, nullptr);
        // Live: the reload waits for the invoker.
        ASSERT_EQ(invoker.Pending(), 1u);
        EXPECT_NE(Object(sub->GetSkinUI(), "a"), nullptr);
        if (then == Disconnect)
            sub->Disconnect();
        // CQueueInvoker gives up commands only in Drain or in its destructor, so the request
        // outlives the widget here. Executing it must not reach into the destroyed widget.
        if (then == Destroy)
            sub.reset();
        invoker.Drain();
        if (sub != nullptr) {
            // One expectation covers both surviving cases. With Nothing, skin B is in and counts
            // as loaded. After Disconnect, "b" is missing and the source does not count as loaded,
            // although the posted command was executed.
            EXPECT_EQ(Object(sub->GetSkinUI(), "b") != nullptr, then == Nothing);
            EXPECT_EQ(sub->IsSourceLoaded(), then == Nothing);
        }
        // The parent is shared by the rounds, so it is closed here for the next one to open it
        // again.
        parent.SetOpen(false);
    }
}

// A control of the sub-skin held while the sub-skin goes: the parent's gesture ends with it, so that later
// changes of the parent are not all taken for one long user edit.
TEST_F(SubSkinWidgetTest, ASubSkinReloadedUnloadedOrDisconnectedWhileHeldEndsTheParentsGesture)
{
    enum Then
    {
        Reload,
        Unload,
        Disconnect
    };
    for (Then then : {Reload, Unload, Disconnect}) {
        SCOPED_TRACE(then);
        parent.SetOpen(true);
        CGUISubSkinLightWidget sub(parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
        sub.SetSource(kSkinA, CGUISubSkinLightWidget::kInnerText);
        ASSERT_TRUE(sub.LoadAfterBuild());
        CSubSkinCount ended;
        parent.GetEndCaptureEvent().AddListener(&ended);
        // The capture starts on the sub-skin's own data, and the next check shows that it is
        // passed up to the parent. That is why the sub-skin has to end it there when it goes.
        sub.GetSkinData().BeginCapture();
        ASSERT_TRUE(parent.IsCaptured());
        if (then == Reload) {
            sub.RequestReload(kSkinB, CGUISubSkinLightWidget::kInnerText, nullptr);
            invoker.Drain();
            // Makes sure that the reload really happened, because otherwise the checks below would
            // say nothing about this case.
            ASSERT_NE(Object(sub.GetSkinUI(), "b"), nullptr);
        } else if (then == Unload) {
            sub.Unload();
        } else {
            sub.Disconnect();
        }
        EXPECT_FALSE(parent.IsCaptured());
        // Exactly one end must arrive. Two would mean that the sub-skin ended the gesture again
        // after it was already over.
        EXPECT_EQ(ended.count, 1);
        // The counter is declared after the sub-skin and so is destroyed before it. It has to
        // leave the parent's event first, or an event raised by the sub-skin's destructor could
        // reach a dead listener.
        parent.GetEndCaptureEvent().RemoveListener(&ended);
        parent.SetOpen(false);
    }
}

TEST_F(SubSkinWidgetTest, TheSourceEventsFollowTheKindAndTheNormalisedPath)
{
    CGUISubSkinLightWidget sub(parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
    sub.SetShowMessages(false);
    // A folder that cannot exist: the temporary file is no folder.
    const std::string path = Write("") + "/dir/skin.xml";
    // The first source is set before the listeners are added, so it is not counted and serves as
    // the starting point for the first case.
    sub.SetSource(path.c_str(), CGUISubSkinLightWidget::kFile);
    CSubSkinCount source, inner;
    sub.GetSourceChangedEvent().AddListener(&source);
    sub.GetInnerTextChangedEvent().AddListener(&inner);
    // The same path with the other separator, which has to count as no change once the paths are
    // normalised.
    std::string backslashed = path;
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    // The expected counts are running totals, not per request. The backslashed path is the same
    // file, so both stay 0. Going to text A raises both (1, 1), and text B raises only the inner
    // event (1, 2). The same text again raises none. Going back to the file raises both, since the
    // inner text then goes away (2, 3). The order of the rows matters for that reason.
    struct Case
    {
        std::string text;
        int kind;
        int sourceEvents;
        int innerEvents;
    } cases[] = {
        {backslashed, CGUISubSkinLightWidget::kFile, 0, 0}, {kSkinA, CGUISubSkinLightWidget::kInnerText, 1, 1},
        {kSkinB, CGUISubSkinLightWidget::kInnerText, 1, 2}, {kSkinB, CGUISubSkinLightWidget::kInnerText, 1, 2},
        {path, CGUISubSkinLightWidget::kFile, 2, 3},
    };
    for (const Case& c : cases) {
        sub.RequestReload(c.text.c_str(), c.kind, nullptr);
        EXPECT_EQ(source.count, c.sourceEvents) << c.text;
        EXPECT_EQ(inner.count, c.innerEvents) << c.text;
        EXPECT_EQ(sub.GetSourceKind(), c.kind);
    }
    sub.GetSourceChangedEvent().RemoveListener(&source);
    sub.GetInnerTextChangedEvent().RemoveListener(&inner);
}

TEST_F(SubSkinWidgetTest, WithLoadingDisabledOnlyTheLastRequestLoadsOnceEnabled)
{
    parent.SetOpen(true);
    CGUISubSkinLightWidget sub(parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
    sub.SetSource(kSkinA, CGUISubSkinLightWidget::kInnerText);
    ASSERT_TRUE(sub.LoadAfterBuild());
    // From here a request is only remembered. Nothing reaches the invoker, as the check for zero
    // pending commands shows.
    sub.SetLoadEnabled(false);
    sub.RequestReload(kSkinB, CGUISubSkinLightWidget::kInnerText, nullptr);
    sub.RequestReload(kSkinC, CGUISubSkinLightWidget::kInnerText, nullptr);
    EXPECT_EQ(invoker.Pending(), 0u);
    sub.SetLoadEnabled(true);
    // Two requests were held but one command is posted, so the second replaced the first and B is
    // never loaded on the way to C.
    ASSERT_EQ(invoker.Pending(), 1u);
    invoker.Drain();
    EXPECT_EQ(Object(sub.GetSkinUI(), "b"), nullptr);
    EXPECT_NE(Object(sub.GetSkinUI(), "c"), nullptr);
    parent.SetOpen(false);
}

TEST_F(SubSkinWidgetTest, AFailedFileFallsBackToTheDefaultAndAMissingFileIsNotReported)
{
    const std::string fallback = Write(kSkinC);
    const std::string broken = Write("<SKIN><MODEL>");
    // A path below an ordinary file cannot exist, which gives a missing file without having to
    // guess an unused name.
    const std::string missing = Write("") + "/skin.xml";
    // A file source falls back to the default even with the flag false, while inner text does so
    // only when the flag is set. "loaded" is true whenever something was loaded in the end, the
    // default included. A missing file gives 0 reports and a broken one gives 1, and a fallback
    // that succeeds does not take the report back.
    struct Case
    {
        const char* name;
        std::string source;
        int kind;
        bool fallbackToDefault;
        bool loaded;
        bool fallbackLoaded;
        size_t reports;
    } cases[] = {
        {"missing file", missing, CGUISubSkinLightWidget::kFile, false, true, true, 0},
        {"broken file", broken, CGUISubSkinLightWidget::kFile, false, true, true, 1},
        {"broken text", "<SKIN><MODEL>", CGUISubSkinLightWidget::kInnerText, false, false, false, 1},
        {"broken text with fallback", "<SKIN><MODEL>", CGUISubSkinLightWidget::kInnerText, true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        CGUISubSkinLightWidget sub(parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
        // The default and the fallback flag have to be in place before LoadAfterBuild, which
        // decides on them when the source fails.
        sub.SetDefaultSource(fallback.c_str());
        sub.SetFallbackToDefault(c.fallbackToDefault);
        sub.SetSource(c.source.c_str(), c.kind);
        EXPECT_EQ(sub.LoadAfterBuild(), c.loaded);
        EXPECT_EQ(sub.IsSourceLoaded(), c.loaded);
        // Only the fallback skin has a parameter "c", so finding it proves which document was
        // taken in the end.
        EXPECT_EQ(Object(sub.GetSkinUI(), "c") != nullptr, c.fallbackLoaded);
        EXPECT_EQ(boxes.boxes.size(), c.reports);
    }
}

// The parent's background image stretched over the skin, a box of the parent and a box of a sub-skin.
TEST_F(SubSkinWidgetTest, ASkinWithASubSkinAndABackgroundImagePaintsAllThree)
{
    Graphics::InstallGuiPainting();
    std::string image;
    ASSERT_TRUE(Platform::CreateTempFile("sub-skin-image-", image));
    // CreateTempFile has already made a file under the plain name, and the picture goes to a
    // second one with ".png" added. Both must be registered for deletion.
    Keep(image);
    image = Keep(image + ".png");
    {
        // The image is 20 by 10 and the skin 200 by 100, the same 2 to 1 shape, so stretching
        // enlarges it tenfold in both directions.
        cairo_surface_t* red = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10);
        cairo_t* context = cairo_create(red);
        cairo_set_source_rgb(context, 1, 0, 0);
        cairo_paint(context);
        cairo_destroy(context);
        ASSERT_EQ(cairo_surface_write_to_png(red, image.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(red);
    }
    const std::string sub = Write("<SKIN><BOX color='#00FF00' width='40' height='20'/></SKIN>");
    const std::string document = "<SKIN width='200' height='100' show_messages='false' background_image='" + image +
                                 "' stretch='true'><BOX color='#0000FF' width='60' height='30'/>"
                                 "<SUBSKIN src='" +
                                 sub + "' width='80' height='40'/></SKIN>";
    CGUISkinWidget skin(nullptr, vocabulary);
    skin.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(skin.Load(Write(document).c_str(), 1.0));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0]->IsSourceLoaded());

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
    cairo_t* context = cairo_create(surface);
    {
        // The inner block ends the drawing surface before cairo_destroy releases the context it
        // draws on.
        Graphics::CairoDrawSurface draw(context);
        skin.GetLightWidget()->GetGraphics()->Draw(draw);
    }
    cairo_destroy(context);
    // Cairo requires a flush before the pixels of a surface are read directly, as pending drawing
    // may not have reached the memory yet.
    cairo_surface_flush(surface);
    if (const char* out = std::getenv("SKIN_RENDER_PNG"))
        cairo_surface_write_to_png(surface, out);
    int red = 0, green = 0, blue = 0;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by the stride, because Cairo may pad a row beyond 4 bytes for each pixel.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // ARGB32 pixels are 32-bit values in native byte order with alpha on top, so opaque
            // red reads as 0xFFFF0000 on any machine. Blended edge pixels match none of the three
            // colours and are not counted.
            const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            red += pixel == 0xFFFF0000u;
            green += pixel == 0xFF00FF00u;
            blue += pixel == 0xFF0000FFu;
        }
    cairo_surface_destroy(surface);
    // Nothing may cover the sub-skin's box, so its 800 pixels are exact. Blue has 1800 pixels, of
    // which the green box could hide at most 800, leaving at least 1000. Red must exceed 20000 -
    // 1800 - 3200 = 15000, what remains if the box and the whole sub-skin area hid the background
    // without overlapping. The limits hold wherever the elements are placed.
    EXPECT_EQ(green, 40 * 20);
    EXPECT_GE(blue, 60 * 30 - 40 * 20);
    EXPECT_GT(red, 200 * 100 - 60 * 30 - 80 * 40);
}

} // namespace
