// WINDOW, WIDGET, TUIML_WIDGET and TUIML_WINDOW in a live skin widget: window flags, modality, placement and
// the published window objects; sub-skins with their published sources, held loads, the names the pre-pass
// hands to the host and the objects the host publishes for them, root folders, and the saved state that
// refuses sources the skin never named.
#include "core/MemMessageLog.h"
#include "graphics/CairoDrawSurface.h"
#include "graphics/GuiPainting.h"
#include "gui/Window.h"
#include "platform/kernel/FileSystem.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Window.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/GUISubSkinWidget.h"
#include "skin/bindings/SubSkinElements.h"
#include "skin/bindings/SubSkinPersistentData.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/WindowController.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/skin/bindings/SkinBindingsFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

// Runs the posted reloads; bounded.
template <class F>
void PumpUntil(F done)
{
    // The condition is tested before each pump, so a state that is already reached costs nothing.
    // After 200 rounds it gives up silently, so callers must check the result themselves.
    for (int i = 0; i < 200 && !done(); ++i)
        Win::Injector::Pump();
}

class WindowAndSubSkinElementsTest : public ::testing::Test
{
protected:
    WindowAndSubSkinElementsTest()
    {
        m_previous = Core::SetMessageBoxProvider(&boxes);
        Graphics::InstallGuiPainting();
        // The family is added to the fixture's own copy of the default vocabulary, so other users
        // of the default are not affected.
        AddSubSkinFamily(vocabulary);
        char pattern[] = "/tmp/skin-elements-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable array and not a
        // string literal.
        folder = mkdtemp(pattern);
    }
    ~WindowAndSubSkinElementsTest() override
    {
        // The skin goes first, while its window still exists and message boxes are still recorded.
        // The window follows, and the folder goes last, when nothing loaded from it is left.
        skin.reset();
        Core::SetMessageBoxProvider(m_previous);
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
        std::filesystem::remove_all(folder);
    }

    // The leading slash is optional, so "/skin.xml" and "skin.xml" name the same file. Missing
    // parent folders are created, which lets a test write "parts/inner.xml" directly.
    std::string Write(const std::string& name, const std::string& document)
    {
        const std::string path = folder + (name.front() == '/' ? "" : "/") + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << document;
        return path;
    }

    // Loads the skin into a skin widget that lives in a window of its own, so that the skin opens.
    bool Load(const std::string& document, CSkinWidgetInfo::PreparedStep step = {})
    {
        // A test may load several times. The old skin is destroyed before the window it was
        // created in, the same order as in the destructor.
        skin.reset();
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
        skin = std::make_unique<CGUISkinWidget>(nullptr, vocabulary);
        // The step has to be set before Load, because it runs between the two passes of the
        // loading. Without one an empty function is stored.
        skin->SetPreparedStep(std::move(step));
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
        skin->SetSize(Core::C2DSize(200, 100));
        if (!skin->CreateIn(m_top))
            return false;
        // The document always goes into the test's folder. For a relative name the test must first
        // make that folder the working folder, or Load below would look in another place.
        const std::string path = Write(loadAs, document);
        // A relative name is loaded as it is, from the working folder.
        const bool loaded = skin->Load(loadAs.front() == '/' ? path.c_str() : loadAs.c_str(), 1.0);
        // Any message box recorded so far counts as a failure, even when the load itself
        // succeeded.
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << box.caption << ": " << box.text;
        return loaded;
    }

    IConstAppObjectsDictionary& Objects() { return skin->GetSkinData().GetModel().GetExposedObjects(); }
    DataModel::Objects::TICaptureParam* Param(const char* id)
    {
        auto* param = GetParam(Objects(), id, false);
        EXPECT_NE(param, nullptr) << id;
        return param;
    }
    // For values such as "s.loaded", which are looked up through the constant interface. A missing
    // object gives -1, which cannot be mistaken for the 0 or 1 of a flag.
    double ReadOnly(const char* id)
    {
        auto* param = GetConstParam(Objects(), id, false);
        EXPECT_NE(param, nullptr) << id;
        return param != nullptr ? param->GetValue() : -1;
    }
    DataModel::Objects::TICaptureString* String(const char* id)
    {
        auto* string = GetString(Objects(), id, false);
        EXPECT_NE(string, nullptr) << id;
        return string;
    }
    // Windows are numbered in document order. A wrong index or another window type throws, which
    // fails the test at once instead of handing out a bad reference.
    GUI::CGenericWindow& Window(size_t index)
    {
        return dynamic_cast<GUI::CGenericWindow&>(*skin->GetSkinData().GetWindows().at(index));
    }
    // Searched anew on each call, because a held sub-skin joins the tree only when it loads, and
    // each Load builds a new tree. Null means that there is none yet.
    CGUISubSkinLightWidget* SubSkin() { return FindSubSkin(*skin->GetLightWidget()); }
    // Paints the skin (and writes it to $SKIN_RENDER_PNG when set); how many pixels have each colour.
    std::map<std::uint32_t, int> Render(int width, int height)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* context = cairo_create(surface);
        {
            Graphics::CairoDrawSurface draw(context);
            skin->GetLightWidget()->GetGraphics()->Draw(draw);
        }
        cairo_destroy(context);
        cairo_surface_flush(surface);
        if (const char* out = std::getenv("SKIN_RENDER_PNG"))
            cairo_surface_write_to_png(surface, out);
        std::map<std::uint32_t, int> counts;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ++counts[*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4)];
        cairo_surface_destroy(surface);
        return counts;
    }
    // Depth first, and a widget is tested before its children, so the outermost sub-skin of the
    // first branch that has one is found. Its own contents are not searched.
    static CGUISubSkinLightWidget* FindSubSkin(GUI::ILightWidget& widget)
    {
        if (auto* sub = dynamic_cast<CGUISubSkinLightWidget*>(&widget))
            return sub;
        std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(widget.CreateChildrenIterator());
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
            if (CGUISubSkinLightWidget* found = FindSubSkin(*it->GetValue()))
                return found;
        return nullptr;
    }

    Testing::CRecordingBoxes boxes;
    // The skin widget is constructed with this vocabulary, so it must outlive the skin, which the
    // fixture's destructor resets before any member is destroyed.
    CSkinUIVocabulary vocabulary{CSkinUIVocabulary::GetDefault()};
    std::string folder;
    // A leading slash makes Load use the full path in the test's folder. Any other name is passed
    // on unchanged, which is how a relative skin path is tested.
    std::string loadAs = "/skin.xml";
    std::unique_ptr<CGUISkinWidget> skin;

private:
    Core::IMessageBoxProvider* m_previous = nullptr;
    Win::HWND m_top = nullptr;
};

TEST_F(WindowAndSubSkinElementsTest, WindowFlagsModalityPlacementAndItsObjects)
{
    ASSERT_TRUE(Load("<SKIN show_messages='false'><MODEL><EXPOSED_OBJECTS object_ids='w.*;v.*'/></MODEL>"
                     "<WINDOW id='w' modal='true' visible='true' enable_close='0' borderless='yes' enable_resize='1'"
                     " title='' background_color='#FF0000' width='50' height='40'/>"
                     "<WINDOW id='v' reset_position_on_close='true' title='Second' width='40' height='30'/></SKIN>"));
    ASSERT_EQ(skin->GetSkinData().GetWindows().size(), 2u);
    using W = GUI::CWindow;
    // enable_close='0' removes the close flag and enable_resize='1' adds the resize flag, while
    // borderless='yes' leaves the title bar flag in place. The second window names no flags and so
    // shows the defaults: everything here except resizing.
    EXPECT_EQ(Window(0).GetCreationFlags(),
              W::kEnableMinimize | W::kEnableMaximize | W::kEnableSysMenu | W::kEnableTitlebar | W::kEnableResize);
    EXPECT_EQ(Window(1).GetCreationFlags(),
              W::kEnableClose | W::kEnableMinimize | W::kEnableMaximize | W::kEnableSysMenu | W::kEnableTitlebar);

    // A modal window starts hidden whatever "visible" says; a shown one exists and disables its owner.
    EXPECT_EQ(Param("w.visible")->GetValue(), 0);
    EXPECT_EQ(Param("w.modal")->GetValue(), 1);
    EXPECT_STREQ(String("w.title")->GetValue(), "");
    // A window that was given no position reports kUnset until a position is written or the window
    // has one.
    EXPECT_EQ(Param("w.h_position")->GetValue(), CWindowController::kUnset);
    EXPECT_NE(Objects().GetObject("w.content.background_color.r"), nullptr);
    // The content keeps its own visibility: the window's "visible" is not its.
    EXPECT_EQ(Param("w.content.visible")->GetValue(), 1);
    Param("w.visible")->SetValue(1);
    ASSERT_TRUE(Window(0).IsCreated());
    EXPECT_TRUE(Window(0).IsVisible());
    // The handle may have no owner, so the modality checks run only when there is one. An owner
    // must be disabled while the window is shown and enabled again as soon as it is hidden.
    const Win::HWND owner = Win::GetParent(Window(0).GetWindowHandle());
    if (owner != nullptr) {
        EXPECT_FALSE(Win::IsWindowEnabled(owner));
    }
    Param("w.visible")->SetValue(0);
    if (owner != nullptr) {
        EXPECT_TRUE(Win::IsWindowEnabled(owner));
    }

    // Positions are written in screen pixels, half away from zero; closing forgets them when asked to.
    EXPECT_STREQ(String("v.title")->GetValue(), "Second");
    Param("v.visible")->SetValue(1);
    ASSERT_TRUE(Window(1).IsVisible());
    // 30.5 is the halfway case. The window is placed at 31, and the parameter then takes the
    // window's real position, so it reads 31 and not the 30.5 that was written.
    Param("v.h_position")->SetValue(30.5);
    Param("v.v_position")->SetValue(40);
    Core::C2DPoint position;
    Window(1).GetPosition(position);
    EXPECT_EQ(position, Core::C2DPoint(31, 40));
    // The window moved there, and the position follows the window.
    EXPECT_EQ(Param("v.h_position")->GetValue(), 31);
    // Hiding through the parameter counts as closing. As this window has reset_position_on_close,
    // both coordinates return to kUnset.
    Param("v.visible")->SetValue(0);
    EXPECT_EQ(Param("v.h_position")->GetValue(), CWindowController::kUnset);
    EXPECT_EQ(Param("v.v_position")->GetValue(), CWindowController::kUnset);
}

TEST_F(WindowAndSubSkinElementsTest, SubSkinSourcesHeldLoadsAndTheNamesItUsesFromTheHost)
{
    // The sub-skin links to the host's window opacity, which the host publishes only because the pre-pass
    // handed it the sub-skin's names.
    const std::string inner = "&lt;SKIN&gt;&lt;MODEL&gt;&lt;PARAM id='own'/&gt;"
                              "&lt;PARAM_LINK from='win.opacity' to='own'/&gt;&lt;/MODEL&gt;&lt;/SKIN&gt;";
    Write("other.xml", "<SKIN><MODEL><PARAM id='other'/><EXPOSED_OBJECTS object_ids='other'/></MODEL></SKIN>");
    // The exposed list names only "s.*". That "win.opacity" is published all the same therefore
    // comes from the link inside the inner document, although that document is not loaded yet.
    ASSERT_TRUE(Load("<SKIN><MODEL><EXPOSED_OBJECTS object_ids='s.*'/></MODEL>"
                     "<WINDOW id='win' title='x'/>"
                     "<TUIML_WIDGET id='s' load_enabled='false' width='80' height='40' innerTUIML=\"" +
                     inner + "\"/></SKIN>"));
    ASSERT_NE(Objects().GetObject("s.loaded"), nullptr);
    EXPECT_NE(Objects().GetObject("win.opacity"), nullptr);
    // Held: built empty until loading is enabled; the sub-skin's root is placed when it loads.
    EXPECT_EQ(SubSkin(), nullptr);
    EXPECT_EQ(ReadOnly("s.loaded"), 0);
    EXPECT_EQ(Param("s.load_enabled")->GetValue(), 0);
    // The source is inline here, so the file source reads as null and not as an empty string.
    EXPECT_EQ(String("s.src")->GetValue(), nullptr);
    Param("s.load_enabled")->SetValue(1);
    // Enabling posts the load, so messages must be pumped. The null test comes first because the
    // sub-skin is not in the tree until that load has run.
    PumpUntil([&] { return SubSkin() != nullptr && SubSkin()->IsSourceLoaded(); });
    CGUISubSkinLightWidget* sub = SubSkin();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(ReadOnly("s.loaded"), 1);
    EXPECT_NE(sub->GetSkinUI().GetModel().GetExposedObjects().GetObject("own"), nullptr);

    // Writing the file source switches the kind: the inline source then reads as none.
    String("s.src")->SetValue("other.xml");
    // The same widget takes the new source, so the pointer stays valid. The wait relies on
    // IsSourceLoaded turning false as soon as another source is written, or it would end before
    // the reload.
    PumpUntil([&] { return sub->IsSourceLoaded(); });
    EXPECT_NE(sub->GetSkinUI().GetModel().GetExposedObjects().GetObject("other"), nullptr);
    EXPECT_EQ(String("s.innerTUIML")->GetValue(), nullptr);
    EXPECT_STREQ(String("s.src")->GetValue(), "other.xml");
}

TEST_F(WindowAndSubSkinElementsTest, ARootPathIsTheSubSkinsFolder)
{
    // The file exists only under "parts", so the sub-skin can load only if the root path is put
    // before its source.
    Write("parts/inner.xml", "<SKIN><MODEL><PARAM id='deep'/><EXPOSED_OBJECTS object_ids='deep'/></MODEL></SKIN>");
    ASSERT_TRUE(Load("<SKIN show_messages='false'><TUIML_WIDGET root_path='parts' src='inner.xml'/></SKIN>"));
    CGUISubSkinLightWidget* sub = SubSkin();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsSourceLoaded());
    EXPECT_NE(sub->GetSkinUI().GetModel().GetExposedObjects().GetObject("deep"), nullptr);
}

// A skin loaded from a relative folder: its sub-skin's relative source, with a root path or without, is taken
// against that folder once.
TEST_F(WindowAndSubSkinElementsTest, ARelativeSourceUnderARelativeSkinFolderIsJoinedOnce)
{
    // Both files are called inner.xml but expose different names, so "deep" or "deeper" tells
    // which folder was used.
    Write("skins/inner.xml", "<SKIN><MODEL><PARAM id='deep'/><EXPOSED_OBJECTS object_ids='deep'/></MODEL></SKIN>");
    Write("skins/parts/inner.xml",
          "<SKIN><MODEL><PARAM id='deeper'/><EXPOSED_OBJECTS object_ids='deeper'/></MODEL></SKIN>");
    // The working folder back however the test ends.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> previous(
        new std::filesystem::path(std::filesystem::current_path()), [](const std::filesystem::path* path) {
            std::filesystem::current_path(*path);
            delete path;
        });
    // The old folder was stored just above. It is restored when the test body ends, before the
    // fixture removes this folder, so the process is never left in a deleted working folder.
    std::filesystem::current_path(folder);
    loadAs = "skins/skin.xml";
    // The right paths are skins/inner.xml and skins/parts/inner.xml. Joining the skin's folder
    // twice would give skins/skins/inner.xml, which does not exist, and the load would fail.
    for (const auto& [widget, id] : {std::pair<const char*, const char*>{"<TUIML_WIDGET src='inner.xml'/>", "deep"},
                                     {"<TUIML_WIDGET root_path='parts' src='inner.xml'/>", "deeper"}}) {
        SCOPED_TRACE(widget);
        ASSERT_TRUE(Load(std::string("<SKIN show_messages='false'>") + widget + "</SKIN>"));
        CGUISubSkinLightWidget* sub = SubSkin();
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->IsSourceLoaded());
        EXPECT_NE(sub->GetSkinUI().GetModel().GetExposedObjects().GetObject(id), nullptr);
    }
}

TEST_F(WindowAndSubSkinElementsTest, WhatTheOwnerPublishesBetweenThePassesReachesTheSubSkinsThatUseIt)
{
    // A local object that the skin only refers to. It ends before the fixture's destructor runs,
    // which is why the skin is reset at the end of the test body.
    DataModel::Objects::CCaptureParam level;
    Write("inner.xml", "<SKIN><MODEL><PARAM id='copy'/><PARAM_LINK from='host.level' to='copy'/></MODEL></SKIN>");
    int steps = 0;
    ASSERT_TRUE(Load("<SKIN show_messages='false'><TUIML_WIDGET src='inner.xml'/></SKIN>", [&](ISkinModel& model) {
        ++steps;
        EXPECT_EQ(model.GetExposedObjects().GetObject("copy"), nullptr) << "before the main pass";
        // Both names are offered, but the set of used identifiers acts as a filter. "host.level"
        // is linked from inner.xml and is published, while no document mentions "host.unused" and
        // so it is left out.
        for (const char* id : {"host.level", "host.unused"})
            model.ExposeParam(id, &level, &model.GetUsedIdentifiers(), 0);
    }));
    EXPECT_EQ(steps, 1) << "the sub-skin has no step of its own";
    EXPECT_NE(GetParam(Objects(), "host.level", false), nullptr) << "the sub-skin's names are the skin's";
    EXPECT_EQ(GetParam(Objects(), "host.unused", false), nullptr);
    CGUISubSkinLightWidget* sub = SubSkin();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsSourceLoaded());
    // The sub-skin must see the very object exposed in the step, not a copy. The cast brings the
    // address to the interface type that GetParam returns, so that the two pointers can be
    // compared.
    EXPECT_EQ(GetParam(sub->GetSkinUI().GetModel().GetExposedObjects(), "host.level", false),
              static_cast<DataModel::Objects::TICaptureParam*>(&level));
    // The skin goes before the object it was given.
    skin.reset();
}

TEST_F(WindowAndSubSkinElementsTest, APersistentSubSkinRestoresOnlySourcesTheSkinCouldName)
{
    Write("a.xml", "<SKIN><MODEL><PARAM id='a' max='10'/><PERSISTENT_PARAMS param_ids='a'/></MODEL></SKIN>");
    Write("b.xml", "<SKIN><MODEL><PARAM id='b' max='10'/><PERSISTENT_PARAMS param_ids='b'/></MODEL></SKIN>");
    ASSERT_TRUE(Load("<SKIN show_messages='false'><TUIML_WIDGET id='s' persistent='true' src='a.xml'/></SKIN>"));
    CGUISubSkinLightWidget* sub = SubSkin();
    ASSERT_NE(sub, nullptr);
    auto* property = GetCustomProperty(Objects(), "s.persistent_data", false);
    ASSERT_NE(property, nullptr);
    // Changed before the value is read, so that the saved state holds 7.
    GetParam(sub->GetSkinUI().GetModel().GetExposedObjects(), "a", false)->SetValue(7);
    const auto* saved =
        static_cast<const CSubSkinPersistentData*>(property->GetValue().GetInterface(CSubSkinPersistentData::ClassId));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetSourceType(), CSubSkinPersistentData::kFile);
    EXPECT_STREQ(saved->GetSource().GetCString(), "a.xml");
    // Copied now, because the loop below writes other values to the property and the pointer leads
    // into what the property handed out.
    const CSubSkinPersistentData copy(*saved);

    // An absolute path inside the skin's folder is accepted. The second path also starts with that
    // folder but climbs out of it through "..", so a comparison of the leading text alone would
    // not be enough. Inline text is refused when the skin never held it, and the declared source
    // is accepted in its relative form, exactly as it was saved.
    struct Case
    {
        const char* name;
        int type;
        std::string source;
        bool accepted;
    } cases[] = {
        {"a file of the skin's folder", CSubSkinPersistentData::kFile, folder + "/b.xml", true},
        {"a file elsewhere", CSubSkinPersistentData::kFile, folder + "/../elsewhere.xml", false},
        {"inline text the skin never held", CSubSkinPersistentData::kString, "<SKIN/>", false},
        {"the declared source", CSubSkinPersistentData::kFile, "a.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSubSkinPersistentData value;
        value.SetSourceType(c.type);
        value.SetSource(c.source.c_str());
        // The rows build on each other: the first leaves b.xml as the source, the two refused ones
        // must keep it, and the last returns to a.xml.
        const std::string before = sub->GetCurrentSource();
        property->SetValue(value);
        // A refused value starts no load, so the source still counts as loaded and the wait ends
        // at once.
        PumpUntil([&] { return sub->IsSourceLoaded(); });
        EXPECT_EQ(sub->GetCurrentSource() == c.source, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(sub->GetCurrentSource(), before);
        }
    }
    // The saved value itself brings its state back.
    property->SetValue(copy);
    PumpUntil([&] { return sub->IsSourceLoaded(); });
    // The parameter is looked up again, because the sub-skin has been reloaded since 7 was set and
    // the earlier object belonged to the skin that was replaced.
    auto* a = GetParam(sub->GetSkinUI().GetModel().GetExposedObjects(), "a", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetValue(), 7);
}

// A red WIDGET and a sub-skin with a green one, side by side in a row.
TEST_F(WindowAndSubSkinElementsTest, ASkinWithAWidgetAndASubSkinPaintsBoth)
{
    Write("green.xml", "<SKIN><WIDGET background_color='#00FF00' width='40' height='20'/></SKIN>");
    ASSERT_TRUE(Load("<SKIN show_messages='false' width='200' height='100'><ROW>"
                     "<WIDGET background_color='#FF0000' width='60' height='30'/>"
                     "<TUIML_WIDGET src='green.xml' width='80' height='40'/></ROW></SKIN>"));
    std::map<std::uint32_t, int> counts = Render(200, 100);
    // Reading a colour that was not painted adds a zero entry, so a missing widget shows up as a
    // count of 0. The row keeps the two apart, which allows exact counts: 1800 red, and 800 green
    // for the inner widget alone, not the 3200 of the sub-skin's area.
    const int red = counts[0xFFFF0000u], green = counts[0xFF00FF00u];
    EXPECT_EQ(red, 60 * 30);
    EXPECT_EQ(green, 40 * 20);
}

// A sub-skin whose SKIN gives a size takes it; a WIDGET size given on the element keeps the element at its own.
TEST_F(WindowAndSubSkinElementsTest, ASubSkinTakesTheSizeItsOwnSkinGives)
{
    Write("sized.xml", "<SKIN width='70' height='30' background_color='#00FF00'>\n"
                       "</SKIN>\n");
    // In both cases the sub-skin itself is 70 by 30, as its own document says. Only the
    // surrounding element differs: without a size it shrinks to the sub-skin, and with 80 by 40 it
    // keeps that.
    struct Case
    {
        const char* element;
        Core::C2DSize container;
    } cases[] = {
        {"<TUIML_WIDGET src='sized.xml'/>", Core::C2DSize(70, 30)},
        {"<TUIML_WIDGET src='sized.xml' width='80' height='40'/>", Core::C2DSize(80, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(Load(std::string("<SKIN show_messages='false' width='200' height='100'><ROW>") + c.element +
                         "<WIDGET background_color='#FF0000' width='10' height='10'/></ROW></SKIN>"));
        CGUISubSkinLightWidget* sub = SubSkin();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->IsSourceLoaded());
        Core::C2DSize size;
        sub->GetSize(size);
        EXPECT_EQ(size, Core::C2DSize(70, 30));
        std::map<std::uint32_t, int> counts = Render(200, 100);
        // Exactly 2100 pixels, so the background fills the sub-skin's own size and does not spread
        // into the larger element around it.
        EXPECT_EQ(counts[0xFF00FF00u], 70 * 30);
        // The element's WIDGET, and the next widget of the row after it.
        ASSERT_NE(sub->GetParentWidget(), nullptr);
        sub->GetParentWidget()->GetSize(size);
        EXPECT_EQ(size, c.container);
        // All 100 red pixels must show, which proves that the next widget in the row is neither
        // covered nor pushed out of the skin.
        EXPECT_EQ(counts[0xFFFF0000u], 10 * 10);
    }
}

TEST_F(WindowAndSubSkinElementsTest, AnSvgElementPaintsItsContentAtTheElementsSize)
{
    ASSERT_TRUE(Load("<SKIN show_messages='false' width='100' height='60'><MODEL><EXPOSED_OBJECTS object_ids='s.*'/>"
                     "</MODEL><ROW><svg id='s' width='50' height='40' viewBox='0 0 10 10' currentcolor='#0000FF'>"
                     "<rect x='0' y='0' width='10' height='10' fill='currentcolor'/></svg></ROW></SKIN>"));
    const char* source = String("s.innerSVG")->GetValue();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(std::string(source).find("<rect"), std::string::npos) << source;
    // Colour channels run from 0 to 1, so the FF of '#0000FF' reads as 1.
    EXPECT_EQ(Param("s.currentcolor.b")->GetValue(), 1);
    // The scale is the smaller of 50/10 and 40/10, which is 4, so the rectangle covers about 40 by
    // 40 = 1600 pixels. The lower limit of 1225 leaves room for blended edges, and the upper one
    // of 2000 is the whole element.
    const int blue = Render(100, 60)[0xFF0000FFu];
    // The 10 x 10 view box fills the 40 x 40 square the picture keeps inside 50 x 40.
    EXPECT_GT(blue, 35 * 35);
    EXPECT_LE(blue, 50 * 40);
}

} // namespace
