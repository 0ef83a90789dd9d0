// Coloured boxes for the interpreter's tests: PAD (a decoration) and KNOB (reacts to the mouse), a USE element
// whose pre-pass names the identifiers a skin binds to, and a fixture that loads them into a light root and
// can show that root in a window for injected input.
#pragma once

#include "SkinUIFixture.h"

#include "../../gui/GuiTestSupport.h"
#include "graphics/GuiPainting.h"
#include "gui/LightWidgetAdapter.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/Drawers.h"

#include <cmath>

namespace Tessik::Testing {

namespace Inject = Tessik::Win::Injector;

// Both tags build the same coloured box through Start and differ only in whether it is attached as
// interactive. The start handlers keep a pointer to the family, so it must live as long as they
// can be called.
class CBoxesFamily : public AppEngine::ISkinUIElementFamily
{
public:
    explicit CBoxesFamily(AppEngine::CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        // USE names the identifiers the skin binds to, as a link would.
        handler.RegisterPreParse("USE", [&handler](const auto& attributes) {
            handler.GetModelFactory().AddNamesFromList(attributes.GetValue("ids"));
            return true;
        });
        for (const char* tag : {"PAD", "KNOB"})
            handler.RegisterUsedNames(tag, {}, true);
    }
    void RegisterElementHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("PAD", [this](const auto& attributes) { return Start(attributes, false); });
        handler.RegisterStart("KNOB", [this](const auto& attributes) { return Start(attributes, true); });
        // The names were taken in the pre-pass, so in the main pass USE has nothing to do but
        // succeed.
        handler.RegisterStart("USE", [](const auto&) { return true; });
        for (const char* tag : {"PAD", "KNOB"})
            handler.RegisterEnd(tag, [&handler] { return handler.EndWidget(); });
        handler.RegisterEnd("USE", [&handler] { return handler.EndNothing(); });
    }

    // Builds a filled box, gives it a size and attaches it to the tree the handler is building;
    // the matching end handler closes it with EndWidget.
    bool Start(const Containers::IConstNamedAttributes& attributes, bool interactive)
    {
        auto* drawer = new Graphics::CColorDrawer(attributes.GetColorValue("color", Core::CColor(255, 255, 255)), true);
        auto* box = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
        // The size for a box whose attributes give none. It has to come before ApplyWidgetSize, or
        // it would overwrite the size the skin asked for.
        box->SetSize(Core::C2DSize(10, 10));
        m_handler.PushTextAttributes(attributes, false);
        const bool sized = m_handler.ApplyWidgetSize(*box, attributes);
        // The size result is kept aside and tested last, so a box with a bad size is still
        // attached while the element fails. With the operands swapped, such a box would be left
        // with nobody holding it.
        return m_handler.AttachLightWidget(box, attributes, interactive, false, true, true, true) && sized;
    }

private:
    AppEngine::CSkinUIElementsHandler& m_handler;
};

// A light-widget host that can live in a plain test window.
class CHost : public GUI::CLightWidgetAdapter
{
public:
    using GUI::CLightWidgetAdapter::CLightWidgetAdapter;
    // Offers the adapter's window creation to the fixture with fixed options.
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, true, 0); }
};

// Wires a root widget and its host into the base fixture's widget, then builds the factory from
// the core elements plus the boxes. A test calls Load first, and Show only if it needs a real
// window for injected input.
class CBoxesFixture : public CSkinUIFixture
{
protected:
    CBoxesFixture()
    {
        Graphics::InstallGuiPainting();
        root.SetSize(Core::C2DSize(120, 80));
        // The base fixture's widget receives the addresses of members of this class, which are
        // destroyed before the base is.
        widget.light = &root;
        widget.native = &host;
        AppEngine::CSkinUIVocabulary::AddCoreFamilies(vocabulary);
        vocabulary.AddFamily("test boxes", [](AppEngine::CSkinUIElementsHandler& handler) {
            return std::make_unique<CBoxesFamily>(handler);
        });
        MakeFactory(vocabulary);
    }
    // The destructor body runs while root and host still exist, so the skin is taken down before
    // the widgets it refers to disappear.
    ~CBoxesFixture() override
    {
        Unload();
        TearDownWindow();
    }
    // As the skin data does: the model's objects go before the widgets they watch.
    void Unload()
    {
        factory.reset();
        widget.skinUI.model.Disconnect();
        widget.skinUI.model.Clear();
        widget.skinUI.Clear();
    }
    void TearDownWindow()
    {
        // Without a call to Show there is no window and nothing to do. The host goes before its
        // parent window, and the pump then handles the messages this leaves in the queue.
        if (m_top != nullptr) {
            host.Destroy();
            Win::DestroyWindow(m_top);
            Inject::Pump();
        }
    }

    bool Load(const std::string& content)
    {
        const bool loaded = LoadString("<SKIN>" + content + "</SKIN>");
        // Turns logged errors into test failures, so a load that returns true but logged one still
        // fails the test.
        for (const std::string& line : log.Texts(Core::IMessageLog::Error))
            ADD_FAILURE() << line;
        return loaded;
    }
    // Counts from zero in the order of the root's iterator: index 2 steps twice from the first
    // child. The index must be below the number of children.
    GUI::ILightWidget& Child(size_t index)
    {
        std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(root.CreateChildrenIterator());
        it->GoToFirst();
        for (size_t i = 0; i < index && !it->IsEnd(); ++i)
            it->GoToNext();
        EXPECT_FALSE(it->IsEnd());
        return *it->GetValue();
    }
    AppEngine::ISkinModel& Model() { return widget.skinUI.model; }
    double Value(const char* id)
    {
        auto* param = AppEngine::GetConstParam(Model().GetExposedObjects(), id, false);
        EXPECT_NE(param, nullptr) << id;
        // A missing value fails the test and yields NaN, which equals nothing, so a comparison by
        // the caller fails too instead of passing by chance.
        return param != nullptr ? param->GetValue() : std::nan("");
    }
    std::string Text(const char* id)
    {
        auto* string = AppEngine::GetConstString(Model().GetExposedObjects(), id, false);
        EXPECT_NE(string, nullptr) << id;
        // The same for strings: a placeholder is returned so the test can go on without reading
        // through null.
        return string != nullptr ? string->GetValue() : "?";
    }
    bool Exists(const char* id) { return Model().GetExposedObjects().GetObject(id) != nullptr; }
    // Counts the notifications of a published event.
    struct Counter : Core::INotify
    {
        void Notify() override { ++count; }
        int count = 0;
    };
    // The event keeps hold of the counter, so the counter must stay alive until RemoveListeners
    // has run. The pair is stored for that call.
    void Listen(const char* id, Counter& counter)
    {
        Core::IEventProvider* event = AppEngine::GetEventProvider(Model().GetExposedObjects(), id, false);
        ASSERT_NE(event, nullptr) << id;
        event->AddListener(counter);
        m_listened.push_back({event, &counter});
    }
    // The skin's host shown at (kLeft, kTop) of the screen.
    void Show()
    {
        // A popup has no frame, so the window's corner is also the corner of its client area. At
        // 200 by 100 it leaves room around the host, which has the root's size of 120 by 80.
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, 200, 100);
        ASSERT_TRUE(host.CreateIn(m_top));
        host.SetPosition(Core::C2DPoint(0, 0));
        host.SetSize(Core::C2DSize(120, 80));
        Inject::Pump();
    }
    // Has to run while the events still exist, so before Unload, and before the counters go out of
    // scope.
    void RemoveListeners()
    {
        for (auto& [event, counter] : m_listened)
            event->RemoveListener(counter);
        m_listened.clear();
    }

    // Injected input uses screen coordinates: the skin's point (10, 5) is at (110, 105).
    static constexpr int kLeft = 100, kTop = 100;
    AppEngine::CSkinUIVocabulary vocabulary;
    GUI::LightWidgets::CGraphicsLightWidget root{new Graphics::C2DEmptyGraphics(true, true), true};
    // Declared after root because it is given root's address; members are destroyed in reverse
    // order, so the host goes first.
    CHost host{&root, false};

private:
    Win::HWND m_top = nullptr;
    // Plain pointers that own neither the events nor the counters.
    std::vector<std::pair<Core::IEventProvider*, Counter*>> m_listened;
};

} // namespace Tessik::Testing
